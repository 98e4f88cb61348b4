// Times loading interface views of N functions the way the file reader hands them over: each
// function with two provided and two required interfaces, N-1 connections whose end points are
// resolved by name, sorted and added to a model in one batch. The views are built in code, then
// the same views are written to files and read by the interface-view reader.
// Times are the processor time of this thread, so that other work on a shared machine does not
// count; each size is loaded three times and the fastest time of each step is shown.
// Usage: ivloadbench [N ...]   (default 1000 2000 4000)

#include "ivviewbuilder.h"
#include "ivtestsupport.h"

#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Processor time of the calling thread in milliseconds.
qint64 threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The time from start() to elapsed(), on the thread's processor clock.
class CpuClock
{
public:
    void start() { m_start = threadMs(); }
    void restart() { start(); }
    qint64 elapsed() const { return threadMs() - m_start; }

private:
    qint64 m_start = 0;
};

struct Timing {
    int functions = 0;
    int objects = 0;
    qint64 buildMs = 0;
    qint64 batchAddMs = 0;
    int errors = 0;
};

Timing loadView(int count)
{
    Timing timing;
    timing.functions = count;
    shared::ErrorHub::clearErrors();

    CpuClock clock;
    clock.start();
    ivtest::ViewBuilder builder;
    ivm::IVInterface *previousPi = nullptr;
    for (int i = 0; i < count; ++i) {
        ivm::IVFunction *function = builder.function(QStringLiteral("Function_%1").arg(i));
        ivm::IVInterface *pi = builder.pi(function, QStringLiteral("pi_a"));
        builder.pi(function, QStringLiteral("pi_b"), QStringLiteral("Protected"));
        ivm::IVInterface *ri = builder.ri(function, QStringLiteral("ri_a"));
        builder.ri(function, QStringLiteral("ri_b"));
        if (previousPi) {
            builder.pending(ivtest::ViewBuilder::endOf(ri), ivtest::ViewBuilder::endOf(previousPi));
        }
        previousPi = pi;
    }
    timing.buildMs = clock.elapsed();
    timing.objects = builder.objects().size();

    auto model = std::make_unique<ivm::IVModel>(ivm::IVPropertyTemplateConfig::instance());
    clock.restart();
    builder.load(*model);
    timing.batchAddMs = clock.elapsed();
    timing.errors = shared::ErrorHub::errors().size();
    return timing;
}

// The same view as a file: ri_a of each function connected to pi_a of the one before.
bool writeView(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QTextStream out(&file);
    out << "<InterfaceView version=\"1.3\">\n";
    for (int i = 0; i < count; ++i) {
        out << "<Function id=\"" << shared::createId().toString() << "\" name=\"Function_" << i
            << "\" is_type=\"NO\" language=\"C\">\n";
        out << "<Provided_Interface id=\"" << shared::createId().toString() << "\" name=\"pi_a\" kind=\"Sporadic\"/>\n";
        out << "<Provided_Interface id=\"" << shared::createId().toString()
            << "\" name=\"pi_b\" kind=\"Protected\"/>\n";
        out << "<Required_Interface id=\"" << shared::createId().toString() << "\" name=\"ri_a\" kind=\"Sporadic\"/>\n";
        out << "<Required_Interface id=\"" << shared::createId().toString() << "\" name=\"ri_b\" kind=\"Sporadic\"/>\n";
        out << "</Function>\n";
        if (i > 0) {
            out << "<Connection id=\"" << shared::createId().toString() << "\"><Source func_name=\"Function_" << i
                << "\" ri_name=\"ri_a\"/><Target func_name=\"Function_" << i - 1
                << "\" pi_name=\"pi_a\"/></Connection>\n";
        }
    }
    out << "</InterfaceView>\n";
    out.flush();
    return file.error() == QFile::NoError;
}

Timing readView(const QString &path, int count)
{
    Timing timing;
    timing.functions = count;
    shared::ErrorHub::clearErrors();

    CpuClock clock;
    clock.start();
    ivm::IVXMLReader reader;
    if (!reader.readFile(path)) {
        std::fprintf(stderr, "Reading failed: %s\n", qPrintable(reader.errorString()));
        timing.errors = -1;
        return timing;
    }
    QList<ivm::IVObject *> objects = reader.parsedObjects();
    timing.buildMs = clock.elapsed();
    timing.objects = objects.size();

    auto model = std::make_unique<ivm::IVModel>(ivm::IVPropertyTemplateConfig::instance());
    clock.restart();
    ivm::IVObject::sortObjectList(objects);
    model->addObjects(objects);
    timing.batchAddMs = clock.elapsed();
    timing.errors = shared::ErrorHub::errors().size();
    return timing;
}

// The fastest of three runs of each step.
template<typename Run>
Timing fastestOfThree(Run run)
{
    Timing t = run();
    for (int repeat = 1; repeat < 3; ++repeat) {
        const Timing again = run();
        t.buildMs = std::min(t.buildMs, again.buildMs);
        t.batchAddMs = std::min(t.batchAddMs, again.batchAddMs);
        t.errors = std::max(t.errors, again.errors);
    }
    return t;
}

void printTable(const char *title, const char *buildColumn, const QList<Timing> &timings)
{
    std::printf("%s\n%10s %10s %12s %14s %14s %8s\n", title, "functions", "objects", buildColumn, "batch add ms",
            "add / build", "errors");
    for (const Timing &t : timings) {
        std::printf("%10d %10d %12lld %14lld %14.2f %8d\n", t.functions, t.objects, t.buildMs, t.batchAddMs,
                t.buildMs > 0 ? double(t.batchAddMs) / double(t.buildMs) : 0.0, t.errors);
    }
    for (int i = 1; i < timings.size(); ++i) {
        if (timings.at(i).functions == 2 * timings.at(i - 1).functions && timings.at(i - 1).batchAddMs > 0) {
            std::printf("t(%d)/t(%d) batch add: %.2f\n", timings.at(i).functions, timings.at(i - 1).functions,
                    double(timings.at(i).batchAddMs) / double(timings.at(i - 1).batchAddMs));
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "No temporary folder\n");
        return 1;
    }
    // The definitions and the name rules' data folder go to a home of the benchmark's own.
    ivtest::loadDefinitions(QDir(scratch.path()).filePath(QStringLiteral("default_attributes.xml")));

    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.append(QByteArray(argv[i]).toInt());
    }
    if (counts.isEmpty()) {
        counts = { 1000, 2000, 4000 };
    }

    QList<Timing> built;
    QList<Timing> read;
    for (int count : qAsConst(counts)) {
        built.append(fastestOfThree([count] { return loadView(count); }));
        const QString path = QDir(scratch.path()).filePath(QStringLiteral("view_%1.xml").arg(count));
        if (!writeView(path, count)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return 1;
        }
        read.append(fastestOfThree([&path, count] { return readView(path, count); }));
    }
    printTable("Views built in code", "build ms", built);
    printTable("The same views read from files", "read ms", read);
    return 0;
}
