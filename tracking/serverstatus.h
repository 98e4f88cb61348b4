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

// Hands \a url and \a token to \a manager, which looks the project up, unless they are
// incomplete or it holds them already (then nothing is sent). The status label then shows
// \a checkingText as its tool tip.
void handOnCredentials(
        IssuesManager *manager, const QUrl &url, const QString &token, QLabel *status, const QString &checkingText);
// The manager forgets its project and token and keeps only \a url; the status shows nothing.
void forgetProject(IssuesManager *manager, const QUrl &url, QLabel *status);

} // namespace tracecommon
