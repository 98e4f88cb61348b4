#pragma once

#include <QHash>
#include <QString>

class EntityAttribute;

namespace shared {
class VEObject;

namespace cmd {

/*!
 * Replaces the whole attribute table of \a entity by \a table, keeping each entry's exportable
 * flag: VEObject::setEntityAttributes() stores every entry as exportable, which would let an
 * undo or a rename quietly turn hidden values into exported ones.
 */
void setAttributeTable(VEObject *entity, const QHash<QString, EntityAttribute> &table);

} // namespace cmd
} // namespace shared
