#include "merger/interfaceviewfiles.h"

#include "merger/attributenamecheck.h"
#include "merger/commitjournal.h"
#include "merger/folderlock.h"
#include "merger/fullivexporter.h"
#include "merger/layoutplace.h"
#include "merger/mergerun.h"
#include "merger/mergertext.h"
#include "merger/runnotices.h"
#include "merger/savedconnection.h"
#include "merger/templatesfolder.h"

#include "ivfiles/ivxmlreader.h"
#include "ivfiles/uireader.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivobject.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>

#include <sys/stat.h>

namespace fendrill {

namespace {

const QString kCustomAttributesFile = QStringLiteral("default_attrinbutes.xml");
// How long a run waits for another run into the same folder.
const int kLockTimeoutMs = 60 * 1000;

// Adds the error item and leaves the file being read: every refusal of a reading ends so.
bool refuseReading(const QString &description, const QString &fileName)
{
    shared::ErrorHub::addError(shared::ErrorItem::Error, description, fileName);
    shared::ErrorHub::clearCurrentFile();
    return false;
}

// A link is followed to the file it stands for; any other path is taken as given.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) {
        return path;
    }
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? path : real;
}

// The layout file written beside the target may replace only a file that the target names:
// anything else there is another view's layout (or the source's).
bool layoutFileIsNamed(const QString &targetPath, const QStringList &namedLayouts)
{
    const QString layoutPath = FullIVExporter::layoutFilePath(targetPath);
    const QFileInfo layout(layoutPath);
    if (!layout.exists()) {
        return true;
    }
    const QString real = layout.canonicalFilePath();
    for (const QString &named : namedLayouts) {
        if (QFileInfo(named).canonicalFilePath() == real) {
            return true;
        }
    }
    shared::ErrorHub::addError(shared::ErrorItem::Error,
            fendrillTr("The merge would overwrite the layout file %1, which the target %2 does not name")
                    .arg(layoutPath, targetPath),
            targetPath);
    return false;
}

// What tells that a file was replaced or rewritten by somebody else.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
                && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileStamp stampOf(const QString &path)
{
    struct stat info {};
    FileStamp stamp;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        stamp = { true, info.st_dev, info.st_ino, info.st_size, info.st_mtim };
    }
    return stamp;
}

// The reader's fault in the user's words: where the XML breaks, or which file holds no view.
QString readingFault(const ivm::IVXMLReader &reader, const QString &fileName, const QString &shownName)
{
    if (reader.errorLine() > 0) {
        return fendrillTr("Cannot read %1, line %2, column %3: %4")
                .arg(shownName)
                .arg(reader.errorLine())
                .arg(reader.errorColumn())
                .arg(reader.errorString());
    }
    if (reader.errorString() == QLatin1String("Error parsing XML")) {
        const bool empty = QFileInfo(fileName).size() == 0;
        return fendrillTr(empty ? "Error parsing XML: %1, the file is empty" : "Error parsing XML: %1").arg(shownName);
    }
    return reader.errorString();
}

// The layout file is rewritten from what was read: one that is there but could not be read
// (named by the root or by an embedded layout element) would lose every coordinate it holds.
// The reader only warns, and may still hand over the entries read before the fault. Misplaced
// elements, written again, would be dropped without a word: a successful run shows no warning.
bool refuseLossyReading(const ivm::IVXMLReader &reader, const QString &fileName)
{
    const QList<std::pair<QString, QString>> unreadLayouts = reader.unreadLayoutFiles();
    if (!unreadLayouts.isEmpty()) {
        return refuseReading(fendrillTr("Cannot read the layout file %1: %2")
                                     .arg(unreadLayouts.first().first, unreadLayouts.first().second),
                fileName);
    }
    const QList<std::pair<QString, qint64>> misplaced = reader.misplacedElements();
    if (!misplaced.isEmpty()) {
        return refuseReading(
                fendrillTr("The '%1' at line %2 stands inside an object that does not hold it when written")
                        .arg(misplaced.first().first)
                        .arg(misplaced.first().second),
                fileName);
    }
    return true;
}

