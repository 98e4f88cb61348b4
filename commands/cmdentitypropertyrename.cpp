/*
 * Renames attributes by rebuilding a copy of the entity's attribute table and writing it back in
 * one call. redo() records each rename it really made, with any entry it displaced, and undo()
 * walks that record backwards rather than reversing the requested map.
 */
#include "commands/cmdentitypropertyrename.h"

#include "commands/attributetable.h"
#include "commands/commandids.h"
#include "entitycore/veobject.h"

#include <QCoreApplication>
#include <algorithm>

namespace shared {
namespace cmd {

namespace {

// The entry keeps its value, kind and exportable flag; only its name changes.
EntityAttribute renamed(const EntityAttribute &attribute, const QString &name)
{
    EntityAttribute result(name, attribute.value(), attribute.type());
    result.setExportable(attribute.isExportable());
    return result;
}

} // namespace

CmdEntityPropertyRename::CmdEntityPropertyRename(VEObject *entity, const QHash<QString, QString> &renames)
    : QUndoCommand()
    , m_entity(entity)
    , m_renames(renames)
{
    setText(QCoreApplication::translate("shared::cmd::CmdEntityPropertyRename", "Rename Property"));
}

CmdEntityPropertyRename::~CmdEntityPropertyRename() = default;

void CmdEntityPropertyRename::redo()
{
    // Each redo() records afresh; entries left from an earlier run would make undo() reverse them
    // twice.
    m_applied.clear();
    if (m_entity.isNull()) {
        return;
    }

    QHash<QString, EntityAttribute> attributes = m_entity->entityAttributes();
    QStringList oldNames = m_renames.keys();
    // QHash has no fixed key order, and the order matters when renames share a name, so sorting
    // makes redo() give the same result from the same table.
    std::sort(oldNames.begin(), oldNames.end());
    for (const QString &oldName : qAsConst(oldNames)) {
        const QString newName = m_renames.value(oldName);
        if (newName.isEmpty() || newName == oldName || !attributes.contains(oldName)) {
            continue;
        }
        AppliedRename applied { oldName, newName, false, {} };
        const EntityAttribute attribute = attributes.take(oldName);
        if (attributes.contains(newName)) {
            applied.overwrote = true;
            applied.overwritten = attributes.take(newName);
        }
        attributes.insert(newName, renamed(attribute, newName));
        m_applied.append(applied);
    }
    if (!m_applied.isEmpty()) {
        setAttributeTable(m_entity, attributes);
    }
}

void CmdEntityPropertyRename::undo()
{
    if (m_entity.isNull() || m_applied.isEmpty()) {
        return;
    }

    QHash<QString, EntityAttribute> attributes = m_entity->entityAttributes();
    // Last rename first: with a=1 and b=2 both renamed to c, redo() leaves c=2 and keeps the
    // displaced c=1; going back gives b=2, restores c=1, then moves that to a.
    for (auto it = m_applied.crbegin(); it != m_applied.crend(); ++it) {
        // A new name that has since vanished leaves nothing to move back.
        if (!attributes.contains(it->newName)) {
            continue;
        }
        const EntityAttribute attribute = attributes.take(it->newName);
        attributes.insert(it->oldName, renamed(attribute, it->oldName));
        if (it->overwrote) {
            attributes.insert(it->newName, it->overwritten);
        }
    }
    setAttributeTable(m_entity, attributes);
}

int CmdEntityPropertyRename::id() const
{
    return RenameEntityProperty;
}

} // namespace cmd
} // namespace shared
