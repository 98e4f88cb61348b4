#pragma once

#include "entitycore/exportgroupnames.h"
#include "entitycore/veobject.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

class QIODevice;
class QWidget;

namespace templating {

/*!
 * Base of the exporters that render model objects into a file through a template.
 * A subclass names the group of each object, makes it template-ready and
 * chooses the default template.
 */
class ObjectsExporter : public QObject
{
    Q_OBJECT

public:
    enum class RolloutDefaultsPolicy
    {
        KeepExisting = 0,
        Overwrite = 1,
    };
    Q_ENUM(RolloutDefaultsPolicy)

    explicit ObjectsExporter(QObject *parent = nullptr);

    static QString templateFileExtension();
    static QString templatesPath();

    // Copies the templates of the given folder into the folder of defaultTemplatePath(); false
    // when one could not be put there (failedDeployments() says which and why).
    bool ensureDefaultTemplatesDeployed(const QString &sourcePath, RolloutDefaultsPolicy policy);
    // (template path, reason) of every template that this exporter failed to deploy.
    QList<std::pair<QString, QString>> failedDeployments() const;

    // One variant list per group name; an object whose parent is listed too is exported through it.
    template<typename T>
    QHash<QString, QVariant> collectObjects(const QList<T *> &objects) const
    {
        QSet<const shared::VEObject *> listed;
        listed.reserve(objects.size());
        for (const T *object : objects) {
            listed.insert(object);
        }
        QHash<QString, QVariantList> groups;
        // Nothing can change the attribute definitions while the objects are collected.
        const shared::ExportGroupNames::Scope definitionsFixed;
        for (T *object : objects) {
            if (!object) {
                continue;
            }
            object->updateForExport();
            const shared::VEObject *parent = object->parentObject();
            if (parent && listed.contains(parent)) {
                continue;
            }
            groups[groupName(object)].append(createFrom(object));
        }
        QHash<QString, QVariant> grouppedObjects;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            grouppedObjects.insert(it.key(), it.value());
        }
        return grouppedObjects;
    }

    // The template-ready value of one object, the context key it is listed under, and the
    // template used when none is given.
    virtual QVariant createFrom(const shared::VEObject *object) const = 0;
    virtual QString groupName(const shared::VEObject *object) const = 0;
    virtual QString defaultTemplatePath() const = 0;

    // Renders the content with the template (defaultTemplatePath() when empty) into the device.
    // With setRequireRootElement(true), a rendering without an element fails, writing nothing.
    void setRequireRootElement(bool require);
    bool exportData(const QHash<QString, QVariant> &content, const QString &templatePath, QIODevice *outDevice) const;

    // Shows the content rendered through the template editor. Defined in the widgets library
    // (Velmora::TemplatingWidgets), so that only programs calling it link QtWidgets.
    bool showExportDialog(const QHash<QString, QVariant> &content, const QString &templatePath,
            const QString &exportFilePath, QWidget *parent);

Q_SIGNALS:
    void exported(const QString &filePath, bool ok);

private:
    QList<std::pair<QString, QString>> m_failedDeployments;
    bool m_requireRootElement = false;
};

} // namespace templating
