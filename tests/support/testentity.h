#pragma once

#include "stubobject.h"

#include <QObject>
#include <QString>

namespace testsupport {

// The scopes of the test definitions, as flags: the kinds of object a diagram holds.
class TestScopes
{
    Q_GADGET
public:
    enum Scope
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
};

// A plain model object that knows its own scope; its title is its "name" and its geometry the
// property "Korvo::coordinates" in text form.
class TestEntity : public StubObject
{
    Q_OBJECT
public:
    static const QString kCoordinatesName;

    explicit TestEntity(TestScopes::Scope scope = TestScopes::Function, QObject *parent = nullptr);

    TestScopes::Scope scope() const { return m_scope; }

    QString title() const override;
    QString titleUI() const override;
    QList<int> coordinates() const override;
    // An unchanged list is ignored, as the interface-view objects do.
    void setCoordinates(const QList<int> &coordinates) override;

private:
    TestScopes::Scope m_scope;
};

} // namespace testsupport
