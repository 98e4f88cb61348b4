/*
 * Links attribute definitions to test entities: the scope names come from the TestScopes enum, an
 * object's scope from the entity itself.
 */
#include "testdefinitions.h"

#include "testentity.h"

namespace testsupport {

QMetaEnum TestTemplate::scopeMetaEnum() const
{
    return QMetaEnum::fromType<TestScopes::Scopes>();
}

int TestTemplate::objectScope(const shared::VEObject *object) const
{
    if (auto entity = qobject_cast<const TestEntity *>(object)) {
        return entity->scope();
    }
    return TestScopes::None;
}

} // namespace testsupport
