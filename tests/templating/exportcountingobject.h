#pragma once

#include "stubobject.h"

// A model object with nothing but the entity base; counts the export hook.
class ExportCountingObject : public testsupport::StubObject
{
public:
    explicit ExportCountingObject(QObject *parent = nullptr, const shared::Id &id = shared::InvalidId)
        : testsupport::StubObject(id, parent)
    {
    }

    QString title() const override { return objectName(); }
    QString titleUI() const override { return objectName(); }
    void updateForExport() override { ++exportHookCalls; }

    int exportHookCalls = 0;
};
