#pragma once

#include <QString>

#include <memory>
#include <vector>

class QFile;

namespace fendrill {

/*!
 * Replaces several files as one. Each is written aside, under a name the journal records before
 * the file is made; once all are on the disk the journal records the commit, and the files are
 * renamed into place. A run killed before that record leaves the files as they were; one killed
 * after it leaves files that the next run puts in place. Either way the next run removes what
 * the journal names as the killed run's own, and nothing else.
 *
 * The journal lies in the folder given, and names every file relative to it (JournalRecord): a
 * folder copied or moved after a kill finishes its own files. The caller holds the lock of that
 * folder and of the folders the files lie in (runs into one folder take turns).
 */
class CommitJournal
{
public:
    explicit CommitJournal(const QString &folder);
    // What was not committed goes: the files written aside and the journal.
    ~CommitJournal();
    CommitJournal(const CommitJournal &) = delete;
    CommitJournal &operator=(const CommitJournal &) = delete;

    // A file written aside for the file of that name in the folder (a link is followed to the
    // file it leads to), with the permissions of the file it replaces, or those the umask gives
    // a new file. Owned by the journal. Null, with the reason in errorText, when it cannot be
    // made.
    QFile *open(const QString &name, QString *errorText);
    // The same for the file of that name beside the file that the link of the folder leads to.
    QFile *openBeside(const QString &link, const QString &name, QString *errorText);
    // Every file written whole and forced to the disk. On false, failedIndex is the file's
    // position in the order opened and errorText the reason.
    bool sync(int *failedIndex, QString *errorText);
    // Records the commit and renames the files into place in the order opened. On false,
    // failedIndex is the file not put in place (those before it are, those after it are not)
    // and errorText the reason; nothing of the journal is left.
    bool commit(int *failedIndex, QString *errorText);

    // Finishes what a run killed while replacing files left in the folder: puts the files it had
    // written whole in place when it recorded the commit, else removes them; then its journal.
    // finished tells whether files were put in place. False, with the reason in errorText and
    // nothing removed or renamed, when the journal cannot be trusted (JournalRecord) or a file
    // changed since that run; the journal then stays.
    static bool finishKilledRun(const QString &folder, bool *finished, QString *errorText);
    // The journal's name in a folder.
    static QString journalPath(const QString &folder);

private:
    struct Entry;
    QFile *openAside(const QByteArray &naming, const QString &finalPath, QString *errorText);
    bool record(const QByteArray &line, QString *errorText);
    void discard();

    std::vector<std::unique_ptr<Entry>> m_entries;
    QString m_folder;
    QString m_journalPath;
    int m_journalFd = -1;
};

} // namespace fendrill
