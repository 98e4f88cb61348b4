#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>

class QFile;
class QSaveFile;

namespace shared {

// What the copy functions do with a target that already exists.
enum class FileCopyingMode
{
    KeepExisting = 0, // the existing file stays and that copy fails
    Overwrite = 1, // the existing file is replaced
    // any other value acts as KeepExisting
};

// Name rules. The forbidden names are read once per process from "forbidden_names.txt" in the
// data folder, which is seeded from the built-in list (see initSharedLibrary()) when missing;
// where that copy can be neither made nor read as a regular file, from the built-in list, with a
// warning in the error channel.
bool isValidName(const QString &name);
bool isForbiddenName(const QString &name);
QSet<QString> forbiddenNamesSet();

// Library locations: environment variable (even when empty), then setting, then default in the
// data folder. The variable and the setting are read at every call.
QString interfaceCustomAttributesFilePath();
QString deploymentCustomAttributesFilePath();
QString hwLibraryPath();
QString componentsLibraryPath();
QString sharedTypesPath();
QString interfaceCustomArchetypesDirectoryPath();
QString archetypesFileStartingString();

QString joinNonEmpty(const QStringList &parts, const QString &separator);

// Sets the text colour of an input widget in the active, inactive and disabled groups; a null
// widget or an invalid colour changes nothing. A template, so that this header needs no GUI
// module: the colour type is the one of the widget's palette (QColor), include <QWidget> and
// <QPalette> where it is called.
template<typename Widget>
void setWidgetFontColor(
        Widget *widget, const std::decay_t<decltype(std::declval<Widget &>().palette().text().color())> &color)
{
    if (!widget || !color.isValid()) {
        return;
    }
    using Palette = std::decay_t<decltype(widget->palette())>;
    Palette palette = widget->palette();
    for (const auto group : { Palette::Active, Palette::Inactive, Palette::Disabled }) {
        palette.setBrush(group, Palette::Text, color);
    }
    widget->setPalette(palette);
}

// Whether two files have the same content.
bool isSame(const QString &filePath1, const QString &filePath2);

bool ensureDirExists(const QString &path);
// Opens the file at the file's name for reading when it is a regular file (or a resource); false,
// with the reason in errorText when given, otherwise. A named pipe, a device or a socket is never
// opened for reading: that would block the caller until some writer came.
bool openRegularFile(QFile &file, QString *errorText = nullptr);
// The file's bytes as they are (no text mode: the XML reader decodes a file's own encoding and
// line ends); false, with the reason in errorText when given, when it cannot be opened or is no
// regular file (openRegularFile()).
bool readBytes(const QString &path, QByteArray *content, QString *errorText = nullptr);
// Writes all the bytes to the open file, going on after interruptions; false when a write fails
// (errno tells why).
bool writeAll(int fd, const QByteArray &bytes);

// True when something exists at filePath (a link that leads nowhere too), copying
// defaultFilePath there first if need be. The
// copy is written aside and renamed into place: a process reading the file at the same time
// finds it whole or not at all. No other file is removed: one named like a copy left aside may be
// the user's.
// A copy in the user's data folder is readable and writable by its owner only; elsewhere it
// gets the mode the umask gives a new file.
bool ensureFileExists(const QString &filePath, const QString &defaultFilePath);
// Makes the file at targetPath hold the bytes of sourcePath (a resource path too). A file that
// holds them already is not touched; any other is replaced atomically by a copy written aside in
// the same folder, readable and writable by its owner only; a link there is replaced, never
// written through. Safe while other processes deploy
// or read the same file. On false, errorText (when given) tells why; the target is unchanged.
// Nothing else in the folder is removed: a copy that a killed process left aside stays, as a
// file of such a name may be the user's.
bool deployFile(const QString &sourcePath, const QString &targetPath, QString *errorText = nullptr);

QString joinedPath(const QString &part1, const QString &part2);
QString joinedPath(const QString &part1, const QString &part2, const QString &part3);
QString filePath(const QString &dirPath, const QString &baseName, const QString &extension);

// A successful copy is readable and writable by its owner only.
bool copyFile(const QString &sourcePath, const QString &targetPath, FileCopyingMode mode);
// Copies a folder tree; symbolic links are re-created pointing to the same relative place.
// Every entry is tried: one failure does not stop the others. A target that is the folder itself
// or lies inside it (links followed), or a folder above it where a copy would land inside the
// folder, is refused: false, nothing written.
bool copyDir(const QString &sourcePath, const QString &targetPath, FileCopyingMode mode);
// copyDir(), then removal of the source when the copy succeeded; a source that is a link loses
// the link only, not the folder it points to.
bool moveDir(const QString &sourcePath, const QString &targetPath, FileCopyingMode mode);

// Whether everything written to the save file so far has reached its temporary file. Writes
// what is still buffered: QSaveFile::commit() does that too, but ignores its failure (full disk,
// quota, size limit) and renames the short file over the original. Call it before committing
// whenever several files must be all written or none.
bool flushSaveFile(QSaveFile &file);
// flushSaveFile(), then commit(). On false the original file is unchanged and the save file's
// errorString() tells why.
bool commitSaveFile(QSaveFile &file);
// flushSaveFile(), then the written data forced to the disk, where a full disk may show only
// now. Call it on every file of a set before committing any of them. On false, errorText tells why.
bool syncSaveFile(QSaveFile &file, QString *errorText);
// Gives the open save file the owner and group of the file it will replace, as its permissions
// are: the group always where the user may, the owner where permitted. False, with the reason in
// errorText, when the group cannot be kept; the file is still good to write. True for a new file.
bool keepOwnership(QSaveFile &file, QString *errorText);
// The same for a file open as fd that is to replace the file at replacedPath.
bool keepOwnership(int fd, const QString &replacedPath, QString *errorText);

} // namespace shared
