#pragma once

#include "entitycore/exportableattribute.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class EntityAttribute;

namespace shared {

class PropertyTemplateConfig;
class VEObject;

/*!
 * One node of the layout data handed to the layout template: a name, named
 * values and nested nodes. A value named "A::B::c" is filed as the value "c"
 * of the node "B" inside the node "A".
 */
class ExportableProperty
{
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QList<shared::ExportableAttribute> attributes READ attributes CONSTANT)
    // Spelled with its namespace: the meta-object finds the type by this text, and an
    // unqualified spelling leaves the children unreadable to the templates.
    Q_PROPERTY(QList<shared::ExportableProperty> children READ children CONSTANT)

public:
    ExportableProperty() = default;

    QString name() const;
    void setName(const QString &name);

    QVariant value() const;
    void setValue(const QVariant &value);

    QList<ExportableAttribute> attributes() const;
    QList<ExportableProperty> children() const;

    void addAttribute(const QString &name, const QVariant &value);
    void addAttribute(const ExportableAttribute &attribute);

    // The reference stays valid until the children of this node next change.
    ExportableProperty &child(const QString &name);

    static void updatePropertyFromAttribute(ExportableProperty &property, const EntityAttribute &attribute);

    // Leaves out an object, with its subtree, when it answers true.
    using ObjectFilter = std::function<bool(const VEObject *)>;

    // One "Entity" node per object of the subtree, each object before its children.
    static QList<ExportableProperty> createPropertiesFromObject(PropertyTemplateConfig *config, const VEObject *object,
            const QString &groupName, const ObjectFilter &skip = ObjectFilter());

private:
    QString m_name;
    QVariant m_value;
    QList<ExportableAttribute> m_attributes;
    QList<ExportableProperty> m_children;
};

} // namespace shared

Q_DECLARE_METATYPE(shared::ExportableProperty)
