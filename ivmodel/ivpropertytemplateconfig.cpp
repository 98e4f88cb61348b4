/*
 * Specialises the shared attribute configuration for interface views: a single instance created on
 * demand, the resource paths, and factories that produce IVPropertyTemplate objects. The language
 * lookup works on the definitions held by that instance, so while there are none it warns and
 * returns the name it was given.
 */
#include "ivmodel/ivpropertytemplateconfig.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivpropertytemplate.h"

#include <QDebug>
#include <QDomElement>
#include <QObject>

namespace ivm {

IVPropertyTemplateConfig *IVPropertyTemplateConfig::m_instance = nullptr;

IVPropertyTemplateConfig *IVPropertyTemplateConfig::instance()
{
    if (!m_instance) {
        m_instance = new IVPropertyTemplateConfig;
    }
    return m_instance;
}

void IVPropertyTemplateConfig::cleanup()
{
    delete m_instance;
    // Without the reset, the next instance() would return the deleted object instead of creating a
    // new one; pointers obtained earlier are invalid from here on.
    m_instance = nullptr;
}

IVPropertyTemplateConfig::IVPropertyTemplateConfig()
    : shared::PropertyTemplateConfig(kSysAttrsConfigFilePath)
{
}

IVPropertyTemplateConfig::~IVPropertyTemplateConfig() = default;

QString IVPropertyTemplateConfig::title() const
{
    return QObject::tr("InterfaceView");
}

shared::PropertyTemplate *IVPropertyTemplateConfig::createPropertyTemplate() const
{
    return new IVPropertyTemplate;
}

shared::PropertyTemplate *IVPropertyTemplateConfig::createPropertyTemplate(const QDomElement &element) const
{
    // Checked before anything is allocated, so a rejected element leaves nothing to free.
    if (element.isNull() || element.tagName() != shared::PropertyTemplate::kAttributeTagName
            || !element.hasAttribute(QStringLiteral("name")) || !element.hasChildNodes()) {
        return nullptr;
    }
    auto propertyTemplate = new IVPropertyTemplate;
    propertyTemplate->initFromXml(element);
    return propertyTemplate;
}

QString IVPropertyTemplateConfig::userAttrsResourceConfigPath() const
{
    return kUserAttrsResourceConfigPath;
}

QString IVPropertyTemplateConfig::languageDirectory(const QString &language) const
{
    const shared::PropertyTemplate *languageTemplate =
            propertyTemplateForObject(nullptr, meta::Props::token(meta::Props::Token::language));
    if (!languageTemplate) {
        qWarning().noquote()
                << QStringLiteral("No property 'language' in attributes. Using the language name '%1'").arg(language);
        return language;
    }

    // An entry without further data has an empty data map, so ask the entry list first.
    const QStringList entries = languageTemplate->value().toStringList();
    const QMap<QString, QString> data = languageTemplate->enumData(language);
    // Both must fail to count as unknown: a language that is listed but has no data passes here
    // and gets the folder warning below instead.
    if (!entries.contains(language) && data.isEmpty()) {
        qWarning().noquote() << QStringLiteral("No language '%1' configured. Using the language name.").arg(language);
        return language;
    }

    const QString folderKey = QStringLiteral("folder_name");
    // Tests for the key, not its text, so a folder name that is present but empty is returned as
    // it is.
    if (data.contains(folderKey)) {
        return data.value(folderKey);
    }
    qWarning().noquote()
            << QStringLiteral("No folder name set for language '%1'. Using the language name .").arg(language);
    return language;
}

} // namespace ivm
