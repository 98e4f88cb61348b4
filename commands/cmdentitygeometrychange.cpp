#include "commands/cmdentitygeometrychange.h"

#include "commands/commandids.h"
#include "commands/geometrychangenotifier.h"
#include "entitycore/entityattribute.h"
#include "geometry/geometry.h"
#include "entitycore/veobject.h"

#include <QHash>

#include <algorithm>

namespace shared {
namespace cmd {

bool CmdEntityGeometryChange::ObjectData::operator==(const ObjectData &other) const
{
    return entity.data() == other.entity.data() && newCoordinates == other.newCoordinates
            && prevCoordinates == other.prevCoordinates;
}

CmdEntityGeometryChange::CmdEntityGeometryChange(
        const QList<std::pair<VEObject *, QList<QPointF>>> &objectsData, const QString &title)
    : UndoCommand()
    , m_data(convertData(objectsData))
{
    setText(title.isEmpty() ? tr("Change item(s) geometry/position") : title);
}

CmdEntityGeometryChange::~CmdEntityGeometryChange() = default;

namespace {
// The offset that takes before to now when every point moved by it; a null point otherwise.
QPoint translation(const QList<int> &before, const QList<int> &now)
{
    if (before.size() != now.size() || before.size() < 2 || before.size() % 2 != 0) {
        return {};
    }
    const QPoint offset(now.at(0) - before.at(0), now.at(1) - before.at(1));
    for (int i = 2; i < now.size(); i += 2) {
        if (now.at(i) - before.at(i) != offset.x() || now.at(i + 1) - before.at(i + 1) != offset.y()) {
            return {};
        }
    }
    return offset;
}

QList<int> shifted(QList<int> coordinates, const QPoint &offset)
{
    if (offset.isNull() || coordinates.size() % 2 != 0) {
        return coordinates;
    }
    for (int i = 0; i < coordinates.size(); i += 2) {
        coordinates[i] += offset.x();
        coordinates[i + 1] += offset.y();
    }
    return coordinates;
}

// Where each live object of the step has its record; the first one where two records share it.
QHash<const VEObject *, int> recordsByEntity(const QList<CmdEntityGeometryChange::ObjectData> &records)
{
    QHash<const VEObject *, int> indexes;
    indexes.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        const VEObject *entity = records.at(i).entity.data();
        if (entity && !indexes.contains(entity)) {
            indexes.insert(entity, i);
        }
    }
    return indexes;
}
} // namespace

const CmdEntityGeometryChange::ObjectData *CmdEntityGeometryChange::anchoredRecord(
        const ObjectData &data, const QHash<const VEObject *, int> &records) const
{
    // Up the records while the parent is in the step: the object goes where the step puts its
    // parent. Bounded by the number of records, whatever the parents say.
    const ObjectData *record = &data;
    for (int depth = 0; !record->anchor && record->entity && depth < m_data.size(); ++depth) {
        const auto it = records.constFind(record->entity->parentObject());
        if (it == records.cend()) {
            break;
        }
        record = &m_data.at(it.value());
    }
    return record;
}

QList<QPoint> CmdEntityGeometryChange::anchorShifts() const
{
    const QHash<const VEObject *, int> records = recordsByEntity(m_data);
    QList<QPoint> shifts;
    for (const ObjectData &data : m_data) {
        const ObjectData *record = anchoredRecord(data, records);
        shifts.append(
                record->anchor ? translation(record->anchorCoordinates, record->anchor->coordinates()) : QPoint());
    }
    return shifts;
}

void CmdEntityGeometryChange::followAnchorMovedBefore(const VEObject *anchor, const QPoint &offset)
{
    if (!anchor || offset.isNull()) {
        return;
    }
    const QHash<const VEObject *, int> records = recordsByEntity(m_data);
    QList<int> following;
    for (int i = 0; i < m_data.size(); ++i) {
        if (m_data.at(i).entity && anchoredRecord(m_data.at(i), records)->anchor == anchor) {
            following.append(i);
        }
    }
    for (int i : qAsConst(following)) {
        m_data[i].prevCoordinates = shifted(m_data.at(i).prevCoordinates, offset);
    }
}

void CmdEntityGeometryChange::apply(bool undo)
{
    const GeometryChangeNotifier::Scope applying;
    // Read before any write: the anchors are outside the step, but the step's own objects are
    // read as the records' parents.
    const QList<QPoint> shifts = anchorShifts();
    // Not reversed on undo: the objects are restored in the order given, as redo sets them.
    for (int i = 0; i < m_data.size(); ++i) {
        ObjectData &data = m_data[i];
        if (data.entity.isNull()) {
            continue;
        }
        if (undo) {
            data.entity->setCoordinates(shifted(data.prevCoordinates, shifts.at(i)));
            for (const QString &name : qAsConst(data.createdNames)) {
                if (data.entity.isNull()) {
                    break;
                }
                data.entity->removeEntityAttribute(name);
            }
            continue;
        }
        if (!data.prevCoordinates.isEmpty()) {
            data.entity->setCoordinates(shifted(data.newCoordinates, shifts.at(i)));
            continue;
        }
        const QHash<QString, EntityAttribute> before = data.entity->entityAttributes();
        data.entity->setCoordinates(shifted(data.newCoordinates, shifts.at(i)));
        data.createdNames.clear();
        if (data.entity.isNull()) {
            continue;
        }
        const QHash<QString, EntityAttribute> after = data.entity->entityAttributes();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!before.contains(it.key())) {
                data.createdNames.append(it.key());
            }
        }
        // Undo removes them in this order: never the hash's.
        std::sort(data.createdNames.begin(), data.createdNames.end());
    }
}

void CmdEntityGeometryChange::redo()
{
    apply(false);
}

void CmdEntityGeometryChange::undo()
{
    apply(true);
}

int CmdEntityGeometryChange::id() const
{
    return ChangeEntityGeometry;
}

QList<CmdEntityGeometryChange::ObjectData> CmdEntityGeometryChange::convertData(
        const QList<std::pair<VEObject *, QList<QPointF>>> &objectsData)
{
    QList<ObjectData> result;
    for (const auto &objectData : objectsData) {
        VEObject *entity = objectData.first;
        if (!entity) {
            continue;
        }
        result.append({ entity, entity->coordinates(), topohelp::geom::coordinates(objectData.second), {}, {}, {} });
    }
    // Anchored to the parent unless the parent is in the step too.
    const QHash<const VEObject *, int> records = recordsByEntity(result);
    for (ObjectData &data : result) {
        VEObject *parent = data.entity->parentObject();
        if (parent && !records.contains(parent)) {
            data.anchor = parent;
            data.anchorCoordinates = parent->coordinates();
        }
    }
    return result;
}

} // namespace cmd
} // namespace shared
