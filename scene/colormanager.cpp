/*
 * Keeps one colour record per kind of diagram element, fills the table from a JSON scheme file and
 * writes it back. Construction loads the built-in resource first, so the table is complete before
 * a user's file is laid over it. Each later load starts from the table in force, works on copies
 * and swaps them in at the end. A save merges known and unknown kinds and, when the target is the
 * file read last, first compares the disk with what was read. Loads and saves leave the reason for
 * a failure in one shared error text.
 */
#include "scene/colormanager.h"

#include "entitycore/diskutils.h"
#include "entitycore/overwritecheck.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>
#include <QMetaEnum>
#include <QSaveFile>
#include <QSettings>
#include <QVersionNumber>
#include <QtDebug>

namespace shared {

const QString ColorManager::defaultColorschemeFileName = QStringLiteral("default_colors.json");

namespace {
const QString kVersionKey = QStringLiteral("version");
const QString kColorsKey = QStringLiteral("colors");
const QString kColorTypeKey = QStringLiteral("color_type");

// Every kind but Unhandled.
int completeTableSize()
{
    // The enum has 31 keys with Unhandled, so a complete table holds 30 records. Keys are counted
    // by name: a second name for an existing value would raise the count above what the table can
    // reach, and loads would be refused.
    return QMetaEnum::fromType<ColorManager::HandledColors>().keyCount() - 1;
}

bool isHandledKind(int value)
{
    // valueToKey() gives null for numbers in the gaps of the enum, such as 14 or 1005. Unhandled
    // has a key of its own and must be ruled out separately.
    return value != ColorManager::Unhandled
            && QMetaEnum::fromType<ColorManager::HandledColors>().valueToKey(value) != nullptr;
}
} // namespace

// The manager holds this through a constant pointer to mutable data, which is how the const save()
// can still record its error and the state of the file.
class ColorManagerPrivate
{
public:
    // Last scheme loaded from outside the resources; loading the built-in scheme leaves it alone.
    QString sourceFile;
    QMap<ColorManager::HandledColors, ColorHandler> colors; // ordered by kind
    // Entries of kinds this version does not know, as read: a save writes them back.
    QMap<int, QJsonObject> unknownEntries;
    QString errorString;
    // Set at start-up only, and cleared once a later load of the same path succeeds.
    QString unloadedFile;
    // The scheme file as loaded last, or as written since: a save over it must not replace a
    // change made meanwhile by someone else.
    QString readPath;
    OverwriteCheck readFile;
    bool changedOnDisk = false;
};

ColorManager::ColorManager(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<ColorManagerPrivate>())
{
    initSharedLibrary(); // the built-in scheme is a resource of the entity core
    // No slot is connected yet, so the colorsUpdated() signals of this load reach nobody; users
    // read the table after construction.
    loadAtStartup();
}

ColorManager::~ColorManager() = default;

ColorManager *ColorManager::instance()
{
    static ColorManager *manager = new ColorManager;
    return manager;
}

void ColorManager::loadAtStartup()
{
    // Fills all 30 kinds, so that a user's file listing only some of them can pass the size check
    // later. A resource path is not stored in the settings, so the file name read below is still
    // the user's.
    setSourceFile(defaultColorsResourceFile());

    const QString defaultCopy = prepareDefaultSource();
    const QString key = SettingsManager::keyText(SettingsManager::Common::ColorSchemeFile);
    QSettings *settings = SettingsManager::instance()->storage();
    // A stored name wins even when it is empty, which leaves the built-in scheme in force; the
    // default copy is used only when the key is absent.
    const QString fileName = settings->contains(key) ? settings->value(key).toString() : defaultCopy;
    if (fileName.isEmpty()) {
        return;
    }
    if (setSourceFile(fileName)) {
        return;
    }

    // The user may have edited the copy by hand: it is replaced only once it is kept.
    bool kept = false;
    if (fileName == defaultCopy) {
        // Every failed copy is kept: an earlier backup may hold edits of its own.
        QString backup = defaultCopy + QStringLiteral(".bak");
        // Stops at the first free name: with .bak and .bak.1 present, number 1 gives .bak.1, which
        // exists, and number 2 gives .bak.2, which is used.
        for (int number = 1; QFileInfo::exists(backup); ++number) {
            backup = defaultCopy + QStringLiteral(".bak.%1").arg(number);
        }
        kept = copyFile(defaultCopy, backup, FileCopyingMode::KeepExisting);
        if (!kept) {
            qWarning() << "Can't keep the colors file that failed to load as" << backup;
        }
    }
    if (kept) {
        copyFile(defaultColorsResourceFile(), defaultCopy, FileCopyingMode::Overwrite);
        setSourceFile(defaultCopy);
    } else {
        // The user's own file, or a copy that could not be kept, stays as it is and is tried
        // again at the next start.
        const QString reason = d->errorString;
        // This load succeeds by clearing the error text, so the reason is taken before it and put
        // back after it. The path of the failed file is noted after it too.
        setSourceFile(defaultColorsResourceFile());
        d->unloadedFile = fileName;
        d->errorString = reason;
    }
}

// Adds the error text to loadSourceFile(): failures that set none, such as a missing version or an
// incomplete table, get the general message.
bool ColorManager::setSourceFile(const QString &path)
{
    const bool loaded = loadSourceFile(path);
    if (loaded) {
        d->errorString.clear();
        if (path == d->unloadedFile) {
            d->unloadedFile.clear();
        }
    } else if (d->errorString.isEmpty()) {
        d->errorString = tr("The file is no complete colour scheme");
    }
    return loaded;
}

// Reads, parses and checks the whole file before touching the table. Each early return leaves the
// scheme, the settings and the noted file state as they were, and emits nothing.
bool ColorManager::loadSourceFile(const QString &path)
{
    d->errorString.clear();
    // A scheme that is no regular file is not opened: a named pipe would hold the editor until
    // some writer came.
    QByteArray bytes;
    QString readError;
    if (!shared::readBytes(path, &bytes, &readError)) {
        qWarning() << "File open failed:" << path << readError;
        d->errorString = readError;
        return false;
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "JSON parsing failed:" << parseError.errorString();
        d->errorString =
                tr("JSON parsing failed: %1 at character %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }

    QJsonArray entries;
    QVersionNumber version;
    if (doc.isArray()) {
        entries = doc.array();
        // A bare array has no place for a version, so its entries are read as version 0.0.
        version = QVersionNumber(0, 0);
    } else if (doc.isObject()) {
        const QJsonObject root = doc.object();
        if (!root.contains(kVersionKey)) {
            qWarning() << "JSON content does not have a version";
            return false;
        }
        if (!root.contains(kColorsKey)) {
            qWarning() << "JSON content does not have a colors array";
            return false;
        }
        version = QVersionNumber::fromString(root.value(kVersionKey).toString());
        // A value that is no array turns into an empty one here and is refused below.
        entries = root.value(kColorsKey).toArray();
    } else {
        qWarning() << "JSON content does not match";
        return false;
    }

    if (entries.isEmpty()) {
        return false;
    }

    // Read into a copy, so that a failed load leaves the scheme in force as it was.
    QMap<HandledColors, ColorHandler> colors = d->colors;
    // Entries already held stay until a file brings one with the same number.
    QMap<int, QJsonObject> unknownEntries = d->unknownEntries;
    for (const QJsonValue &value : qAsConst(entries)) {
        const QJsonObject entry = value.toObject();
        // A missing or non-integer kind, or an element that is no object, yields Unhandled; one
        // such entry refuses the whole file, unlike an unknown number, which is kept.
        const int kind = entry.value(kColorTypeKey).toInt(Unhandled);
        if (kind == Unhandled) {
            return false;
        }
        if (!isHandledKind(kind)) {
            // A later version's kind: kept for the next save, as the table keeps its kinds.
            qWarning() << "Keeping the colors of an unknown kind" << kind << "in" << path << "as read";
            unknownEntries.insert(kind, entry);
            continue;
        }
        // When a file lists a kind twice, the later entry wins.
        colors.insert(HandledColors(kind), ColorHandler::fromJson(version, entry));
    }
    // The count includes kinds taken over from the table in force: a file with 3 kinds passes over
    // a full table, but over an empty one it would give 3 instead of 30 and fail.
    if (colors.size() != completeTableSize()) {
        return false;
    }

    d->colors = colors;
    d->unknownEntries = unknownEntries;
    // Resource paths start with a colon. They change the colours only, so the settings,
    // sourceFile() and the overwrite check keep referring to the user's file.
    if (!path.startsWith(QLatin1Char(':'))) {
        d->readPath = path;
        // Built from the very bytes that were parsed: a second read could take in a change that
        // the table does not hold.
        d->readFile = OverwriteCheck(TextFile::fromBytes(bytes));
        d->sourceFile = path;
        SettingsManager::store(SettingsManager::Common::ColorSchemeFile, path);
    }
    // Sent last, so that slots find the new table and source file in place.
    Q_EMIT colorsUpdated();
    return true;
}

bool ColorManager::save(const QString &path) const
{
    // Known and unknown kinds in one ascending order.
    QMap<int, QJsonObject> ordered = d->unknownEntries;
    const QList<HandledColors> kinds = handledColors();
    for (const HandledColors kind : kinds) {
        QJsonObject entry = colorsForItem(kind).toJson(ColorHandler::currentVersion());
        // Loading identifies an entry by this field and refuses a file where it is missing.
        entry.insert(kColorTypeKey, int(kind));
        // Unknown numbers never equal a handled kind, so nothing is replaced here; an unknown kind
        // 14 lands between 13 and 1001.
        ordered.insert(int(kind), entry);
    }
    QJsonArray entries;
    for (const QJsonObject &entry : qAsConst(ordered)) {
        entries.append(entry);
    }
    QJsonObject root;
    root.insert(kVersionKey, ColorHandler::currentVersion().toString());
    root.insert(kColorsKey, entries);

    const QByteArray content = QJsonDocument(root).toJson(QJsonDocument::Indented);

    // Reset before any return, because callers use the flag to tell a refused overwrite from other
    // failures of this save.
    d->changedOnDisk = false;
    // Only the file read can hold a change not seen here; a file that is gone holds nothing to
    // lose, and a target never read is the caller's to name.
    const bool overRead = !d->readPath.isEmpty() && path == d->readPath;
    if (overRead && QFileInfo::exists(path)) {
        switch (d->readFile.check(path, QString::fromUtf8(content))) {
        case OverwriteCheck::Verdict::ChangedOnDisk:
            qWarning() << "Not saving the colors over a change made on disk since they were read:" << path;
            d->errorString = tr("The file was changed on disk since it was read");
            d->changedOnDisk = true;
            return false;
        case OverwriteCheck::Verdict::AlreadyOnDisk:
            // The file already holds this content, so the save succeeds without writing.
            d->errorString.clear();
            return true;
        case OverwriteCheck::Verdict::Write:
            break;
        }
    }

    // The data goes to a temporary file that replaces the target on commit, so a failure before
    // that leaves the old scheme intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning() << "Can't save the colors to" << path << file.errorString();
        d->errorString = path.isEmpty() ? tr("No file name specified") : file.errorString();
        return false;
    }
    // QSaveFile remembers a failed write and then refuses to commit, so the check below covers
    // both.
    file.write(content);
    if (!shared::commitSaveFile(file)) {
        qWarning() << "Can't save the colors to" << path << file.errorString();
        d->errorString = file.errorString();
        return false;
    }
    // Makes the new content the state to compare with; otherwise the next save would take this one
    // for a foreign change. Saving to another path leaves the noted state alone.
    if (overRead) {
        d->readFile.written(content);
    }
    d->errorString.clear();
    return true;
}

QString ColorManager::errorString() const
{
    return d->errorString;
}

bool ColorManager::changedOnDisk() const
{
    return d->changedOnDisk;
}

QString ColorManager::unloadedFile() const
{
    return d->unloadedFile;
}

// A kind that is not in the table gives a default record that belongs to no scheme, so changes to
// it are not saved.
ColorHandler ColorManager::colorsForItem(HandledColors kind) const
{
    return d->colors.value(kind, ColorHandler());
}

QList<ColorManager::HandledColors> ColorManager::handledColors() const
{
    return d->colors.keys();
}

// Names are for display and not unique: Connection and BusConnection share one, so a name alone
// does not identify a kind.
QString ColorManager::handledColorTypeName(HandledColors kind)
{
    switch (kind) {
    case FunctionRegular:
        return tr("Regular Function");
    case FunctionRoot:
        return tr("Root Function");
    case FunctionPartial:
        return tr("Partial Function");
    case FunctionType:
        return tr("Function Type");
    case Iface:
        return tr("Interface");
    case Connection:
    case BusConnection:
        return tr("Connection");
    case Comment:
        return tr("Comment");
    case ConnectionGroup:
        return tr("Connection Group");
    case IfaceGroup:
        return tr("Interface Group");
    case ConnectionFlow:
        return tr("Connection Flow");
    case FunctionScale:
        return tr("Scaled nested content");
    case FunctionHighlighted:
        return tr("Highlighted function");
    case ConnectionHighlighted:
        return tr("Highlighted connection");
    case FunctionTypeHighlighted:
        return tr("Highlighted function type");
    case InstanceLine:
        return tr("Instance line");
    case InstanceErrorLine:
        return tr("Instance with error");
    case InstanceHead:
        return tr("Instance head");
    case InstanceEnd:
        return tr("Instance end symbol");
    case MessageRegular:
        return tr("Regular Message");
    case MessageError:
        return tr("Message with error");
    case Action:
        return tr("Action");
    case CommentMsc:
        return tr("MSC comment");
    case Condition:
        return tr("Condition");
    case CoRegion:
        return tr("Co-Region");
    case Timer:
        return tr("Timer");
    case Chart:
        return tr("Chart");
    case Node:
        return tr("Node");
    case Partition:
        return tr("Partition");
    case Device:
        return tr("Device");
    // With no default label, a compiler can warn about a new kind that lacks a name.
    case Unhandled:
        break;
    }
    return tr("Unknown");
}

QString ColorManager::sourceFile() const
{
    return d->sourceFile;
}

// loadSourceFile() recognises the built-in scheme by the leading colon of this path.
QString ColorManager::defaultColorsResourceFile()
{
    return QStringLiteral(":/colors/%1").arg(defaultColorschemeFileName);
}

QString ColorManager::prepareDefaultSource() const
{
    const QString dirPath =
            QStringLiteral("%1/colors").arg(StandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    QDir().mkpath(dirPath);
    const QString filePath = QStringLiteral("%1/%2").arg(dirPath, defaultColorschemeFileName);
    // An existing copy is returned without a look at its content, so the user's edits survive;
    // loadAtStartup() deals with one that fails to load.
    if (QFileInfo::exists(filePath)) {
        return filePath;
    }
    if (copyFile(defaultColorsResourceFile(), filePath, FileCopyingMode::KeepExisting)) {
        return filePath;
    }
    qWarning() << "Can't create default colors file" << filePath;
    return {};
}

} // namespace shared