// A layout element in the view gives its values only to the objects read before it, yet the
// layout file is rewritten from the objects: the others take theirs here, as they would from a
// layout file named by the root.
// Full names are made for the objects read only: the layout may hold deep entries of other ids.
void applyLayout(const QList<ivm::IVObject *> &objects, const shared::LayoutData &layout)
{
    for (ivm::IVObject *object : objects) {
        if (!layout.contains(object->id())) {
            continue;
        }
        const QList<EntityAttribute> sorted = object->sortedAttributesValues(layout.table(object->id()));
        for (const EntityAttribute &value : sorted) {
            const EntityAttribute current = object->entityAttribute(value.name());
            if (current.name() != value.name() || current.type() != value.type() || current.value() != value.value()) {
                object->setEntityAttribute(value);
            }
        }
    }
}

// The ends of each connection as the file names them, before the model drops those it cannot
// make.
struct ReadConnection {
    shared::Id id;
    ivm::IVConnection::EndPointInfo from;
    ivm::IVConnection::EndPointInfo to;
};

QList<ReadConnection> connectionsRead(const QList<ivm::IVObject *> &objects)
{
    QList<ReadConnection> result;
    for (const ivm::IVObject *object : objects) {
        if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
            if (object->type() == ivm::IVObject::Type::Connection) {
                result.append({ connection->id(), connection->delayedStart(), connection->delayedEnd() });
            }
        }
    }
    return result;
}

void reportConnectionsToAbsentFunctions(
        const ivm::IVModel &model, const QList<ReadConnection> &read, RunNotices &notices)
{
    const auto holds = [&model](const QString &name) {
        return model.getFunction(name, Qt::CaseInsensitive) || model.getFunctionType(name, Qt::CaseInsensitive);
    };
    for (const ReadConnection &connection : read) {
        if (model.getObject(connection.id)) {
            continue;
        }
        const QString absent = !holds(connection.from.m_functionName) ? connection.from.m_functionName
                : !holds(connection.to.m_functionName)                ? connection.to.m_functionName
                                                                      : QString();
        if (!absent.isEmpty()) {
            SavedConnection::reportNotMerged(notices, connection.from.m_functionName, connection.from.m_interfaceName,
                    connection.to.m_functionName, connection.to.m_interfaceName,
                    fendrillTr("The source does not hold %1").arg(absent));
        }
    }
}

void recordFunctionOrder(const QList<ivm::IVObject *> &objects, InterfaceViewFiles::FunctionOrder *order)
{
    for (const ivm::IVObject *object : objects) {
        if (object->isFunction() || object->isFunctionType()) {
            order->insert(object->id(), order->size());
        }
    }
}

// Parents first, as the batch add needs them. False, with an error item, when the model
// refuses the batch.
bool addToModel(
        ivm::IVModel *model, QList<ivm::IVObject *> objects, const ivm::IVXMLReader &reader, const QString &fileName)
{
    ivm::IVObject::sortObjectList(objects);
    model->clear();
    model->setExtAttributes(reader.externalLayoutData());
    try {
        model->addObjects(objects);
    } catch (const InconsistentModelException &e) {
        // The model took what it could; what it did not take is deleted with nobody using it.
        for (ivm::IVObject *object : qAsConst(objects)) {
            if (!object->parent() && !model->getObject(object->id())) {
                delete object;
            }
        }
        return refuseReading(QString::fromUtf8(e.what()), fileName);
    }
    // Layers stay with the reader's caller; the model carries them into the written file.
    const QList<ivm::IVObject *> layers = reader.parsedLayers();
    for (ivm::IVObject *layer : layers) {
        if (!model->addObject(layer) && !layer->parent()) {
            delete layer;
        }
    }
    return true;
}

// The summary items of the run name the target as the user gave it.
void reportOnTarget(const QString &description, const QString &targetFileName)
{
    shared::ErrorHub::setCurrentFile(targetFileName);
    shared::ErrorHub::addError(shared::ErrorItem::Error, description, targetFileName);
    shared::ErrorHub::clearCurrentFile();
}

