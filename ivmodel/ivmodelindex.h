#pragma once

#include "entitycore/common.h"
#include "entitycore/veobject.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace shared {
class VEModel;
}

namespace ivm {

namespace detail {
// True for an object (not null) of that id.
inline bool hasId(const shared::VEObject *object, const shared::Id &id)
{
    return object && object->id() == id;
}
} // namespace detail

class IVConnection;
class IVObject;

/*!
  Look-up tables of one model's objects, so that the queries by name and the connections of an
  interface do not walk every object of the model.

  The tables hold candidates: an entry may have gone stale (the object renamed, re-attached,
  removed or destroyed) and is checked against the object itself on every query, so a table only
  has to learn of new names and new ends. Answers come in the model's insertion order, which the
  index keeps as an increasing number per added object.
 */
class IVModelIndex
{
public:
    explicit IVModelIndex(const shared::VEModel *model);

    void added(IVObject *object);
    void removed(const IVObject *object);
    void clear();

    // The object's current title is one to look it up by.
    void titleChanged(IVObject *object);
    // The connection's current interfaces are ends to look it up by.
    void endsChanged(IVConnection *connection);
    // An interface that ends a connection took a new id.
    void endIdChanged(const shared::Id &oldId, const shared::Id &newId);

    // The objects of the model whose title equals \a name under \a caseSensitivity and that
    // \a accept takes, in insertion order; only the first one when \a firstOnly.
    QList<IVObject *> named(const QString &name, Qt::CaseSensitivity caseSensitivity,
            const std::function<bool(const IVObject *)> &accept, bool firstOnly) const;
    // The connections of the model with an end of id \a ifaceId, in insertion order.
    QList<IVConnection *> connectionsOf(const shared::Id &ifaceId) const;

    // Whether \a object is one of the model's objects, and its first place in the insertion order.
    bool contains(const IVObject *object) const;
    quint64 order(const IVObject *object) const;

private:
    // One place of an object in the model's list: the model holds it under the id it had when it
    // was added. An object that took a new id and was added again has two.
    struct Registration {
        quint64 order = 0;
        shared::Id id;
    };
    struct Member {
        Registration first;
        QVector<Registration> more;
    };

    bool isValid(const IVObject *object, const Registration &registration) const;
    // The places of \a object that the model still holds, in order.
    QVector<quint64> places(const IVObject *object) const;
    // Each object once per place, sorted by place.
    QList<IVObject *> inOrder(const QList<IVObject *> &objects, bool firstOnly) const;

    const shared::VEModel *m_model; // not owned; the owner of this index
    quint64 m_nextOrder = 0;
    QHash<const IVObject *, Member> m_members;
    // Keyed by the case-folded title.
    mutable QHash<QString, QVector<QPointer<IVObject>>> m_byTitle;
    mutable QHash<shared::Id, QVector<QPointer<IVConnection>>> m_byEnd;
};

} // namespace ivm
