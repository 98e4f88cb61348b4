#include "templating/objectsexporter.h"

#include "templating/stringtemplate.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"
#include "entitycore/standardpaths.h"

#include <QStandardPaths>

#include <memory>

namespace templating {

ObjectsExporter::ObjectsExporter(QObject *parent)
    : QObject(parent)
{
}

QString ObjectsExporter::templateFileExtension()
{
    return QStringLiteral("tmplt");
}

QString ObjectsExporter::templatesPath()
{
    return QStringLiteral("%1/export_templates")
            .arg(shared::StandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

void ObjectsExporter::ensureDefaultTemplatesDeployed(const QString &sourcePath, RolloutDefaultsPolicy policy)
{
    const QString templatePath = defaultTemplatePath();
    const QString targetDir = templatePath.left(templatePath.lastIndexOf(QLatin1Char('/')));
    const shared::FileCopyingMode mode = policy == RolloutDefaultsPolicy::Overwrite
            ? shared::FileCopyingMode::Overwrite
            : shared::FileCopyingMode::KeepExisting;
    // A failed copy leaves the folder as it is; a later rendering reports a missing template.
    shared::copyDir(sourcePath, targetDir, mode);
}

bool ObjectsExporter::exportData(
        const QHash<QString, QVariant> &content, const QString &templatePath, QIODevice *outDevice) const
{
    if (!outDevice) {
        return false;
    }
    const QString path = templatePath.isEmpty() ? defaultTemplatePath() : templatePath;
    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    // The user learns why nothing was written from the error channel, not only from the log.
    connect(renderer.get(), &StringTemplate::errorOccurred, renderer.get(),
            [](const QString &text) { shared::ErrorHub::addError(shared::ErrorItem::Error, text); });
    return renderer->parseFile(content, path, outDevice);
}

} // namespace templating
