// Feeds arbitrary bytes to the archetype library reader, puts what it built into a library and an
// archetype model, and checks a probe function against every function archetype read. Seeds:
// tests/ivfiles/data/archetypes; dictionary: fuzz/archetypexml.dict.

#include "fuzzsetup.h"

#include "ivfiles/archetypeintegrityhelper.h"
#include "ivfiles/archetypelibrary.h"
#include "ivfiles/archetypemodel.h"
#include "ivfiles/archetypexmlreader.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/interfacearchetype.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"

#include "entitycore/errorhub.h"
#include "entitycore/parameter.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

shared::InterfaceParameter probeParameter(
        const QString &name, const QString &type, shared::InterfaceParameter::Direction direction)
{
    return shared::InterfaceParameter(
            name, shared::BasicParameter::Type::Other, type, QStringLiteral("NATIVE"), direction);
}

// The provided interface "set" of the seed library, so that matching inputs reach the parameter
// comparison.
ivm::IVInterface *makeProbeInterface(ivm::IVFunction *function)
{
    ivm::IVInterface::CreationInfo info;
    info.function = function;
    info.type = ivm::IVInterface::InterfaceType::Provided;
    info.kind = ivm::IVInterface::OperationKind::Sporadic;
    info.name = QStringLiteral("set");
    info.parameters = { probeParameter(QStringLiteral("target"), QStringLiteral("T-Real"),
                                shared::InterfaceParameter::Direction::IN),
        probeParameter(QStringLiteral("ack"), QStringLiteral("T-Bool"), shared::InterfaceParameter::Direction::OUT) };
    ivm::IVInterface *iface = ivm::IVInterface::createIface(info);
    function->addChild(iface);
    iface->setLayerName(QStringLiteral("default"));
    return iface;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    shared::ErrorHub::clearErrors();
    ivm::ArchetypeXMLReader reader;
    // A failed read still hands over what it built before the fault: nobody owns that either.
    reader.read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    const QList<ivm::ArchetypeObject *> parsed = reader.parsedObjects();

    ivm::ArchetypeModel model;
    auto library = new ivm::ArchetypeLibrary(reader.metaData().value(QStringLiteral("name")).toString());
    for (ivm::ArchetypeObject *object : parsed) {
        auto function = qobject_cast<ivm::FunctionArchetype *>(object);
        if (function && !function->parent()) {
            library->addFunction(function);
        }
    }
    model.addObject(library);
    model.setRootObject(library->id());
    // The model owns what has no parent (the layers); what it refuses is deleted here.
    for (ivm::ArchetypeObject *object : parsed) {
        if (!model.addObject(object) && !object->parent()) {
            delete object;
        }
    }

    model.getLibrariesNames();
    model.getFunctionsNamesByLibraryName(library->title());
    for (ivm::FunctionArchetype *functionArchetype : library->getFunctions()) {
        ivm::IVFunction probe;
        probe.addChild(new ivm::IVArchetypeReference(&probe, library->title(), functionArchetype->title()));
        ivm::IVInterface *iface = makeProbeInterface(&probe);
        ivm::ArchetypeIntegrityHelper::checkFunctionArchetypeIntegrity(&probe, &model);
        for (ivm::InterfaceArchetype *interfaceArchetype : functionArchetype->getInterfaces()) {
            ivm::ArchetypeIntegrityHelper::checkInterfaceArchetypeIntegrity(iface, interfaceArchetype);
        }
    }
    return 0;
}
