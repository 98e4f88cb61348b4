// Times dragging a box in diagrams of growing size: a view with its item model over an
// interface view of N functions in a grid, one of them (the hub) with a provided interface that
// has 20 connections from functions around it. Real mouse events drag the hub back and forth; each
// move re-routes its 20 connections. A move is timed with the event loop's pass that follows it
// (deferred layouts, the painting of the shown view), as a user waits for both. Prints, per N,
// the processor time (user + system) of one mouse move: median, largest, and the median of the
// best run; the median of the synchronous part alone; and the fastest release, its pass included.
// Usage: dragbench [--runs R] [--moves M] [--dump FILE] [N ...]   (default 100 300 600)
// --dump writes, per N, the routes shown after every move and the coordinates stored after the
// release, so that two builds can be compared byte for byte.

#include "ivtestsupport.h"
#include "scenebench.h"
#include "ivviewbuilder.h"
#include "testivitemmodel.h"
#include "testviewmouse.h"

#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "scene/graphicsviewbase.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using scenebench::median;
using scenebench::PaintCounter;
using scenebench::processorMicros;
using scenebench::settle;
using scenebench::text;

constexpr int kConnections = 20;
constexpr int kBoxWidth = 120;
constexpr int kBoxHeight = 80;
constexpr int kPitchX = 220;
constexpr int kPitchY = 160;

struct Result {
    std::vector<qint64> moves; // microseconds, the event loop's pass included
    std::vector<qint64> handlers; // microseconds, the event handlers alone
    qint64 release = 0;
    QStringList dump;
};

// N functions on a grid of about square shape; the hub sits in the middle, and its 20 partners
// are the nearest boxes around it, so the routes stay the same size whatever N is.
class DragDiagram : public scenebench::Diagram
{
public:
    explicit DragDiagram(int count)
    {
        int columns = 1;
        while (columns * columns < count) {
            ++columns;
        }
        const int hubIndex = (columns / 2) * columns + columns / 2;
        QList<ivm::IVFunction *> functions;
        for (int i = 0; i < count; ++i) {
            const int x = (i % columns) * kPitchX;
            const int y = (i / columns) * kPitchY;
            ivm::IVFunction *function = builder.function(QStringLiteral("F%1").arg(i));
            function->setCoordinates({ x, y, x + kBoxWidth, y + kBoxHeight });
            functions.append(function);
        }
        hub = functions.value(qBound(0, hubIndex, count - 1));
        const QRect hubRect(hub->coordinates().at(0), hub->coordinates().at(1), kBoxWidth, kBoxHeight);
        ivm::IVInterface *in = builder.pi(hub, QStringLiteral("in"));
        in->setCoordinates({ hubRect.right() + 1, hubRect.top() + kBoxHeight / 2 });

        QList<ivm::IVFunction *> partners = functions;
        partners.removeOne(hub);
        const auto distance = [&hubRect](const ivm::IVFunction *function) {
            const QList<int> c = function->coordinates();
            return qAbs(c.at(0) - hubRect.left()) + qAbs(c.at(1) - hubRect.top());
        };
        std::stable_sort(partners.begin(), partners.end(),
                [&distance](const ivm::IVFunction *a, const ivm::IVFunction *b) { return distance(a) < distance(b); });
        for (int i = 0; i < kConnections && i < partners.size(); ++i) {
            ivm::IVFunction *partner = partners.at(i);
            const QList<int> c = partner->coordinates();
            ivm::IVInterface *out = builder.ri(partner, QStringLiteral("out%1").arg(i));
            out->setCoordinates({ c.at(0), c.at(1) + kBoxHeight / 2 });
            connections.append(builder.connect(out, in));
        }
        builder.load(model);
        show();
        view.centerOn(QPointF(hubRect.center()));
    }

    QStringList shownRoutes() const
    {
        QStringList routes;
        for (ivm::IVConnection *connection : connections) {
            auto *item = dynamic_cast<testsupport::TestConnection *>(items.getItem(connection->id()));
            routes << (item ? text(topohelp::geom::coordinates(item->graphicsPoints())) : QStringLiteral("-"));
        }
        return routes;
    }

