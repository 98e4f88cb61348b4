#pragma once

class QLabel;
class QWidget;

namespace tracecommon {

// Shows the check or the uncheck icon, 16 x 16, in a panel's server status label.
void showServerStatusIcon(QLabel *label, bool projectFound);
// The wait cursor on \a widget while the tracker is busy; unset again afterwards.
void showBusyCursor(QWidget *widget, bool busy);

} // namespace tracecommon
