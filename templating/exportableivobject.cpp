/*
 * Implements the view shared by the interface-view objects and the factory that picks the right
 * view for each. createFrom looks at the object's type and returns the matching view inside a
 * QVariant; createList in the header calls it for every element of a list, so nested objects take
 * the same route. The getters read from the exported object and return an empty value or false
 * when it is missing.
 */
#include "templating/exportableivobject.h"

#include "templating/exportableivarchetypelibraryreference.h"
#include "templating/exportableivarchetypereference.h"
#include "templating/exportableivconnection.h"
#include "templating/exportableivconnectiongroup.h"
#include "templating/exportableivconnectionlayertype.h"
#include "templating/exportableivfunction.h"
#include "templating/exportableivfunctiontype.h"
#include "templating/exportableivinterface.h"

#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"

#include <QUuid>

namespace ive {

ExportableIVObject::ExportableIVObject(const ivm::IVObject *object)
    : templating::AbstractExportableObject(object)
{
}

// Wraps the concrete view class by value, because the type held in the variant decides which
// properties a template can see. A new kind of object needs a case here, or it ends up as an
// invalid variant.
QVariant ExportableIVObject::createFrom(const ivm::IVObject *object)
{
    // Stops a debug build on null; where asserts are compiled out, the check below returns an
    // invalid variant instead.
    Q_ASSERT(object);
    if (!object) {
        return {};
    }
    // The static casts below are not checked at run time, so type() must agree with the object's
    // real class.
    switch (object->type()) {
    case ivm::IVObject::Type::Function:
        return QVariant::fromValue(ExportableIVFunction(static_cast<const ivm::IVFunction *>(object)));
    case ivm::IVObject::Type::FunctionType:
        return QVariant::fromValue(ExportableIVFunctionType(static_cast<const ivm::IVFunctionType *>(object)));
    case ivm::IVObject::Type::RequiredInterface:
    case ivm::IVObject::Type::ProvidedInterface:
        return QVariant::fromValue(ExportableIVInterface(static_cast<const ivm::IVInterface *>(object)));
    case ivm::IVObject::Type::Comment:
        return QVariant::fromValue(ExportableIVObject(object));
    case ivm::IVObject::Type::ConnectionGroup:
        return QVariant::fromValue(ExportableIVConnectionGroup(static_cast<const ivm::IVConnectionGroup *>(object)));
    case ivm::IVObject::Type::Connection:
        return QVariant::fromValue(ExportableIVConnection(static_cast<const ivm::IVConnection *>(object)));
    case ivm::IVObject::Type::ConnectionLayer:
        return QVariant::fromValue(
                ExportableIVConnectionLayerType(static_cast<const ivm::IVConnectionLayerType *>(object)));
    case ivm::IVObject::Type::ArchetypeReference:
        return QVariant::fromValue(
                ExportableIVArchetypeReference(static_cast<const ivm::IVArchetypeReference *>(object)));
    case ivm::IVObject::Type::ArchetypeLibraryReference:
        return QVariant::fromValue(
                ExportableIVArchetypeLibraryReference(static_cast<const ivm::IVArchetypeLibraryReference *>(object)));
    // These kinds have no view. createList would still append the invalid variant as an entry, so
    // lists passed to it should not hold them.
    case ivm::IVObject::Type::InterfaceGroup:
    case ivm::IVObject::Type::Unknown:
        break;
    }
    return {};
}

QString ExportableIVObject::id() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    // Gives the id in the form with surrounding braces, or an empty string, not a null id, without
    // an object.
    return object ? object->id().toString(QUuid::WithBraces) : QString();
}

QString ExportableIVObject::name() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    return object ? object->title() : QString();
}

// Not virtual: ExportableIVConnection declares a getter and property of the same name, which take
// precedence in its own view.
QString ExportableIVObject::groupName() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    return object ? object->groupName() : QString();
}

QVariantList ExportableIVObject::attributes() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    return object ? object->attributes() : QVariantList();
}

QVariantList ExportableIVObject::properties() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    return object ? object->properties() : QVariantList();
}

QStringList ExportableIVObject::path() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    return object ? object->path() : QStringList();
}

bool ExportableIVObject::isReference() const
{
    const ivm::IVObject *object = exportedObject<ivm::IVObject>();
    return object && object->isReference();
}

} // namespace ive
