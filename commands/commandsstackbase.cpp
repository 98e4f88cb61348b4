/*
 * Wraps a QUndoStack and relays its signals, while Macro gathers several pushes into one entry. A
 * macro opens its group on the first push, and its destructor closes it and either keeps or rolls
 * back the result, so its scope sets the extent of the group. Its commands go through the same
 * virtual push() as single ones.
 */
#include "commands/commandsstackbase.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <QtGlobal>

namespace shared {
namespace cmd {

class CommandsStackBasePrivate
{
public:
    std::unique_ptr<QUndoStack> undoStack { new QUndoStack };
};

CommandsStackBase::Macro::Macro(CommandsStackBase *stack, const QString &title)
    : m_stack(stack)
    , m_title(title)
{
}

CommandsStackBase::Macro::~Macro()
{
    if (!m_begun || m_stack.isNull()) {
        return;
    }

    QUndoStack *undoStack = m_stack->undoStack();
    undoStack->endMacro();

    // After endMacro() the group sits just below the index: index 3 means entry 2. command()
    // returns it const, but the rollback has to call undo() and setObsolete().
    QUndoCommand *group = const_cast<QUndoCommand *>(undoStack->command(undoStack->index() - 1));
    // m_complete starts false, so an early return or an exception before setComplete(true) rolls
    // the group back.
    if (group && m_complete && group->childCount() > 0) {
        return;
    }

    // Roll the group back: undo its children here, then let the stack drop the obsolete entry
    // without undoing it a second time.
    if (group) {
        group->undo();
        group->setObsolete(true);
    }
    undoStack->undo();
}

bool CommandsStackBase::Macro::push(QUndoCommand *command)
{
    if (!command) {
        qWarning("CommandsStackBase::Macro::push(): null command");
        return false;
    }
    if (m_stack.isNull()) {
        delete command;
        return false;
    }
    // Opening late keeps an unused macro off the stack; beginMacro() would otherwise add an empty
    // entry and discard the commands waiting for redo.
    if (!m_begun) {
        m_stack->undoStack()->beginMacro(m_title);
        m_begun = true;
    }
    return m_stack->push(command);
}

void CommandsStackBase::Macro::setComplete(bool complete)
{
    m_complete = complete;
}

bool CommandsStackBase::Macro::isComplete() const
{
    return m_complete;
}

CommandsStackBase::CommandsStackBase(QObject *parent)
    : QObject(parent)
    , d(new CommandsStackBasePrivate)
{
    QUndoStack *stack = d->undoStack.get();
    connect(stack, &QUndoStack::cleanChanged, this, &CommandsStackBase::cleanChanged);
    connect(stack, &QUndoStack::canUndoChanged, this, &CommandsStackBase::canUndoChanged);
    connect(stack, &QUndoStack::canRedoChanged, this, &CommandsStackBase::canRedoChanged);
    connect(stack, &QUndoStack::undoTextChanged, this, &CommandsStackBase::undoTextChanged);
    connect(stack, &QUndoStack::redoTextChanged, this, &CommandsStackBase::redoTextChanged);
    connect(stack, &QUndoStack::indexChanged, this, &CommandsStackBase::indexChanged);
}

CommandsStackBase::~CommandsStackBase()
{
    // A subclass part is gone already: receivers must not be called back through it.
    d->undoStack->disconnect(this);
    d->undoStack->clear();
}

bool CommandsStackBase::push(QUndoCommand *command)
{
    if (!command) {
        qWarning("CommandsStackBase::push(): null command");
        return false;
    }
    // The stack may delete the command during this call, after a merge for example, so callers
    // must not use the pointer afterwards.
    d->undoStack->push(command);
    return true;
}

QUndoStack *CommandsStackBase::undoStack() const
{
    return d->undoStack.get();
}

bool CommandsStackBase::isActive() const
{
    return d->undoStack->isActive();
}

int CommandsStackBase::undoLimit() const
{
    return d->undoStack->undoLimit();
}

void CommandsStackBase::setUndoLimit(int limit)
{
    // QUndoStack accepts a new limit only while it is empty; otherwise it warns and keeps the old
    // one.
    d->undoStack->setUndoLimit(limit);
}

bool CommandsStackBase::canUndo() const
{
    return d->undoStack->canUndo();
}

bool CommandsStackBase::canRedo() const
{
    return d->undoStack->canRedo();
}

QString CommandsStackBase::undoText() const
{
    return d->undoStack->undoText();
}

QString CommandsStackBase::redoText() const
{
    return d->undoStack->redoText();
}

bool CommandsStackBase::isClean() const
{
    return d->undoStack->isClean();
}

void CommandsStackBase::setClean()
{
    d->undoStack->setClean();
}

void CommandsStackBase::resetClean()
{
    // Forgets the clean position, so isClean() stays false until the next setClean(), whatever is
    // undone.
    d->undoStack->resetClean();
}

void CommandsStackBase::setIndex(int idx)
{
    d->undoStack->setIndex(idx);
}

void CommandsStackBase::undo()
{
    d->undoStack->undo();
}

void CommandsStackBase::redo()
{
    d->undoStack->redo();
}

void CommandsStackBase::setActive(bool active)
{
    d->undoStack->setActive(active);
}

} // namespace cmd
} // namespace shared
