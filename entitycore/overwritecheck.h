#pragma once

#include "entitycore/textfile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace shared {

/*!
 * Keeps an edited text from silently replacing a file that someone else changed since it was
 * read. A change is refused once, so that it can be told; the next save writes over the version
 * that was told about, and a file changed again since is refused again.
 */
class OverwriteCheck
{
public:
    enum class Verdict
    {
        Write, // the file is as read, or as told about
        AlreadyOnDisk, // the file was changed, but to the text being saved: nothing to write
        ChangedOnDisk, // refused: tell the user, then a next save writes
    };

    OverwriteCheck() = default;
    explicit OverwriteCheck(const TextFile &read)
        : m_read(read)
    {
    }

    // The file as read, or as last written or found already saved.
    const TextFile &read() const { return m_read; }
    // After a successful write of bytes.
    void written(const QByteArray &bytes);

    // Whether text may be written to path now. Something at path that is no file, or cannot be
    // read, is left to the write, which fails and says why.
    Verdict check(const QString &path, const QString &text);

private:
    struct DiskState {
        bool exists = false;
        QByteArray bytes;
        bool operator==(const DiskState &other) const { return exists == other.exists && bytes == other.bytes; }
    };

    TextFile m_read;
    std::optional<DiskState> m_toldAbout;
};

} // namespace shared
