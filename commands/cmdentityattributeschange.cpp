/*
 * Applies a list of attribute values to one object and puts the object's earlier table back on
 * undo. The constructor copies that table, so the command must be built before the values change.
 * redo() announces each value as it lands and clears out inapplicable attributes last, while
 * undo() replaces everything first and announces afterwards.
 */
#include "commands/cmdentityattributeschange.h"

#include "commands/attributetable.h"
#include "commands/commandids.h"
#include "entitycore/entityattribute.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "entitycore/veobject.h"

#include <algorithm>

namespace shared {
namespace cmd {

CmdEntityAttributesChange::CmdEntityAttributesChange(
        PropertyTemplateConfig *config, VEObject *entity, const QList<EntityAttribute> &attributes)
    : UndoCommand()
    , m_config(config)
    , m_entity(entity)
    , m_newAttributes(attributes)
    , m_previousAttributes(entity ? entity->entityAttributes() : QHash<QString, EntityAttribute>())
{
    setText(tr("Change Attribute(s)"));
}

CmdEntityAttributesChange::~CmdEntityAttributesChange() = default;

void CmdEntityAttributesChange::redo()
{
    // An empty list makes the whole step a no-op, template check included.
    if (m_entity.isNull() || m_newAttributes.isEmpty()) {
        return;
    }

    for (const EntityAttribute &attribute : qAsConst(m_newAttributes)) {
        if (m_entity.isNull()) { // a receiver may have destroyed it
            return;
        }
        const QVariant oldValue = m_entity->entityAttributeValue(attribute.name(), QVariant());
        m_entity->setEntityAttribute(attribute);
        Q_EMIT attributeChanged(m_entity, attribute.name(), oldValue);
    }

    // Without a config the new values stay set and only the clean-up is skipped.
    if (!m_config || m_entity.isNull()) {
        return;
    }

    // Judge every definition on the object as the new values left it, then remove.
    QStringList invalidNames;
    const QList<PropertyTemplate *> templates = m_config->propertyTemplatesForObject(m_entity);
    for (const PropertyTemplate *propertyTemplate : templates) {
        if (propertyTemplate->validate(m_entity)) {
            continue;
        }
        const QString name = propertyTemplate->name();
        // Two failing templates may share a name; it is queued once, and only if the object holds
        // it.
        if (m_entity->hasEntityAttribute(name, QVariant()) && !invalidNames.contains(name)) {
            invalidNames.append(name);
        }
    }
    for (const QString &name : qAsConst(invalidNames)) {
        if (m_entity.isNull()) {
            return;
        }
        m_entity->removeEntityAttribute(name);
    }
}

void CmdEntityAttributesChange::undo()
{
    if (m_entity.isNull() || m_newAttributes.isEmpty()) {
        return;
    }

    // Read before the table is replaced, because the signal carries the value being undone: if
    // redo took a name from 5 to 8, undo emits 8 as the old value.
    QHash<QString, QVariant> valuesBefore;
    for (auto it = m_previousAttributes.cbegin(); it != m_previousAttributes.cend(); ++it) {
        valuesBefore.insert(it.key(), m_entity->entityAttribute(it.key()).value());
    }

    setAttributeTable(m_entity, m_previousAttributes);

    // Hash order can differ between runs; sorting gives receivers a fixed order.
    QStringList names = valuesBefore.keys();
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names)) {
        if (m_entity.isNull()) {
            return;
        }
        Q_EMIT attributeChanged(m_entity, name, valuesBefore.value(name));
    }
}

int CmdEntityAttributesChange::id() const
{
    return ChangeEntityAttributes;
}

} // namespace cmd
} // namespace shared
