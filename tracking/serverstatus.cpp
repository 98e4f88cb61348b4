/*
 * Small helpers that show a tracker's state on a panel's widgets: a status icon, a wait cursor,
 * and a blank status once its project is dropped.
 */
#include "tracking/serverstatus.h"

#include "tracking/issuesmanager.h"

#include <QLabel>
#include <QPixmap>
#include <QUrl>

namespace tracecommon {

void showServerStatusIcon(QLabel *label, bool projectFound)
{
    const QPixmap icon(projectFound ? QStringLiteral(":/tracecommonresources/icons/check_icon.svg")
                                    : QStringLiteral(":/tracecommonresources/icons/uncheck_icon.svg"));
    label->setPixmap(icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void showBusyCursor(QWidget *widget, bool busy)
{
    if (busy) {
        if (widget->cursor().shape() != Qt::WaitCursor) {
            widget->setCursor(Qt::WaitCursor);
        }
    } else if (widget->cursor().shape() == Qt::WaitCursor) {
        // Only a wait cursor is taken off, so another cursor set on the widget survives a call
        // with busy false.
        widget->unsetCursor();
    }
}

void forgetProject(IssuesManager *manager, const QUrl &url, QLabel *status)
{
    // Without a manager the label is still cleared.
    if (manager) {
        manager->setCredentials(url.toString(), QString());
    }
    status->setPixmap(QPixmap());
    status->setToolTip(QString());
}

} // namespace tracecommon
