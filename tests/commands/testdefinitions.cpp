/*
 * Scopes definitions by TestScopes: a TestEntity answers with its own scope, any other object,
 * null included, with None.
 */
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
