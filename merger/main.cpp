#include "merger/fendrill.h"
#include "merger/savedconnection.h"

#include "ivmodel/ivlibrary.h"

#include "entitycore/errorhub.h"
#include "entitycore/sharedlibrary.h"

#include <QString>

#include <cstdio>

namespace {

void print(FILE *stream, const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
}

} // namespace

// Runs without an application object, event loop or thread of its own.
int main(int argc, char *argv[])
{
    shared::initSharedLibrary();
    ivm::initIVLibrary();

    if (argc != 3) {
        print(stderr, "Usage: fendrill <inputTargetFilename> <inputSourceFilename>\n");
        return 1;
    }

    shared::ErrorHub::instance();

    const QString targetFileName = QString::fromUtf8(argv[1]);
    const QString sourceFileName = QString::fromUtf8(argv[2]);
    // Never deleted: the process ends right after the merge. Freeing the two models object by
    // object would touch all of their memory once more, long evicted from the caches by the
    // export; the operating system takes it back at once. Reachable from here to the end, so
    // leak checkers do not count it.
    static fendrill::Fendrill *const merger = new fendrill::Fendrill;
    if (merger->mergeInterfaceViews(targetFileName, sourceFileName)) {
        print(stdout, "Merging successful!\n");
        // What the user drew and the merge could not keep; nothing else of a successful run.
        for (const QString &dropped : fendrill::SavedConnection::droppedReports()) {
            print(stderr, dropped.toUtf8() + '\n');
        }
        return 0;
    }

    print(stderr, "Failure during merging\n");
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        print(stderr, item.description.toUtf8() + '\n');
    }
    return 1;
}
