#include "merger/fendrill.h"
#include "merger/mergerun.h"
#include "merger/runnotices.h"

#include "ivmodel/ivlibrary.h"

#include "entitycore/errorhub.h"
#include "entitycore/sharedlibrary.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

void print(FILE *stream, const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
}

// The failure lines: every item of the error channel, in order of arrival.
int reportFailure(bool outOfMemory)
{
    print(stderr, "Failure during merging\n");
    try {
        for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
            print(stderr, item.description.toUtf8() + '\n');
        }
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    if (outOfMemory) {
        print(stderr, "out of memory\n");
    }
    return 1;
}

// Parts of Qt are built without exceptions: an allocation failing inside them cannot reach a
// catch and ends here. Files are written through save files only, so they are as they were
// (unless the target was committed already).
[[noreturn]] void terminateOnFailedAllocation()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            std::fflush(stdout);
            std::_Exit(reportFailure(true));
        } catch (...) {
        }
    }
    std::abort();
}

// The user reads the tool's own lines only: what the libraries log for developers (their
// function names, object dumps, the same fault again) stays out of them.
void dropDevelopersLog(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg) {
        std::abort();
    }
}

} // namespace

// Runs without an application object, event loop or thread of its own.
int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropDevelopersLog);
    shared::initSharedLibrary();
    ivm::initIVLibrary();

    if (argc != 3) {
        print(stderr, "Usage: fendrill <inputTargetFilename> <inputSourceFilename>\n");
        return 1;
    }

    shared::ErrorHub::instance();

    const QString targetFileName = QString::fromUtf8(argv[1]);
    const QString sourceFileName = QString::fromUtf8(argv[2]);
    fendrill::Fendrill merger;
    // Lives until the process ends, reachable, so that leak checkers do not count it: freeing the
    // models object by object would cost a good part of a large merge's time.
    static auto *const kept = new fendrill::MergeRun;
    fendrill::MergeRun &run = *kept;
    std::set_terminate(terminateOnFailedAllocation);
    bool merged = false;
    bool outOfMemory = false;
    try {
        merged = merger.mergeInterfaceViews(targetFileName, sourceFileName, &run);
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    if (merged) {
        print(stdout, "Merging successful!\n");
        // Piped into one log, the lines below come after it, not ahead of a buffered stdout.
        std::fflush(stdout);
        // What was read and not written back, and what the user drew and the merge could not
        // keep; nothing else of a successful run.
        for (const QStringList &lines : { run.notices().all(), run.notices().dropped() }) {
            for (const QString &line : lines) {
                print(stderr, line.toUtf8() + '\n');
            }
        }
        return 0;
    }
    return reportFailure(outOfMemory);
}
