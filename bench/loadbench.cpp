// Times opening a diagram: an interface view of N boxes handed to a model in one batch while a
// view with its item model shows the scene, until the event loop has nothing left to do (the
// deferred layouts and the first painting included). Top-level functions stand on a grid; one
// in three holds two nested functions; each function's required interface is connected to the
// provided interface of the function beside it. A few boxes are stored where they cannot stay
// (on a neighbour, or with no rectangle at all), so the load places them.
// Prints, per N, the processor time (user + system) of the load: the best and the median of the
// runs. Usage: loadbench [--runs R] [--dump FILE] [--bare] [N ...]   (default 1000 2000 4000)
// --bare stores no coordinates for 9 of 10 boxes and their interfaces, as a view written without
// a layout, so that the load places them.
// --dump writes, per N, every box's and connection's stored coordinates after the first run's
// load, so that two builds can be compared byte for byte.

#include "ivtestsupport.h"
#include "scenebench.h"
#include "ivviewbuilder.h"
#include "testivitemmodel.h"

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
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using scenebench::median;
using scenebench::PaintCounter;
using scenebench::processorMicros;
using scenebench::settle;
using scenebench::text;

constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 140;
constexpr int kPitchX = 300;
constexpr int kPitchY = 220;
constexpr int kNestedWidth = 60;
constexpr int kNestedHeight = 40;

struct Result {
    qint64 load = 0; // microseconds
    QStringList dump;
    int nestedOutside = 0;
    int overlapping = 0;
};

class LoadDiagram : public scenebench::Diagram
{
public:
    LoadDiagram(int count, bool bare)
    {
        int placed = 0;
        // Every tenth box keeps its rectangle when bare.
        const auto keeps = [&placed, bare]() { return !bare || placed++ % 10 == 0; };
        int topLevel = 0;
        for (int boxes = 0; boxes < count; ++topLevel) {
            boxes += (topLevel % 3 == 0 && count - boxes >= 3) ? 3 : 1;
        }
        int columns = 1;
        while (columns * columns < topLevel) {
            ++columns;
        }
        int boxes = 0;
        ivm::IVInterface *previousPi = nullptr;
        for (int i = 0; i < topLevel; ++i) {
            const int x = (i % columns) * kPitchX;
            const int y = (i / columns) * kPitchY;
            ivm::IVFunction *function = builder.function(QStringLiteral("F%1").arg(i));
            ++boxes;
            const bool kept = keeps();
            if (!kept) {
                // Placed by the load.
            } else if (i % 211 == 100) {
                // Left without a rectangle: placed among the others.
            } else if (i % 97 == 50) {
                // Stored on its left neighbour.
                function->setCoordinates(
                        { x - kPitchX + 40, y + 30, x - kPitchX + 40 + kBoxWidth, y + 30 + kBoxHeight });
            } else {
                function->setCoordinates({ x, y, x + kBoxWidth, y + kBoxHeight });
            }
            functions.append(function);
            if (i % 3 == 0 && count - boxes >= 2) {
                for (int n = 0; n < 2; ++n) {
                    ivm::IVFunction *nested = builder.function(QStringLiteral("F%1_%2").arg(i).arg(n), function);
                    ++boxes;
                    if (!keeps()) {
                        functions.append(nested);
                        continue;
                    }
                    const int nx = x + 30 + n * (kNestedWidth + 40);
                    const int ny = y + 60;
                    if (i % 51 == 0 && n == 1) {
                        // Stored on its sibling.
                        nested->setCoordinates({ nx - 70, ny, nx - 70 + kNestedWidth, ny + kNestedHeight });
                    } else {
                        nested->setCoordinates({ nx, ny, nx + kNestedWidth, ny + kNestedHeight });
                    }
                    functions.append(nested);
                }
            }
            ivm::IVInterface *pi = builder.pi(function, QStringLiteral("pi"));
            ivm::IVInterface *ri = builder.ri(function, QStringLiteral("ri"));
            if (kept) {
                pi->setCoordinates({ x, y + kBoxHeight / 2 });
                ri->setCoordinates({ x + kBoxWidth, y + kBoxHeight / 2 });
            }
            if (previousPi && i % columns != 0) {
                connections.append(builder.connect(previousRi, pi));
            }
            previousPi = pi;
            previousRi = ri;
        }
        show();
        QApplication::processEvents();
    }

