#pragma once

#include <QHash>
#include <QString>

namespace ivm {

class IVObject;

/*!
  The titles of the objects read so far, counted, so that an object read again under a fresh id
  gets a name none of them holds, in time linear in the number of objects.
 */
class IVTitleIndex
{
public:
    // Files the object under its current title, instead of the one it was filed under before.
    void indexTitle(const IVObject *object);
    // The name itself when no object holds it, else the first free "<name>_renamed_<n>".
    QString uniqueName(const QString &name);

private:
    QHash<QString, int> m_titleCounts;
    QHash<const IVObject *, QString> m_indexedTitles; // keys not owned
    // Per name, a counter below which every "<name>_renamed_<n>" is a known title, so that many
    // repeats of one name do not try the same candidates again. Dropped when a title goes away.
    QHash<QString, int> m_renameCounters;
};

} // namespace ivm
