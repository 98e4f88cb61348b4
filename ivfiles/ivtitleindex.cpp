/*
 * Counts how many objects hold each title and derives free names from the counts. uniqueName()
 * reserves nothing, so the object must pass through indexTitle() before the next repeat is named.
 */
#include "ivfiles/ivtitleindex.h"

#include "ivmodel/ivobject.h"

namespace ivm {

void IVTitleIndex::indexTitle(const IVObject *object)
{
    const auto indexed = m_indexedTitles.constFind(object);
    if (indexed != m_indexedTitles.constEnd()) {
        const auto count = m_titleCounts.find(indexed.value());
        if (count != m_titleCounts.end() && --count.value() <= 0) {
            m_titleCounts.erase(count);
            // The freed title may be a candidate below a stored counter: once "A_renamed_1" is
            // gone, the search must start at 1 again.
            m_renameCounters.clear();
        }
    }
    const QString title = object->title();
    m_indexedTitles.insert(object, title);
    ++m_titleCounts[title];
}

QString IVTitleIndex::uniqueName(const QString &name)
{
    if (!m_titleCounts.contains(name)) {
        return name;
    }
    // One pass over the pattern: a name may itself hold "%2".
    const auto renamed = [&name](int n) { return QStringLiteral("%1_renamed_%2").arg(name, QString::number(n)); };
    int counter = m_renameCounters.value(name, 1);
    QString candidate = renamed(counter);
    while (m_titleCounts.contains(candidate)) {
        candidate = renamed(++counter);
    }
    m_renameCounters.insert(name, counter);
    return candidate;
}

} // namespace ivm
