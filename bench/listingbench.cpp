// Times a listing of N issues through a tracker panel as its manager delivers them: a start, pages
// of 80 (the client's page size) with the event loop running between them as between replies,
// the end and the project's tags. Prints the processor time (user + system) of the best of the
// runs, in seconds.
//
//   QT_QPA_PLATFORM=offscreen listingbench requirements|reviews <count> [runs]

#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/requirementswidget.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/reviewswidget.h"
#include "trackerpanel.h"

#include <QApplication>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <ctime>

namespace {

// Every run builds a fresh panel, emits the manager's signals itself in pages of this size and
// checks that the model ends up with a row per item. deliver holds the paging common to
// requirements and reviews; the two list functions add the start and end signals and the timing,
// and main keeps the lowest time.
constexpr int kPageSize = 80;

// Counts the time of all threads of the process but none spent waiting. Only the difference
// between two calls is of use.
double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QStringList labels()
{
    QStringList names;
    for (int n = 0; n < bench::kItemLabels; ++n) {
        names << QStringLiteral("label-%1").arg(n);
    }
    return names << QStringLiteral("minor");
}

// Item cannot be deduced and is named by the caller; emitPage hides that the two managers have
// different page signals.
template<typename Item, typename Manager, typename Emit>
void deliver(Manager &manager, int count, Emit emitPage)
{
    // The last page may be short: 200 items go out as 80, 80 and 40. A count of 0 sends no page,
    // but the tags still follow.
    for (int first = 0; first < count; first += kPageSize) {
        QList<Item> page;
        for (int n = first; n < std::min(count, first + kPageSize); ++n) {
            page << bench::trackerItem<Item>(n);
        }
        emitPage(page);
        // Work the panel queued for a page runs here, so it is part of the measured time and does
        // not pile up until the end.
        QCoreApplication::processEvents();
    }
    // The tags precede the end signal, which the callers emit after this returns.
    Q_EMIT manager.listOfTags(labels());
    QCoreApplication::processEvents();
}

double listRequirements(int count)
{
    bench::RequirementsPanel panel;
    // Events from building the panel are handled before the clock starts and stay out of the
    // result.
    QCoreApplication::processEvents();
    const double start = processorSeconds();
    Q_EMIT panel.manager.startingFetchingRequirements();
    deliver<requirement::Requirement>(panel.manager, count,
            [&](const QList<requirement::Requirement> &page) { Q_EMIT panel.manager.listOfRequirements(page); });
    Q_EMIT panel.manager.fetchingRequirementsEnded();
    QCoreApplication::processEvents();
    const double spent = processorSeconds() - start;
    // Checked after the time is taken; a listing that lost or doubled rows ends the program
    // instead of giving a figure.
    if (panel.model.rowCount() != count) {
        qFatal("listed %d rows of %d", panel.model.rowCount(), count);
    }
    return spent;
}

// Takes the same steps in the same order as listRequirements, so the two figures can be compared.
double listReviews(int count)
{
    bench::ReviewsPanel panel;
    QCoreApplication::processEvents();
    const double start = processorSeconds();
    Q_EMIT panel.manager.startingFetchingReviews();
    deliver<reviews::Review>(panel.manager, count,
            [&](const QList<reviews::Review> &page) { Q_EMIT panel.manager.listOfReviews(page); });
    Q_EMIT panel.manager.fetchingReviewsEnded();
    QCoreApplication::processEvents();
    const double spent = processorSeconds() - start;
    if (panel.model.rowCount() != count) {
        qFatal("listed %d rows of %d", panel.model.rowCount(), count);
    }
    return spent;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The size is tested first, as at(1) needs an existing element.
    if (args.size() < 3 || (args.at(1) != QLatin1String("requirements") && args.at(1) != QLatin1String("reviews"))) {
        QTextStream(stderr) << "usage: listingbench requirements|reviews <count> [runs]\n";
        return 2;
    }
    const int count = args.at(2).toInt();
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;
    // Negative means no run yet, so the first time is taken as it is.
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const double spent = args.at(1) == QLatin1String("requirements") ? listRequirements(count) : listReviews(count);
        best = best < 0 ? spent : std::min(best, spent);
    }
    QTextStream(stdout) << args.at(1) << ' ' << count << ' ' << QString::number(best, 'f', 2) << '\n';
    return 0;
}
