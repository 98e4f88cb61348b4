/*
 * Writes a set of named properties to one object and takes them back name by name. The constructor
 * records what the object already held under those names, and undo() consults that record to
 * choose between removing and restoring. mergeWith() folds a later command into this one, after
 * which a single undo covers both.
 */
#include "commands/cmdentitypropertycreate.h"

#include "commands/commandids.h"
#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"

#include <QCoreApplication>
#include <algorithm>

namespace shared {
namespace cmd {

namespace {

QHash<QString, EntityAttribute> getCurrentProperties(VEObject *entity, const QHash<QString, QVariant> &properties)
{
    QHash<QString, EntityAttribute> result;
    if (!entity) {
        return result;
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // A name the object lacks gets no entry, and undo() reads that absence as the sign to
        // remove it.
        if (entity->hasEntityAttribute(it.key(), QVariant())) {
            result.insert(it.key(), entity->entityAttribute(it.key()));
        }
    }
    return result;
}

QStringList sortedNames(const QHash<QString, QVariant> &properties)
{
    // QHash promises no order; sorting makes redo and undo visit the names in the same sequence.
    QStringList names = properties.keys();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

CmdEntityPropertyCreate::CmdEntityPropertyCreate(VEObject *entity, const QHash<QString, QVariant> &properties)
    : QUndoCommand()
    , m_entity(entity)
    , m_newProperties(properties)
    , m_previousProperties(getCurrentProperties(entity, properties))
{
    setText(QCoreApplication::translate("shared::cmd::CmdEntityPropertyCreate", "Create Property"));
}

CmdEntityPropertyCreate::~CmdEntityPropertyCreate() = default;

void CmdEntityPropertyCreate::redo()
{
    for (const QString &name : sortedNames(m_newProperties)) {
        if (m_entity.isNull()) {
            return;
        }
        m_entity->setEntityProperty(name, m_newProperties.value(name));
    }
}

void CmdEntityPropertyCreate::undo()
{
    for (const QString &name : sortedNames(m_newProperties)) {
        if (m_entity.isNull()) {
            return;
        }
        const auto previous = m_previousProperties.constFind(name);
        if (previous == m_previousProperties.cend()) {
            m_entity->removeEntityAttribute(name);
        } else {
            m_entity->setEntityAttribute(*previous);
            // Set after the write, so that a name hidden from export before is hidden again.
            m_entity->setAttributeExportable(name, previous->isExportable());
        }
    }
}

int CmdEntityPropertyCreate::id() const
{
    return CreateEntityProperty;
}

bool CmdEntityPropertyCreate::mergeWith(const QUndoCommand *command)
{
    if (!command || command->id() != id()) {
        return false;
    }
    const auto other = dynamic_cast<const CmdEntityPropertyCreate *>(command);
    // Undoing one object's names on another object would corrupt it.
    if (!other || other->m_entity != m_entity) {
        return false;
    }

    // Say this command created "width", absent before, and the later one sets "width" and "depth",
    // which held 5: "width" still has no record, so undo removes it, while "depth" takes over the
    // record of 5.
    for (auto it = other->m_newProperties.cbegin(); it != other->m_newProperties.cend(); ++it) {
        // A name this command already creates keeps the state from before this command.
        if (!m_newProperties.contains(it.key())) {
            const auto previous = other->m_previousProperties.constFind(it.key());
            if (previous != other->m_previousProperties.cend()) {
                m_previousProperties.insert(it.key(), *previous);
            }
        }
        // The later value wins for redo. Inserting any earlier would make the contains() check
        // above find every name.
        m_newProperties.insert(it.key(), it.value());
    }
    return true;
}

} // namespace cmd
} // namespace shared
