#include "merger/fullivexporter.h"

#include "merger/commitjournal.h"
#include "merger/idorderdevice.h"
#include "merger/runnotices.h"

#include "templating/exportableproperty.h"
#include "templating/uiexporter.h"

#include "ivmodel/ivmodel.h"
#include "ivmodel/ivobject.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"

#include <QBuffer>
#include <QSet>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fendrill {

namespace {

const QString &layoutFileName()
{
    static const QString name = QStringLiteral("interfaceview.ui.xml");
    return name;
}

// The root attributes the root template writes, each with its context key.
const std::pair<const char *, const char *> kRootAttributeKeys[] = {
    { "projectName", "ProjectName" },
    { "asn1file", "Asn1FileName" },
    { "mscfile", "MscFileName" },
    { "creatorHash", "creatorHash" },
    { "modifierHash", "modifierHash" },
    { "requirementsURL", "requirementsURL" },
    { "reviewsURL", "reviewsURL" },
};

// Members would reach QObject::tr, whose context is the base class.
QString translated(const char *text)
{
    return QCoreApplication::translate("fendrill::FullIVExporter", text);
}

// Made afresh, with new ids, at every read: their layout entries could never be matched again.
bool hasNoLayoutEntry(const shared::VEObject *object)
{
    const auto ivObject = qobject_cast<const ivm::IVObject *>(object);
    if (!ivObject) {
        return false;
    }
    switch (ivObject->type()) {
    case ivm::IVObject::Type::InterfaceGroup:
    case ivm::IVObject::Type::ConnectionLayer:
    case ivm::IVObject::Type::ArchetypeReference:
    case ivm::IVObject::Type::ArchetypeLibraryReference:
        return true;
    default:
        return false;
    }
}

// The items by their keys, those of one key in the order given.
template<typename T>
QList<T *> sortedByKey(std::vector<std::pair<int, T *>> keyed)
{
    std::stable_sort(
            keyed.begin(), keyed.end(), [](const auto &lhs, const auto &rhs) { return lhs.first < rhs.first; });
    QList<T *> result;
    result.reserve(int(keyed.size()));
    for (const auto &entry : keyed) {
        result.append(entry.second);
    }
    return result;
}

// The objects that get a layout entry: each listed one whose parent is not listed, with
// everything it holds, in the order of first appearance of their ids in the written view (their
// positions there); those it does not name after them.
QList<const shared::VEObject *> inViewOrder(
        const QHash<QUuid, int> &positions, const QList<shared::VEObject *> &objects)
{
    QSet<const shared::VEObject *> listed;
    for (const shared::VEObject *object : objects) {
        listed.insert(object);
    }
    std::vector<const shared::VEObject *> all;
    // Depth first, each object before what it holds; a stack of its own, as views nest deep.
    std::vector<const QObject *> pending;
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        const shared::VEObject *parent = (*it)->parentObject();
        if (!parent || !listed.contains(parent)) {
            pending.push_back(*it);
        }
    }
    while (!pending.empty()) {
        auto object = qobject_cast<const shared::VEObject *>(pending.back());
        pending.pop_back();
        if (!object || hasNoLayoutEntry(object)) {
            continue;
        }
        all.push_back(object);
        const QObjectList &children = object->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            pending.push_back(*it);
        }
    }

    std::vector<std::pair<int, const shared::VEObject *>> byPosition;
    byPosition.reserve(all.size());
    for (const shared::VEObject *object : all) {
        byPosition.emplace_back(positions.value(object->id(), std::numeric_limits<int>::max()), object);
    }
    return sortedByKey(std::move(byPosition));
}

// A write cut short leaves "Unknown error"; writing the rest once more meets the failure itself
// (disk full, file too large), which then gives the device's errorString() its reason.
bool writeWhole(QIODevice &out, const QByteArray &bytes)
{
    const qint64 written = out.write(bytes);
    if (written == bytes.size()) {
        return true;
    }
    if (written > 0 && out.write(bytes.constData() + written, bytes.size() - written) >= 0) {
        if (auto file = qobject_cast<QFileDevice *>(&out)) {
            file->flush();
        }
    }
    return false;
}

void reportWriteError(const QString &reason, const QString &path)
{
    shared::ErrorHub::addError(shared::ErrorItem::Error, translated("Cannot write %1: %2").arg(path, reason), path);
}

// A rendering that failed for another reason (a template) has reported that itself.
void reportFailedRendering(const QFileDevice &file, const QString &path)
{
    if (file.error() != QFileDevice::NoError) {
        reportWriteError(file.errorString(), path);
    }
}

// The file written aside for the path, recorded in the journal; opened by the caller's step.
QFile *openAside(const std::function<QFile *(QString *)> &open, const QString &path, RunNotices *notices)
{
    QString errorText;
    QFile *file = open(&errorText);
    if (!file) {
        qWarning() << "Can't open device for writing:" << errorText;
        // The reason alone ("Permission denied") would not say which of the two files it is.
        reportWriteError(errorText, path);
        return nullptr;
    }
    // Colleagues sharing the file through its group keep their access. The data is right
    // either way, so the run goes on.
    if (!shared::keepOwnership(file->handle(), path, &errorText)) {
        const QString text = translated("Cannot keep the group of %1: %2").arg(path, errorText);
        if (notices) {
            notices->add(text);
        } else {
            shared::ErrorHub::addError(shared::ErrorItem::Warning, text);
        }
    }
    return file;
}

} // namespace

