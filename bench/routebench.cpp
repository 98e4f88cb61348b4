// Times connection routing among N random boxes and prints, per N, how many layouts the search
// routed (the rest got the straight pair), the median and largest processor time per route and
// the processor time of all the routes of that N. Every layout is routed R times and its best
// time counts; the layouts are made before the first route, outside the timing.
// Usage: routebench [--runs R] [--dump FILE] [layouts per N] [--sizes N,...]
//        (defaults: 3 runs, 20 layouts, sizes 100,1000,10000)
//
// "across": the two boxes sit on opposite sides of the field, so the route has to cross all
// of it. "nearby": a box of the field and its nearest neighbour, as when connecting two
// functions in a large diagram.
// --dump writes every route bit for bit, to compare two builds with cmp.

#include "geometry/connection.h"

#include <QMarginsF>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

using namespace topohelp;

namespace {

// Processor time of this process in nanoseconds.
qint64 processorNanos()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Boxes of diagram size, 20 units apart, in a square field that grows with N so that the
// density stays that of an ordinary diagram. A grid of cells finds the boxes near a new one; it
// gives the same boxes as comparing with every box.
QList<QRectF> randomField(QRandomGenerator &rng, int count, qreal side)
{
    constexpr qreal kCell = 256;
    const int cells = int(side / kCell) + 2;
    const auto cellOf = [cells](qreal v) { return qBound(0, int(std::floor(v / kCell)), cells - 1); };
    std::vector<std::vector<int>> grid(size_t(cells) * size_t(cells));
    QList<QRectF> boxes;
    for (int tries = 0; boxes.size() < count && tries < count * 100; ++tries) {
        const QRectF box(rng.bounded(int(side)), rng.bounded(int(side)), 40 + rng.bounded(120), 30 + rng.bounded(80));
        const QRectF spaced = box.marginsAdded(QMarginsF(20, 20, 20, 20));
        bool free = true;
        for (int cy = cellOf(spaced.top()); free && cy <= cellOf(spaced.bottom()); ++cy) {
            for (int cx = cellOf(spaced.left()); free && cx <= cellOf(spaced.right()); ++cx) {
                for (const int b : grid[size_t(cy) * size_t(cells) + size_t(cx)]) {
                    if (boxes.at(b).intersects(spaced)) {
                        free = false;
                        break;
                    }
                }
            }
        }
        if (!free) {
            continue;
        }
        for (int cy = cellOf(box.top()); cy <= cellOf(box.bottom()); ++cy) {
            for (int cx = cellOf(box.left()); cx <= cellOf(box.right()); ++cx) {
                grid[size_t(cy) * size_t(cells) + size_t(cx)].push_back(boxes.size());
            }
        }
        boxes.append(box);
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

void dumpRoute(FILE *dump, const char *name, int count, int layout, const QList<QPointF> &route)
{
    if (!dump) {
        return;
    }
    std::fprintf(dump, "%s %d %d:", name, count, layout);
    for (const QPointF &point : route) {
        std::fprintf(dump, " %a,%a", point.x(), point.y());
    }
    std::fprintf(dump, "\n");
}

struct Options {
    int runs = 3;
    int layouts = 20;
    std::vector<int> sizes { 100, 1000, 10000 };
    const char *dumpPath = nullptr;
};

void run(const char *name, connection::ConnectionEnvInfo (*layout)(QRandomGenerator &, int), const Options &options,
        FILE *dump)
{
    for (const int count : options.sizes) {
        std::vector<connection::ConnectionEnvInfo> infos;
        for (int i = 0; i < options.layouts; ++i) {
            QRandomGenerator rng(quint32(count * 1000 + i));
            infos.push_back(layout(rng, count));
        }
        std::vector<double> best(infos.size(), 0);
        int found = 0;
        for (int r = 0; r < options.runs; ++r) {
            for (size_t i = 0; i < infos.size(); ++i) {
                const qint64 started = processorNanos();
                const QList<QPointF> route = connection::createConnectionPath(infos[i]);
                const double ms = double(processorNanos() - started) / 1e6;
                best[i] = r == 0 ? ms : std::min(best[i], ms);
                if (route.isEmpty()) {
                    std::abort(); // every layout here is a usable request
                }
                if (r == 0) {
                    dumpRoute(dump, name, count, int(i), route);
                    if (routed(infos[i])) {
                        ++found;
                    }
                }
            }
        }
        double total = 0;
        for (const double ms : best) {
            total += ms;
        }
        std::sort(best.begin(), best.end());
        std::printf("%-7s %6d %8d %7d %8.0f%% %10.3f %10.3f %10.1f\n", name, count, options.layouts, found,
                100.0 * found / options.layouts, best[best.size() / 2], best.back(), total);
        std::fflush(stdout);
    }
}

bool readOptions(int argc, char **argv, Options *options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            options->runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            options->dumpPath = argv[++i];
        } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            options->sizes.clear();
            for (const QString &size : QString::fromLatin1(argv[++i]).split(QLatin1Char(','))) {
                if (size.toInt() <= 1) {
                    return false;
                }
                options->sizes.push_back(size.toInt());
            }
        } else if (std::atoi(argv[i]) > 0) {
            options->layouts = std::atoi(argv[i]);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!readOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: routebench [--runs R] [--dump FILE] [layouts per N] [--sizes N,...]\n");
        return 2;
    }
    FILE *dump = nullptr;
    if (options.dumpPath) {
        dump = std::fopen(options.dumpPath, "w");
        if (!dump) {
            std::fprintf(stderr, "cannot write %s\n", options.dumpPath);
            return 1;
        }
    }
    std::printf("processor time per route, best of %d runs\n", options.runs);
    std::printf("%-7s %6s %8s %7s %9s %10s %10s %10s\n", "layout", "N", "layouts", "routed", "share", "median ms",
            "max ms", "all ms");
    run("across", across, options, dump);
    run("nearby", nearby, options, dump);
    if (dump && std::fclose(dump) != 0) {
        std::fprintf(stderr, "cannot write %s\n", options.dumpPath);
        return 1;
    }
    return 0;
}
