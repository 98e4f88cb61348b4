/*
 * Gathers the interfaces that name a group and the pairs of interface and title that connection
 * groups really hold, once for the target as read and once for the merged view; a name without its
 * pair in the second pass is cleared unless the first pass already lacked it.
 */
#include "merger/groupnames.h"

#include "merger/resultview.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include <QPointer>

namespace fendrill {

namespace {

// The interfaces of a view that carry a group name of their own, each with the name; and
// whether a connection group of the view holds it.
struct NamedInterfaces {
    QList<std::pair<ivm::IVInterface *, QString>> named;
    QSet<std::pair<const ivm::IVInterface *, QString>> held;
};

NamedInterfaces namedInterfaces(const ResultView &view)
{
    NamedInterfaces result;
    for (ivm::IVObject *object : view.objects()) {
        if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(object)) {
            const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
            for (const QPointer<ivm::IVConnection> &member : members) {
                // A QPointer turns null once its connection is deleted, so such a member holds
                // nothing.
                if (member) {
                    // The title is part of the pair: an interface naming "B" but held only by
                    // group "A" counts as unheld.
                    result.held.insert({ member->sourceInterface(), group->title() });
                    result.held.insert({ member->targetInterface(), group->title() });
                }
            }
            continue;
        }
        auto iface = qobject_cast<ivm::IVInterface *>(object);
        if (iface && iface->type() != ivm::IVObject::Type::InterfaceGroup && !iface->groupName().isEmpty()) {
            result.named.append({ iface, iface->groupName() });
        }
    }
    return result;
}

} // namespace

GroupNames::GroupNames(const ResultView &asRead)
{
    const NamedInterfaces named = namedInterfaces(asRead);
    for (const auto &[iface, name] : named.named) {
        if (!named.held.contains({ iface, name })) {
            // Kept by id, not pointer, so the entry still matches if the merge puts another object
            // of that id in place.
            m_unheldAsRead.insert({ iface->id(), name });
        }
    }
}

void GroupNames::takeOffUnheld(const ResultView &result) const
{
    const NamedInterfaces written = namedInterfaces(result);
    for (const auto &[iface, name] : written.named) {
        // An interface read with unheld "A" that now names unheld "B" loses "B", as only the pair
        // with "A" is exempt.
        if (!written.held.contains({ iface, name }) && !m_unheldAsRead.contains({ iface->id(), name })) {
            iface->setGroupName(QString());
        }
    }
}

} // namespace fendrill
