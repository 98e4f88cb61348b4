#include "merger/fullivexporter.h"

#include "templating/uiexporter.h"

#include "ivmodel/ivmodel.h"

#include "entitycore/errorhub.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace fendrill {

namespace {

const QString &layoutFileName()
{
    static const QString name = QStringLiteral("interfaceview.ui.xml");
    return name;
}

std::unique_ptr<QSaveFile> openSaveFile(const QString &path)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning() << "Can't open device for writing:" << file->errorString();
        shared::ErrorHub::addError(shared::ErrorItem::Error, file->errorString(), path);
        return nullptr;
    }
    return file;
}

} // namespace

FullIVExporter::FullIVExporter(ivm::IVModel *model)
    : ivm::IVXMLWriter(nullptr)
    , m_model(model)
{
}

FullIVExporter::~FullIVExporter() = default;

bool FullIVExporter::doExport(QString filePath)
{
    if (!m_model || filePath.isEmpty()) {
        return false;
    }
    // Templates that could not be deployed would fail every rendering with a less telling text.
    if (!QFileInfo::exists(defaultTemplatePath()) || !QFileInfo::exists(uiExporter()->defaultTemplatePath())) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                QObject::tr("Cannot write the export templates into %1")
                        .arg(QFileInfo(defaultTemplatePath()).absolutePath()));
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
    context.insert(QStringLiteral("UiFile"), layoutFileName());
    std::unique_ptr<QSaveFile> targetFile = openSaveFile(filePath);
    if (!targetFile || !exportData(context, QString(), targetFile.get())) {
        return false;
    }

    const QString layoutPath = QFileInfo(filePath).absoluteDir().filePath(layoutFileName());
    std::unique_ptr<QSaveFile> layoutFile = openSaveFile(layoutPath);
    if (!layoutFile
            || !uiExporter()->exportData(
                    uiExporter()->collectObjects(objects), uiExporter()->defaultTemplatePath(), layoutFile.get())) {
        return false;
    }

    if (!targetFile->commit()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error, targetFile->errorString(), filePath);
        return false;
    }
    if (!layoutFile->commit()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error, layoutFile->errorString(), layoutPath);
        return false;
    }
    Q_EMIT exported(filePath, true);
    return true;
}

} // namespace fendrill
