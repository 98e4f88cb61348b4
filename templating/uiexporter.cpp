/*
 * Turns an object into the "UI" group of template properties, using the configuration given at
 * construction and the current object filter, and names the default template for them.
 */
#include "templating/uiexporter.h"

#include "templating/exportableproperty.h"

namespace templating {

UIExporter::UIExporter(shared::PropertyTemplateConfig *config, QObject *parent)
    : ObjectsExporter(parent)
    , m_config(config)
{
}

QString UIExporter::defaultTemplatePath() const
{
    return QStringLiteral("%1/aadl_xml/style.%2").arg(templatesPath(), templateFileExtension());
}

QVariant UIExporter::createFrom(const shared::VEObject *object) const
{
    return QVariant::fromValue(
            shared::ExportableProperty::createPropertiesFromObject(m_config, object, QStringLiteral("UI"), m_skip));
}

// Affects only later createFrom calls, so set it before exporting.
void UIExporter::setObjectFilter(const shared::ExportableProperty::ObjectFilter &skip)
{
    m_skip = skip;
}

// The object is never read, so all objects share one group.
QString UIExporter::groupName(const shared::VEObject *object) const
{
    Q_UNUSED(object)
    return QStringLiteral("Entities");
}

} // namespace templating
