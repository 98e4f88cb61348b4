#pragma once

// Mouse moves with buttons held: QTest::mouseMove carries no button state in Qt 5, so a drag
// made with it moves no graphics item.

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

class QWidget;

namespace testsupport {

void sendMouseMove(QWidget *widget, const QPointF &pos, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier);

inline void moveWithLeftButton(QWidget *widget, const QPoint &pos)
{
    sendMouseMove(widget, pos, Qt::LeftButton);
}

} // namespace testsupport
