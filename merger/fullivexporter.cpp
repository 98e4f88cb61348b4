#include "merger/fullivexporter.h"

#include "templating/uiexporter.h"

#include "ivmodel/ivmodel.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <utility>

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

void reportWriteError(const QSaveFile &file, const QString &path)
{
    shared::ErrorHub::addError(
            shared::ErrorItem::Error, translated("Cannot write %1: %2").arg(path, file.errorString()), path);
}

// A rendering that failed for another reason (a template) has reported that itself.
void reportFailedRendering(const QSaveFile &file, const QString &path)
{
    if (file.error() != QFileDevice::NoError) {
        reportWriteError(file, path);
    }
}

std::unique_ptr<QSaveFile> openSaveFile(const QString &path)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning() << "Can't open device for writing:" << file->errorString();
        // The reason alone ("Permission denied") would not say which of the two files it is.
        reportWriteError(*file, path);
        return nullptr;
    }
    // Colleagues sharing the file through its group keep their access. The data is right
    // either way, so the run goes on.
    QString errorText;
    if (!shared::keepOwnership(*file, &errorText)) {
        qWarning().noquote() << translated("Cannot keep the group of %1: %2").arg(path, errorText);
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

bool FullIVExporter::doExport(QString filePath)
{
    if (!m_model || filePath.isEmpty() || !checkOutputPaths(filePath)) {
        return false;
    }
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

    // In order of insertion, so that the same model always gives the same file.
    QList<shared::VEObject *> objects;
    objects.reserve(m_model->objectsOrder().size());
    for (const shared::Id &id : m_model->objectsOrder()) {
        if (shared::VEObject *object = m_model->getObject(id)) {
            objects.append(object);
        }
    }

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
    std::unique_ptr<QSaveFile> targetFile = openSaveFile(filePath);
    if (!targetFile) {
        return false;
    }
    if (!exportData(context, QString(), targetFile.get())) {
        reportFailedRendering(*targetFile, filePath);
        return false;
    }

    const QString layoutPath = layoutFilePath(filePath);
    std::unique_ptr<QSaveFile> layoutFile = openSaveFile(layoutPath);
    if (!layoutFile) {
        return false;
    }
    if (!uiExporter()->exportData(
                uiExporter()->collectObjects(objects), uiExporter()->defaultTemplatePath(), layoutFile.get())) {
        reportFailedRendering(*layoutFile, layoutPath);
        return false;
    }

    // A write that failed (full disk, quota) must be known before either file is replaced, and
    // both must be on the disk before the first rename: a crash in between leaves a pair.
    for (const auto &file :
            { std::make_pair(targetFile.get(), filePath), std::make_pair(layoutFile.get(), layoutPath) }) {
        QString errorText;
        if (!shared::syncSaveFile(*file.first, &errorText)) {
            shared::ErrorHub::addError(shared::ErrorItem::Error,
                    translated("Cannot write %1: %2").arg(file.second, errorText), file.second);
            return false;
        }
    }
    if (m_beforeCommit && !m_beforeCommit()) {
        return false;
    }
    if (!targetFile->commit()) {
        reportWriteError(*targetFile, filePath);
        return false;
    }
    if (!layoutFile->commit()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                translated("%1 was replaced by the merged view, but the layout file %2 was not replaced: %3")
                        .arg(filePath, layoutPath, layoutFile->errorString()),
                layoutPath);
        return false;
    }
    Q_EMIT exported(filePath, true);
    return true;
}

} // namespace fendrill
