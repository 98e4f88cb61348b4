#pragma once

#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"

#include <QDomElement>
#include <QString>

namespace testsupport {

/*!
  An attribute-definition set of a test's own definition type \a Template, read either from a
  system file (merged with a custom file seeded from another one) or from a text alone.
 */
template<typename Template>
class DefinitionSet : public shared::PropertyTemplateConfig
{
public:
    DefinitionSet(const QString &systemPath, const QString &customSeedPath)
        : shared::PropertyTemplateConfig(systemPath)
        , m_customSeedPath(customSeedPath)
    {
    }

    // The definitions of the text; no system or custom file is involved.
    explicit DefinitionSet(const QString &definitions)
        : shared::PropertyTemplateConfig(QString())
    {
        initFromData(definitions);
    }

    QString title() const override { return QStringLiteral("Test"); }
    shared::PropertyTemplate *createPropertyTemplate() const override { return new Template; }
    shared::PropertyTemplate *createPropertyTemplate(const QDomElement &element) const override
    {
        if (element.isNull() || element.tagName() != shared::PropertyTemplate::kAttributeTagName
                || !element.hasAttribute(QStringLiteral("name"))) {
            return nullptr;
        }
        auto propertyTemplate = new Template;
        propertyTemplate->initFromXml(element);
        return propertyTemplate;
    }
    QString userAttrsResourceConfigPath() const override { return m_customSeedPath; }

private:
    QString m_customSeedPath;
};

} // namespace testsupport
