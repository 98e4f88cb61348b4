#include "entitycore/diskutils.h"

#include "entitycore/common.h"
#include "entitycore/errorhub.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/standardpaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

namespace {

QString dataFolder()
{
    return StandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// A variable that is set wins, also when it is empty.
QString environmentOr(const char *variable, const QString &fallback)
{
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : fallback;
}

template<typename E>
QString settingOr(E key, const QString &fallback)
{
    return SettingsManager::load<QString>(key, fallback);
}

} // namespace

bool isValidName(const QString &name)
{
    if (name.isEmpty() || isForbiddenName(name)) {
        return false;
    }
    // Anchored on the whole text: "$" alone would also accept a name followed by a line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(namePatternUI));
    return pattern.match(name).hasMatch();
}

bool isForbiddenName(const QString &name)
{
    static const QSet<QString> forbiddenNames = forbiddenNamesSet();
    return forbiddenNames.contains(name.trimmed());
}

QSet<QString> forbiddenNamesSet()
{
    static const QString userFile = dataFolder() + QStringLiteral("/forbidden_names.txt");
    static const QString builtInFile = QStringLiteral(":/defaults/forbidden_names.txt");

    // Without a user copy to read the built-in list holds: an empty set would let every
    // reserved word pass the name rules. A copy that is no regular file is not opened at all: a
    // named pipe would hold the caller until some writer came.
    QByteArray content;
    QString errorText;
    if (!ensureFileExists(userFile, builtInFile) || !readBytes(userFile, &content, &errorText)) {
        if (!errorText.isEmpty()) {
            qWarning() << "Can't open file:" << userFile << errorText;
        }
        ErrorHub::addError(ErrorItem::Warning,
                QCoreApplication::translate(
                        "shared", "The forbidden-names list %1 is not a readable file: the built-in list is used")
                        .arg(userFile),
                userFile);
        if (!readBytes(builtInFile, &content, &errorText)) {
            qWarning() << "Can't open file:" << builtInFile << errorText;
            return {};
        }
    }
    // Line by line as a text stream reads them: a line feed ends a line, and one at the end of
    // the text starts no blank line of its own.
    QList<QByteArray> lines = content.split('\n');
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    QSet<QString> names;
    for (const QByteArray &line : qAsConst(lines)) {
        names.insert(QString::fromUtf8(line).trimmed());
    }
    return names;
}

QString interfaceCustomAttributesFilePath()
{
    static const QString defaultPath = dataFolder() + QStringLiteral("/default_attributes.xml");
    return environmentOr(env::kInterfaceAttrs, defaultPath);
}

QString deploymentCustomAttributesFilePath()
{
    static const QString defaultPath = dataFolder() + QStringLiteral("/deployment_attributes.xml");
    return environmentOr(env::kDeploymentAttrs, defaultPath);
}

QString hwLibraryPath()
{
    static const QString defaultPath = dataFolder() + QStringLiteral("/HWlibrary");
    return environmentOr(env::kDeploymentLibrary, settingOr(SettingsManager::DVE::HwLibraryFile, defaultPath));
}

QString componentsLibraryPath()
{
    static const QString defaultPath = dataFolder() + QStringLiteral("/components_library/");
    return environmentOr(env::kComponentsLibrary, settingOr(SettingsManager::ZAZ::ComponentsPath, defaultPath));
}

QString sharedTypesPath()
{
    static const QString defaultPath = dataFolder() + QStringLiteral("/shared_types/");
    return environmentOr(env::kSharedTypesLibrary, settingOr(SettingsManager::ZAZ::SharedTypesPath, defaultPath));
}

QString interfaceCustomArchetypesDirectoryPath()
{
    static const QString defaultPath = dataFolder() + QStringLiteral("/archetypes");
    return defaultPath;
}

QString archetypesFileStartingString()
{
    static const QString prefix = QStringLiteral("archetype_library_");
    return prefix;
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList nonEmpty = parts;
    nonEmpty.removeAll(QString());
    return nonEmpty.join(separator);
}

bool isSame(const QString &filePath1, const QString &filePath2)
{
    if (QFileInfo(filePath1).size() != QFileInfo(filePath2).size()) {
        return false;
    }
    QFile file1(filePath1);
    QString errorText;
    if (!openRegularFile(file1, &errorText)) {
        qWarning() << "Can't open file:" << filePath1 << errorText;
        return false;
    }
    QFile file2(filePath2);
    if (!openRegularFile(file2, &errorText)) {
        qWarning() << "Can't open file:" << filePath2 << errorText;
        return false;
    }
    while (!file1.atEnd() && !file2.atEnd()) {
        if (file1.readLine() != file2.readLine()) {
            return false;
        }
    }
    return true;
}

bool ensureDirExists(const QString &path)
{
    if (QDir(path).exists()) {
        return true;
    }
    if (!QDir().mkpath(path)) {
        qWarning() << "Failed to create path:" << path;
        return false;
    }
    return true;
}

namespace {

// The mode a new file gets from the user's umask, as any editor's would.
mode_t modeFromUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file that is not there yet, written unnamed in its folder and linked into place whole: a
// process killed on the way leaves no copy aside. False where the file system cannot, or the
// name was taken meanwhile by something else than the same bytes.
bool createWhole(const QString &targetPath, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(targetPath).absolutePath()).constData(),
            O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    bool ok = writeAll(fd, content) && ::fchmod(fd, mode) == 0
            && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(targetPath).constData(),
                       AT_SYMLINK_FOLLOW)
                    == 0;
    if (!ok && errno == EEXIST) {
        // Another process made it at the same time, with the same bytes as a rule.
        QByteArray there;
        ok = readBytes(targetPath, &there) && there == content;
    }
    ::close(fd);
    return ok;
}

