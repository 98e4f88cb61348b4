#pragma once

// Gestures as the user makes them on a graphics view: presses, moves with the left button held
// and releases, sent to the viewport at scene points; and the grid snapping they go through.

#include "mouseevents.h"
#include "testsettings.h"

#include <QGraphicsView>
#include <QList>
#include <QTest>

namespace testsupport {

inline void setSnapping(bool on)
{
    setSetting(shared::SettingsManager::Common::SnapToGrid, on);
}

class ViewMouse
{
public:
    explicit ViewMouse(QGraphicsView *view)
        : m_view(view)
    {
    }

    QPoint at(const QPointF &scenePos) const { return m_view->mapFromScene(scenePos); }

    void press(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, modifiers, at(scenePos));
    }
    void move(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        sendMouseMove(m_view->viewport(), at(scenePos), Qt::LeftButton, modifiers);
    }
    void release(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, modifiers, at(scenePos));
    }
    // Press, the steps, release at the last step.
    void drag(const QPointF &from, const QList<QPointF> &steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        press(from, modifiers);
        for (const QPointF &step : steps) {
            move(step, modifiers);
        }
        release(steps.isEmpty() ? from : steps.last(), modifiers);
    }

private:
    QGraphicsView *m_view; // not owned
};

} // namespace testsupport
