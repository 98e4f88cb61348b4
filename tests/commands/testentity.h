#pragma once

#include "stubobject.h"

#include <QString>

// Scopes of the test definitions, as flags.
class TestScopes
{
    Q_GADGET
public:
    enum Scope
    {
        None = 0,
        Box = 1,
        Port = 2,
    };
    Q_ENUM(Scope)
};

// A plain model object; its geometry is the property "Korvo::coordinates" in text form.
class TestEntity : public testsupport::StubObject
{
    Q_OBJECT
public:
    static const QString kCoordinatesName;

    explicit TestEntity(TestScopes::Scope scope = TestScopes::Box, QObject *parent = nullptr);

    TestScopes::Scope scope() const { return m_scope; }

    QString title() const override;
    QString titleUI() const override;
    QList<int> coordinates() const override;
    // An unchanged list is ignored, as the interface-view objects do.
    void setCoordinates(const QList<int> &coordinates) override;

private:
    TestScopes::Scope m_scope;
};
