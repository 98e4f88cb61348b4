/*
 * Moves, aligns and places what belongs to a function whose box is being moved or created, and
 * adds objects to a model. The function's own interfaces and the rest of its content are handled
 * apart, so a caller that moves a box deals with both. Aligning and placing along the border work
 * from the function's box, so its coordinates have to be set first.
 */
#include "merger/movedcontent.h"

#include "merger/borderplaces.h"
#include "merger/mergerun.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include <QList>
#include <QSet>

namespace fendrill {

void moveHeldContent(ivm::IVFunctionType *function, const QPoint &offset)
{
    if (offset.isNull()) {
        return;
    }
    const QList<ivm::IVInterface *> own = function->interfaces();
    // Starting with the function's own interfaces marked as moved keeps the walk from shifting
    // them: the caller places those, and they would otherwise move twice.
    QSet<const ivm::IVObject *> moved(own.cbegin(), own.cend());
    QList<ivm::IVObject *> content;
    collectContentParentsFirst(function, content);
    for (ivm::IVObject *object : qAsConst(content)) {
        // Each object once, whichever way the walk reaches it.
        if (moved.contains(object)) {
            continue;
        }
        moved.insert(object);
        // Whole points only, as the offset is one of whole units: nothing is rounded or dropped.
        QList<int> coordinates = object->coordinates();
        // Coordinates are x, y pairs: an empty list means no position to move, and an odd count
        // cannot be paired, so both are left as they are. With offset (300, -20), the list 10 40
        // 110 90 becomes 310 20 410 70.
        if (coordinates.isEmpty() || coordinates.size() % 2 != 0) {
            continue;
        }
        for (int i = 0; i < coordinates.size(); i += 2) {
            coordinates[i] += offset.x();
            coordinates[i + 1] += offset.y();
        }
        object->setCoordinates(coordinates);
    }
}

void shiftInterfaces(ivm::IVFunctionType *function, const QPointF &offset, bool placedOnly)
{
    const QList<ivm::IVInterface *> interfaces = function->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        if (placedOnly && iface->coordinates().isEmpty()) {
            continue;
        }
        const QPointF position = topohelp::geom::pos(iface->coordinates()) + offset;
        iface->setCoordinates(topohelp::geom::coordinates(position));
    }
}

void alignInterfaces(ivm::IVFunctionType *function)
{
    const QList<ivm::IVInterface *> interfaces = function->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        iface->alignToParentFunction();
    }
}

QList<ivm::IVInterface *> interfacesWithoutPlace(const ivm::IVFunctionType *function)
{
    QList<ivm::IVInterface *> result;
    const QList<ivm::IVObject *> children = function->children();
    for (ivm::IVObject *child : children) {
        // Testing for these two exact types leaves interface groups out and makes the cast below
        // valid.
        const bool plain = child->type() == ivm::IVObject::Type::ProvidedInterface
                || child->type() == ivm::IVObject::Type::RequiredInterface;
        if (plain && child->coordinates().isEmpty()) {
            result.append(static_cast<ivm::IVInterface *>(child));
        }
    }
    return result;
}

void placeAlongBorder(ivm::IVFunctionType *function, const QList<ivm::IVInterface *> &interfaces)
{
    if (interfaces.isEmpty()) {
        return;
    }
    const QSet<const ivm::IVInterface *> placing(interfaces.cbegin(), interfaces.cend());
    QList<QPointF> taken;
    const QList<ivm::IVInterface *> all = function->interfaces();
    for (const ivm::IVInterface *iface : all) {
        // Interfaces about to be placed do not block a spot with their old position, and those
        // without coordinates have no spot to keep clear.
        if (!placing.contains(iface) && !iface->coordinates().isEmpty()) {
            taken.append(topohelp::geom::pos(iface->coordinates()));
        }
    }
    // The interface at index i takes the place at index i, so this relies on getting a place for
    // each interface, in order.
    const QList<QPointF> places = BorderPlaces::along(functionRect(function), interfaces.size(), taken);
    for (int i = 0; i < interfaces.size(); ++i) {
        interfaces.at(i)->setCoordinates(topohelp::geom::coordinates(places.at(i)));
    }
}

void addWithContent(ivm::IVModel &model, ivm::IVObject *object, MergeRun &run)
{
    if (object->isFunctionType()) {
        const QList<ivm::IVObject *> children = static_cast<ivm::IVFunctionType *>(object)->children();
        for (ivm::IVObject *child : children) {
            addWithContent(model, child, run);
        }
    }
    // The run hears only of connections the model accepted.
    if (model.addObject(object)) {
        if (auto connection = qobject_cast<ivm::IVConnection *>(object)) {
            run.noteAdded(model, connection);
        }
    }
}

} // namespace fendrill
