#include "templating/objectsexporter.h"

#include "templating/boundedtemplateloader.h"
#include "templating/stringtemplate.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"
#include "entitycore/standardpaths.h"
#include "ivfiles/ivxmlreader.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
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

bool ObjectsExporter::ensureDefaultTemplatesDeployed(const QString &sourcePath, RolloutDefaultsPolicy policy)
{
    const QString templatePath = defaultTemplatePath();
    const QString targetDir = templatePath.left(templatePath.lastIndexOf(QLatin1Char('/')));
    if (policy != RolloutDefaultsPolicy::Overwrite) {
        return shared::copyDir(sourcePath, targetDir, shared::FileCopyingMode::KeepExisting);
    }

    // Other runs may render from this folder right now: a template is never missing or half
    // written, and one that is already right is left alone.
    bool ok = true;
    const QDir sourceDir(sourcePath);
    QDirIterator it(sourcePath, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = shared::joinedPath(targetDir, sourceDir.relativeFilePath(source));
        QString errorText;
        if (!shared::deployFile(source, target, &errorText)) {
            qWarning().noquote() << QStringLiteral("Cannot deploy the template %1: %2").arg(target, errorText);
            m_failedDeployments.append({ target, errorText });
            ok = false;
        }
    }
    return ok;
}

QList<std::pair<QString, QString>> ObjectsExporter::failedDeployments() const
{
    return m_failedDeployments;
}

void ObjectsExporter::setRequireRootElement(bool require)
{
    m_requireRootElement = require;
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
    renderer->setRequireRootElement(m_requireRootElement);
    // The built-in templates include one level per level of nested functions, a few blocks deep
    // each: every nesting a model file may have must still be written.
    const int modelDepth = ivm::IVXMLReader::maxNestingLevel() + BoundedTemplateLoader::defaultMaxIncludeDepth;
    renderer->setNestingBounds(modelDepth, modelDepth * 4);
    return renderer->parseFile(content, path, outDevice);
}

} // namespace templating
