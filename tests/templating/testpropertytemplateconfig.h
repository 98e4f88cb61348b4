#pragma once

#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"

#include <QDomElement>
#include <QMetaEnum>

// Definitions that apply to every object.
class TestPropertyTemplate : public shared::PropertyTemplate
{
public:
    QMetaEnum scopeMetaEnum() const override { return QMetaEnum::fromType<shared::PropertyTemplate::Info>(); }
    int objectScope(const shared::VEObject *) const override { return 0; }
};

class TestPropertyTemplateConfig : public shared::PropertyTemplateConfig
{
public:
    // The definitions come from the given text; no system or user file is involved.
    explicit TestPropertyTemplateConfig(const QString &definitions)
        : shared::PropertyTemplateConfig(QString())
    {
        initFromData(definitions);
    }

    QString title() const override { return QStringLiteral("Test"); }
    shared::PropertyTemplate *createPropertyTemplate() const override { return new TestPropertyTemplate; }
    shared::PropertyTemplate *createPropertyTemplate(const QDomElement &element) const override
    {
        auto result = new TestPropertyTemplate;
        result->initFromXml(element);
        return result;
    }
    QString userAttrsResourceConfigPath() const override { return QString(); }
};

// The layout values of the built-in definitions, plus a few that are not layout.
inline const QString kTestDefinitions = QStringLiteral(R"(<Attrs version="1.0">
    <Attr name="name"/>
    <Attr name="Korvo::coordinates" type="property" visible="false" editable="false" export="UI"><Scopes/></Attr>
    <Attr name="Korvo::RootCoordinates" type="property" export="UI"/>
    <Attr name="Style::Pen::color" type="property" export="UI"/>
    <Attr name="Style::Pen::width" type="property" export="UI"/>
    <Attr name="Style::Font::family" type="property" export="UI"/>
    <Attr name="A::B::C::D::deep" type="property" export="UI"/>
    <Attr name="zoom" export="UI"/>
    <Attr name="Lower::value" type="property" export="ui"/>
    <Attr name="Other::value" type="property" export="Other"/>
</Attrs>)");
