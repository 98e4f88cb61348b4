#include "merger/commitjournal.h"

#include "entitycore/diskutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fendrill {

namespace {

const QByteArray kHeader = QByteArrayLiteral("fendrill commit journal 1");
// Links are followed this deep at most, as the system does.
constexpr int kMaxLinks = 40;

QString journalText(const char *text)
{
    return QCoreApplication::translate("fendrill::CommitJournal", text);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path).toPercentEncoding();
}

QString decoded(const QByteArray &text)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

// What tells a file from another one of the same name, and from itself rewritten.
struct StatStamp {
    bool exists = false;
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    QByteArray text() const
    {
        return QByteArray::number(int(exists)) + ' ' + QByteArray::number(device) + ' ' + QByteArray::number(inode)
                + ' ' + QByteArray::number(size) + ' ' + QByteArray::number(seconds) + ' '
                + QByteArray::number(nanoseconds);
    }
    bool sameFile(const StatStamp &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode && size == other.size;
    }
    bool operator==(const StatStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
                && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
};

StatStamp statStamp(const struct stat &info)
{
    return { true, qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec) };
}

StatStamp statStamp(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? statStamp(info) : StatStamp();
}

bool parseStamp(const QList<QByteArray> &fields, int from, StatStamp *stamp)
{
    if (fields.size() < from + 6) {
        return false;
    }
    qint64 values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = fields.at(from + i).toLongLong(&ok);
        if (!ok) {
            return false;
        }
    }
    *stamp = { values[0] != 0, values[1], values[2], values[3], values[4], values[5] };
    return true;
}

// The file a path leads to, as the system follows links; a dangling one leads where it points.
QString followedPath(const QString &path)
{
    QString followed = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < kMaxLinks && QFileInfo(followed).isSymLink(); ++i) {
        followed = QFileInfo(followed).symLinkTarget();
    }
    return followed;
}

// An unused name beside the file; nothing is made.
QString asideName(const QString &finalPath)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name;
    do {
        QString suffix;
        for (int i = 0; i < 6; ++i) {
            suffix += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof(kLetters) - 1))]);
        }
        name = finalPath + QStringLiteral(".fendrill-") + suffix;
    } while (statStamp(name).exists);
    return name;
}

} // namespace

struct CommitJournal::Entry {
    QString finalPath; // links followed
    QString asidePath;
    QFile file;
    StatStamp replaced; // the file as it was when the commit was recorded
    bool renamed = false;
};

CommitJournal::CommitJournal() = default;

CommitJournal::~CommitJournal()
{
    discard();
}

QString CommitJournal::journalPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".fendrill-journal"));
}

bool CommitJournal::record(const QByteArray &line, QString *errorText)
{
    if (!shared::writeAll(m_journalFd, line)) {
        *errorText = systemReason(errno);
        return false;
    }
    return true;
}

QFile *CommitJournal::open(const QString &finalPath, QString *errorText)
{
    auto entry = std::make_unique<Entry>();
    entry->finalPath = followedPath(finalPath);
    const QString folder = QFileInfo(entry->finalPath).absolutePath();
    if (m_journalFd < 0) {
        m_journalPath = journalPath(folder);
        m_journalFd = ::open(
                QFile::encodeName(m_journalPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (m_journalFd < 0) {
            *errorText = systemReason(errno);
            m_journalPath.clear();
            return nullptr;
        }
        if (!record(kHeader + '\n', errorText)) {
            return nullptr;
        }
    }
    // Recorded before it is made: whenever the run ends, the file is known as its own.
    entry->asidePath = asideName(entry->finalPath);
    if (!record("file " + encoded(entry->finalPath) + ' ' + encoded(entry->asidePath) + '\n', errorText)) {
        return nullptr;
    }
    const int fd =
            ::open(QFile::encodeName(entry->asidePath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *errorText = systemReason(errno);
        return nullptr;
    }
    struct stat replaced {};
    if (::stat(QFile::encodeName(entry->finalPath).constData(), &replaced) == 0) {
        // As a save file does: the replacing file may be read and written as the replaced one.
        if (::access(QFile::encodeName(entry->finalPath).constData(), W_OK) != 0) {
            *errorText = journalText("Existing file %1 is not writable").arg(entry->finalPath);
            ::close(fd);
            ::unlink(QFile::encodeName(entry->asidePath).constData());
            return nullptr;
        }
        ::fchmod(fd, replaced.st_mode & 0777);
    }
    entry->file.setFileName(entry->asidePath);
    if (!entry->file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        *errorText = entry->file.errorString();
        ::close(fd);
        ::unlink(QFile::encodeName(entry->asidePath).constData());
        return nullptr;
    }
    m_entries.push_back(std::move(entry));
    return &m_entries.back()->file;
}

bool CommitJournal::sync(int *failedIndex, QString *errorText)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        QFile &file = m_entries[i]->file;
        *failedIndex = int(i);
        // A write cut short leaves "Unknown error"; writing the rest once more meets the failure
        // itself (disk full, file too large).
        if (!file.flush() || file.error() != QFileDevice::NoError) {
            file.flush();
            *errorText = file.errorString();
            return false;
        }
        if (::fsync(file.handle()) != 0) {
            *errorText = systemReason(errno);
            return false;
        }
    }
    return true;
}

bool CommitJournal::commit(int *failedIndex, QString *errorText)
{
    *failedIndex = 0;
    // From this record on the files written aside are the result: a run killed later is
    // finished by the next one.
    QByteArray commit = "commit\n";
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = *m_entries[i];
        entry.file.close();
        entry.replaced = statStamp(entry.finalPath);
        commit += "state " + QByteArray::number(qulonglong(i)) + ' ' + entry.replaced.text() + ' '
                + statStamp(entry.asidePath).text() + '\n';
    }
    if (!record(commit + "end\n", errorText)) {
        return false;
    }
    if (::fsync(m_journalFd) != 0) {
        *errorText = systemReason(errno);
        return false;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = *m_entries[i];
        *failedIndex = int(i);
        if (::rename(QFile::encodeName(entry.asidePath).constData(), QFile::encodeName(entry.finalPath).constData())
                != 0) {
            *errorText = systemReason(errno);
            return false; // the rest goes with the journal
        }
        entry.renamed = true;
    }
    discard();
    return true;
}

