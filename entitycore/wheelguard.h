#pragma once

#include <QObject>

namespace shared {

/*!
 * Keeps the mouse wheel from changing a value editor (a combo box, a spin box) that does not have
 * the focus: the wheel goes on to the editor's parents instead, so that the view or dialog around
 * it scrolls. An editor with the focus takes the wheel as usual.
 *
 * Needs only QtGui, so that every editor library of the project can use it.
 */
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Guards the editor once, however often it is called; the guard is a child of the editor. A
    // widget's focus policy loses the wheel (Qt::WheelFocus becomes Qt::StrongFocus).
    static void guard(QObject *editor);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *editor);
};

} // namespace shared
