#pragma once

// The built tool run as a user runs it: in a scratch current folder per test function, with a
// home folder of its own, after the definitions were loaded once.

#include "sanitizedbuild.h"

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace toolrun {

using testsupport::kSanitized;

// The built tool's path.
extern const QString kTool;

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Every id in braces that is not in the given texts, replaced by one placeholder.
QByteArray maskNewIds(QByteArray text, const QByteArray &inputs);
// Functions nested in one another, the deepest at the given level (the outermost is level 0).
QByteArray nestedView(int deepestLevel);
// A flat view of the given number of functions, each with an interface.
QByteArray flatView(int functions);
// What the tool reports on failure; diagnostics of the Qt log may come before it.
QByteArray failureReport(const QByteArray &err);

// Replaces the process by the tool (or the given copy of it) on the two files (a child case's
// last step); returns only when that failed.
int execTool(const QString &targetPath, const QString &sourcePath, const QString &tool = QString());

// Sets or clears a file attribute: 'i' (immutable) stops even a privileged user from writing or
// replacing the file; 'a' (append only) from replacing it, while it still opens for writing.
bool setAttribute(const QString &path, char attribute, bool on);

// Clears the attribute again when the test ends, so that the scratch folder can go.
class FileAttribute
{
public:
    FileAttribute(const QString &path, char attribute);
    ~FileAttribute();
    FileAttribute(const FileAttribute &) = delete;
    FileAttribute &operator=(const FileAttribute &) = delete;
    bool isSet() const { return m_set; }

private:
    QString m_path;
    char m_attribute;
    bool m_set = false;
};

// What the test classes of the tool share; each calls setUpTool() from its initTestCase() and
// newScratchFolder() from its init().
class ToolTest : public QObject
{
protected:
    void setUpTool();
    void newScratchFolder();

    // The system's environment with the given home, and no XDG folders of the caller.
    static QProcessEnvironment toolEnvironment(const QString &home);
    // The tool, or the given program with the arguments (a launcher of the tool), in the scratch
    // folder; the home is the scratch folder's own unless given.
    Run run(const QStringList &arguments, const QString &home = QString(), const QString &program = QString());
    // The tool in the scratch folder after a shell line (a limit, a umask).
    Run runAfterShell(const QString &shellPrefix, const QStringList &arguments);
    // The examples, writable, into the given folder; into the scratch folder when none is given.
    void copyExamples(const QString &folder);
    void copyExamples() { copyExamples(m_work->path()); }
    QString path(const QString &name) const { return m_work->filePath(name); }
    // The file (the tool, a library preloaded into it) copied where any user may run it: the
    // build folder may lie where other users cannot enter (a clone in /root, mode 700). Empty
    // when that failed.
    QString copyForAnyUser(const QString &file);

    QTemporaryDir m_definitions;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_examples;

private:
    static Run finish(QProcess &process);
};

} // namespace toolrun
