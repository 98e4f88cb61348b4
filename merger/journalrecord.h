#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace fendrill {

// What tells a file from another one, and from itself rewritten. The device and the inode are
// recorded but not compared: a folder copied with its times (cp -a) or moved to another file
// system holds the same files under other numbers.
struct JournalStamp {
    bool exists = false;
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    // The file at the path itself, a link not followed.
    static JournalStamp of(const QString &path);
    QByteArray text() const;
    // Both there, of one size and one time of change.
    bool sameFile(const JournalStamp &other) const;
    // Both absent, or the same file.
    bool sameState(const JournalStamp &other) const;
};

/*!
 * The journal ".fendrill-journal" that a run killed while it replaced files left in a folder,
 * read only as far as the running user can trust it: a regular file of the user's own that
 * others cannot write, naming only files that a run into that folder writes (a file of the
 * folder, or one beside the file that a link of the folder leads to) and, as the files written
 * aside, only regular files of the user's own or of the replaced file's owner (a privileged run
 * gives them that owner). Each name is taken relative to the folder, so that a folder copied or
 * moved after the kill finishes its own files.
 *
 * The format is the writer's (CommitJournal) as well: a header line, a line per file before the
 * file is made, and after all files are written whole the commit, a stamp pair per file.
 */
class JournalRecord
{
public:
    struct File {
        QString finalPath; // links followed
        QString asidePath;
        JournalStamp replaced; // the file replaced, as the commit found it
        JournalStamp aside; // the file written aside, as the commit found it
    };

    // Reads the folder's journal. False, with the reason in the user's words in errorText, when
    // it cannot be trusted or is no journal of this tool; true, with no files, when there is none.
    bool read(const QString &folder, QString *errorText);
    bool exists() const { return m_exists; }
    bool committed() const { return m_committed; }
    const QList<File> &files() const { return m_files; }

    static QString journalPath(const QString &folder);
    static QByteArray header();
    // How a line names a file of the folder, and one beside the file a link of it leads to; the
    // line goes on with the suffix of the file written aside.
    static QByteArray fileNaming(const QString &name);
    static QByteArray besideNaming(const QString &link, const QString &name);
    // A file written aside is named after the file it replaces, with this suffix's letters.
    static QString asidePath(const QString &finalPath, const QByteArray &suffix);
    static QByteArray newSuffix();
    // The file a path leads to, as the system follows links; a dangling one leads where it points.
    // Empty, with the reason in refusal, where a link lies in a sticky folder that all users may
    // write and belongs neither to the running user nor to the folder's owner: another user may
    // have put it there to have the file written elsewhere.
    static QString followedPath(const QString &path, QString *refusal);

private:
    bool parse(const QByteArray &content, QString *errorText);
    bool parseFileLine(const QList<QByteArray> &fields, QString *errorText);
    bool parseStateLine(const QList<QByteArray> &fields, int index);
    bool checkAsides(QString *errorText) const;

    QString m_folder;
    QString m_journalPath;
    bool m_exists = false;
    bool m_committed = false;
    bool m_absolute = false; // written before the names were relative
    QList<File> m_files;
};

} // namespace fendrill
