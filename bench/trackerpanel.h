#pragma once

// A tracker panel as the tracker benchmarks show it.

#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/requirementswidget.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/reviewswidget.h"

#include <QStringList>
#include <QUrl>

namespace bench {

// A panel on its own manager and model, shown at the size a user first sees it.
template<typename Manager, typename Model, typename Widget>
struct TrackerPanel {
    TrackerPanel()
    {
        widget.setManager(&manager);
        widget.setModel(&model);
        widget.resize(600, 450);
        widget.show();
    }

    Manager manager;
    Model model { &manager };
    Widget widget;
};

// Labels the benchmark items carry, besides "minor".
constexpr int kItemLabels = 40;

// Item n of a benchmark listing: a requirement or a review item of a typical size.
template<typename Item>
Item trackerItem(int n)
{
    Item made;
    made.id = QStringLiteral("ITEM-%1").arg(n);
    made.title = QStringLiteral("Item number %1 of the listing").arg(n);
    made.description =
            QStringLiteral("#id ITEM-%1\nWhat the item asks for, in a sentence or two of plain text.").arg(n);
    made.issueID = n + 1;
    made.tags = QStringList { QStringLiteral("label-%1").arg(n % kItemLabels), QStringLiteral("minor") };
    made.issueLink = QUrl(QStringLiteral("https://127.0.0.1/team/alpha/-/issues/%1").arg(n + 1));
    return made;
}

using RequirementsPanel = TrackerPanel<requirement::RequirementsManager, requirement::RequirementsModelBase,
        requirement::RequirementsWidget>;
using ReviewsPanel = TrackerPanel<reviews::ReviewsManager, reviews::ReviewsModelBase, reviews::ReviewsWidget>;

} // namespace bench
