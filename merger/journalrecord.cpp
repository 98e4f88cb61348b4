/*
 * Turns the journal a killed run left in a folder into pairs of final path and aside path, and
 * holds the formats its names and stamps are written in. read() judges the journal's owner and
 * mode, then parse() takes the file lines up to the commit and after it one state line per file,
 * and checkAsides() last looks at the files on disk. A name passes isPlainName() and
 * followedPath() before it becomes an entry of m_files. A step that fails with a particular reason
 * puts it in errorText; where that stays empty, read() fills in the general one.
 */
#include "merger/journalrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fendrill {

namespace {

const QByteArray kHeader = QByteArrayLiteral("fendrill commit journal 2");
// Written before the journal named its files relative to its folder: absolute paths.
const QByteArray kAbsoluteHeader = QByteArrayLiteral("fendrill commit journal 1");
const QString kJournalName = QStringLiteral(".fendrill-journal");
// Stands between the final name and the random letters. parseFileLine() also counts on its length,
// 10, to find where the letters of an absolute aside path begin.
const QString kAsideInfix = QStringLiteral(".fendrill-");
constexpr int kSuffixLength = 6;
// Far more than any run records: a longer file is no journal of a run.
constexpr qint64 kMaxJournalSize = 64 * 1024;
// Links are followed this deep at most, as the system does.
constexpr int kMaxLinks = 40;

// The context is part of the lookup: a translation is found only if the catalogue holds the text
// under this very name.
QString recordText(const char *text)
{
    return QCoreApplication::translate("fendrill::CommitJournal", text);
}

QByteArray encoded(const QString &path)
{
    // Percent-encoding leaves no space and no line end in a name, which lets parse() split lines
    // and fields on them: a file "my view.xml" is written as my%20view.xml.
    return QFile::encodeName(path).toPercentEncoding();
}

// A NUL byte is kept, so that a name holding one is refused rather than cut short.
QString decoded(const QByteArray &text)
{
    return QTextCodec::codecForLocale()->toUnicode(QByteArray::fromPercentEncoding(text));
}

// A name for the user: a NUL byte as the journal writes it.
QString shown(QString name)
{
    return name.replace(QChar(0), QLatin1String("%00"));
}

// Falls back to the number, such as 1005, when the user has no entry or the entry does not fit the
// buffer, so a message can name the owner either way.
QString userName(uid_t uid)
{
    struct passwd entry {};
    char buffer[1024];
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

// Why a journal is not followed, or nothing when it may be.
QString untrusted(const struct stat &info, const QString &path)
{
    if (info.st_uid != ::geteuid()) {
        return recordText("%1 belongs to user %2").arg(path, userName(info.st_uid));
    }
    // The first call passes what lstat() found, so a link in the journal's place is judged as a
    // link and refused here.
    if (!S_ISREG(info.st_mode)) {
        return recordText("%1 is not a regular file").arg(path);
    }
    // One write bit of the group or of others is enough: mode 0644 passes, 0664 is refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return recordText("%1 may be written by other users").arg(path);
    }
    return {};
}

// A name of a file of the folder: nothing that leads out of it, nor the journal itself.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
            && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name != kJournalName;
}

