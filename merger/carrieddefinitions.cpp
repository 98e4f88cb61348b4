#include "merger/carrieddefinitions.h"

#include "merger/mergewalk.h"

#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace fendrill {

namespace {

// Adds to the target every definition of the source that an object inside the moved functions
// names and that the target lacks, by name; one the target has keeps the target's. Of the
// source's definitions of one name the last counts, as the reader keeps it.
template<typename Definition, typename User, typename DefinitionName, typename NameUsed>
void carryNamedOver(ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions,
        DefinitionName definitionName, NameUsed nameUsed)
{
    QSet<QString> known;
    const QList<Definition *> targetDefinitions = target.allObjectsByType<Definition>();
    for (const Definition *definition : targetDefinitions) {
        known.insert(definitionName(definition));
    }
    QHash<QString, Definition *> sourceDefinitions;
    const QList<Definition *> allSourceDefinitions = source.allObjectsByType<Definition>();
    for (Definition *definition : allSourceDefinitions) {
        sourceDefinitions.insert(definitionName(definition), definition);
    }
    if (sourceDefinitions.isEmpty()) {
        return;
    }

    // In the order the moved functions name them, so that runs agree.
    for (const ivm::IVFunctionType *function : movedFunctions) {
        QList<ivm::IVObject *> content;
        collectContentParentsFirst(function, content);
        for (const ivm::IVObject *object : qAsConst(content)) {
            auto user = qobject_cast<const User *>(object);
            const QString name = user ? nameUsed(user) : QString();
            if (name.isEmpty() || known.contains(name)) {
                continue;
            }
            known.insert(name);
            // Stays owned by the source model, as the moved functions do.
            if (Definition *carried = sourceDefinitions.value(name)) {
                target.addObject(carried);
            }
        }
    }
}

} // namespace

void carryLayersOver(ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions)
{
    carryNamedOver<ivm::IVConnectionLayerType, ivm::IVInterface>(
            target, source, movedFunctions, [](const ivm::IVConnectionLayerType *layer) { return layer->title(); },
            [](const ivm::IVInterface *iface) { return iface->layerName(); });
}

void carryLibraryReferencesOver(
        ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions)
{
    carryNamedOver<ivm::IVArchetypeLibraryReference, ivm::IVArchetypeReference>(
            target, source, movedFunctions,
            [](const ivm::IVArchetypeLibraryReference *library) { return library->getLibraryName(); },
            [](const ivm::IVArchetypeReference *reference) { return reference->getLibraryName(); });
}

} // namespace fendrill
