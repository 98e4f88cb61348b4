#pragma once

#include "ivmodel/connectioncreationvalidator.h"

#include "entitycore/common.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace ivm {
class IVConnection;
class IVFunctionType;
class IVInterface;
class IVModel;
class IVObject;
} // namespace ivm

namespace fendrill {

/*!
 * Every object a view would write, at every depth, walked once: the model lists a moved plain
 * function but not what it holds, and what it holds still names the source as its model. Keeps
 * the view's connections by interface, so that the model's connection rules can be asked about
 * the view as written (ivm::ConnectionCreationValidator with connectionsOf()).
 *
 * Holds plain pointers to objects the models own; made and asked while neither model changes,
 * but for the connections the caller takes out through remove().
 */
class ResultView
{
public:
    explicit ResultView(const ivm::IVModel &model);

    // Each object once, in the model's order, each before what it holds; grouped connections
    // after their group.
    const QList<ivm::IVObject *> &objects() const { return m_objects; }
    bool contains(const ivm::IVObject *object) const { return m_listed.contains(object); }
    // Plain connections, grouped ones included, in the order of objects().
    const QList<ivm::IVConnection *> &connections() const { return m_connections; }
    // The view's function of that id, at any depth.
    ivm::IVFunctionType *function(const shared::Id &id) const { return m_functions.value(id); }
    // The view's plain connections at the interface.
    QList<ivm::IVConnection *> connectionsAt(const ivm::IVInterface *iface) const;
    // A plain connection of the view between the two interfaces, in either direction.
    ivm::IVConnection *connectionBetween(const ivm::IVInterface *a, const ivm::IVInterface *b) const;

    // The connections the rules count at an interface: those of the view, but for the ones
    // the predicate leaves out.
    ivm::ConnectionCreationValidator::ConnectionsOf connectionsOf(
            const std::function<bool(const ivm::IVConnection *)> &leftOut) const;
    // The rule the connection breaks, judged as if it were drawn in the view without it and
    // without those left out; empty when it keeps them. A connection without both ends is not
    // judged here.
    QString brokenRule(const ivm::IVConnection *connection,
            const std::function<bool(const ivm::IVConnection *)> &leftOut = nullptr) const;

    // Lists a connection added to the view, or forgets one taken out.
    void add(ivm::IVConnection *connection);
    void remove(ivm::IVConnection *connection);

private:
    void visit(ivm::IVObject *object);
    void index(ivm::IVConnection *connection);

    QList<ivm::IVObject *> m_objects;
    QSet<const ivm::IVObject *> m_listed;
    QList<ivm::IVConnection *> m_connections;
    QHash<shared::Id, ivm::IVFunctionType *> m_functions;
    QHash<const ivm::IVInterface *, QList<ivm::IVConnection *>> m_byInterface;
};

} // namespace fendrill
