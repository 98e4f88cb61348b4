/*
 * Keeps a run's messages in two separate lists and passes them to the error channel, save those
 * already there. Clearing empties the lists alone; warnings already sent stay in the channel.
 */
#include "merger/runnotices.h"

#include "entitycore/errorhub.h"

namespace fendrill {

void RunNotices::add(const QString &text)
{
    shared::ErrorHub::addError(shared::ErrorItem::Warning, text);
    m_notices.append(text);
}

void RunNotices::addWithoutWarning(const QString &text)
{
    m_notices.append(text);
}

void RunNotices::addDropped(const QString &text)
{
    m_dropped.append(text);
    shared::ErrorHub::addError(shared::ErrorItem::Warning, text);
}

void RunNotices::clearDropped()
{
    m_dropped.clear();
}

void RunNotices::clear()
{
    m_notices.clear();
    m_dropped.clear();
}

} // namespace fendrill
