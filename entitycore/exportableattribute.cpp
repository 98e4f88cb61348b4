/*
 * Puts attributes into an order that does not depend on hash iteration, so that writing and
 * setting values are repeatable. The functions pair a pointer to each attribute with a sort key
 * made from its token, sort the pairs and copy the attributes out last, so the attributes pointed
 * to must stay in place until then.
 */
#include "entitycore/exportableattribute.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace shared {

namespace {
// Runs whenever this unit is linked in, which every user of the constructor does.
const int kMetaTypeId = qRegisterMetaType<ExportableAttribute>("shared::ExportableAttribute");
} // namespace

ExportableAttribute::ExportableAttribute(const QString &name, const QVariant &value)
    : m_name(name)
    , m_value(value)
{
    Q_UNUSED(kMetaTypeId)
}

QVariantList toExportOrder(QList<EntityAttribute> attributes, TokenOfName tokenOf)
{
    std::vector<const EntityAttribute *> entries;
    entries.reserve(static_cast<size_t>(attributes.size()));
    // The pointers lead into this function's own list; reading it as const keeps it from
    // detaching.
    for (const EntityAttribute &attr : qAsConst(attributes)) {
        entries.push_back(&attr);
    }
    return toExportOrder(entries, tokenOf);
}

QVariantList toExportOrder(const std::vector<const EntityAttribute *> &attributes, TokenOfName tokenOf)
{
    // Asked for every object written out: each name's sort key is made once, not per comparison.
    std::vector<std::pair<std::pair<int, QString>, const EntityAttribute *>> keyed;
    keyed.reserve(attributes.size());
    for (const EntityAttribute *attr : attributes) {
        const int token = tokenOf(attr->name());
        // Token 0 becomes the largest int, which puts unknown names last. With b=3, a=7 and c, x
        // unknown the order is b, a, c, x.
        keyed.emplace_back(std::make_pair(token == 0 ? std::numeric_limits<int>::max() : token, attr->name()), attr);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &lhs, const auto &rhs) { return lhs.first < rhs.first; });

    QVariantList result;
    result.reserve(static_cast<int>(keyed.size()));
    for (const auto &entry : keyed) {
        result.append(QVariant::fromValue(ExportableAttribute(entry.second->name(), entry.second->value())));
    }
    return result;
}

QList<EntityAttribute> inReverseExportOrder(const QHash<QString, EntityAttribute> &attrs, TokenOfName tokenOf)
{
    // Each name's token is looked up once.
    std::vector<std::pair<int, const EntityAttribute *>> keyed;
    keyed.reserve(static_cast<size_t>(attrs.size()));
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it) {
        const int token = tokenOf(it->name());
        // Here -1 puts unknown names last in a descending sort. With b=3, a=7 and c, x unknown the
        // order is a, b, c, x: unknown names still ascend, so this is no exact mirror of the
        // export order.
        keyed.push_back({ token == 0 ? -1 : token, &it.value() });
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &lhs, const auto &rhs) {
        if (lhs.first != rhs.first) {
            return lhs.first > rhs.first;
        }
        return lhs.second->name() < rhs.second->name();
    });
    QList<EntityAttribute> result;
    result.reserve(static_cast<int>(keyed.size()));
    for (const auto &entry : keyed) {
        result.append(*entry.second);
    }
    return result;
}

} // namespace shared