// Writes the bytes aside in the target's folder and renames them over the target, so that
// nobody ever sees a part of them. A link there is replaced, not written through: it may point
// at anybody's file. The new file is readable and writable by its owner only, or as the umask
// gives when asked.
bool replaceFile(const QString &targetPath, const QByteArray &content, QString *errorText, bool followUmask = false)
{
    ensureDirExists(QFileInfo(targetPath).absolutePath());
    struct stat existing {};
    if (::lstat(QFile::encodeName(targetPath).constData(), &existing) != 0 && errno == ENOENT
            && createWhole(targetPath, content, followUmask ? modeFromUmask() : 0600)) {
        return true;
    }
    QTemporaryFile file(targetPath + QStringLiteral(".XXXXXX"));
    bool ok = file.open() && file.write(content) == content.size() && file.flush();
    QString reason = file.errorString();
    if (ok
            && (::fchmod(file.handle(), followUmask ? modeFromUmask() : 0600) != 0
                    || ::rename(QFile::encodeName(file.fileName()).constData(),
                               QFile::encodeName(targetPath).constData())
                            != 0)) {
        ok = false;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok) {
        file.setAutoRemove(false);
    } else if (errorText) {
        *errorText = reason;
    }
    return ok;
}

} // namespace

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t part = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part <= 0) {
            return false;
        }
        written += part;
    }
    return true;
}