    QStringList storedRoutes() const
    {
        QStringList routes;
        routes << QStringLiteral("hub ") + text(hub->coordinates());
        for (ivm::IVConnection *connection : connections) {
            routes << text(connection->coordinates());
        }
        return routes;
    }

    ivm::IVFunction *hub = nullptr;
    QList<ivm::IVConnection *> connections;
};

Result dragOnce(int count, int moves)
{
    Result result;
    DragDiagram diagram(count);
    QApplication::processEvents();
    const QList<int> c = diagram.hub->coordinates();
    // Off the name, which takes a press for itself.
    const QPointF grab(c.at(2) - 20, c.at(3) - 10);
    testsupport::ViewMouse mouse(&diagram.view);
    PaintCounter counter;
    diagram.view.viewport()->installEventFilter(&counter);
    mouse.press(grab);
    // Back and forth within the gap to the neighbours, on the snapping grid, so that every move
    // changes the hub's place.
    static const int offsets[] = { 10, 20, 30, 40, 30, 20, 10, 0, -10, -20, -30, -40, -30, -20, -10, 0 };
    QPointF at = grab;
    for (int i = 0; i < moves; ++i) {
        const int offset = offsets[i % int(sizeof(offsets) / sizeof(offsets[0]))];
        at = grab + QPointF(offset, (i / 16) % 2 == 0 ? offset / 2 : -offset / 2);
        const qint64 before = processorMicros();
        mouse.move(at);
        const qint64 handled = processorMicros();
        settle(counter);
        result.moves.push_back(processorMicros() - before);
        result.handlers.push_back(handled - before);
        result.dump << QStringLiteral("move %1: ").arg(i) + diagram.shownRoutes().join(QStringLiteral(" | "));
    }
    const qint64 beforeRelease = processorMicros();
    mouse.release(at);
    settle(counter);
    result.release = processorMicros() - beforeRelease;
    result.dump << diagram.storedRoutes();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    scenebench::prepare(home);
    QApplication app(argc, argv);

    scenebench::Options options;
    int moves = 35;
    const bool read = scenebench::readOptions(options, { 100, 300, 600 },
            "usage: dragbench [--runs R] [--moves M] [--dump FILE] [N ...]\n",
            [&moves](const QStringList &args, int &i) {
                if (args.at(i) == QLatin1String("--moves") && i + 1 < args.size()) {
                    moves = qMax(1, args.at(++i).toInt());
                    return true;
                }
                return false;
            });
    if (!read) {
        return 2;
    }
    const int runs = options.runs;
    const QList<int> &sizes = options.sizes;

    QStringList dump;
    std::printf("%6s  %12s  %12s  %12s  %12s  %12s\n", "boxes", "median ms", "max ms", "best run ms", "handlers ms",
            "release ms");
    for (const int count : qAsConst(sizes)) {
        std::vector<qint64> all;
        std::vector<qint64> handlers;
        qint64 best = -1;
        qint64 release = -1;
        for (int run = 0; run < runs; ++run) {
            const Result result = dragOnce(count, moves);
            all.insert(all.end(), result.moves.begin(), result.moves.end());
            handlers.insert(handlers.end(), result.handlers.begin(), result.handlers.end());
            const qint64 runMedian = median(result.moves);
            best = best < 0 ? runMedian : qMin(best, runMedian);
            release = release < 0 ? result.release : qMin(release, result.release);
            if (run == 0) {
                dump << QStringLiteral("boxes %1").arg(count) << result.dump;
            }
        }
        std::printf("%6d  %12.2f  %12.2f  %12.2f  %12.2f  %12.2f\n", count, median(all) / 1000.0,
                *std::max_element(all.begin(), all.end()) / 1000.0, best / 1000.0, median(handlers) / 1000.0,
                release / 1000.0);
        std::fflush(stdout);
    }
    return scenebench::writeDump(options.dumpPath, dump);
}