// Refused before anything is read or written, in the folder written to: what lies beside a link
// elsewhere is not touched. A link in that folder is named as the user gave it.
bool outputPathsUsable(const QString &targetFileName, const QString &targetPath)
{
    const bool linkBesideFile = QFileInfo(targetFileName).absoluteDir().canonicalPath()
            == QFileInfo(targetPath).absoluteDir().canonicalPath();
    return FullIVExporter::checkOutputPaths(linkBesideFile ? targetFileName : targetPath);
}

// Runs into one folder take turns from reading the target to the last commit: one run's view
// with the other's layout, or a run's result written over, cannot happen. No file is removed
// here: a file named like a save file may be the user's copy.
bool takeTurn(FolderLock &lock, const QString &targetPath, const QString &targetFileName, RunNotices &notices)
{
    if (!QFileInfo(targetPath).isFile()) {
        return true; // nothing to merge into, as the reading will say
    }
    const QString folder = QFileInfo(targetPath).absolutePath();
    switch (lock.lock(folder, kLockTimeoutMs)) {
    case FolderLock::Result::TimedOut:
        shared::ErrorHub::addError(
                shared::ErrorItem::Error, fendrillTr("Target is being merged by another run"), targetFileName);
        return false;
    case FolderLock::Result::Unsupported:
        notices.add(fendrillTr("The folder %1 cannot be locked: runs into it at the same time are not kept apart")
                        .arg(folder));
        return true;
    case FolderLock::Result::Locked:
        break;
    }
    return true;
}

// A run killed while it replaced the files of the folder: what it had written whole goes in place
// before anything is read, so that this run starts from a view and a layout of one run.
bool finishKilledRun(const QString &folder, const QString &targetFileName, RunNotices &notices)
{
    bool finished = false;
    QString errorText;
    if (!CommitJournal::finishKilledRun(folder, &finished, &errorText)) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                fendrillTr("Cannot finish the run that was killed while it wrote into %1: %2").arg(folder, errorText),
                targetFileName);
        return false;
    }
    if (finished) {
        notices.add(fendrillTr("The files of a run killed while it wrote into %1 were put in place first").arg(folder));
    }
    return true;
}

// The layout file as the user would name it: beside the target as given, unless the target is
// read through the real file behind a link.
QString shownLayoutPath(const QString &targetFileName, const QString &targetPath)
{
    if (targetFileName != targetPath) {
        return FullIVExporter::layoutFilePath(targetPath);
    }
    const QString folder = QFileInfo(targetFileName).path();
    const QString name = QFileInfo(FullIVExporter::layoutFilePath(targetPath)).fileName();
    return folder == QLatin1String(".") ? name : QDir(folder).filePath(name);
}

// Another program does not take turns: what it wrote, to the target or to its layout file, is
// not overwritten. Each pair is a path to look at and its name for the user.
std::function<bool()> unchangedCheck(
        const QList<std::pair<QString, QString>> &files, const QList<FileStamp> &stamps, const QString &targetFileName)
{
    return [files, stamps, targetFileName] {
        for (int i = 0; i < files.size(); ++i) {
            if (!(stampOf(files.at(i).first) == stamps.at(i))) {
                shared::ErrorHub::addError(shared::ErrorItem::Error,
                        fendrillTr("%1 was changed by another program during the merge").arg(files.at(i).second),
                        targetFileName);
                return false;
            }
        }
        return true;
    };
}

// The codec a layout file's bytes are in, as its declaration or its byte order mark says.
QTextCodec *layoutCodec(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && xml.tokenType() != QXmlStreamReader::StartDocument) {
        xml.readNext();
    }
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    const QString declared = xml.documentEncoding().toString();
    QTextCodec *codec = declared.isEmpty() ? nullptr : QTextCodec::codecForName(declared.toLatin1());
    return codec ? codec : QTextCodec::codecForUtfText(bytes, utf8);
}

