/*
 * Joins two bases with separate parents; each constructor sets at most one, so an object parent
 * and a parent command never both own it.
 */
#include "commands/undocommand.h"

namespace shared {

UndoCommand::UndoCommand(QObject *parent)
    : QObject(parent)
    , QUndoCommand()
{
}

UndoCommand::UndoCommand(const QString &text, QObject *parent)
    : QObject(parent)
    , QUndoCommand(text)
{
}

UndoCommand::UndoCommand(QUndoCommand *parentCommand)
    : QObject(nullptr)
    , QUndoCommand(parentCommand)
{
}

bool UndoCommand::isFirstChange() const
{
    return m_firstChange;
}

} // namespace shared
