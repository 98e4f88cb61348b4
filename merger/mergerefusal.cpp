#include "merger/mergerefusal.h"

#include "merger/mergecheck.h"
#include "merger/mergertext.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivnamevalidator.h"

#include "entitycore/errorhub.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

namespace fendrill {

namespace {

// Each moved function with all it holds, each before what it holds.
using MovedObjects = QVector<QList<ivm::IVObject *>>;

MovedObjects movedObjectsOf(const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    MovedObjects movedOf;
    movedOf.reserve(sourceTopLevel.size());
    for (ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        movedOf.append(moved);
    }
    return movedOf;
}

// Objects that may stand in each other's place: a function and a function type, or two
// interfaces of either direction; anything else only in the place of its own kind.
int kindOf(const ivm::IVObject *object)
{
    switch (object->type()) {
    case ivm::IVObject::Type::FunctionType:
        return int(ivm::IVObject::Type::Function);
    case ivm::IVObject::Type::ProvidedInterface:
        return int(ivm::IVObject::Type::RequiredInterface);
    default:
        return int(object->type());
    }
}

// A moved source object that has the id of a target object of another kind, or of one the
// merge does not replace.
QString idClash(const ivm::IVModel &target, const MovedObjects &movedOf)
{
    // What the merge replaces: each target function that a moved function stands in for, with
    // everything it holds. A function of the same id is the same function, wherever it moves.
    QSet<const ivm::IVObject *> replaced;
    for (const QList<ivm::IVObject *> &moved : movedOf) {
        for (const ivm::IVObject *object : moved) {
            auto held = qobject_cast<const ivm::IVFunctionType *>(target.getObject(object->id()));
            if (!held || !qobject_cast<const ivm::IVFunctionType *>(object) || replaced.contains(held)) {
                continue;
            }
            replaced.insert(held);
            QList<ivm::IVObject *> content;
            collectContentParentsFirst(held, content);
            for (const ivm::IVObject *inside : qAsConst(content)) {
                replaced.insert(inside);
            }
        }
    }
    const auto isReplaced = [&replaced](const ivm::IVObject *held) {
        if (replaced.contains(held)) {
            return true;
        }
        // A connection that loses an end is taken out and made again by the merge.
        auto connection = qobject_cast<const ivm::IVConnection *>(held);
        return connection && (replaced.contains(connection->source()) || replaced.contains(connection->target()));
    };

    for (const QList<ivm::IVObject *> &moved : movedOf) {
        for (const ivm::IVObject *object : moved) {
            const ivm::IVObject *held = target.getObject(object->id());
            if (!held) {
                continue;
            }
            if (kindOf(held) != kindOf(object)) {
                return fendrillTr("The id %1 is held by a %2 in the source and by a %3 in the target")
                        .arg(object->id().toString(), ivm::IVObject::typeToString(object->type()),
                                ivm::IVObject::typeToString(held->type()));
            }
            if (!isReplaced(held)) {
                return fendrillTr(
                        "The id %1 of %2 in the source is held by %3 in the target, which the merge does not replace")
                        .arg(object->id().toString(), describeObject(object), describeObject(held));
            }
        }
    }
    return {};
}

// A moved plain function in the place of a function type that target functions are instances
// of: an instance names its type, and one whose type became a plain function would name nothing.
QString replacedTypeInUse(const ivm::IVModel &target, const MovedObjects &movedOf)
{
    const QList<ivm::IVFunction *> targetFunctions = target.allObjectsByType<ivm::IVFunction>();
    for (const QList<ivm::IVObject *> &moved : movedOf) {
        for (const ivm::IVObject *object : moved) {
            const ivm::IVObject *held = target.getObject(object->id());
            if (!held || !held->isFunctionType() || !object->isFunction()) {
                continue;
            }
            for (const ivm::IVFunction *instance : targetFunctions) {
                if (instance->instanceOf() == held) {
                    return fendrillTr("Function type %1 is replaced by a function, but %2 is an instance of it")
                            .arg(held->title(), instance->title());
                }
            }
        }
    }
    return {};
}

// A new source function, at any depth, that bears the name of a target function that stays, or
// of another source function. Names are unique in a view: the next read would connect only one
// of two functions of one name. The name rules say which two may not share a name.
QString nameClash(const ivm::IVModel &target, const MovedObjects &movedOf)
{
    // What leaves the target: what moves in, and everything inside the functions it replaces.
    QSet<shared::Id> leaving;
    QList<const ivm::IVFunctionType *> moved;
    for (const QList<ivm::IVObject *> &objects : movedOf) {
        for (const ivm::IVObject *object : objects) {
            leaving.insert(object->id());
            auto function = qobject_cast<const ivm::IVFunctionType *>(object);
            if (!function) {
                continue;
            }
            moved.append(function);
            if (auto replaced = qobject_cast<const ivm::IVFunctionType *>(target.getObject(object->id()))) {
                QList<ivm::IVObject *> content;
                collectContentParentsFirst(replaced, content);
                for (const ivm::IVObject *inside : qAsConst(content)) {
                    leaving.insert(inside->id());
                }
            }
        }
    }
    // By name, in the model's order, so that the first of several is named.
    QHash<QString, QList<const ivm::IVFunctionType *>> staying;
    const QList<ivm::IVFunctionType *> targetFunctions = allFunctions(target);
    for (const ivm::IVFunctionType *function : targetFunctions) {
        if (!leaving.contains(function->id())) {
            staying[function->title()].append(function);
        }
    }
    const auto firstClashing = [](const ivm::IVFunctionType *function,
                                       const QList<const ivm::IVFunctionType *> &named) -> const ivm::IVFunctionType * {
        for (const ivm::IVFunctionType *other : named) {
            if (ivm::IVNameValidator::namesMustDiffer(function, other)) {
                return other;
            }
        }
        return nullptr;
    };
    // The source's own functions by name; a pair that only repeats what the target already
    // holds is left as it is.
    QHash<QString, QList<const ivm::IVFunctionType *>> sourceNames;
    QSet<const ivm::IVFunctionType *> namedAnew;
    for (const ivm::IVFunctionType *function : qAsConst(moved)) {
        const auto replaced = qobject_cast<const ivm::IVFunctionType *>(target.getObject(function->id()));
        const bool anew = !replaced || replaced->title() != function->title();
        const ivm::IVFunctionType *named = anew ? firstClashing(function, staying.value(function->title())) : nullptr;
        if (named) {
            return (replaced ? fendrillTr("The source's function %1 (%2) has the name of the target's function %3 (%4)")
                             : fendrillTr("The source's new function %1 (%2) has the name of the target's function "
                                          "%3 (%4)"))
                    .arg(function->title(), function->id().toString(), named->title(), named->id().toString());
        }
        const ivm::IVFunctionType *earlier = firstClashing(function, sourceNames.value(function->title()));
        if (earlier && (anew || namedAnew.contains(earlier))) {
            const bool bothNew = !replaced && !target.getObject(earlier->id());
            return (bothNew ? fendrillTr("The source's new function %1 (%2) has the name of the source's new "
                                         "function %3 (%4)")
                            : fendrillTr("The source's function %1 (%2) has the name of the source's function %3 (%4)"))
                    .arg(function->title(), function->id().toString(), earlier->title(), earlier->id().toString());
        }
        sourceNames[function->title()].append(function);
        if (anew) {
            namedAnew.insert(function);
        }
    }
    return {};
}

} // namespace

bool mayMerge(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    // Nothing below changes either model.
    const MovedObjects movedOf = movedObjectsOf(sourceTopLevel);
    QString refusal = idClash(target, movedOf);
    if (refusal.isEmpty()) {
        refusal = replacedTypeInUse(target, movedOf);
    }
    if (refusal.isEmpty()) {
        refusal = nameClash(target, movedOf);
    }
    if (refusal.isEmpty()) {
        return true;
    }
    shared::ErrorHub::addError(shared::ErrorItem::Error, refusal);
    return false;
}

} // namespace fendrill
