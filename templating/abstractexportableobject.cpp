/*
 * Keeps constructor and virtual destructor out of line; neither of them dereferences the exported
 * object.
 */
#include "templating/abstractexportableobject.h"

namespace templating {

AbstractExportableObject::AbstractExportableObject(const QObject *exportedObject)
    : m_exportedObject(exportedObject)
{
}

AbstractExportableObject::~AbstractExportableObject() = default;

} // namespace templating