bool openRegularFile(QFile &file, QString *errorText)
{
    const auto fail = [errorText](const QString &text) {
        if (errorText) {
            *errorText = text;
        }
        return false;
    };
    const QString path = file.fileName();
    // Resources are no pipes, and have no path the system knows.
    if (path.startsWith(QLatin1Char(':'))) {
        return file.open(QIODevice::ReadOnly) || fail(file.errorString());
    }
    // In Qt's words where Qt has them.
    const auto notRegular = [&fail](mode_t mode) {
        return fail(S_ISDIR(mode) ? QCoreApplication::translate("QIODevice", "file to open is a directory")
                                  : QCoreApplication::translate("shared", "Not a regular file"));
    };
    const QByteArray encoded = QFile::encodeName(path);
    // A pipe is not opened at all, not even without waiting: a writer waiting at it would take
    // that for a reader.
    struct stat status {};
    if (::stat(encoded.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return notRegular(status.st_mode);
    }
    // Opened without waiting and looked at again before anything is read: a pipe put in place
    // since is refused all the same.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular(status.st_mode);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    // The file owns the descriptor once it is open; a failed open leaves it ours.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

bool readBytes(const QString &path, QByteArray *content, QString *errorText)
{
    QFile file(path);
    if (!openRegularFile(file, errorText)) {
        return false;
    }
    *content = file.readAll();
    return true;
}

bool ensureFileExists(const QString &filePath, const QString &defaultFilePath)
{
    // A link that leads nowhere is the user's too: a copy renamed into place would replace it.
    if (QFileInfo::exists(filePath) || QFileInfo(filePath).isSymLink()) {
        return true;
    }
    QByteArray content;
    QString errorText;
    const bool readable = !filePath.isEmpty() && QFileInfo(defaultFilePath).isFile()
            && readBytes(defaultFilePath, &content, &errorText);
    // Files in the user's own data folder are the user's alone; elsewhere (a working folder
    // shared with colleagues) a new file is as readable as the umask makes any new file.
    const bool ownFolder = QFileInfo(filePath).absoluteFilePath().startsWith(dataFolder() + QLatin1Char('/'));
    // Another process creating the same file at the same time writes the same bytes.
    if (!readable || !replaceFile(filePath, content, &errorText, !ownFolder)) {
        qWarning() << "Can't create default file path:" << filePath << "from:" << defaultFilePath << errorText;
        return false;
    }
    return true;
}

bool deployFile(const QString &sourcePath, const QString &targetPath, QString *errorText)
{
    QByteArray content;
    if (!readBytes(sourcePath, &content, errorText)) {
        return false;
    }
    const QFileInfo target(targetPath);
    // A link is replaced even when it leads to the same bytes: what it points at is not ours.
    if (target.isFile() && !target.isSymLink() && target.size() == content.size()) {
        QByteArray current;
        if (readBytes(targetPath, &current, nullptr) && current == content) {
            return true;
        }
    }
    return replaceFile(targetPath, content, errorText);
}

QString joinedPath(const QString &part1, const QString &part2)
{
    QString head = part1;
    if (head.endsWith(QLatin1Char('/'))) {
        head.chop(1);
    }
    return head + QLatin1Char('/') + part2;
}

QString joinedPath(const QString &part1, const QString &part2, const QString &part3)
{
    return joinedPath(joinedPath(part1, part2), part3);
}

QString filePath(const QString &dirPath, const QString &baseName, const QString &extension)
{
    QString suffix = extension;
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    return joinedPath(dirPath, baseName) + QLatin1Char('.') + suffix;
}

static QString unusedSiblingPath(const QString &path)
{
    QString candidate = path + QStringLiteral(".old");
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
        candidate = path + QStringLiteral(".old%1").arg(n);
    }
    return candidate;
}

bool copyFile(const QString &sourcePath, const QString &targetPath, FileCopyingMode mode)
{
    if (sourcePath.isEmpty() || targetPath.isEmpty()) {
        return false;
    }
    if (!QFileInfo::exists(sourcePath)) {
        qWarning() << "Source file" << sourcePath << "does not exist";
        return false;
    }
    // The old target is set aside rather than removed, so that a failed copy gives it back.
    QString setAsidePath;
    if (QFileInfo::exists(targetPath)) {
        if (mode != FileCopyingMode::Overwrite) {
            return false;
        }
        const QString canonicalSource = QFileInfo(sourcePath).canonicalFilePath();
        if (!canonicalSource.isEmpty() && canonicalSource == QFileInfo(targetPath).canonicalFilePath()) {
            return true; // a file copied onto itself is already in place
        }
        setAsidePath = unusedSiblingPath(targetPath);
        if (QFileInfo(targetPath).isDir() || !QFile::rename(targetPath, setAsidePath)) {
            qWarning() << "Unable to remove old file" << targetPath;
            return false;
        }
    }
    const auto finish = [&](bool copied) {
        if (!setAsidePath.isEmpty()) {
            if (!copied) {
                QFile::remove(targetPath);
                QFile::rename(setAsidePath, targetPath);
            } else {
                QFile::remove(setAsidePath);
            }
        }
        return copied;
    };

    ensureDirExists(QFileInfo(targetPath).absolutePath());
    if (!QFile::copy(sourcePath, targetPath)) {
        qWarning() << "Can't copy resource file" << sourcePath << "-->" << targetPath;
        return finish(false);
    }
    // A copy of a read-only resource has to become editable.
    if (!QFile::setPermissions(targetPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning() << "Unable to set permissions for" << targetPath;
        return finish(false);
    }
    return finish(true);
}

namespace {

// The path with its links resolved, also where its last parts do not exist yet.
QString resolvedPath(const QString &path)
{
    QFileInfo existing(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList missing;
    while (!existing.exists() && !existing.isRoot()) {
        missing.prepend(existing.fileName());
        existing.setFile(existing.absolutePath());
    }
    const QString base = existing.exists() ? existing.canonicalFilePath() : existing.absoluteFilePath();
    return QDir::cleanPath(missing.isEmpty() ? base : base + QLatin1Char('/') + missing.join(QLatin1Char('/')));
}

// A copy onto the folder itself would remove what it copies, one inside it copy its own copies.
bool isSelfOrInside(const QString &targetPath, const QString &sourcePath)
{
    const QString source = resolvedPath(sourcePath);
    const QString target = resolvedPath(targetPath);
    return target == source
            || target.startsWith(source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/'));
}

// Into a folder above it, a folder's entries land at the folder's own place: one that holds a path
// named as the folder's place below the target would be copied into the folder itself.
bool landsInsideSource(const QString &targetPath, const QString &sourcePath)
{
    const QString source = resolvedPath(sourcePath);
    const QString target = resolvedPath(targetPath);
    const QString targetFolder = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
    if (!source.startsWith(targetFolder)) {
        return false;
    }
    return QFileInfo::exists(source + QLatin1Char('/') + source.mid(targetFolder.size()));
}

} // namespace

bool copyDir(const QString &sourcePath, const QString &targetPath, FileCopyingMode mode)
{
    // Entries are found below the absolute path: a relative one would be taken relative to itself.
    const QDir sourceDir(QFileInfo(sourcePath).absoluteFilePath());
    if (!sourceDir.exists()) {
        return true;
    }
    if (isSelfOrInside(targetPath, sourcePath) || landsInsideSource(targetPath, sourcePath)) {
        qWarning() << "Can't copy a folder onto itself or into itself:" << sourcePath << "-->" << targetPath;
        return false;
    }
    if (sourceDir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        return true;
    }
    QDir().mkpath(targetPath);

    bool ok = true;
    QDirIterator it(sourceDir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        const QString relativePath = sourceDir.relativeFilePath(entry.filePath());
        const QString target = joinedPath(targetPath, relativePath);

        if (entry.isSymLink()) {
            // Relative to the link's own folder, so the copy points into the copied tree.
            const QString linkTarget = QDir(entry.absolutePath()).relativeFilePath(entry.symLinkTarget());
            if (!QFile::link(linkTarget, target)) {
                qWarning() << "Error during symlink copying:" << entry.filePath() << linkTarget << target;
                ok = false;
            }
        } else if (entry.isDir()) {
            if (!QFileInfo::exists(target) && !QDir().mkpath(target)) {
                qWarning() << "Failed to create path:" << target;
                ok = false;
            }
        } else if (!copyFile(entry.filePath(), target, mode)) {
            qWarning() << "Error during source file copying:" << entry.filePath() << target;
            ok = false;
        }
    }
    return ok;
}

bool moveDir(const QString &sourcePath, const QString &targetPath, FileCopyingMode mode)
{
    if (!copyDir(sourcePath, targetPath, mode)) {
        return false;
    }
    // A link is the name moved: the folder it points to lies elsewhere and stays whole.
    if (QFileInfo(sourcePath).isSymLink()) {
        return QFile::remove(sourcePath);
    }
    return QDir(sourcePath).removeRecursively();
}

bool flushSaveFile(QSaveFile &file)
{
    if (!file.isOpen()) {
        return false;
    }
    if (file.flush() && file.error() == QFileDevice::NoError) {
        return true;
    }
    // A write cut short leaves "Unknown error"; writing the rest once more meets the failure
    // itself (disk full, file too large), which then gives errorString() its reason.
    file.flush();
    return false;
}

bool commitSaveFile(QSaveFile &file)
{
    // Not committed, the temporary file is removed with the save file.
    return flushSaveFile(file) && file.commit();
}

bool syncSaveFile(QSaveFile &file, QString *errorText)
{
    if (!flushSaveFile(file)) {
        *errorText = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        *errorText = qt_error_string(errno);
        return false;
    }
    return true;
}

bool keepOwnership(QSaveFile &file, QString *errorText)
{
    return keepOwnership(file.handle(), file.fileName(), errorText);
}

bool keepOwnership(int fd, const QString &replacedPath, QString *errorText)
{
    struct stat old;
    if (::stat(QFile::encodeName(replacedPath).constData(), &old) != 0) {
        return true; // nothing replaced, nothing to keep
    }
    struct stat fresh;
    if (fd < 0 || ::fstat(fd, &fresh) != 0) {
        *errorText = qt_error_string(errno);
        return false;
    }
    if (fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid) {
        return true;
    }
    // Only a privileged user may give a file away; anybody may pass it to a group of their own.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        *errorText = qt_error_string(errno);
        return false;
    }
    // A change of owner clears the set-id bits that the save file copied.
    ::fchmod(fd, old.st_mode & 07777);
    return true;
}

} // namespace shared
