// Times loading interface views of N functions the way the file reader hands them over: each
// function with two provided and two required interfaces, N-1 connections whose end points are
// resolved by name, sorted and added to a model in one batch.
// Each size is loaded three times and the fastest time of each step is shown, as other work on
// the machine only ever adds time.
// Usage: ivloadbench [N ...]   (default 1000 2000 4000)

#include "ivviewbuilder.h"
#include "ivtestsupport.h"

#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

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

    QElapsedTimer clock;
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
    ivtest::loadDefinitions(scratch.path());

    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.append(QByteArray(argv[i]).toInt());
    }
    if (counts.isEmpty()) {
        counts = { 1000, 2000, 4000 };
    }

    std::printf("%10s %10s %12s %14s %14s %8s\n", "functions", "objects", "build ms", "batch add ms",
            "add / build", "errors");
    QList<Timing> timings;
    for (int count : qAsConst(counts)) {
        Timing t = loadView(count);
        for (int repeat = 1; repeat < 3; ++repeat) {
            const Timing again = loadView(count);
            t.buildMs = std::min(t.buildMs, again.buildMs);
            t.batchAddMs = std::min(t.batchAddMs, again.batchAddMs);
            t.errors = std::max(t.errors, again.errors);
        }
        timings.append(t);
        std::printf("%10d %10d %12lld %14lld %14.2f %8d\n", t.functions, t.objects, t.buildMs, t.batchAddMs,
                t.buildMs > 0 ? double(t.batchAddMs) / double(t.buildMs) : 0.0, t.errors);
        std::fflush(stdout);
    }
    for (int i = 1; i < timings.size(); ++i) {
        if (timings.at(i).functions == 2 * timings.at(i - 1).functions && timings.at(i - 1).batchAddMs > 0) {
            std::printf("t(%d)/t(%d) batch add: %.2f\n", timings.at(i).functions, timings.at(i - 1).functions,
                    double(timings.at(i).batchAddMs) / double(timings.at(i - 1).batchAddMs));
        }
    }
    return 0;
}
