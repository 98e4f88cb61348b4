/*
 * Provides a simple VEObject whose title and coordinates are kept as entity attributes, while
 * requirement and review ids are plain members. The calls to postInit and aboutToBeRemoved are
 * written to a string list that the test supplies through log. Objects sharing one list therefore
 * also show the order of calls between them.
 */
#pragma once

#include "entitycore/veobject.h"

#include <QStringList>

// A concrete model object that records what the model calls on it.
class RecordingObject : public shared::VEObject
{
    Q_OBJECT

public:
    explicit RecordingObject(
            const QString &name = QString(), QObject *parent = nullptr, const shared::Id &id = shared::InvalidId)
        : shared::VEObject(id, parent)
    {
        // Without a name the attribute is not set at all, rather than set to an empty text.
        if (!name.isEmpty()) {
            setEntityAttribute(QStringLiteral("name"), name);
        }
    }

    QString title() const override { return entityAttributeValue<QString>(QStringLiteral("name")); }
    QString titleUI() const override { return title(); }

    QList<int> coordinates() const override
    {
        return coordinatesFromString(entityAttributeValue<QString>(QStringLiteral("Korvo::coordinates")));
    }
    void setCoordinates(const QList<int> &coordinates) override
    {
        setEntityProperty(QStringLiteral("Korvo::coordinates"), coordinatesToString(coordinates));
    }

    bool postInit() override
    {
        record(QStringLiteral("postInit"));
        return postInitResult;
    }
    bool aboutToBeRemoved() override
    {
        record(QStringLiteral("aboutToBeRemoved"));
        return true;
    }

    QStringList requirementIDs() const override { return m_requirements; }
    void setRequirementIDs(const QStringList &ids) override { m_requirements = ids; }
    QStringList reviewIDs() const override { return m_reviews; }
    void setReviewIDs(const QStringList &ids) override
    {
        // Counts every call, even one that passes the same ids again.
        ++setReviewIDsCalls;
        m_reviews = ids;
    }

    QVariantList generateProperties(bool) const override { return {}; }

    void record(const QString &what)
    {
        // Without a list nothing is recorded. An entry holds the call and the current title, such
        // as "postInit:Foo".
        if (log) {
            log->append(what + QLatin1Char(':') + title());
        }
    }

    // Returned by postInit, so a test can make it report failure.
    bool postInitResult = true;
    int setReviewIDsCalls = 0;
    QStringList *log = nullptr; // not owned

private:
    QStringList m_requirements;
    QStringList m_reviews;
};
