/*
 * Supplies a template type whose scopes are single bits and an object type that carries one scope,
 * so that definition tests can ask a template where an object belongs. The template declares
 * objectScope early and gets its body after TestObject, because the cast needs that class
 * complete.
 */
#pragma once

#include "entitycore/propertytemplate.h"
#include "stubobject.h"
#include "definitionset.h"

#include <QMetaEnum>
#include <QObject>
#include <QString>

// A small model family for the attribute-definition tests: five scopes and an object that knows
// its own scope.
namespace testdefs {

class TestTemplate : public shared::PropertyTemplate
{
    Q_GADGET
public:
    enum class Scope
    {
        None = 0x0,
        Function = 0x1,
        Required_Interface = 0x2,
        Provided_Interface = 0x4,
        Comment = 0x8,
        Connection = 0x10,
    };
    Q_ENUM(Scope)
    Q_DECLARE_FLAGS(Scopes, Scope)
    Q_FLAG(Scopes)

    QMetaEnum scopeMetaEnum() const override { return QMetaEnum::fromType<Scopes>(); }
    int objectScope(const shared::VEObject *object) const override;
};

class TestObject : public testsupport::StubObject
{
    Q_OBJECT
public:
    explicit TestObject(TestTemplate::Scope scope, QObject *parent = nullptr)
        : testsupport::StubObject(shared::InvalidId, parent)
        , m_scope(scope)
    {
    }

    TestTemplate::Scope scope() const { return m_scope; }


private:
    TestTemplate::Scope m_scope;
};

inline int TestTemplate::objectScope(const shared::VEObject *object) const
{
    const auto testObject = qobject_cast<const TestObject *>(object);
    // An object of another class, or a null pointer, gives None, which is 0 and so shares no bit
    // with a scope.
    return int(testObject ? testObject->scope() : Scope::None);
}

using TestConfig = testsupport::DefinitionSet<TestTemplate>;

} // namespace testdefs
