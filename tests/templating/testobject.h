/*
 * Answers the functions of the entity base with fixed results: lists are empty, setters ignore
 * their argument and the life-cycle calls succeed. What a test can vary is the object name, shown
 * as the title, and the hook counter.
 */
#pragma once

#include "entitycore/veobject.h"

// A model object with nothing but the entity base; counts the export hook.
class TestObject : public shared::VEObject
{
public:
    explicit TestObject(QObject *parent = nullptr, const shared::Id &id = shared::InvalidId)
        : shared::VEObject(id, parent)
    {
    }

    // Reads the QObject name, not the "name" attribute, so setting that attribute leaves the title
    // unchanged.
    QString title() const override { return objectName(); }
    QString titleUI() const override { return objectName(); }
    QList<int> coordinates() const override { return {}; }
    void setCoordinates(const QList<int> &) override {}
    bool postInit() override { return true; }
    bool aboutToBeRemoved() override { return true; }
    QStringList requirementIDs() const override { return {}; }
    void setRequirementIDs(const QStringList &) override {}
    QStringList reviewIDs() const override { return {}; }
    void setReviewIDs(const QStringList &) override {}
    QVariantList generateProperties(bool) const override { return {}; }
    void updateForExport() override { ++exportHookCalls; }

    int exportHookCalls = 0;
};

