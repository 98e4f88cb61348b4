#include "ivinterfacechain.h"

#include "ivinterface.h"

namespace ivm {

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

} // namespace ivm
