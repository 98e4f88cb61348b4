#pragma once

#include "entitycore/propertytemplateconfig.h"

#include <QString>

class QDomElement;

namespace ivm {

static const QString kSysAttrsConfigFilePath = QStringLiteral(":/defaults/resources/iv_system_attributes.xml");
static const QString kUserAttrsResourceConfigPath = QStringLiteral(":/defaults/resources/iv_custom_attributes.xml");

/*!
  The process-wide interface-view attribute definitions. Empty until the caller runs init() with
  the custom definitions file.
 */
class IVPropertyTemplateConfig : public shared::PropertyTemplateConfig
{
public:
    // Created on first use; lives until cleanup() or process exit.
    static IVPropertyTemplateConfig *instance();
    static void cleanup();

    ~IVPropertyTemplateConfig() override;

    QString title() const override;
    // The caller owns the result.
    shared::PropertyTemplate *createPropertyTemplate() const override;
    // The caller owns the result; null for an element that is no usable "Attr".
    shared::PropertyTemplate *createPropertyTemplate(const QDomElement &element) const override;
    QString userAttrsResourceConfigPath() const override;

    // The folder name of an implementation language; the language itself when none is known.
    QString languageDirectory(const QString &language) const;

private:
    IVPropertyTemplateConfig();

    static IVPropertyTemplateConfig *m_instance;
};

} // namespace ivm
