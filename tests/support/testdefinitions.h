#pragma once

#include "definitionset.h"
#include "entitycore/propertytemplate.h"

#include <QMetaEnum>

namespace testsupport {

// Definitions scoped by the scope of a TestEntity; every other object is of no scope.
class TestTemplate : public shared::PropertyTemplate
{
public:
    QMetaEnum scopeMetaEnum() const override;
    int objectScope(const shared::VEObject *object) const override;
};

using TestConfig = DefinitionSet<TestTemplate>;

} // namespace testsupport