FullIVExporter::FullIVExporter(ivm::IVModel *model)
    : ivm::IVXMLWriter(nullptr)
    , m_model(model)
{
    // An empty rendering would leave an empty view, or a layout file without any entry.
    setRequireRootElement(true);
    uiExporter()->setRequireRootElement(true);
}

FullIVExporter::~FullIVExporter() = default;

void FullIVExporter::setRootAttributes(const QVariantMap &attributes)
{
    m_rootAttributes = attributes;
}

void FullIVExporter::setBeforeCommit(const std::function<bool()> &check)
{
    m_beforeCommit = check;
}

void FullIVExporter::setPreviousOrder(const QHash<QUuid, int> &positions)
{
    m_previousOrder = positions;
}

void FullIVExporter::setKeptLayoutEntries(const QStringList &entries)
{
    m_keptLayoutEntries = entries;
}

QString FullIVExporter::layoutFilePath(const QString &targetPath)
{
    return QFileInfo(targetPath).absoluteDir().filePath(layoutFileName());
}

bool FullIVExporter::checkOutputPaths(const QString &targetPath)
{
    if (targetPath.isEmpty()) {
        return true; // names no file, so nothing to clash with
    }
    const QString layoutPath = layoutFilePath(targetPath);
    const QFileInfo layout(layoutPath);
    if (!layout.exists()) {
        return true;
    }
    if (!layout.isFile()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                translated("The layout file %1 is not a regular file").arg(layoutPath), targetPath);
        return false;
    }
    // The layout would be written over the merged view.
    if (layout.canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                translated("The target %1 is the layout file %2 that is written beside it").arg(targetPath, layoutPath),
                targetPath);
        return false;
    }
    return true;
}

bool FullIVExporter::writeLayout(const QList<const shared::VEObject *> &objects, QIODevice *out)
{
    // One entry per object in the order given, not the objects' trees in the order they were
    // made: the entries follow the view as written, and a rerun writes them alike. All in one
    // list: the template's loop over the lists chains a record per list, and freeing a chain of
    // many thousands overflows the stack.
    QList<shared::ExportableProperty> all;
    all.reserve(objects.size());
    for (const shared::VEObject *object : objects) {
        all.append(shared::ExportableProperty::createPropertiesFromObject(ivm::IVPropertyTemplateConfig::instance(),
                object, QStringLiteral("UI"), [object](const shared::VEObject *other) { return other != object; }));
    }
    const QVariantList entities { QVariant::fromValue(all) };
    const QHash<QString, QVariant> context { { QStringLiteral("Entities"), entities } };
    if (m_keptLayoutEntries.isEmpty()) {
        return uiExporter()->exportData(context, uiExporter()->defaultTemplatePath(), out);
    }
    QByteArray rendered;
    QBuffer buffer(&rendered);
    buffer.open(QIODevice::WriteOnly);
    if (!uiExporter()->exportData(context, uiExporter()->defaultTemplatePath(), &buffer)) {
        return false;
    }
    // Before the root's end tag, each on lines of its own as the template writes its entries.
    const int rootEnd = rendered.lastIndexOf("</");
    if (rootEnd < 0) {
        return false;
    }
    QByteArray kept;
    for (const QString &entry : qAsConst(m_keptLayoutEntries)) {
        kept += "    " + entry.toUtf8() + '\n';
    }
    rendered.insert(rootEnd, kept);
    return writeWhole(*out, rendered);
}

void FullIVExporter::setGivenPath(const QString &path)
{
    m_givenPath = path;
}

void FullIVExporter::setNotices(RunNotices *notices)
{
    m_notices = notices;
}

bool FullIVExporter::doExport(QString filePath)
{
    if (!m_model || filePath.isEmpty() || !checkOutputPaths(filePath) || !checkTemplatesDeployed()) {
        return false;
    }
    const QList<shared::VEObject *> objects = objectsInWrittenOrder();
    // Both files are put in place as one: a run killed between the two is finished by the next.
    // The journal lies beside the target as given and names the real file through the link, and
    // the layout beside it through the link too. A link kept among files the user may not
    // write leaves the journal beside the real file, which then holds both files.
    const QFileInfo given(m_givenPath.isEmpty() ? filePath : m_givenPath);
    const QFileInfo real(filePath);
    const bool layoutBesideGiven = given.absolutePath() == real.absolutePath();
    const bool journalBesideReal =
            !layoutBesideGiven && ::access(QFile::encodeName(given.absolutePath()).constData(), W_OK | X_OK) != 0;
    const QFileInfo named = journalBesideReal ? real : given;
    const QString layoutThrough = layoutBesideGiven || journalBesideReal ? QString() : given.fileName();
    CommitJournal journal(named.absolutePath());
    QList<const shared::VEObject *> layoutObjects;
    if (!writeViewAside(journal, named.fileName(), filePath, objects, &layoutObjects)) {
        return false;
    }
    const QString layoutPath = layoutFilePath(filePath);
    if (!writeLayoutAside(journal, layoutThrough, layoutPath, layoutObjects)
            || !commitBoth(journal, filePath, layoutPath)) {
        return false;
    }
    Q_EMIT exported(filePath, true);
    return true;
}

