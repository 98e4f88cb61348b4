/*
 * Checks whether functions implement the interfaces demanded by the archetypes they refer to, and
 * gives one message for each archetype interface left without a match. Control narrows from a list
 * of objects to a function, then to its interfaces and their parameters; the two inner levels
 * answer only true or false, so a message names the interface but not the field that differs. The
 * code keeps no state of its own and looks up archetypes afresh through the model for each
 * reference.
 */
#include "ivfiles/archetypeintegrityhelper.h"

#include "ivfiles/archetypelibrary.h"
#include "ivfiles/archetypemodel.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/interfacearchetype.h"
#include "ivfiles/parameterarchetype.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"

#include <algorithm>

namespace ivm {

namespace {

// The two vocabularies number their enumerations differently. A value outside the archetype
// enumeration puts no condition on its field.
bool directionMatches(InterfaceArchetype::InterfaceType type, IVInterface::InterfaceType direction)
{
    switch (type) {
    case InterfaceArchetype::InterfaceType::PROVIDED:
        return direction == IVInterface::InterfaceType::Provided;
    case InterfaceArchetype::InterfaceType::REQUIRED:
        return direction == IVInterface::InterfaceType::Required;
    }
    return true;
}

// An archetype kind listed here accepts just its counterpart, so CYCLIC against Sporadic gives
// false; the final return is reached only by a number that matches no case.
bool kindMatches(InterfaceArchetype::OperationKind archetypeKind, IVInterface::OperationKind kind)
{
    switch (archetypeKind) {
    case InterfaceArchetype::OperationKind::CYCLIC:
        return kind == IVInterface::OperationKind::Cyclic;
    case InterfaceArchetype::OperationKind::SPORADIC:
        return kind == IVInterface::OperationKind::Sporadic;
    case InterfaceArchetype::OperationKind::PROTECTED:
        return kind == IVInterface::OperationKind::Protected;
    case InterfaceArchetype::OperationKind::UNPROTECTED:
        return kind == IVInterface::OperationKind::Unprotected;
    }
    return true;
}

bool parameterDirectionMatches(
        ParameterArchetype::ParameterDirection archetypeDirection, shared::InterfaceParameter::Direction direction)
{
    switch (archetypeDirection) {
    case ParameterArchetype::ParameterDirection::IN:
        return direction == shared::InterfaceParameter::Direction::IN;
    case ParameterArchetype::ParameterDirection::OUT:
        return direction == shared::InterfaceParameter::Direction::OUT;
    }
    return true;
}

} // namespace

QList<QString> ArchetypeIntegrityHelper::checkArchetypeIntegrity(
        const QList<shared::VEObject *> &objects, ArchetypeModel *model)
{
    QList<QString> messages;
    for (shared::VEObject *object : objects) {
        // The cast gives null for a null entry or an object of another type, so both are passed
        // over. A null model is caught in the callee, which then warns once per function.
        if (auto function = qobject_cast<IVFunctionType *>(object)) {
            messages.append(checkFunctionArchetypeIntegrity(function, model));
        }
    }
    return messages;
}

QList<QString> ArchetypeIntegrityHelper::checkFunctionArchetypeIntegrity(
        IVFunctionType *function, ArchetypeModel *model)
{
    QList<QString> messages;
    if (!function || !model) {
        qWarning("ArchetypeIntegrityHelper::checkFunctionArchetypeIntegrity(): no function or no archetype model");
        return messages;
    }
    const QList<IVInterface *> interfaces = function->interfaces();
    for (const IVArchetypeReference *reference : function->archetypeReferences()) {
        // The library name is matched without regard to case, unlike the titles compared further
        // down.
        auto library = qobject_cast<ArchetypeLibrary *>(model->getObjectByName(
                reference->getLibraryName(), ArchetypeObject::Type::ArchetypeLibrary, Qt::CaseInsensitive));
        // A reference whose library or function archetype cannot be found adds no message, so an
        // empty result does not prove that every reference was resolved.
        if (!library) {
            continue;
        }
        FunctionArchetype *functionArchetype = library->getFunctionByName(reference->getFunctionName());
        if (!functionArchetype) {
            continue;
        }
        // Matches are not used up: two equal archetype interfaces can both be met by one function
        // interface. Interfaces the function has beyond the archetype are not reported.
        for (InterfaceArchetype *interfaceArchetype : functionArchetype->getInterfaces()) {
            const bool implemented =
                    std::any_of(interfaces.cbegin(), interfaces.cend(), [interfaceArchetype](IVInterface *iface) {
                        return checkInterfaceArchetypeIntegrity(iface, interfaceArchetype);
                    });
            if (!implemented) {
                // The three-argument arg() fills all places in one pass, so a title that itself
                // contains "%2" is not substituted again.
                messages.append(QStringLiteral("The archetype interface %1::%2 is not implemented in function %3")
                                .arg(functionArchetype->title(), interfaceArchetype->title(), function->title()));
            }
        }
    }
    return messages;
}

bool ArchetypeIntegrityHelper::checkInterfaceArchetypeIntegrity(
        IVInterface *iface, InterfaceArchetype *interfaceArchetype)
{
    if (!iface || !interfaceArchetype) {
        return false;
    }
    if (interfaceArchetype->title() != iface->title()
            || !directionMatches(interfaceArchetype->getInterfaceType(), iface->direction())
            || !kindMatches(interfaceArchetype->getOperationKind(), iface->kind())
            || interfaceArchetype->getLayer() != iface->layerName()) {
        return false;
    }
    const QList<shared::InterfaceParameter> params = iface->params();
    const QList<ParameterArchetype *> archetypeParams = interfaceArchetype->getParameters();
    // Equal sizes keep archetypeParams.at(i) within range in the loop below. Two empty lists pass,
    // as the loop then does not run.
    if (params.size() != archetypeParams.size()) {
        return false;
    }
    // Parameters pair up by position, not by name: archetype (a, b) against interface (b, a)
    // already fails at i = 0.
    for (int i = 0; i < params.size(); ++i) {
        if (!checkParameterArchetypeIntegrity(params.at(i), archetypeParams.at(i))) {
            return false;
        }
    }
    return true;
}

bool ArchetypeIntegrityHelper::checkParameterArchetypeIntegrity(
        const shared::InterfaceParameter &parameter, ParameterArchetype *parameterArchetype)
{
    // The null test must stay first, since the later operands dereference the pointer; a null
    // archetype counts as a mismatch.
    return parameterArchetype && parameterArchetype->title() == parameter.name()
            && parameterArchetype->getType() == parameter.paramTypeName()
            && parameterDirectionMatches(parameterArchetype->getDirection(), parameter.direction());
}

} // namespace ivm
