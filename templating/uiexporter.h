#pragma once

#include "templating/exportableproperty.h"
#include "templating/objectsexporter.h"

namespace shared {
class PropertyTemplateConfig;
}

namespace templating {

/*!
 * Exports the layout data of objects (their values of the export group "UI")
 * through the layout template "style.tmplt" of the deployed templates folder.
 */
class UIExporter : public ObjectsExporter
{
    Q_OBJECT

public:
    // The configuration is not owned and must outlive the exporter.
    explicit UIExporter(shared::PropertyTemplateConfig *config, QObject *parent = nullptr);

    QVariant createFrom(const shared::VEObject *object) const override;
    QString groupName(const shared::VEObject *object) const override;
    QString defaultTemplatePath() const override;

    // Objects the filter answers true for are left out of the layout data with their subtree.
    void setObjectFilter(const shared::ExportableProperty::ObjectFilter &skip);

private:
    shared::ExportableProperty::ObjectFilter m_skip;
    shared::PropertyTemplateConfig *m_config = nullptr; // not owned
};

} // namespace templating
