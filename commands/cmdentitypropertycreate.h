#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

class EntityAttribute;

namespace shared {
class VEObject;

namespace cmd {

/*!
 * Creates properties on one object. Undo gives back what the names held before: a name the
 * object did not hold is removed again, a name it held gets its previous value and kind back.
 * Consecutive create commands for the same object merge into one.
 */
class CmdEntityPropertyCreate : public QUndoCommand
{
public:
    // \a entity is guarded; nothing is applied until the command is pushed.
    CmdEntityPropertyCreate(VEObject *entity, const QHash<QString, QVariant> &properties);
    ~CmdEntityPropertyCreate() override;

    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *command) override;

private:
    QPointer<VEObject> m_entity;
    QHash<QString, QVariant> m_newProperties;
    // Only the names the object held when the command was made.
    QHash<QString, EntityAttribute> m_previousProperties;
};

} // namespace cmd
} // namespace shared
