#pragma once

// A turn of the mouse wheel as the platform delivers it. Only such a (spontaneous) wheel event
// goes on to the parents of a widget that does not take it, and gives the focus to a widget whose
// focus policy takes it from the wheel.

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>
#include <qtestspontaneevent.h>

namespace testsupport {

// One notch (120) up, or down when negative, over the middle of the widget, given to the
// innermost widget there.
inline void turnWheel(QWidget *widget, int angleDelta)
{
    const QPoint middle = widget->rect().center();
    QWidget *target = widget->childAt(middle);
    if (!target) {
        target = widget;
    }
    const QPoint pos = target->mapFrom(widget, middle);
    QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(target, &wheel);
}

} // namespace testsupport