// The entries of a layout file, as they stand in it, whose ids none of the given ones is: those
// of another view that shares the file.
QStringList foreignLayoutEntries(const QString &layoutPath, const QSet<QUuid> &held)
{
    QByteArray bytes;
    if (!QFileInfo(layoutPath).isFile() || !shared::readBytes(layoutPath, &bytes)) {
        return {};
    }
    const QString text = layoutCodec(bytes)->toUnicode(bytes);
    QStringList entries;
    QXmlStreamReader xml(text);
    int depth = 0;
    qint64 entryStart = -1;
    bool foreign = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && xml.name() == shared::kEntityTagName) {
                // No '<' stands inside a start tag but its first character.
                entryStart = text.lastIndexOf(QLatin1Char('<'), int(xml.characterOffset()) - 1);
                const QUuid id = QUuid::fromString(xml.attributes().value(QStringLiteral("id")));
                foreign = !id.isNull() && !held.contains(id);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2 && entryStart >= 0) {
                if (foreign) {
                    entries.append(text.mid(int(entryStart), int(xml.characterOffset() - entryStart)));
                }
                entryStart = -1;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    // The file was read whole before; one that broke since is no one else's to keep.
    return xml.hasError() ? QStringList() : entries;
}

QSet<QUuid> idsOf(const ivm::IVModel &model)
{
    QSet<QUuid> ids;
    ids.reserve(model.objectsOrder().size());
    for (const shared::Id &id : model.objectsOrder()) {
        ids.insert(id);
    }
    return ids;
}

} // namespace

InterfaceViewFiles::InterfaceViewFiles() = default;

InterfaceViewFiles::~InterfaceViewFiles() = default;

bool InterfaceViewFiles::mergeFiles(
        const QString &targetFileName, const QString &sourceFileName, const Merge &merge, MergeRun &run)
{
    return run.startFiles().run(targetFileName, sourceFileName, merge, run.notices());
}

