#pragma once

// Attribute tables written out in a test's own data rows.

#include "entitycore/entityattribute.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace shared {
class VEObject;
}

namespace testsupport {

using AttributeTable = QHash<QString, EntityAttribute>;

EntityAttribute attr(const QString &name, const QVariant &value, bool exportable = true);
EntityAttribute prop(const QString &name, const QVariant &value, bool exportable = true);

// Keyed by name; a later entry of the same name wins.
AttributeTable table(const QList<EntityAttribute> &attributes);

// Sets every entry on the object, with its export flag.
void fill(shared::VEObject *object, const AttributeTable &attributes);

} // namespace testsupport
