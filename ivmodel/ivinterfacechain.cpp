/*
 * Follows connections from one interface to the next and gives each branch its own ordered chain.
 * A recursive walker extends a chain at the front when going upstream and at the back when going
 * downstream; build() runs it both ways from one interface and joins the halves around it.
 * linkedFunctions() reduces those chains to the paths of the functions at their ends. Nothing is
 * kept between calls, so a result reflects the connections the model had when asked.
 */
#include "ivmodel/ivinterfacechain.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include <algorithm>

namespace ivm {

namespace {

enum class Direction
{
    Upstream,
    Downstream,
};

bool holds(const QList<const IVInterface *> &chain, const IVInterface *iface)
{
    return std::any_of(
            chain.cbegin(), chain.cend(), [iface](const IVInterface *entry) { return entry->id() == iface->id(); });
}

// A null interface or one without a model gives an empty list, which the walk treats as an end
// point.
QList<IVConnection *> connectionsOf(const IVInterface *iface)
{
    const IVModel *model = iface ? iface->model() : nullptr;
    return model ? model->getConnectionsForIface(iface->id()) : QList<IVConnection *>();
}

QStringList functionPath(const IVInterface *iface)
{
    return IVObject::path(iface ? iface->function() : nullptr);
}

} // namespace

class IVInterfaceChainWalker
{
public:
    // Interfaces already on the walk (the chain and the interface it started from) are not
    // entered again, so a cycle of connections ends the chain at the repeat.
    static QList<IVInterfaceChain> walk(
            const IVInterfaceChain &chain, const IVInterface *iface, const IVInterface *origin, Direction direction)
    {
        QList<IVInterfaceChain> result;
        if (!iface) {
            return { chain };
        }
        const QList<IVConnection *> connections = connectionsOf(iface);
        for (const IVConnection *connection : connections) {
            const IVInterface *next = nullptr;
            // Upstream, the far end is the connection's source; a connection that has iface itself
            // as source leads the other way and leaves next null.
            if (direction == Direction::Upstream) {
                if (!isSame(connection->sourceInterface(), iface)) {
                    next = connection->sourceInterface();
                }
            } else if (!isSame(connection->targetInterface(), iface)) {
                next = connection->targetInterface();
            }
            if (!next || isSame(next, origin) || holds(chain.m_chain, next)) {
                continue;
            }
            // Each branch extends its own copy, so siblings stay apart: with connections from A
            // and from B into C, walking upstream from C gives [A] and [B].
            IVInterfaceChain longer = chain;
            if (direction == Direction::Upstream) {
                longer.m_chain.prepend(next);
            } else {
                longer.m_chain.append(next);
            }
            result.append(walk(longer, next, origin, direction));
        }
        // No connection led further, so the chain is complete. The result therefore has at least
        // one entry, which build() needs to pair the halves.
        if (result.isEmpty()) {
            result.append(chain);
        }
        return result;
    }

private:
    static bool isSame(const IVInterface *lhs, const IVInterface *rhs) { return lhs && rhs && lhs->id() == rhs->id(); }
};

QString IVInterfaceChain::sourceEndPointName() const
{
    return m_chain.isEmpty() ? QString() : m_chain.first()->title();
}

QString IVInterfaceChain::targetEndPointName() const
{
    return m_chain.isEmpty() ? QString() : m_chain.last()->title();
}

QStringList IVInterfaceChain::sourceEndPointPath() const
{
    return m_chain.isEmpty() ? QStringList() : m_chain.first()->path();
}

QStringList IVInterfaceChain::targetEndPointPath() const
{
    return m_chain.isEmpty() ? QStringList() : m_chain.last()->path();
}

QList<const IVInterface *> IVInterfaceChain::interfaces() const
{
    return m_chain;
}

// Passing iface as the origin too keeps it out of the returned chains; build() puts it back
// between the halves.
QList<IVInterfaceChain> IVInterfaceChain::getPreviousChunk(const IVInterfaceChain &chain, const IVInterface *iface)
{
    return IVInterfaceChainWalker::walk(chain, iface, iface, Direction::Upstream);
}

QList<IVInterfaceChain> IVInterfaceChain::getNextChunk(const IVInterfaceChain &chain, const IVInterface *iface)
{
    return IVInterfaceChainWalker::walk(chain, iface, iface, Direction::Downstream);
}

QList<IVInterfaceChain> IVInterfaceChain::build(const IVInterface *iface)
{
    QList<IVInterfaceChain> result;
    if (!iface) {
        return result;
    }
    const QList<IVInterfaceChain> upstream = getPreviousChunk(IVInterfaceChain(), iface);
    const QList<IVInterfaceChain> downstream = getNextChunk(IVInterfaceChain(), iface);
    // Each upstream half is paired with each downstream half: 2 sources and 3 targets give 6
    // chains. An unconnected interface has one empty half per side and so yields one chain holding
    // only itself.
    for (const IVInterfaceChain &before : upstream) {
        for (const IVInterfaceChain &after : downstream) {
            IVInterfaceChain chain;
            chain.m_chain = before.m_chain;
            chain.m_chain.append(iface);
            chain.m_chain.append(after.m_chain);
            result.append(chain);
        }
    }
    return result;
}

QList<QStringList> IVInterfaceChain::linkedFunctions(const IVFunctionType *function)
{
    QList<QStringList> result;
    if (!function) {
        return result;
    }
    const QList<IVInterface *> ifaces = function->interfaces();
    for (const IVInterface *iface : ifaces) {
        const QList<IVInterfaceChain> chains = build(iface);
        for (const IVInterfaceChain &chain : chains) {
            if (chain.m_chain.isEmpty()) {
                continue;
            }
            // Only the two ends count; functions met in the middle of a chain are not added here.
            result.append(functionPath(chain.m_chain.first()));
            result.append(functionPath(chain.m_chain.last()));
        }
    }
    const QList<IVFunction *> functions = function->functions();
    for (const IVFunction *nested : functions) {
        result.append(nested->path());
    }
    const QList<IVFunctionType *> types = function->functionTypes();
    for (const IVFunctionType *nested : types) {
        result.append(nested->path());
    }

    // A chain that starts or ends at one of this function's own interfaces has added the
    // function's own path.
    result.removeAll(function->path());
    // std::unique drops only neighbouring repeats, so the paths must be sorted first.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace ivm
