/*
 * Deletes named attributes by editing a copy of the entity's attribute table and handing the whole
 * copy to setAttributeTable() in one call. The constructor saves the entries before anything is
 * removed, because undo() can restore only what was saved then. Once the entity is destroyed, both
 * directions do nothing.
 */
#include "commands/cmdentitypropertyremove.h"

#include "commands/attributetable.h"
#include "commands/commandids.h"
#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"

#include <QCoreApplication>

namespace shared {
namespace cmd {

namespace {

QHash<QString, EntityAttribute> getCurrentProperties(VEObject *entity, const QList<QString> &names)
{
    QHash<QString, EntityAttribute> result;
    if (!entity) {
        return result;
    }
    for (const QString &name : names) {
        if (entity->hasEntityAttribute(name, QVariant())) {
            result.insert(name, entity->entityAttribute(name));
        }
    }
    return result;
}

} // namespace

CmdEntityPropertyRemove::CmdEntityPropertyRemove(VEObject *entity, const QList<QString> &names)
    : QUndoCommand()
    , m_entity(entity)
    , m_names(names)
    , m_previousProperties(getCurrentProperties(entity, names))
{
    setText(QCoreApplication::translate("shared::cmd::CmdEntityPropertyRemove", "Remove Property"));
}

CmdEntityPropertyRemove::~CmdEntityPropertyRemove() = default;

void CmdEntityPropertyRemove::redo()
{
    if (m_entity.isNull()) {
        return;
    }
    QHash<QString, EntityAttribute> attributes = m_entity->entityAttributes();
    bool removed = false;
    for (const QString &name : qAsConst(m_names)) {
        removed |= attributes.remove(name) > 0;
    }
    // When none of the names is present any more, the table is not written at all.
    if (removed) {
        setAttributeTable(m_entity, attributes);
    }
}

void CmdEntityPropertyRemove::undo()
{
    if (m_entity.isNull()) {
        return;
    }
    // Starts from the current table, so attributes under other names keep what they hold now; an
    // entry under a saved name is replaced.
    QHash<QString, EntityAttribute> attributes = m_entity->entityAttributes();
    for (auto it = m_previousProperties.cbegin(); it != m_previousProperties.cend(); ++it) {
        attributes.insert(it.key(), it.value());
    }
    setAttributeTable(m_entity, attributes);
}

int CmdEntityPropertyRemove::id() const
{
    return RemoveEntityProperty;
}

} // namespace cmd
} // namespace shared