// Must accept what newSuffix() makes, so the length and the letters of both change together. As no
// slash can pass, the aside path stays in the folder of its final path.
bool isSuffix(const QByteArray &suffix)
{
    return suffix.size() == kSuffixLength && std::all_of(suffix.cbegin(), suffix.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Reads the six fields from the given position on, in the order JournalStamp::text() writes them.
// The caller has checked that they are there; the stamp is assigned only once all six are numbers.
bool parseStamp(const QList<QByteArray> &fields, int from, JournalStamp *stamp)
{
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

} // namespace

JournalStamp JournalStamp::of(const QString &path)
{
    struct stat info {};
    // Without a result from lstat() the stamp is the default one, which text() writes as six
    // zeros.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return { true, qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec) };
}

QByteArray JournalStamp::text() const
{
    return QByteArray::number(int(exists)) + ' ' + QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' '
            + QByteArray::number(size) + ' ' + QByteArray::number(seconds) + ' ' + QByteArray::number(nanoseconds);
}

bool JournalStamp::sameFile(const JournalStamp &other) const
{
    // The nanoseconds tell a file from one rewritten at the same size within the same second.
    return exists && other.exists && size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
}

bool JournalStamp::sameState(const JournalStamp &other) const
{
    return (!exists && !other.exists) || sameFile(other);
}

QString JournalRecord::journalPath(const QString &folder)
{
    return QDir(folder).filePath(kJournalName);
}

QByteArray JournalRecord::header()
{
    return kHeader;
}

QByteArray JournalRecord::fileNaming(const QString &name)
{
    return "file " + encoded(name);
}

QByteArray JournalRecord::besideNaming(const QString &link, const QString &name)
{
    return "beside " + encoded(link) + ' ' + encoded(name);
}

// With the letters Ab3xYz, v.xml is written aside as v.xml.fendrill-Ab3xYz. Being in the same
// folder, the two names are one rename apart.
QString JournalRecord::asidePath(const QString &finalPath, const QByteArray &suffix)
{
    return finalPath + kAsideInfix + QString::fromLatin1(suffix);
}

QByteArray JournalRecord::newSuffix()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix;
    for (int i = 0; i < kSuffixLength; ++i) {
        // The size less one leaves out the terminating NUL, so the index runs from 0 to 61. The
        // system's generator needs no seed.
        suffix += kLetters[QRandomGenerator::system()->bounded(int(sizeof(kLetters) - 1))];
    }
    return suffix;
}

QString JournalRecord::followedPath(const QString &path, QString *refusal)
{
    QString followed = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < kMaxLinks && QFileInfo(followed).isSymLink(); ++i) {
        // Every link followed is judged, not just the first: the user's own link may lead on to
        // another user's link in a shared folder.
        struct stat link {};
        struct stat folder {};
        if (::lstat(QFile::encodeName(followed).constData(), &link) == 0
                && ::stat(QFile::encodeName(QFileInfo(followed).absolutePath()).constData(), &folder) == 0
                && (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0 && link.st_uid != ::geteuid()
                && link.st_uid != folder.st_uid) {
            *refusal = recordText("%1 is a link of user %2 in a folder all users may write")
                               .arg(followed, userName(link.st_uid));
            return {};
        }
        // The target comes back as an absolute path even for a relative link, so the next step
        // does not depend on the current directory.
        followed = QFileInfo(followed).symLinkTarget();
    }
    return followed;
}

// The flags and the list of files are only added to, so each folder needs a fresh object. After
// false, the list may hold part of a journal and must not be acted on.
bool JournalRecord::read(const QString &folder, QString *errorText)
{
    m_folder = folder;
    m_journalPath = journalPath(folder);
    const QByteArray path = QFile::encodeName(m_journalPath);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        // No journal is the usual case and a success; other failures, such as a folder that may
        // not be searched, are told.
        if (errno == ENOENT) {
            return true;
        }
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Set ahead of the checks, so that exists() is true for a journal that is then refused.
    m_exists = true;
    // Looked at before it is opened: a named pipe would block, a link lead anywhere.
    *errorText = untrusted(info, m_journalPath);
    if (!errorText->isEmpty()) {
        return false;
    }
    // The name may have changed hands since lstat(): O_NOFOLLOW makes the open fail on a link, and
    // O_NONBLOCK keeps a pipe without a writer from hanging the run.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // What was opened, should the name have been given to another file meanwhile.
    QFile journal;
    // The journal object closes the descriptor only once its open() has succeeded; on each failure
    // here it is closed by hand.
    if (::fstat(fd, &info) != 0 || !(*errorText = untrusted(info, m_journalPath)).isEmpty()
            || !journal.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (errorText->isEmpty()) {
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        }
        ::close(fd);
        return false;
    }
    // One byte over the limit is asked for so that a longer file shows: 65536 bytes are accepted,
    // 65537 are not.
    const QByteArray content = journal.read(kMaxJournalSize + 1);
    if (content.size() > kMaxJournalSize || journal.error() != QFileDevice::NoError || !parse(content, errorText)) {
        if (errorText->isEmpty()) {
            *errorText = recordText("%1 is not a journal of this tool").arg(m_journalPath);
        }
        return false;
    }
    return checkAsides(errorText);
}

bool JournalRecord::parse(const QByteArray &content, QString *errorText)
{
    // Every record ends its line: a line cut short is no record.
    if (!content.endsWith('\n')) {
        return false;
    }
    // The last line end is cut off first, else the split would yield an empty line after "end".
    const QList<QByteArray> lines = content.left(content.size() - 1).split('\n');
    m_absolute = lines.first() == kAbsoluteHeader;
    if (lines.first() != kHeader && !m_absolute) {
        return false;
    }
    int line = 1;
    for (; line < lines.size() && lines.at(line) != "commit"; ++line) {
        if (!parseFileLine(lines.at(line).split(' '), errorText)) {
            return false;
        }
    }
    if (line == lines.size()) {
        return true; // killed before the commit
    }
    // The commit is one write: a stamp pair for each file in order, and its end.
    m_committed = true;
    ++line;
    // For two files a committed journal has seven lines: header, two files, commit, two states,
    // end. Fewer states than files, or anything after the end, refuses it.
    for (int index = 0; index < m_files.size(); ++index, ++line) {
        if (line >= lines.size() || !parseStateLine(lines.at(line).split(' '), index)) {
            return false;
        }
    }
    return line + 1 == lines.size() && lines.at(line) == "end";
}

bool JournalRecord::parseFileLine(const QList<QByteArray> &fields, QString *errorText)
{
    const QByteArray &kind = fields.first();
    if (m_absolute) {
        // The earlier journal named its files by their paths, links followed: taken where it
        // names this folder's.
        if (kind != "file" || fields.size() != 3) {
            return false;
        }
        const QString finalPath = decoded(fields.at(1));
        const QString aside = decoded(fields.at(2));
        const QFileInfo final(finalPath);
        const QString name = final.fileName();
        // For /v/a.xml, 8 characters long, the letters start at position 18. A path of another
        // form gives wrong letters here and fails the comparison with the rebuilt path below.
        const QByteArray suffix = QFile::encodeName(aside.mid(finalPath.size() + kAsideInfix.size()));
        // A folder that does not exist has an empty canonical path; without the first test two
        // such folders would count as the same.
        if (!final.isAbsolute() || QFileInfo(final.absolutePath()).canonicalFilePath().isEmpty()
                || QFileInfo(final.absolutePath()).canonicalFilePath() != QFileInfo(m_folder).canonicalFilePath()
                || !isPlainName(name)) {
            *errorText = recordText("%1 names %2, which no run into this folder writes")
                                 .arg(m_journalPath, shown(finalPath));
            return false;
        }
        if (aside != asidePath(finalPath, suffix) || !isSuffix(suffix)) {
            *errorText =
                    recordText("%1 names %2, which no run into this folder writes").arg(m_journalPath, shown(aside));
            return false;
        }
        // The entry is built from the folder being read and the bare name, so links are followed
        // afresh and the aside path is derived again from the result.
        const QString followed = followedPath(QDir(m_folder).filePath(name), errorText);
        if (followed.isEmpty()) {
            return false;
        }
        m_files.append({ followed, asidePath(followed, suffix), {}, {} });
        return true;
    }
    QString finalPath;
    QByteArray suffix;
    if (kind == "file" && fields.size() == 3) {
        const QString name = decoded(fields.at(1));
        if (!isPlainName(name)) {
            *errorText =
                    recordText("%1 names %2, which no run into this folder writes").arg(m_journalPath, shown(name));
            return false;
        }
        finalPath = followedPath(QDir(m_folder).filePath(name), errorText);
        suffix = fields.at(2);
    } else if (kind == "beside" && fields.size() == 4) {
        // Through a link of the folder: the layout file of a view reached through it.
        const QString link = decoded(fields.at(1));
        const QString name = decoded(fields.at(2));
        for (const QString &part : { link, name }) {
            if (!isPlainName(part)) {
                *errorText =
                        recordText("%1 names %2, which no run into this folder writes").arg(m_journalPath, shown(part));
                return false;
            }
        }
        // If v.xml links to /data/v.xml, the line "beside v.xml v.ui.xml Ab3xYz" stands for
        // /data/v.ui.xml. That name may be a link in turn, so it is followed too.
        const QString real = followedPath(QDir(m_folder).filePath(link), errorText);
        finalPath =
                real.isEmpty() ? real : followedPath(QDir(QFileInfo(real).absolutePath()).filePath(name), errorText);
        suffix = fields.at(3);
    } else {
        return false;
    }
    // An empty path comes with its reason from followedPath(); wrong letters leave errorText empty
    // for the general message.
    if (finalPath.isEmpty() || !isSuffix(suffix)) {
        return false;
    }
    m_files.append({ finalPath, asidePath(finalPath, suffix), {}, {} });
    return true;
}

bool JournalRecord::parseStateLine(const QList<QByteArray> &fields, int index)
{
    // The count is tested first, as the later fields are read by position: the word, the index,
    // then six numbers each for the replaced file (2 to 7) and the one aside (8 to 13).
    return fields.size() == 14 && fields.first() == "state" && fields.at(1) == QByteArray::number(index)
            && parseStamp(fields, 2, &m_files[index].replaced) && parseStamp(fields, 8, &m_files[index].aside);
}

bool JournalRecord::checkAsides(QString *errorText) const
{
    for (const File &file : m_files) {
        struct stat info {};
        if (::lstat(QFile::encodeName(file.asidePath).constData(), &info) != 0) {
            continue; // not made yet, or put in place
        }
        if (!S_ISREG(info.st_mode)) {
            *errorText = recordText("%1 is not a regular file").arg(file.asidePath);
            return false;
        }
        // A privileged run gives the file written aside the owner of the file it replaces.
        struct stat replaced {};
        // A run as root replacing a file of user 1000 leaves an aside file of user 1000, which
        // passes; one of user 1001 is refused.
        const bool replacedOwner =
                ::stat(QFile::encodeName(file.finalPath).constData(), &replaced) == 0 && replaced.st_uid == info.st_uid;
        if (info.st_uid != ::geteuid() && !replacedOwner) {
            *errorText = recordText("%1 belongs to user %2").arg(file.asidePath, userName(info.st_uid));
            return false;
        }
    }
    return true;
}

} // namespace fendrill
