// Feeds arbitrary bytes to the interface-view reader and loads what it read into a model, as
// the merger does. Seeds: tests/ivfiles/data/iv; dictionary: fuzz/ivxml.dict.

#include "fuzzsetup.h"

#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/errorhub.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A "UiFile" in the input is looked for in the scratch home, the current folder.
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    shared::ErrorHub::clearErrors();
    ivm::IVXMLReader reader;
    if (!reader.read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)))) {
        return 0;
    }
    QList<ivm::IVObject *> objects = reader.parsedObjects();
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    ivm::IVObject::sortObjectList(objects);
    try {
        model.addObjects(objects);
    } catch (const InconsistentModelException &) {
        // Two objects of one id: the reader gives every repeated id a fresh one, so this
        // must not happen.
        __builtin_trap();
    }
    model.setExtAttributes(reader.externalLayoutData());
    return 0;
}
