#pragma once

// What the scene benchmarks share: their set-up and command line, processor time, medians, the
// event loop's passes after an input until the shown view has painted, and the dump.

#include "commands/commandsstackbase.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"
#include "scene/graphicsviewbase.h"
#include "testivitemmodel.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace scenebench {

// Offscreen unless told otherwise; settings and definitions from the scratch home \a home: the
// user's own never count. Call before the application exists.
inline void prepare(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ivtest::loadDefinitions(home.filePath(QStringLiteral("custom_attributes.xml")));
}

struct Options {
    int runs = 3;
    QString dumpPath;
    QList<int> sizes;
};

// Reads `--runs R`, `--dump FILE` and the sizes N from the application's arguments; \a extra
// takes the program's own options: given the arguments and the index of the one at hand, it
// reads it (moving the index past a value) and returns true, or returns false. On anything else
// prints \a usage and returns false.
template<typename Extra>
bool readOptions(Options &options, const QList<int> &defaultSizes, const char *usage, Extra extra)
{
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            options.runs = qMax(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--dump") && i + 1 < args.size()) {
            options.dumpPath = args.at(++i);
        } else if (extra(args, i)) {
            continue;
        } else if (args.at(i).toInt() > 0) {
            options.sizes << args.at(i).toInt();
        } else {
            std::fprintf(stderr, "%s", usage);
            return false;
        }
    }
    if (options.sizes.isEmpty()) {
        options.sizes = defaultSizes;
    }
    return true;
}

inline bool readOptions(Options &options, const QList<int> &defaultSizes, const char *usage)
{
    return readOptions(options, defaultSizes, usage, [](const QStringList &, int &) { return false; });
}

// Writes the dump's lines to \a path unless it is empty; the program's exit code.
inline int writeDump(const QString &path, const QStringList &dump)
{
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QTextStream(&file) << dump.join(QLatin1Char('\n')) << '\n';
    }
    return 0;
}

// User and system time of this process in microseconds.
inline qint64 processorMicros()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec
            + usage.ru_stime.tv_usec;
}

inline QString text(const QList<int> &values)
{
    QStringList parts;
    for (const int value : values) {
        parts << QString::number(value);
    }
    return parts.join(QLatin1Char(' '));
}

inline qint64 median(std::vector<qint64> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A model with its undo stack, the builder that fills it, and a view of its scene through the
// item model.
class Diagram
{
public:
    Diagram()
        : items(&model, &stack)
        , view(items.scene())
    {
    }

    void show()
    {
        view.resize(1000, 700);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            std::fprintf(stderr, "the view was not shown\n");
        }
    }

    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    ivtest::ViewBuilder builder;
    testsupport::IVItemModel items;
    shared::ui::GraphicsViewBase view;
};

// Counts the paintings of a widget.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

// The event loop's passes after an input event: a painting posts what paints again, so passes
// run until one paints nothing.
inline void settle(const PaintCounter &counter)
{
    for (int pass = 0; pass < 8; ++pass) {
        const int before = counter.paints;
        QApplication::processEvents();
        if (counter.paints == before && pass > 0) {
            return;
        }
    }
}

} // namespace scenebench
