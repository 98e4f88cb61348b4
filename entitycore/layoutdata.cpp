/*
 * Stores values per id and keeps the element paths of nested ones as a tree of shared parts. A
 * path is built from the outside in: the index node() returns is the parent for the next call, and
 * the last one goes into a NestedValue handed over with insert(). table() and tables() climb from
 * that index back to the root to rebuild full names. Indexes hold until clear().
 */
#include "entitycore/layoutdata.h"

#include <QStringList>

#include <algorithm>

namespace shared {

LayoutData LayoutData::fromTables(const QHash<Id, QHash<QString, EntityAttribute>> &tables)
{
    LayoutData data;
    for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
        data.m_entries.insert(table.key(), Entry { table.value(), {} });
    }
    return data;
}

int LayoutData::node(int parent, const QString &name)
{
    // The key is parent and name together: node(-1, "a") gives 0 and node(0, "b") gives 1, also
    // when asked again, while node(-1, "b") then gives 2.
    const auto found = m_children.constFind(qMakePair(parent, name));
    if (found != m_children.constEnd()) {
        return found.value();
    }
    m_nodes.append(Node { parent, sharedName(name) });
    const int added = m_nodes.size() - 1;
    m_children.insert(qMakePair(parent, m_nodes.last().name), added);
    return added;
}

QString LayoutData::nodeName(int node) const
{
    return node >= 0 && node < m_nodes.size() ? m_nodes.at(node).name : QString();
}

QString LayoutData::sharedName(const QString &name)
{
    const auto found = m_names.constFind(name);
    if (found != m_names.constEnd()) {
        // The stored string, not the argument: a caller that keeps this one can let its duplicate
        // go.
        return *found;
    }
    m_names.insert(name);
    return name;
}

void LayoutData::insert(const Id &id, const Entry &entry)
{
    m_entries.insert(id, entry);
}

void LayoutData::remove(const Id &id)
{
    // Path nodes and names stay, since other ids may use them; only clear() drops them.
    m_entries.remove(id);
}

void LayoutData::clear()
{
    m_entries.clear();
    m_nodes.clear();
    m_children.clear();
    m_names.clear();
}

bool LayoutData::isEmpty() const
{
    return m_entries.isEmpty();
}

int LayoutData::size() const
{
    return m_entries.size();
}

bool LayoutData::contains(const Id &id) const
{
    return m_entries.contains(id);
}

QList<Id> LayoutData::ids() const
{
    return m_entries.keys();
}

QHash<QString, EntityAttribute> LayoutData::table(const Id &id) const
{
    const auto entry = m_entries.constFind(id);
    return entry == m_entries.constEnd() ? QHash<QString, EntityAttribute>() : tableOf(entry.value());
}

QHash<Id, QHash<QString, EntityAttribute>> LayoutData::tables() const
{
    QHash<Id, QHash<QString, EntityAttribute>> result;
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        result.insert(entry.key(), tableOf(entry.value()));
    }
    return result;
}

QHash<QString, EntityAttribute> LayoutData::tableOf(const Entry &entry) const
{
    QHash<QString, EntityAttribute> table = entry.values;
    // Runs after the plain values are copied, because insert() replaces an equal key.
    for (const NestedValue &value : entry.nested) {
        const QString name = fullName(value);
        table.insert(name, EntityAttribute(name, value.value, EntityAttribute::Type::Property));
    }
    return table;
}

// Made afresh for every value: each costs its own length, as the table that holds it does.
QString LayoutData::fullName(const NestedValue &value) const
{
    QStringList parts { value.name };
    // Climbs from the innermost part, hence the reversal below: name "c" at node "b" under "a"
    // gathers c, b, a and becomes "a::b::c".
    for (int node = value.node; node != kNoNode; node = m_nodes.at(node).parent) {
        parts.append(m_nodes.at(node).name);
    }
    std::reverse(parts.begin(), parts.end());
    return parts.join(kStringDelemiter);
}

} // namespace shared
