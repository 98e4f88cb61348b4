#pragma once

// Gestures as the user makes them on a graphics view: presses, moves with the left button held
// and releases, sent to the viewport at scene points; and the grid snapping they go through.

#include "entitycore/settingsmanager.h"

#include <QApplication>
#include <QGraphicsView>
#include <QList>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

namespace testsupport {

inline void setSnapping(bool on)
{
    const QString key = shared::SettingsManager::keyText(shared::SettingsManager::Common::SnapToGrid);
    shared::SettingsManager::instance()->storage()->setValue(key, on);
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
    // QTest::mouseMove carries no button state: a drag needs the event made by hand.
    void move(const QPointF &scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        const QPoint pos = at(scenePos);
        QMouseEvent event(QEvent::MouseMove, pos, m_view->viewport()->mapToGlobal(pos), Qt::NoButton,
                Qt::LeftButton, modifiers);
        QApplication::sendEvent(m_view->viewport(), &event);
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
