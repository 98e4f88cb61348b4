/*
 * Gives templates the contents of a function type, and of a function through the derived view.
 * Model objects such as interfaces, comments and connections go through createList, which wraps
 * each in the view for its kind. Paths and context parameters are put into variants directly.
 * Without an exported object each getter returns an empty list.
 */
#include "templating/exportableivfunctiontype.h"

#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacechain.h"

namespace ive {

ExportableIVFunctionType::ExportableIVFunctionType(const ivm::IVFunctionType *function)
    : ExportableIVObject(function)
{
}

QVariantList ExportableIVFunctionType::interfaces() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    return function ? createList(function->interfaces()) : QVariantList();
}

QVariantList ExportableIVFunctionType::functions() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    if (!function) {
        return {};
    }
    // Both lists end up in one, and createFrom picks the view by each object's type, so nested
    // functions still offer their implementations.
    return createList(function->functionTypes()) + createList(function->functions());
}

QVariantList ExportableIVFunctionType::comments() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    return function ? createList(function->comments()) : QVariantList();
}

QVariantList ExportableIVFunctionType::connections() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    return function ? createList(function->connections()) : QVariantList();
}

QVariantList ExportableIVFunctionType::connectionGroups() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    return function ? createList(function->connectionGroups()) : QVariantList();
}

QVariantList ExportableIVFunctionType::connectedFunctions() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    QVariantList result;
    if (!function) {
        return result;
    }
    const QList<QStringList> paths = ivm::IVInterfaceChain::linkedFunctions(function);
    for (const QStringList &path : paths) {
        // Each path is wrapped as one value and so stays a list of its own: paths of two and three
        // names give two entries, not five.
        result.append(QVariant::fromValue(path));
    }
    return result;
}

QVariantList ExportableIVFunctionType::contextParameters() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    QVariantList result;
    if (!function) {
        return result;
    }
    const QList<shared::ContextParameter> params = function->contextParams();
    for (const shared::ContextParameter &param : params) {
        // The variant holds a copy of the parameter itself, with no view class in between.
        result.append(QVariant::fromValue(param));
    }
    return result;
}

QVariantList ExportableIVFunctionType::archetypeReferences() const
{
    const ivm::IVFunctionType *function = exportedObject<ivm::IVFunctionType>();
    return function ? createList(function->archetypeReferences()) : QVariantList();
}

// Not virtual, so a function wrapped in this base view would answer with an empty list too.
QVariantList ExportableIVFunctionType::implementations() const
{
    return {};
}

} // namespace ive
