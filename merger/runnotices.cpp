#include "merger/runnotices.h"

#include "entitycore/errorhub.h"

namespace fendrill {

namespace {

QStringList &noticeList()
{
    static QStringList notices;
    return notices;
}

} // namespace

void RunNotices::add(const QString &text)
{
    shared::ErrorHub::addError(shared::ErrorItem::Warning, text);
    noticeList().append(text);
}

void RunNotices::addWithoutWarning(const QString &text)
{
    noticeList().append(text);
}

QStringList RunNotices::all()
{
    return noticeList();
}

void RunNotices::clear()
{
    noticeList().clear();
}

} // namespace fendrill
