#pragma once

#include <QObject>
#include <QString>
#include <QUndoCommand>

namespace shared {

/*!
 * Base of the undo commands that also need to be QObjects (signals, meta-object).
 * Commands are made without object parent: once pushed, the undo stack owns and deletes them.
 */
class UndoCommand : public QObject, public QUndoCommand
{
    Q_OBJECT

public:
    explicit UndoCommand(QObject *parent = nullptr);
    UndoCommand(const QString &text, QObject *parent);
    // The new command becomes a child of \a parentCommand, which owns it.
    explicit UndoCommand(QUndoCommand *parentCommand);

    bool isFirstChange() const;

private:
    bool m_firstChange = true;
};

} // namespace shared
