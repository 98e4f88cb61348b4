#include "entitycore/wheelguard.h"

#include <QEvent>
#include <QGuiApplication>

namespace shared {

namespace {

// The focus may sit in a part of the editor (the line edit of a spin box or combo box).
bool holdsFocus(const QObject *editor)
{
    for (const QObject *object = QGuiApplication::focusObject(); object; object = object->parent()) {
        if (object == editor) {
            return true;
        }
    }
    return false;
}

} // namespace

WheelGuard::WheelGuard(QObject *editor)
    : QObject(editor)
{
}

void WheelGuard::guard(QObject *editor)
{
    if (!editor || editor->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly)) {
        return;
    }
    // Combo and spin boxes take the focus from the wheel by default, which would let that very
    // wheel through: they keep taking it from a click and from Tab.
    const QVariant policy = editor->property("focusPolicy");
    if (policy.isValid()) {
        const int wheelOnly = Qt::WheelFocus & ~Qt::StrongFocus;
        editor->setProperty("focusPolicy", policy.toInt() & ~wheelOnly);
    }
    editor->installEventFilter(new WheelGuard(editor));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != parent() || holdsFocus(watched)) {
        return false;
    }
    // Ignored and filtered out: the application hands the wheel on to the parent widget.
    event->ignore();
    return true;
}

} // namespace shared
