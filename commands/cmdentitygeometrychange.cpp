#include "commands/cmdentitygeometrychange.h"

#include "commands/commandids.h"
#include "commands/geometrychangenotifier.h"
#include "entitycore/entityattribute.h"
#include "geometry/geometry.h"
#include "entitycore/veobject.h"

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

void CmdEntityGeometryChange::redo()
{
    const GeometryChangeNotifier::Scope applying;
    for (ObjectData &data : m_data) {
        if (data.entity.isNull()) {
            continue;
        }
        if (!data.prevCoordinates.isEmpty()) {
            data.entity->setCoordinates(data.newCoordinates);
            continue;
        }
        const QHash<QString, EntityAttribute> before = data.entity->entityAttributes();
        data.entity->setCoordinates(data.newCoordinates);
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

void CmdEntityGeometryChange::undo()
{
    const GeometryChangeNotifier::Scope applying;
    // Not reversed: the objects are restored in the order given, as redo sets them.
    for (const ObjectData &data : qAsConst(m_data)) {
        if (data.entity.isNull()) {
            continue;
        }
        data.entity->setCoordinates(data.prevCoordinates);
        for (const QString &name : data.createdNames) {
            if (data.entity.isNull()) {
                break;
            }
            data.entity->removeEntityAttribute(name);
        }
    }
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
        result.append({ entity, entity->coordinates(), topohelp::geom::coordinates(objectData.second), {} });
    }
    return result;
}

} // namespace cmd
} // namespace shared
