#pragma once

#include "definitionset.h"
#include "entitycore/propertytemplate.h"

#include <QMetaEnum>

// Definitions scoped by the test entity's own scope.
class TestPropertyTemplate : public shared::PropertyTemplate
{
public:
    QMetaEnum scopeMetaEnum() const override;
    int objectScope(const shared::VEObject *object) const override;
};

using TestPropertyTemplateConfig = testsupport::DefinitionSet<TestPropertyTemplate>;