bool InterfaceViewFiles::run(
        const QString &targetFileName, const QString &sourceFileName, const Merge &merge, RunNotices &notices)
{
    // The files behind links, each read through the path its layout file stands beside: the
    // real file's unless only the link's folder holds it.
    const QString realTargetPath = resolvedPath(targetFileName);
    QString targetPath;
    QString sourcePath;
    if (!LayoutPlace::choose(targetFileName, realTargetPath, &targetPath)
            || !LayoutPlace::choose(sourceFileName, resolvedPath(sourceFileName), &sourcePath)
            || !outputPathsUsable(targetFileName, targetPath) || !TemplatesFolder::checkWritable()) {
        return false;
    }
    // The folder of the target as given, which holds the run's journal, and the real file's
    // folder, which may hold its layout file, in one order: two runs never each hold one and wait
    // for the other. Both are locked before anything is written, the definitions file included.
    QStringList lockedFiles { realTargetPath, targetFileName };
    std::sort(lockedFiles.begin(), lockedFiles.end(), [](const QString &lhs, const QString &rhs) {
        return QFileInfo(lhs).absoluteDir().canonicalPath() < QFileInfo(rhs).absoluteDir().canonicalPath();
    });
    if (QFileInfo(realTargetPath).absoluteDir().canonicalPath()
            == QFileInfo(targetFileName).absoluteDir().canonicalPath()) {
        lockedFiles.removeLast();
    }
    FolderLock locks[2];
    for (int i = 0; i < lockedFiles.size(); ++i) {
        if (!takeTurn(locks[i], lockedFiles.at(i), targetFileName, notices)
                || !finishKilledRun(QFileInfo(lockedFiles.at(i)).absolutePath(), targetFileName, notices)) {
            return false;
        }
    }
    // Definitions other than the file's would change what is written, for good: the loader has
    // named the file and the fault.
    if (!ivm::IVPropertyTemplateConfig::instance()->init(kCustomAttributesFile)) {
        return false;
    }
    if (!QFileInfo(kCustomAttributesFile).isFile()) {
        notices.add(fendrillTr("Can't create the attribute definitions file %1: the built-in definitions are used")
                        .arg(QFileInfo(kCustomAttributesFile).absoluteFilePath()));
    }
    // The name rules' list, read now rather than at the first name judged: a list they cannot use
    // is told with the run's notices.
    const int reported = shared::ErrorHub::errors().size();
    shared::isForbiddenName(QString());
    for (int i = reported; i < shared::ErrorHub::errors().size(); ++i) {
        notices.addWithoutWarning(shared::ErrorHub::errors().at(i).description);
    }
    const QString layoutPath = FullIVExporter::layoutFilePath(targetPath);
    const QList<FileStamp> stamps { stampOf(targetPath), stampOf(layoutPath) };

    m_target = std::make_unique<ivm::IVModel>(ivm::IVPropertyTemplateConfig::instance());
    m_source = std::make_unique<ivm::IVModel>(ivm::IVPropertyTemplateConfig::instance());
    QVariantMap targetRootAttributes;
    FunctionOrder sourceOrder;
    QList<QUuid> layoutIds;
    if (!readInputs(targetFileName, targetPath, sourcePath, &targetRootAttributes, &sourceOrder, &layoutIds, notices)) {
        return false;
    }
    // Another view in the folder shares the layout file: its entries are neither the target's nor
    // the source's, and stay as they are. The file is looked at again only when it has such.
    const QSet<QUuid> held = idsOf(*m_target) + idsOf(*m_source);
    const bool othersEntries =
            std::any_of(layoutIds.cbegin(), layoutIds.cend(), [&held](const QUuid &id) { return !held.contains(id); });
    const QStringList keptEntries = othersEntries ? foreignLayoutEntries(layoutPath, held) : QStringList();
    // Objects written where the target had them: merging the same source again changes nothing.
    FunctionOrder targetOrder;
    targetOrder.reserve(m_target->objectsOrder().size());
    for (const shared::Id &id : m_target->objectsOrder()) {
        targetOrder.insert(id, targetOrder.size());
    }
    if (!merge(*m_target, *m_source, sourceOrder)) {
        return false;
    }
    const QList<std::pair<QString, QString>> watched { { targetPath, targetFileName },
        { layoutPath, shownLayoutPath(targetFileName, targetPath) } };
    if (!write(m_target.get(), targetPath, targetRootAttributes, unchangedCheck(watched, stamps, targetFileName),
                keptEntries, targetOrder, &notices, targetFileName)) {
        reportOnTarget(fendrillTr("Error saving merged interface view"), targetFileName);
        return false;
    }
    return true;
}

bool InterfaceViewFiles::readInputs(const QString &targetFileName, const QString &targetPath, const QString &sourcePath,
        QVariantMap *targetRootAttributes, FunctionOrder *sourceOrder, QList<QUuid> *targetLayoutIds,
        RunNotices &notices)
{
    // Written back as they were: the target's root describes the project, not the merge.
    QStringList namedLayouts;
    ViewReadDetails targetDetails;
    targetDetails.namedLayouts = &namedLayouts;
    targetDetails.rootAttributes = targetRootAttributes;
    targetDetails.layoutIds = targetLayoutIds;
    targetDetails.shownName = targetFileName;
    targetDetails.notices = &notices;
    if (!read(m_target.get(), targetPath, targetDetails)) {
        reportOnTarget(fendrillTr("Error parsing target interface view"), targetFileName);
        return false;
    }
    if (!layoutFileIsNamed(targetPath, namedLayouts)) {
        return false;
    }
    // Adding sorts the objects by kind: function types come after functions, whatever the file's
    // order, which placement and re-connection follow.
    ViewReadDetails sourceDetails;
    sourceDetails.functionOrder = sourceOrder;
    sourceDetails.nameConnectionsToAbsentFunctions = true;
    sourceDetails.refuseRepeatedIds = true;
    sourceDetails.nameTopLevelComments = true;
    sourceDetails.notices = &notices;
    return read(m_source.get(), sourcePath, sourceDetails);
}

