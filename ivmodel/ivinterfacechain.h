#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ivm {

class IVFunctionType;
class IVInterface;

// An ordered list of interfaces joined by connections, from the upstream end to the downstream
// end. Owns nothing.
class IVInterfaceChain
{
public:
    QString sourceEndPointName() const;
    QString targetEndPointName() const;
    QStringList sourceEndPointPath() const;
    QStringList targetEndPointPath() const;
    // The interfaces from the upstream end to the downstream end.
    QList<const IVInterface *> interfaces() const;

    static QList<IVInterfaceChain> getPreviousChunk(const IVInterfaceChain &chain, const IVInterface *iface);
    static QList<IVInterfaceChain> getNextChunk(const IVInterfaceChain &chain, const IVInterface *iface);
    static QList<IVInterfaceChain> build(const IVInterface *iface);
    static QList<QStringList> linkedFunctions(const IVFunctionType *function);

private:
    friend class IVInterfaceChainWalker;

    QList<const IVInterface *> m_chain; // not owned
};

} // namespace ivm
