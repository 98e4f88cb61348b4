// Times connection routing among N random boxes and prints, per N, how many layouts the search
// routed (the rest got the straight pair) and the median and largest time per route.
// Usage: routebench [layouts per N]
//
// "across": the two boxes sit on opposite sides of the field, so the route has to cross all
// of it. "nearby": a box of the field and its nearest neighbour, as when connecting two
// functions in a large diagram.

#include "geometry/connection.h"

#include <QElapsedTimer>
#include <QMarginsF>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace topohelp;

namespace {

// Boxes of diagram size, 20 units apart, in a square field that grows with N so that the
// density stays that of an ordinary diagram.
QList<QRectF> randomField(QRandomGenerator &rng, int count, qreal side)
{
    QList<QRectF> boxes;
    for (int tries = 0; boxes.size() < count && tries < count * 100; ++tries) {
        const QRectF box(rng.bounded(int(side)), rng.bounded(int(side)), 40 + rng.bounded(120), 30 + rng.bounded(80));
        const QRectF spaced = box.marginsAdded(QMarginsF(20, 20, 20, 20));
        if (std::none_of(boxes.cbegin(), boxes.cend(), [&](const QRectF &b) { return b.intersects(spaced); })) {
            boxes.append(box);
        }
    }
    return boxes;
}

QPointF facingPoint(const QRectF &box, const QPointF &towards)
{
    return geom::getSidePosition(box, towards, geom::getNearestSide(box, towards));
}

connection::ConnectionEnvInfo across(QRandomGenerator &rng, int count)
{
    const qreal side = 170 * qSqrt(count);
    QList<QRectF> obstacles = randomField(rng, count, side);
    const QRectF start(-300, side / 2, 100, 60);
    const QRectF end(side + 200, side / 2 + rng.bounded(int(side / 4)), 100, 60);
    obstacles << start << end;
    return { start, QPointF(start.right(), start.top() + 30), end, QPointF(end.left(), end.top() + 30), obstacles };
}

connection::ConnectionEnvInfo nearby(QRandomGenerator &rng, int count)
{
    const QList<QRectF> obstacles = randomField(rng, count, 170 * qSqrt(count));
    const QRectF start = obstacles.first();
    QRectF end = obstacles.at(1);
    for (const QRectF &box : obstacles.mid(1)) {
        if (geom::calcDistance(box.center(), start.center()) < geom::calcDistance(end.center(), start.center())) {
            end = box;
        }
    }
    return { start, facingPoint(start, end.center()), end, facingPoint(end, start.center()), obstacles };
}

// Whether the search itself found a route: the straight pair that createConnectionPath falls
// back to can look like a route when the two interfaces are level.
bool routed(const connection::ConnectionEnvInfo &info)
{
    const QLineF startStub = geom::ifaceSegment(info.startRect, info.startPoint, info.endPoint);
    const QLineF endStub = geom::ifaceSegment(info.endRect, info.endPoint, info.startPoint);
    const QList<QPointF> route = geom::path(info.obstacles, startStub, endStub);
    return route.size() >= 2 && route.last() == info.endPoint;
}

void run(const char *name, connection::ConnectionEnvInfo (*layout)(QRandomGenerator &, int), int layouts)
{
    for (const int count : { 10, 100, 200, 300, 500, 1000 }) {
        std::vector<double> times;
        int found = 0;
        for (int i = 0; i < layouts; ++i) {
            QRandomGenerator rng(quint32(count * 1000 + i));
            const connection::ConnectionEnvInfo info = layout(rng, count);

            QElapsedTimer timer;
            timer.start();
            const QList<QPointF> route = connection::createConnectionPath(info);
            times.push_back(timer.nsecsElapsed() / 1e6);
            if (route.isEmpty()) {
                std::abort(); // every layout here is a usable request
            }
            if (routed(info)) {
                ++found;
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("%-7s %6d %8d %7d %8.0f%% %10.3f %10.3f\n", name, count, layouts, found, 100.0 * found / layouts,
                times[times.size() / 2], times.back());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int layouts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::printf("%-7s %6s %8s %7s %9s %10s %10s\n", "layout", "N", "layouts", "routed", "share", "median ms", "max ms");
    run("across", across, layouts);
    run("nearby", nearby, layouts);
    return 0;
}
