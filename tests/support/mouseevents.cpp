/*
 * Builds a mouse move by hand and delivers it synchronously: the widget has handled it when the
 * call returns.
 */
#include "mouseevents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

void sendMouseMove(QWidget *widget, const QPointF &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos.toPoint()), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace testsupport
