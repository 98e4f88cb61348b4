/*
 * Builds attribute and property entries for test data, gathers them into a table keyed by name and
 * copies such a table onto an object.
 */
#include "attributes.h"

#include "entitycore/veobject.h"

namespace testsupport {

EntityAttribute attr(const QString &name, const QVariant &value, bool exportable)
{
    EntityAttribute result(name, value, EntityAttribute::Type::Attribute);
    result.setExportable(exportable);
    return result;
}

EntityAttribute prop(const QString &name, const QVariant &value, bool exportable)
{
    EntityAttribute result(name, value, EntityAttribute::Type::Property);
    result.setExportable(exportable);
    return result;
}

AttributeTable table(const QList<EntityAttribute> &attributes)
{
    AttributeTable result;
    for (const EntityAttribute &attribute : attributes) {
        result.insert(attribute.name(), attribute);
    }
    return result;
}

void fill(shared::VEObject *object, const AttributeTable &attributes)
{
    for (const EntityAttribute &attribute : attributes) {
        // The entry is set before its flag, which is looked up by name. Entries arrive in hash
        // order, so no test may rely on their sequence.
        object->setEntityAttribute(attribute);
        object->setAttributeExportable(attribute.name(), attribute.isExportable());
    }
}

} // namespace testsupport
