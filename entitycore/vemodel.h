#pragma once

#include "entitycore/common.h"
#include "entitycore/datamodel.h"
#include "entitycore/entityattribute.h"
#include "entitycore/layoutdata.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <exception>
#include <memory>

namespace shared {
class VEObject;
}

// Raised when an object is added under an id that the model already holds.
class InconsistentModelException : public std::exception
{
public:
    explicit InconsistentModelException(const QString &message);

    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

namespace shared {

struct VEModelPrivate;

// A document of VEObjects, by id and in order of insertion.
// Ownership: an object added without a QObject parent becomes a child of the model; an object
// that has a parent keeps it. Removing an object neither deletes nor disowns it.
class VEModel : public DataModel
{
    Q_OBJECT

public:
    explicit VEModel(QObject *parent = nullptr);
    ~VEModel() override;

    // Removes the objects last-first, deleting those owned by the model or by nobody.
    void clear() override;
    // False for null, a known id, a refused store or a failed postInit().
    virtual bool addObject(shared::VEObject *object);
    virtual bool removeObject(shared::VEObject *object);
    virtual shared::VEObject *getObject(const shared::Id &id) const;
    virtual shared::VEObject *getObjectByAttributeValue(const QString &name, const QVariant &value) const;
    // The store step: throws InconsistentModelException for a known id; emits nothing and
    // does not call postInit().
    virtual bool addObjectImpl(shared::VEObject *object);

    // Adds a batch, parents first (a batch in another order is sorted by depth). Objects whose postInit() fails are
    // deleted, with their children. Lets an InconsistentModelException pass to the caller.
    template<typename C>
    void addObjects(const C &objects)
    {
        QVector<VEObject *> list;
        list.reserve(int(objects.size()));
        for (auto object : objects) {
            list.append(object);
        }
        addObjectList(list);
    }

    // In order of insertion.
    template<typename T>
    QList<T *> allObjectsByType() const
    {
        QList<T *> result;
        for (const Id &id : objectsOrder()) {
            if (T *object = qobject_cast<T *>(objects().value(id))) {
                result.append(object);
            }
        }
        return result;
    }

    bool isEmpty() const;
    // An object destroyed while listed leaves both tables, without a signal.
    const QHash<shared::Id, shared::VEObject *> &objects() const;
    const QList<shared::Id> &objectsOrder() const;

    void setExtAttributes(const QHash<shared::Id, QHash<QString, EntityAttribute>> &attrs);
    // As a layout reader keeps them: full names are made only when a table is asked for.
    void setExtAttributes(const shared::LayoutData &attrs);
    QHash<shared::Id, QHash<QString, EntityAttribute>> extAttributes() const;
    QHash<QString, EntityAttribute> extEntityAttributes(const shared::Id &id) const;

Q_SIGNALS:
    void objectsAdded(const QList<shared::Id> &objectsIds);
    void objectRemoved(shared::Id objectId);
    void modelReset();

private:
    void addObjectList(const QVector<VEObject *> &objects);

    std::unique_ptr<VEModelPrivate> const d;
};

} // namespace shared
