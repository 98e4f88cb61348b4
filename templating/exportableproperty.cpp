/*
 * Turns a subtree of model objects into a flat list of "Entity" nodes for the layout template.
 * createPropertiesFromObject sets up the group filter, processObject walks the subtree and picks
 * the attributes, and processAttr files each one under nested nodes according to its name. The
 * entities themselves are not nested in one another; only the parts of an attribute's name create
 * child nodes.
 */
#include "templating/exportableproperty.h"

#include "entitycore/common.h"
#include "entitycore/entityattribute.h"
#include "entitycore/exportgroupnames.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "entitycore/veobject.h"

#include <QStringList>
#include <QStringView>

#include <optional>

namespace shared {

namespace {
// The engine loops over the node lists only when their types are known to it.
const int kMetaTypesRegistered = [] {
    // Runs once, while the static objects of this source are initialised; the returned 1 only
    // gives the constant a value.
    qRegisterMetaType<ExportableProperty>("shared::ExportableProperty");
    qRegisterMetaType<QList<ExportableProperty>>("QList<shared::ExportableProperty>");
    qRegisterMetaType<ExportableAttribute>("shared::ExportableAttribute");
    qRegisterMetaType<QList<ExportableAttribute>>("QList<shared::ExportableAttribute>");
    return 1;
}();
} // namespace

// Takes one name part per call: "A::B::c" finds or makes node "A", then "B" inside it, and there
// the rest, "c", has no delimiter and becomes the attribute.
void processAttr(ExportableProperty &property, QStringView name, const QVariant &value)
{
    // Also reached for a name that ends in the delimiter: "A::" makes node "A" but adds no value
    // to it.
    if (name.isEmpty()) {
        return;
    }
    const QStringView delimiter(kStringDelemiter);
    const qsizetype pos = name.indexOf(delimiter);
    if (pos < 0) {
        property.addAttribute(name.toString(), value);
        return;
    }
    // The recursion changes only this child's own lists, so the reference stays valid throughout.
    ExportableProperty &child = property.child(name.left(pos).toString());
    processAttr(child, name.mid(pos + delimiter.size()), value);
}

namespace {

// Whether an attribute goes into the export group: its definition names the group. Only the
// names the group's definitions have are looked up, every name for the empty group.
struct GroupFilter {
    PropertyTemplateConfig *config = nullptr;
    QString groupName;
    std::optional<ExportGroupNames> names;

    bool exports(const VEObject *object, const QString &name) const
    {
        // Cheap test by name before the lookup per object; without a config nothing passes, and
        // entities carry just their id.
        if (!config || (names && !names->contains(name))) {
            return false;
        }
        const PropertyTemplate *definition = config->propertyTemplateForObject(object, name);
        // Having a name used in the group is not enough: the definition found for this very object
        // must name the group as well.
        return definition && definition->exportGroupName() == groupName;
    }
};

void processObject(const GroupFilter &filter, const VEObject *object, const ExportableProperty::ObjectFilter &skip,
        QList<ExportableProperty> &list)
{
    // Returning here also ends the walk below the object, so its descendants are left out with it.
    if (!object || (skip && skip(object))) {
        return;
    }

    ExportableProperty entity;
    entity.setName(QStringLiteral("Entity"));
    // Added without asking the filter, so an object with no matching attribute still gets an
    // entity.
    entity.addAttribute(QStringLiteral("id"), QVariant::fromValue(object->id()));

    // By name, so that the same object always gives the same file.
    const QHash<QString, EntityAttribute> attributes = object->entityAttributes();
    QStringList names;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (filter.exports(object, it.key())) {
            names.append(it.key());
        }
    }
    // QHash iterates in no fixed order, so the names are sorted before use.
    names.sort();
    for (const QString &name : qAsConst(names)) {
        const EntityAttribute &attribute = attributes[name];
        processAttr(entity, attribute.name(), attribute.value());
    }
    // Appended before the recursion, which puts a parent ahead of its descendants.
    list.append(entity);

    for (const QObject *child : object->children()) {
        if (auto childObject = qobject_cast<const VEObject *>(child)) {
            processObject(filter, childObject, skip, list);
        }
    }
}

} // namespace

QString ExportableProperty::name() const
{
    return m_name;
}

void ExportableProperty::setName(const QString &name)
{
    m_name = name;
}

QVariant ExportableProperty::value() const
{
    return m_value;
}

void ExportableProperty::setValue(const QVariant &value)
{
    m_value = value;
}

QList<ExportableAttribute> ExportableProperty::attributes() const
{
    return m_attributes;
}

QList<ExportableProperty> ExportableProperty::children() const
{
    return m_children;
}

void ExportableProperty::addAttribute(const QString &name, const QVariant &value)
{
    // Does not look for an existing entry, so adding a name twice gives two attributes.
    m_attributes.append(ExportableAttribute(name, value));
}

void ExportableProperty::addAttribute(const ExportableAttribute &attribute)
{
    m_attributes.append(attribute);
}

// Finds the first child of that name or appends a new one, so "A::x" and "A::y" share one node
// "A".
ExportableProperty &ExportableProperty::child(const QString &name)
{
    for (ExportableProperty &existing : m_children) {
        if (existing.name() == name) {
            return existing;
        }
    }
    ExportableProperty created;
    created.setName(name);
    m_children.append(created);
    return m_children.last();
}

void ExportableProperty::updatePropertyFromAttribute(ExportableProperty &property, const EntityAttribute &attribute)
{
    processAttr(property, attribute.name(), attribute.value());
}

QList<ExportableProperty> ExportableProperty::createPropertiesFromObject(
        PropertyTemplateConfig *config, const VEObject *object, const QString &groupName, const ObjectFilter &skip)
{
    Q_UNUSED(kMetaTypesRegistered)
    GroupFilter filter;
    filter.config = config;
    filter.groupName = groupName;
    // For the empty group the names stay unset, which makes the filter look up each attribute's
    // definition.
    if (config && !groupName.isEmpty()) {
        filter.names.emplace(*config, groupName);
    }
    QList<ExportableProperty> list;
    processObject(filter, object, skip, list);
    return list;
}

} // namespace shared