bool InterfaceViewFiles::read(ivm::IVModel *model, const QString &fileName, const ViewReadDetails &details)
{
    const QString shownName = details.shownName.isEmpty() ? fileName : details.shownName;
    RunNotices untold;
    RunNotices &notices = details.notices ? *details.notices : untold;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        // A folder, a named pipe or a device: there, yet nothing to read a view from.
        const bool there = !fileName.isEmpty() && QFileInfo::exists(fileName);
        return refuseReading(
                fendrillTr(there ? "Input file is not a regular file: %1" : "Input file does not exist: %1")
                        .arg(shownName),
                fileName);
    }
    shared::ErrorHub::setCurrentFile(fileName);

    ivm::IVXMLReader reader;
    if (!reader.readFile(fileName)) {
        return refuseReading(readingFault(reader, fileName, shownName), fileName);
    }
    if (!refuseLossyReading(reader, fileName)) {
        return false;
    }
    // The reader gives a repeat a fresh id and name: merged, it would be a new function.
    if (details.refuseRepeatedIds && !reader.repeatedIds().isEmpty()) {
        const ivm::IVXMLReader::RepeatedId repeat = reader.repeatedIds().first();
        return refuseReading(fendrillTr("%1 holds the id %2 twice (lines %3 and %4): nothing was merged")
                                     .arg(shownName, repeat.id.toString())
                                     .arg(repeat.firstLine)
                                     .arg(repeat.line),
                fileName);
    }
    if (details.namedLayouts) {
        *details.namedLayouts = reader.namedLayoutFiles();
    }
    if (details.rootAttributes) {
        *details.rootAttributes = reader.metaData();
    }
    if (details.layoutIds) {
        *details.layoutIds = reader.externalLayoutData().ids();
    }
    // The reader has put its warnings into the error channel already.
    for (const QString &layout : reader.missingLayoutFiles()) {
        const QString text = fendrillTr("%1 names the layout file %2, which is not there").arg(shownName, layout);
        shared::ErrorHub::addError(shared::ErrorItem::Warning, text, fileName);
        notices.addWithoutWarning(text);
    }
    for (const auto &unknown : reader.unknownElements()) {
        notices.addWithoutWarning(fendrillTr("%1, line %2: the element '%3' is not known here and is not written back")
                        .arg(shownName)
                        .arg(unknown.second)
                        .arg(unknown.first));
    }
    const QList<qint64> commentLines = details.nameTopLevelComments ? reader.topLevelCommentLines() : QList<qint64>();
    for (const qint64 line : commentLines) {
        notices.add(fendrillTr("%1, line %2: a comment at the top level of the source is not merged")
                        .arg(shownName)
                        .arg(line));
    }

    const QList<ivm::IVObject *> objects = reader.parsedObjects();
    applyLayout(objects, reader.externalLayoutData());
    if (details.functionOrder) {
        recordFunctionOrder(objects, details.functionOrder);
    }
    const QList<ReadConnection> connections =
            details.nameConnectionsToAbsentFunctions ? connectionsRead(objects) : QList<ReadConnection>();
    if (!addToModel(model, objects, reader, fileName)) {
        return false;
    }
    reportConnectionsToAbsentFunctions(*model, connections, notices);
    shared::ErrorHub::clearCurrentFile();
    return true;
}

bool InterfaceViewFiles::write(ivm::IVModel *model, const QString &fileName, const QVariantMap &rootAttributes,
        const std::function<bool()> &beforeCommit, const QStringList &keptLayoutEntries,
        const FunctionOrder &previousOrder, RunNotices *notices, const QString &givenPath)
{
    // Before the exporter deploys its templates: a refusal writes nothing.
    if (model && !AttributeNameCheck::check(*model)) {
        return false;
    }
    FullIVExporter exporter(model);
    exporter.setGivenPath(givenPath);
    exporter.setNotices(notices);
    exporter.setRootAttributes(rootAttributes);
    exporter.setBeforeCommit(beforeCommit);
    exporter.setKeptLayoutEntries(keptLayoutEntries);
    exporter.setPreviousOrder(previousOrder);
    return exporter.doExport(fileName);
}

} // namespace fendrill
