#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

class EntityAttribute;

namespace shared {
class VEObject;

namespace cmd {

/*!
 * Removes named values from one object; undo puts each back with the value and kind it had
 * when the command was made. Names the object did not hold are left alone both ways.
 */
class CmdEntityPropertyRemove : public QUndoCommand
{
public:
    // \a entity is guarded; nothing is applied until the command is pushed.
    CmdEntityPropertyRemove(VEObject *entity, const QList<QString> &names);
    ~CmdEntityPropertyRemove() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    QPointer<VEObject> m_entity;
    QList<QString> m_names;
    // Only the names the object held when the command was made.
    QHash<QString, EntityAttribute> m_previousProperties;
};

} // namespace cmd
} // namespace shared
