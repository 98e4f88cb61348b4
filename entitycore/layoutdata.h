#pragma once

#include "entitycore/common.h"
#include "entitycore/entityattribute.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

namespace shared {

/*!
 * Named values per object id, as a layout file gives them. A value nested in elements is kept
 * under its element path as a node of one tree of path parts shared by every id, so a value n
 * levels deep costs its own name and not the n names above it; its full name, the parts joined
 * with "::", is made only when a table is asked for. Names and values are text; copies share
 * their data.
 */
class LayoutData
{
public:
    // A text value of kind property under a path: the path's node and the value's own name.
    struct NestedValue {
        int node = -1;
        QString name;
        QString value;
    };

    // The values gathered for one id.
    struct Entry {
        // Under their own names; a nested value of the same full name replaces one of these.
        QHash<QString, EntityAttribute> values;
        // In the order read: of two with the same path and name, the later one counts.
        QVector<NestedValue> nested;
    };

    static constexpr int kNoNode = -1;

    // Every value under its own name, unsplit.
    static LayoutData fromTables(const QHash<Id, QHash<QString, EntityAttribute>> &tables);

    // The node of the part named so below parent (kNoNode for the outermost), made when new.
    int node(int parent, const QString &name);
    QString nodeName(int node) const;
    // One copy of equal names, so that names repeated throughout a file are held once.
    QString sharedName(const QString &name);

    // Replaces whatever was stored for that id.
    void insert(const Id &id, const Entry &entry);
    void remove(const Id &id);
    void clear();

    bool isEmpty() const;
    int size() const;
    bool contains(const Id &id) const;
    QList<Id> ids() const;
    // The table of one id with full names; empty when there is none.
    QHash<QString, EntityAttribute> table(const Id &id) const;
    // Every table with full names: costs what the full names cost.
    QHash<Id, QHash<QString, EntityAttribute>> tables() const;

private:
    struct Node {
        int parent = kNoNode;
        QString name;
    };

    QHash<QString, EntityAttribute> tableOf(const Entry &entry) const;
    QString fullName(const NestedValue &value) const;

    QHash<Id, Entry> m_entries;
    QVector<Node> m_nodes;
    QHash<QPair<int, QString>, int> m_children;
    QSet<QString> m_names;
};

} // namespace shared
