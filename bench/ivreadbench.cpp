// Times a plain read of two interface views into models, the way the merger reads them:
//   ivreadbench <target> <source>
// Prints the milliseconds of both reads together.
#include "merger/fendrill.h"

#include "ivmodel/ivlibrary.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/sharedlibrary.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    shared::initSharedLibrary();
    ivm::initIVLibrary();
    if (argc != 3) {
        std::fprintf(stderr, "Usage: ivreadbench <target> <source>\n");
        return 1;
    }
    ivm::IVPropertyTemplateConfig::instance()->init(QStringLiteral("default_attrinbutes.xml"));
    QElapsedTimer timer;
    timer.start();
    {
        ivm::IVModel target(ivm::IVPropertyTemplateConfig::instance());
        ivm::IVModel source(ivm::IVPropertyTemplateConfig::instance());
        fendrill::Fendrill reader;
        if (!reader.parseInterfaceView(&target, QString::fromUtf8(argv[1]))
                || !reader.parseInterfaceView(&source, QString::fromUtf8(argv[2]))) {
            std::fprintf(stderr, "Reading failed\n");
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
