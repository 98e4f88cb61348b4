#include "testdefinitions.h"

#include "testentity.h"

QMetaEnum TestPropertyTemplate::scopeMetaEnum() const
{
    return QMetaEnum::fromType<TestScopes::Scope>();
}

int TestPropertyTemplate::objectScope(const shared::VEObject *object) const
{
    if (auto entity = qobject_cast<const TestEntity *>(object))
        return entity->scope();
    return TestScopes::None;
}

TestPropertyTemplateConfig::TestPropertyTemplateConfig(const QString &definitions)
    : shared::PropertyTemplateConfig(QString())
{
    initFromData(definitions);
}

QString TestPropertyTemplateConfig::title() const
{
    return QStringLiteral("Test");
}

shared::PropertyTemplate *TestPropertyTemplateConfig::createPropertyTemplate() const
{
    return new TestPropertyTemplate;
}

shared::PropertyTemplate *TestPropertyTemplateConfig::createPropertyTemplate(const QDomElement &element) const
{
    auto propertyTemplate = new TestPropertyTemplate;
    propertyTemplate->initFromXml(element);
    return propertyTemplate;
}

QString TestPropertyTemplateConfig::userAttrsResourceConfigPath() const
{
    return QString();
}
