#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include "entitycore/entityattribute.h"

namespace shared {
class VEObject;

namespace cmd {

/*!
 * Moves named values of one object from their old names to new ones, keeping value and kind.
 * Undo moves them back and gives back any entry a rename overwrote. Names the object does not
 * hold are skipped.
 */
class CmdEntityPropertyRename : public QUndoCommand
{
public:
    // \a entity is guarded; \a renames maps old names to new names.
    CmdEntityPropertyRename(VEObject *entity, const QHash<QString, QString> &renames);
    ~CmdEntityPropertyRename() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    struct AppliedRename {
        QString oldName;
        QString newName;
        bool overwrote = false;
        EntityAttribute overwritten;
    };

    QPointer<VEObject> m_entity;
    QHash<QString, QString> m_renames;
    // What the last redo did, in order, so that undo can take exactly that back.
    QList<AppliedRename> m_applied;
};

} // namespace cmd
} // namespace shared
