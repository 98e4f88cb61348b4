#pragma once

class QLabel;
class QString;
class QUrl;
class QWidget;

namespace tracecommon {

class IssuesManager;

// Shows the check or the uncheck icon, 16 x 16, in a panel's server status label.
void showServerStatusIcon(QLabel *label, bool projectFound);
// The wait cursor on \a widget while the tracker is busy; unset again afterwards.
void showBusyCursor(QWidget *widget, bool busy);

// The manager forgets its project and token and keeps only \a url; the status shows nothing.
void forgetProject(IssuesManager *manager, const QUrl &url, QLabel *status);

} // namespace tracecommon
