#pragma once

#include <QString>

namespace fendrill {

/*!
 * An advisory lock on a folder, so that runs into the same folder take turns: the lock covers
 * every file of the folder, also the layout file that all views there share. Nothing is left
 * on the disk, and the system releases the lock when its holder dies, however.
 */
class FolderLock
{
public:
    enum class Result
    {
        Locked,
        Unsupported, // the file system refuses locks: go on without
        TimedOut, // another process held it all the time
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Waits at most timeoutMs for the lock on the folder.
    Result lock(const QString &folderPath, int timeoutMs);

private:
    int m_fd = -1;
};

} // namespace fendrill
