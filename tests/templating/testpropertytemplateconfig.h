/*
 * Pairs a property template that makes no difference between objects with a definition text for
 * the templating tests. The export value of a definition names its group: "UI", "ui" and "Other"
 * occur, and "name" has none, so a test can see which values a group picks.
 */
#pragma once

#include "definitionset.h"
#include "entitycore/propertytemplate.h"

#include <QMetaEnum>

// Definitions that apply to every object.
class TestPropertyTemplate : public shared::PropertyTemplate
{
public:
    // The scope enum is borrowed from the property template's own Info enum.
    QMetaEnum scopeMetaEnum() const override { return QMetaEnum::fromType<shared::PropertyTemplate::Info>(); }
    // The argument is not read: the answer is 0 for a null object as well.
    int objectScope(const shared::VEObject *) const override { return 0; }
};

using TestPropertyTemplateConfig = testsupport::DefinitionSet<TestPropertyTemplate>;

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