    void load() { builder.load(model); }

    // The nested boxes whose stored rectangle is not inside their parent's.
    int nestedOutside() const
    {
        int outside = 0;
        for (ivm::IVFunction *function : functions) {
            if (auto *parent = qobject_cast<ivm::IVFunction *>(function->parentObject())) {
                const QRectF rect = topohelp::geom::rect(function->coordinates());
                outside += topohelp::geom::rect(parent->coordinates()).contains(rect) ? 0 : 1;
            }
        }
        return outside;
    }

    // The pairs of sibling boxes whose stored rectangles overlap or coincide.
    int overlappingSiblings() const
    {
        QMap<const QObject *, QList<QRectF>> groups;
        for (ivm::IVFunction *function : functions) {
            groups[function->parentObject()].append(topohelp::geom::rect(function->coordinates()));
        }
        int overlapping = 0;
        for (QList<QRectF> &rects : groups) {
            std::sort(rects.begin(), rects.end(),
                    [](const QRectF &first, const QRectF &second) { return first.left() < second.left(); });
            for (int i = 0; i < rects.size(); ++i) {
                for (int j = i + 1; j < rects.size() && rects.at(j).left() <= rects.at(i).right(); ++j) {
                    if (rects.at(i).intersects(rects.at(j)) || rects.at(i) == rects.at(j)) {
                        ++overlapping;
                    }
                }
            }
        }
        return overlapping;
    }

    QStringList stored() const
    {
        QStringList lines;
        for (ivm::IVFunction *function : functions) {
            lines << function->title() + QLatin1Char(' ') + text(function->coordinates());
        }
        for (ivm::IVConnection *connection : connections) {
            lines << text(connection->coordinates());
        }
        return lines;
    }

    QList<ivm::IVFunction *> functions;
    QList<ivm::IVConnection *> connections;
    ivm::IVInterface *previousRi = nullptr;
};

Result loadOnce(int count, bool bare)
{
    Result result;
    LoadDiagram diagram(count, bare);
    PaintCounter counter;
    diagram.view.viewport()->installEventFilter(&counter);
    const qint64 before = processorMicros();
    diagram.load();
    // The deferred layouts and the painting of the shown view belong to the load.
    settle(counter);
    result.load = processorMicros() - before;
    result.dump = diagram.stored();
    result.nestedOutside = diagram.nestedOutside();
    result.overlapping = diagram.overlappingSiblings();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    scenebench::prepare(home);
    QApplication app(argc, argv);

    scenebench::Options options;
    bool bare = false;
    if (!scenebench::readOptions(options, { 1000, 2000, 4000 },
                "usage: loadbench [--runs R] [--dump FILE] [--bare] [N ...]\n",
                [&bare](const QStringList &arguments, int &index) {
                    if (arguments.at(index) == QLatin1String("--bare")) {
                        bare = true;
                        return true;
                    }
                    return false;
                })) {
        return 2;
    }
    const int runs = options.runs;
    const QList<int> &sizes = options.sizes;

    QStringList dump;
    QList<qint64> bests;
    std::printf("%6s  %12s  %12s  %14s  %12s\n", "boxes", "best ms", "median ms", "nested outside", "overlapping");
    for (const int count : qAsConst(sizes)) {
        std::vector<qint64> all;
        int outside = 0;
        int overlapping = 0;
        for (int run = 0; run < runs; ++run) {
            Result result = loadOnce(count, bare);
            all.push_back(result.load);
            if (run == 0) {
                outside = result.nestedOutside;
                overlapping = result.overlapping;
                dump << QStringLiteral("boxes %1").arg(count) << result.dump;
            }
        }
        const qint64 best = *std::min_element(all.begin(), all.end());
        bests << best;
        std::printf(
                "%6d  %12.1f  %12.1f  %14d  %12d\n", count, best / 1000.0, median(all) / 1000.0, outside, overlapping);
        std::fflush(stdout);
    }
    for (int i = 1; i < sizes.size(); ++i) {
        if (sizes.at(i) == 2 * sizes.at(i - 1) && bests.at(i - 1) > 0) {
            std::printf(
                    "t(%d)/t(%d): %.2f\n", sizes.at(i), sizes.at(i - 1), double(bests.at(i)) / double(bests.at(i - 1)));
        }
    }
    return scenebench::writeDump(options.dumpPath, dump);
}
