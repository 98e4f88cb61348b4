/*
 * Writes interface-view objects through a text template, to a device or to a file. The context for
 * the template has two parts: the objects' own views, named and wrapped by groupName and
 * createFrom, and the layout data from the UI exporter. exportObjectsSilently picks the template
 * and opens the file, then hands over to exportObjects, which checks the archetypes, collects the
 * context and renders it. The file is replaced only when rendering and commit both succeed.
 */
#include "templating/ivxmlwriter.h"

#include "templating/exportableivobject.h"
#include "templating/uiexporter.h"

#include "ivfiles/archetypeintegrityhelper.h"
#include "ivmodel/ivobject.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"

#include <QDebug>
#include <QSaveFile>

namespace ivm {

struct IVXMLWriterPrivate {
    templating::UIExporter *uiExporter = nullptr; // child of the writer
};

IVXMLWriter::IVXMLWriter(QObject *parent)
    : templating::ObjectsExporter(parent)
    , d(std::make_unique<IVXMLWriterPrivate>())
{
    d->uiExporter = new templating::UIExporter(IVPropertyTemplateConfig::instance(), this);
    // These objects are made afresh, with new ids, at every read: their layout entries could
    // never be matched again and would only make every written file different.
    d->uiExporter->setObjectFilter([](const shared::VEObject *object) {
        // Objects of other classes are kept, since the filter only knows the kinds of IVObject.
        const auto ivObject = qobject_cast<const IVObject *>(object);
        if (!ivObject) {
            return false;
        }
        switch (ivObject->type()) {
        case IVObject::Type::InterfaceGroup:
        case IVObject::Type::ConnectionLayer:
        case IVObject::Type::ArchetypeReference:
        case IVObject::Type::ArchetypeLibraryReference:
            // True leaves the object out together with all its descendants.
            return true;
        default:
            return false;
        }
    });
    // Both template sets are handled in the constructor, ahead of any export that asks for a
    // template path.
    ensureDefaultTemplatesDeployed(
            QStringLiteral(":/defaults/templating/xml_templates"), RolloutDefaultsPolicy::Overwrite);
    ensureDefaultTemplatesDeployed(QStringLiteral(":/xml_templates"), RolloutDefaultsPolicy::Overwrite);
}

// Defined here because the private struct must be a complete type where the unique pointer deletes
// it.
IVXMLWriter::~IVXMLWriter() = default;

QVariant IVXMLWriter::createFrom(const shared::VEObject *object) const
{
    const auto ivObject = qobject_cast<const IVObject *>(object);
    // An object that is not an IVObject gives an invalid variant; the rest is left to the view
    // factory.
    return ivObject ? ive::ExportableIVObject::createFrom(ivObject) : QVariant();
}

// Names the group an object is collected under. Kinds that share a name, such as functions and
// function types, land together, so templates must tell them apart by other means.
QString IVXMLWriter::groupName(const shared::VEObject *object) const
{
    const auto ivObject = qobject_cast<const IVObject *>(object);
    if (!ivObject) {
        return {};
    }
    switch (ivObject->type()) {
    case IVObject::Type::Function:
    case IVObject::Type::FunctionType:
        return QStringLiteral("Functions");
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface:
        return QStringLiteral("Interfaces");
    case IVObject::Type::Comment:
        return QStringLiteral("Comments");
    case IVObject::Type::ConnectionGroup:
        return QStringLiteral("ConnectionGroups");
    case IVObject::Type::Connection:
        return QStringLiteral("Connections");
    case IVObject::Type::ConnectionLayer:
        return QStringLiteral("ConnectionLayers");
    case IVObject::Type::ArchetypeLibraryReference:
        return QStringLiteral("ArchetypeLibraryReferences");
    case IVObject::Type::Unknown:
    case IVObject::Type::InterfaceGroup:
    // Archetype references have a view but no group of their own; templates reach them through the
    // archetypeReferences of a function.
    case IVObject::Type::ArchetypeReference:
        break;
    }
    return {};
}

QString IVXMLWriter::defaultTemplatePath() const
{
    return templatePath(QStringLiteral("interfaceview"));
}

QString IVXMLWriter::templatePath(const QString &templateName)
{
    // The name "interfaceview" becomes "aadl_xml/interfaceview" below the templates folder, plus
    // the extension. Passing all three values in one arg call keeps a "%1" inside a path from
    // being replaced again.
    return QStringLiteral("%1/aadl_xml/%2.%3").arg(templatesPath(), templateName, templateFileExtension());
}

templating::UIExporter *IVXMLWriter::uiExporter() const
{
    return d->uiExporter;
}

QHash<QString, QVariant> IVXMLWriter::collectContext(const QList<shared::VEObject *> &objects) const
{
    QHash<QString, QVariant> context = collectObjects(objects);
    const QHash<QString, QVariant> layout = d->uiExporter->collectObjects(objects);
    for (auto it = layout.cbegin(); it != layout.cend(); ++it) {
        // insert overwrites, so a layout entry wins over an object group with the same key.
        context.insert(it.key(), it.value());
    }
    return context;
}

// Only reports: the messages become warnings and nothing is returned, so a mismatch does not stop
// the export. Without a model the check is skipped.
void IVXMLWriter::checkArchetypeIntegrity(const QList<shared::VEObject *> &objects, ArchetypeModel *archetypesModel)
{
    if (!archetypesModel) {
        return;
    }
    const QList<QString> messages = ArchetypeIntegrityHelper::checkArchetypeIntegrity(objects, archetypesModel);
    for (const QString &message : messages) {
        shared::ErrorHub::addError(shared::ErrorItem::Warning, message);
    }
}

bool IVXMLWriter::exportObjects(const QList<shared::VEObject *> &objects, QIODevice *outputDevice,
        ArchetypeModel *archetypesModel, const QString &templatePath)
{
    checkArchetypeIntegrity(objects, archetypesModel);
    // The template path is passed on as given; the fallback to the default template exists only in
    // exportObjectsSilently.
    return exportData(collectContext(objects), templatePath, outputDevice);
}

bool IVXMLWriter::exportObjectsSilently(const QList<shared::VEObject *> &objects, const QString &outputFilePath,
        ArchetypeModel *archetypesModel, const QString &templatePath)
{
    // An empty path fails without adding an error, unlike a file that cannot be opened.
    if (outputFilePath.isEmpty()) {
        return false;
    }
    const QString usedTemplate = templatePath.isEmpty() ? defaultTemplatePath() : templatePath;

    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // cannot leave a half-written file.
    QSaveFile out(outputFilePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning().noquote() << "Can't open device for writing:" << out.errorString();
        shared::ErrorHub::addError(shared::ErrorItem::Error, out.errorString());
        return false;
    }
    // Without a commit the save file is discarded and the file on disk stays as it was.
    if (!exportObjects(objects, &out, archetypesModel, usedTemplate)) {
        return false;
    }
    if (!shared::commitSaveFile(out)) {
        return false;
    }
    // Emitted only after the commit, when the new content is in place; the failure paths above
    // return without this signal.
    Q_EMIT exported(outputFilePath, true);
    return true;
}

} // namespace ivm
