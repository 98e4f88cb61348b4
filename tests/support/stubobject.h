/*
 * Gives tests a concrete model object that stores nothing itself: the setters drop their argument,
 * so the getters stay empty whatever was set, and both lifecycle hooks report success.
 */
#pragma once

#include "entitycore/veobject.h"

namespace testsupport {

// A model object with every hook answered trivially; tests override what they look at.
class StubObject : public shared::VEObject
{
public:
    explicit StubObject(const shared::Id &id = shared::InvalidId, QObject *parent = nullptr)
        : shared::VEObject(id, parent)
    {
    }

    QString title() const override { return {}; }
    QString titleUI() const override { return {}; }
    QList<int> coordinates() const override { return {}; }
    // A subclass that needs its coordinates back has to override this together with coordinates().
    void setCoordinates(const QList<int> &) override { }
    bool postInit() override { return true; }
    bool aboutToBeRemoved() override { return true; }
    QStringList requirementIDs() const override { return {}; }
    void setRequirementIDs(const QStringList &) override { }
    QStringList reviewIDs() const override { return {}; }
    void setReviewIDs(const QStringList &) override { }
    QVariantList generateProperties(bool) const override { return {}; }
};

} // namespace testsupport
