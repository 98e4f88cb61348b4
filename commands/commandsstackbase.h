#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QUndoCommand;
class QUndoStack;

namespace shared {
namespace cmd {

class CommandsStackBasePrivate;

/*!
 * The command stack of one document: owns a QUndoStack and mirrors its signals, slots and
 * properties so that views, actions and models can bind to it and hold it by a QPointer.
 * Producers push their commands through the virtual push(), so a subclass can intercept them.
 */
class CommandsStackBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive)
    Q_PROPERTY(int undoLimit READ undoLimit WRITE setUndoLimit)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoTextChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY redoTextChanged)
    Q_PROPERTY(bool clean READ isClean NOTIFY cleanChanged)

public:
    /*!
     * Groups the commands of one user action under one title. The group stays on the stack as
     * one entry when it ends marked complete and holds at least one command; otherwise it is
     * undone and dropped, so nothing of it remains to be redone. Made on the caller's side and
     * kept for the life of the action; macros are not nested on one stack.
     */
    class Macro
    {
    public:
        // The stack is not owned; once it is destroyed the macro does nothing.
        Macro(CommandsStackBase *stack, const QString &title);
        ~Macro();

        Macro(const Macro &) = delete;
        Macro &operator=(const Macro &) = delete;

        /*!
         * Opens the group on the first call, then hands \a command to the stack's push().
         * The command always passes into the stack's care: when the stack is gone it is
         * deleted unapplied and the result is false.
         */
        bool push(QUndoCommand *command);

        void setComplete(bool complete);
        bool isComplete() const;

    private:
        bool m_complete = false;
        QPointer<CommandsStackBase> m_stack;
        QString m_title;
        bool m_begun = false;
    };

    explicit CommandsStackBase(QObject *parent = nullptr);
    ~CommandsStackBase() override;

    /*!
     * Pushes \a command onto the owned undo stack, which runs its redo() at once, takes
     * ownership and may merge it into the command before it.
     */
    virtual bool push(QUndoCommand *command);

    // The owned stack, for binding undo and redo actions to it. Owned by this object.
    QUndoStack *undoStack() const;

    bool isActive() const;
    int undoLimit() const;
    void setUndoLimit(int limit);
    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    bool isClean() const;

public Q_SLOTS:
    void setClean();
    void resetClean();
    void setIndex(int idx);
    void undo();
    void redo();
    void setActive(bool active = true);

Q_SIGNALS:
    void indexChanged(int idx);
    void cleanChanged(bool clean);
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void undoTextChanged(const QString &undoText);
    void redoTextChanged(const QString &redoText);

private:
    std::unique_ptr<CommandsStackBasePrivate> const d;
};

} // namespace cmd
} // namespace shared
