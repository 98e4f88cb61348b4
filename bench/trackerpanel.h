#pragma once

// A tracker panel as the tracker benchmarks show it.

#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/requirementswidget.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/reviewswidget.h"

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

using RequirementsPanel = TrackerPanel<requirement::RequirementsManager, requirement::RequirementsModelBase,
        requirement::RequirementsWidget>;
using ReviewsPanel = TrackerPanel<reviews::ReviewsManager, reviews::ReviewsModelBase, reviews::ReviewsWidget>;

} // namespace bench
