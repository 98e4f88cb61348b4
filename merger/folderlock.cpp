#include "merger/folderlock.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fendrill {

FolderLock::~FolderLock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
    }
}

FolderLock::Result FolderLock::lock(const QString &folderPath, int timeoutMs)
{
    // Read-only: a folder the user may only read can still be locked.
    m_fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        return Result::Unsupported;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return Result::Unsupported;
        }
        if (deadline.hasExpired()) {
            return Result::TimedOut;
        }
        // Polled rather than blocking: a blocked flock() cannot be given a deadline without signals.
        const timespec pause { 0, 20 * 1000 * 1000 };
        ::nanosleep(&pause, nullptr);
    }
    return Result::Locked;
}

} // namespace fendrill
