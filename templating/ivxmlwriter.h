#pragma once

#include "templating/objectsexporter.h"

#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace templating {
class UIExporter;
}

namespace ivm {

class ArchetypeModel;
struct IVXMLWriterPrivate;

/*!
 * Writes interface-view objects as an interface-view file through the deployed built-in
 * templates. Constructing a writer deploys the built-in templates, replacing earlier copies.
 */
class IVXMLWriter : public templating::ObjectsExporter
{
    Q_OBJECT

public:
    explicit IVXMLWriter(QObject *parent = nullptr);
    ~IVXMLWriter() override;

    QVariant createFrom(const shared::VEObject *object) const override;
    QString groupName(const shared::VEObject *object) const override;
    QString defaultTemplatePath() const override;

    // The deployed template of the given name.
    static QString templatePath(const QString &templateName);

    // Reports, as warnings, every archetype interface that a function of the list lacks; does
    // nothing without an archetype model. The file is written regardless.
    void checkArchetypeIntegrity(const QList<shared::VEObject *> &objects, ArchetypeModel *archetypesModel);

    // Renders the objects with the template (the default one when empty) into the device,
    // after the archetype check. The archetype model is not owned and may be null.
    bool exportObjects(const QList<shared::VEObject *> &objects, QIODevice *outputDevice,
            ArchetypeModel *archetypesModel = nullptr, const QString &templatePath = QString());
    // Writes the file atomically: an existing file is replaced only by a complete rendering.
    bool exportObjectsSilently(const QList<shared::VEObject *> &objects, const QString &outputFilePath,
            ArchetypeModel *archetypesModel = nullptr, const QString &templatePath = QString());

protected:
    // The writer's groups with the layout exporter's "Entities".
    QHash<QString, QVariant> collectContext(const QList<shared::VEObject *> &objects) const;
    templating::UIExporter *uiExporter() const;

private:
    std::unique_ptr<IVXMLWriterPrivate> const d;
};

} // namespace ivm
