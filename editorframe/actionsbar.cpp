/*
 * Builds its buttons in response to QWidget's action events, so addAction() is the only call
 * needed and addSeparator() uses the same path. The stretch added in the constructor stays the
 * last layout item and pushes the buttons to the top.
 */
#include "editorframe/actionsbar.h"

#include <QAction>
#include <QActionEvent>
#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace shared {

ActionsBar::ActionsBar(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1);
}

void ActionsBar::addSeparator()
{
    auto separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
}

void ActionsBar::actionEvent(QActionEvent *event)
{
    if (event->type() != QEvent::ActionAdded) {
        return;
    }
    QAction *action = event->action();
    QWidget *widget = nullptr;
    if (action->isSeparator()) {
        auto line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        widget = line;
    } else {
        auto button = new QToolButton(this);
        button->setAutoRaise(true);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(m_iconSize);
        button->setDefaultAction(action);
        widget = button;
    }
    // Before the trailing stretch.
    m_layout->insertWidget(m_layout->count() - 1, widget);
}

} // namespace shared
