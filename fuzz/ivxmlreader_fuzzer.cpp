// Feeds arbitrary bytes to the interface-view reader and loads what it read into a model, as
// the merger does. Seeds: tests/ivfiles/data/iv; dictionary: fuzz/ivxml.dict.

#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivlibrary.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/errorhub.h"
#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quietMessages);
    // Never removed: the definitions and the data folder are used until the process ends.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    shared::initSharedLibrary();
    ivm::initIVLibrary();
    shared::StandardPaths::setTestModeEnabled(true);
    ivm::IVPropertyTemplateConfig::instance()->init(home.filePath(QStringLiteral("default_attributes.xml")));
    // A "UiFile" in the input is resolved against the current folder.
    QDir::setCurrent(home.path());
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
    model.setExtAttributes(reader.externalAttributes());
    return 0;
}
