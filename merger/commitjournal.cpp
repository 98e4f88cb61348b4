#include "merger/commitjournal.h"

#include "merger/journalrecord.h"

#include "entitycore/diskutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fendrill {

namespace {

QString journalText(const char *text)
{
    return QCoreApplication::translate("fendrill::CommitJournal", text);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a recorded file cannot be put in place, or nothing when it is waiting or in place.
QString changedSinceRun(const JournalRecord::File &file, const QString &journalPath)
{
    const JournalStamp aside = JournalStamp::of(file.asidePath);
    const JournalStamp current = JournalStamp::of(file.finalPath);
    if (aside.exists && aside.sameFile(file.aside)) {
        if (current.sameState(file.replaced)) {
            return {};
        }
        return journalText("%1 was changed since that run; remove %2 to run again, or put %3 in its place")
                .arg(file.finalPath, journalPath, file.asidePath);
    }
    if (!aside.exists && current.sameFile(file.aside)) {
        return {};
    }
    return journalText("%1 was changed since that run; remove %2 to run again")
            .arg(aside.exists ? file.asidePath : file.finalPath, journalPath);
}

} // namespace

struct CommitJournal::Entry {
    QString finalPath; // links followed
    QString asidePath;
    QFile file;
    JournalStamp replaced; // the file as it was when the commit was recorded
    bool renamed = false;
};

CommitJournal::CommitJournal(const QString &folder)
    : m_folder(folder)
{
}

CommitJournal::~CommitJournal()
{
    discard();
}

QString CommitJournal::journalPath(const QString &folder)
{
    return JournalRecord::journalPath(folder);
}

bool CommitJournal::record(const QByteArray &line, QString *errorText)
{
    if (!shared::writeAll(m_journalFd, line)) {
        *errorText = systemReason(errno);
        return false;
    }
    return true;
}

QFile *CommitJournal::open(const QString &name, QString *errorText)
{
    return openAside(JournalRecord::fileNaming(name),
            JournalRecord::followedPath(QDir(m_folder).filePath(name), errorText), errorText);
}

QFile *CommitJournal::openBeside(const QString &link, const QString &name, QString *errorText)
{
    const QString real = JournalRecord::followedPath(QDir(m_folder).filePath(link), errorText);
    return openAside(JournalRecord::besideNaming(link, name),
            real.isEmpty()
                    ? real
                    : JournalRecord::followedPath(QDir(QFileInfo(real).absolutePath()).filePath(name), errorText),
            errorText);
}

QFile *CommitJournal::openAside(const QByteArray &naming, const QString &finalPath, QString *errorText)
{
    if (finalPath.isEmpty()) {
        return nullptr; // a link that is not followed, as errorText says
    }
    auto entry = std::make_unique<Entry>();
    entry->finalPath = finalPath;
    if (m_journalFd < 0) {
        m_journalPath = journalPath(m_folder);
        m_journalFd = ::open(
                QFile::encodeName(m_journalPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (m_journalFd < 0) {
            *errorText = systemReason(errno);
            m_journalPath.clear();
            return nullptr;
        }
        if (!record(JournalRecord::header() + '\n', errorText)) {
            return nullptr;
        }
    }
    // Recorded before it is made: whenever the run ends, the file is known as its own.
    QByteArray suffix;
    do {
        suffix = JournalRecord::newSuffix();
        entry->asidePath = JournalRecord::asidePath(entry->finalPath, suffix);
    } while (JournalStamp::of(entry->asidePath).exists);
    if (!record(naming + ' ' + suffix + '\n', errorText)) {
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
        entry.replaced = JournalStamp::of(entry.finalPath);
        commit += "state " + QByteArray::number(qulonglong(i)) + ' ' + entry.replaced.text() + ' '
                + JournalStamp::of(entry.asidePath).text() + '\n';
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
    JournalRecord journal;
    if (!journal.read(folder, errorText)) {
        *errorText = journalText("%1; remove %2 to run again").arg(*errorText, path);
        return false;
    }
    if (!journal.exists()) {
        return true;
    }
    if (journal.committed()) {
        // Put in place only as a whole, and only over what the run left: a file changed since is
        // somebody else's decision, and so is what becomes of the run's files.
        for (const JournalRecord::File &file : journal.files()) {
            *errorText = changedSinceRun(file, path);
            if (!errorText->isEmpty()) {
                return false;
            }
        }
    }
    for (const JournalRecord::File &file : journal.files()) {
        if (!JournalStamp::of(file.asidePath).exists) {
            continue;
        }
        const QByteArray aside = QFile::encodeName(file.asidePath);
        if (!journal.committed()) {
            // Made by the run: its name was recorded first.
            ::unlink(aside.constData());
        } else if (::rename(aside.constData(), QFile::encodeName(file.finalPath).constData()) == 0) {
            *finished = true;
        } else {
            *errorText = systemReason(errno); // the journal stays: the next run goes on from here
            return false;
        }
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        *errorText = systemReason(errno);
        return false;
    }
    return true;
}

} // namespace fendrill
