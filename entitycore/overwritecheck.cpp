/*
 * Compares the bytes on disk with those last known before a save. After a successful write the
 * caller has to call written(), or the next check() measures against outdated bytes.
 */
#include "entitycore/overwritecheck.h"

#include "entitycore/diskutils.h"

#include <QFile>
#include <QFileInfo>

namespace shared {

void OverwriteCheck::written(const QByteArray &bytes)
{
    m_read = TextFile::fromBytes(bytes);
    m_toldAbout.reset();
}

OverwriteCheck::Verdict OverwriteCheck::check(const QString &path, const QString &text)
{
    const QFileInfo info(path);
    DiskState now;
    now.exists = info.exists();
    if (now.exists) {
        QFile file(path);
        if (!openRegularFile(file)) {
            return Verdict::Write;
        }
        now.bytes = file.readAll();
        if (now.bytes == m_read.bytes()) {
            return Verdict::Write;
        }
    }
    // After a refusal over bytes "B" a save passes while "B" is still there, but "C" is refused
    // anew. A missing file counts as a state too.
    if (m_toldAbout && *m_toldAbout == now) {
        return Verdict::Write;
    }
    if (now.exists) {
        const TextFile onDisk = TextFile::fromBytes(now.bytes);
        if (onDisk.text() == text) {
            m_read = onDisk;
            m_toldAbout.reset();
            return Verdict::AlreadyOnDisk;
        }
    }
    m_toldAbout = now;
    return Verdict::ChangedOnDisk;
}

} // namespace shared
