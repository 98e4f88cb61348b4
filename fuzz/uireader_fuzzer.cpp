// Writes arbitrary bytes to a layout file and reads it with the layout reader, the way the merger
// reads the file an interface view names; then walks what was read. Seeds: tests/ivfiles/data/*.ui.xml
// and tests/ivfiles/data/iv/*.ui.xml; dictionary: fuzz/uixml.dict.

#include "fuzzsetup.h"

#include "ivfiles/uireader.h"

#include "entitycore/entityattribute.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>

namespace {

QString layoutPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    layoutPath = QDir(fuzz::setUpProcess().path()).filePath(QStringLiteral("interfaceview.ui.xml"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(layoutPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        __builtin_trap(); // the scratch home is gone or full: every later input would be lost
    }
    file.close();

    shared::UIReader reader;
    reader.readFile(layoutPath);
    const QHash<QUuid, QHash<QString, EntityAttribute>> read = reader.data();
    for (const QHash<QString, EntityAttribute> &values : read) {
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            if (value.key() != value.value().name()) {
                __builtin_trap(); // a value filed under another name than its own
            }
        }
    }
    return 0;
}
