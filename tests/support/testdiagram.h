/*
 * Each factory stores the given geometry as coordinates in a new TestEntity, wraps that in an item
 * and passes the item to initialised(), which sets it up from the entity. Boxes come first, then
 * end points on them, then connections between those, as each step takes the earlier items as
 * arguments. The entities are handed the scene as parent.
 */
#pragma once

// Builds small diagrams of test boxes, end points and connections over test entities,
// each laid out from its entity as the item model would, with one command stack.

#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "testboxitems.h"
#include "testentity.h"

#include <QGraphicsScene>

namespace testsupport {

class BoxDiagram
{
public:
    TestRect *box(const QRectF &rect, QGraphicsItem *parent = nullptr)
    {
        auto *item = new TestRect(entity(TestScopes::Function, topohelp::geom::coordinates(rect)), parent);
        // A box with a parent belongs to the scene through it; just a top-level box has to be
        // added.
        if (!parent) {
            scene.addItem(item);
        }
        return initialised(item);
    }

    TestEndPoint *endPoint(TestRect *box, const QPointF &scenePos)
    {
        // The entity holds the scene position, although the item is a child of the box.
        return initialised(
                new TestEndPoint(entity(TestScopes::Provided_Interface, topohelp::geom::coordinates(scenePos)), box));
    }

    TestConnection *connection(TestEndPoint *start, TestEndPoint *end, const QList<QPointF> &stored = {})
    {
        auto *item = new TestConnection(entity(TestScopes::None, topohelp::geom::coordinates(stored)), start, end);
        scene.addItem(item);
        return initialised(item);
    }

    QGraphicsScene scene;
    shared::cmd::CommandsStackBase stack;

private:
    TestEntity *entity(TestScopes::Scope scope, const QList<int> &coordinates)
    {
        auto *object = new TestEntity(scope, &scene);
        object->setCoordinates(coordinates);
        return object;
    }

    template<typename Item>
    Item *initialised(Item *item)
    {
        // The stack is set before init() and the first update from the entity, so both already
        // find it in place.
        item->setCommandsStack(&stack);
        item->init();
        item->updateFromEntity();
        return item;
    }
};

} // namespace testsupport