bool FullIVExporter::checkTemplatesDeployed() const
{
    // Templates that could not be deployed would fail every rendering with a less telling text,
    // or render from a stale or emptied copy.
    const QString templatesFolder = QFileInfo(defaultTemplatePath()).absolutePath();
    const QList<std::pair<QString, QString>> failed = failedDeployments();
    if (!failed.isEmpty()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                translated("Cannot write the export templates into %1: %2: %3")
                        .arg(templatesFolder, failed.first().first, failed.first().second));
        return false;
    }
    if (!QFileInfo::exists(defaultTemplatePath()) || !QFileInfo::exists(uiExporter()->defaultTemplatePath())) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Error, translated("Cannot write the export templates into %1").arg(templatesFolder));
        return false;
    }
    return true;
}

QList<shared::VEObject *> FullIVExporter::objectsInWrittenOrder() const
{
    // In order of insertion, so that the same model always gives the same file.
    std::vector<std::pair<int, ivm::IVObject *>> byPrevious;
    byPrevious.reserve(size_t(m_model->objectsOrder().size()));
    for (const shared::Id &id : m_model->objectsOrder()) {
        if (auto object = qobject_cast<ivm::IVObject *>(m_model->getObject(id))) {
            byPrevious.emplace_back(m_previousOrder.value(id, std::numeric_limits<int>::max()), object);
        }
    }
    QList<ivm::IVObject *> ordered = sortedByKey(std::move(byPrevious));
    ivm::IVObject::sortObjectList(ordered);
    QList<shared::VEObject *> objects;
    objects.reserve(ordered.size());
    for (ivm::IVObject *object : qAsConst(ordered)) {
        objects.append(object);
    }
    return objects;
}

bool FullIVExporter::writeViewAside(CommitJournal &journal, const QString &name, const QString &filePath,
        const QList<shared::VEObject *> &objects, QList<const shared::VEObject *> *layoutObjects)
{
    // The file is rendered once, already naming the layout file: a rendering without the name
    // would be replaced before anything reaches the disk.
    QHash<QString, QVariant> context = collectObjects(objects);
    for (const auto &key : kRootAttributeKeys) {
        const auto value = m_rootAttributes.constFind(QLatin1String(key.first));
        if (value != m_rootAttributes.constEnd()) {
            context.insert(QLatin1String(key.second), value->toString());
        }
    }
    context.insert(QStringLiteral("UiFile"), layoutFileName());
    QFile *targetFile = openAside(
            [&journal, &name](QString *errorText) { return journal.open(name, errorText); }, filePath, m_notices);
    if (!targetFile) {
        return false;
    }
    // Straight into the file: a copy of the whole view would be held next to its text.
    IdOrderDevice view(targetFile);
    if (!exportData(context, QString(), &view)) {
        return false;
    }
    if (view.failed()) {
        reportWriteError(targetFile->errorString(), filePath);
        return false;
    }
    // The layout lists its entries as the view is read again, so that a rerun lists them alike.
    *layoutObjects = inViewOrder(view.positions(), objects);
    return true;
}

bool FullIVExporter::writeLayoutAside(CommitJournal &journal, const QString &link, const QString &layoutPath,
        const QList<const shared::VEObject *> &objects)
{
    QFile *layoutFile = openAside(
            [&](QString *errorText) {
                return link.isEmpty() ? journal.open(layoutFileName(), errorText)
                                      : journal.openBeside(link, layoutFileName(), errorText);
            },
            layoutPath, m_notices);
    if (!layoutFile) {
        return false;
    }
    if (!writeLayout(objects, layoutFile)) {
        reportFailedRendering(*layoutFile, layoutPath);
        return false;
    }
    return true;
}

bool FullIVExporter::commitBoth(CommitJournal &journal, const QString &filePath, const QString &layoutPath)
{
    // A write that failed (full disk, quota) must be known before either file is replaced, and
    // both must be on the disk before the first rename: a crash in between leaves a pair.
    const QString paths[] = { filePath, layoutPath };
    int failedFile = 0;
    QString errorText;
    if (!journal.sync(&failedFile, &errorText)) {
        reportWriteError(errorText, paths[failedFile]);
        return false;
    }
    if (m_beforeCommit && !m_beforeCommit()) {
        return false;
    }
    if (!journal.commit(&failedFile, &errorText)) {
        if (failedFile == 0) {
            reportWriteError(errorText, filePath);
        } else {
            shared::ErrorHub::addError(shared::ErrorItem::Error,
                    translated("%1 was replaced by the merged view, but the layout file %2 was not replaced: %3")
                            .arg(filePath, layoutPath, errorText),
                    layoutPath);
        }
        return false;
    }
    return true;
}

} // namespace fendrill
