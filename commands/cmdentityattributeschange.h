#pragma once

#include "commands/undocommand.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

class EntityAttribute;

namespace shared {
class PropertyTemplateConfig;
class VEObject;

namespace cmd {

/*!
 * Sets named values (attributes and properties alike) on one object as one step, then drops
 * the attributes whose definitions no longer apply to the object. Undo puts back the whole
 * attribute table the object had when the command was made.
 */
class CmdEntityAttributesChange : public UndoCommand
{
    Q_OBJECT

public:
    // \a config is not owned and must outlive the command; \a entity is guarded.
    CmdEntityAttributesChange(
            PropertyTemplateConfig *config, VEObject *entity, const QList<EntityAttribute> &attributes);
    ~CmdEntityAttributesChange() override;

    void redo() override;
    void undo() override;
    int id() const override;

Q_SIGNALS:
    void attributeChanged(shared::VEObject *entity, const QString &attrName, const QVariant &oldValue);

private:
    PropertyTemplateConfig *m_config; // not owned
    QPointer<VEObject> m_entity;
    QList<EntityAttribute> m_newAttributes;
    QHash<QString, EntityAttribute> m_previousAttributes;
};

} // namespace cmd
} // namespace shared
