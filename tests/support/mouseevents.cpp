#include "mouseevents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <qtestspontaneevent.h>
#include <QWidget>

namespace testsupport {

void sendMouseMove(QWidget *widget, const QPointF &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos.toPoint()), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &move);
}

void turnWheel(QWidget *widget, int angleDelta)
{
    const QPoint middle = widget->rect().center();
    QWidget *target = widget->childAt(middle);
    if (!target) {
        target = widget;
    }
    const QPoint pos = target->mapFrom(widget, middle);
    QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
    // Only a wheel event from the platform goes on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(target, &wheel);
}

} // namespace testsupport