void CommitJournal::discard()
{
    for (const auto &entry : m_entries) {
        if (!entry->renamed) {
            entry->file.close();
            ::unlink(QFile::encodeName(entry->asidePath).constData());
        }
    }
    m_entries.clear();
    if (m_journalFd >= 0) {
        ::close(m_journalFd);
        m_journalFd = -1;
        ::unlink(QFile::encodeName(m_journalPath).constData());
    }
}

bool CommitJournal::finishKilledRun(const QString &folder, bool *finished, QString *errorText)
{
    *finished = false;
    const QString path = journalPath(folder);
    QFile journal(path);
    if (!statStamp(path).exists) {
        return true;
    }
    if (!QFileInfo(path).isFile() || !journal.open(QIODevice::ReadOnly)) {
        *errorText = journal.errorString();
        return false;
    }
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    if (lines.value(0) != kHeader) {
        *errorText = journalText("%1 is not a journal of this tool").arg(path);
        return false;
    }
    struct Recorded {
        QString finalPath;
        QString asidePath;
        StatStamp replaced;
        StatStamp aside;
    };
    QList<Recorded> files;
    bool committed = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.value(0) == "file" && fields.size() == 3) {
            files.append({ decoded(fields.at(1)), decoded(fields.at(2)), StatStamp(), StatStamp() });
        } else if (fields.value(0) == "state" && fields.size() == 14) {
            const int index = fields.at(1).toInt();
            if (index < 0 || index >= files.size() || !parseStamp(fields, 2, &files[index].replaced)
                    || !parseStamp(fields, 8, &files[index].aside)) {
                break;
            }
        } else if (fields.value(0) == "end") {
            committed = true;
        }
    }
    // Put in place only as a whole, and only over what the run left: a file changed since is
    // somebody else's decision.
    bool rollForward = committed;
    for (const Recorded &file : qAsConst(files)) {
        const StatStamp aside = statStamp(file.asidePath);
        const StatStamp current = statStamp(file.finalPath);
        const bool waiting = aside.sameFile(file.aside) && current == file.replaced;
        const bool inPlace = !aside.exists && current.sameFile(file.aside);
        rollForward = rollForward && (waiting || inPlace);
    }
    for (const Recorded &file : qAsConst(files)) {
        const StatStamp aside = statStamp(file.asidePath);
        if (!aside.exists) {
            continue;
        }
        // Made by the run unless the commit says otherwise: its name was recorded first.
        const bool own = committed ? aside.sameFile(file.aside) : QFileInfo(file.asidePath).isFile();
        if (rollForward && own) {
            if (::rename(QFile::encodeName(file.asidePath).constData(), QFile::encodeName(file.finalPath).constData())
                    != 0) {
                *errorText = systemReason(errno);
                return false;
            }
            *finished = true;
        } else if (own) {
            ::unlink(QFile::encodeName(file.asidePath).constData());
        }
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        *errorText = systemReason(errno);
        return false;
    }
    return true;
}

} // namespace fendrill
