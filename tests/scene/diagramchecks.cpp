/*
 * Compares what a diagram shows with what its model stores, and judges whether function boxes are
 * well placed. Three of the checks gather text entries, one per breach, so an empty list means the
 * rule holds and a failing test can print what broke. The fourth answers yes or no for a rectangle
 * a box has not taken yet. They read both sides through the diagram passed in and change neither,
 * so they can run in any order and after any step.
 */
#include "diagramchecks.h"

#include "geometry/geometry.h"
#include "gesturediagram.h"
#include "ivmodel/ivconnection.h"

#include <algorithm>

using shared::ui::VEInteractiveObject;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;

namespace gestureharness {

namespace {

// Rounding comes before the subtraction, so a tiny drift does not read as a slant: x going from
// 10.2 to 10.4 gives a step of 0.
QPointF roundedPoint(const QPointF &point)
{
    return QPointF(qRound(point.x()), qRound(point.y()));
}

// Stored coordinates are whole numbers: a point within a unit of the border is on it.
bool onBorder(const QRectF &box, const QPointF &point)
{
    // The side is lengthened by a unit at both ends, so corners count too. For a box from 0 to 100
    // both ways, (101, 50) is on the border, while (102, 50) and (50, 50) are not.
    const bool alongSide = point.y() >= box.top() - 1 && point.y() <= box.bottom() + 1
            && (qAbs(point.x() - box.left()) <= 1 || qAbs(point.x() - box.right()) <= 1);
    const bool alongEdge = point.x() >= box.left() - 1 && point.x() <= box.right() + 1
            && (qAbs(point.y() - box.top()) <= 1 || qAbs(point.y() - box.bottom()) <= 1);
    return alongSide || alongEdge;
}

QString coordinatesText(const QList<QPointF> &points)
{
    // The qualified name reaches the overload for stored whole numbers; unqualified, the lookup
    // would stop at this function, which hides the outer one.
    return gestureharness::coordinatesText(topohelp::geom::coordinates(points));
}

} // namespace

// One object can add several entries, as most checks carry on after a mismatch.
QStringList disagreements(const GestureDiagram &diagram)
{
    QStringList found;
    QList<ivm::IVObject *> interfaces;
    for (ivm::IVObject *object : diagram.objects()) {
        auto *item = dynamic_cast<VEInteractiveObject *>(diagram.items.getItem(object->id()));
        const QList<int> stored = object->coordinates();
        const QString name = diagram.nameOf(object);
        if (!item) {
            found << QStringLiteral("%1: no item").arg(name);
        } else if (auto *connection = dynamic_cast<TestConnection *>(item)) {
            // The shown points go through the same conversion as stored ones before they are
            // compared, so only a difference that survives it is reported.
            const QList<QPointF> shown = connection->graphicsPoints();
            if (topohelp::geom::coordinates(shown) != stored) {
                found << QStringLiteral("%1: shown %2, stored %3")
                                 .arg(name, coordinatesText(shown), coordinatesText(stored));
            }
            if (!connection->startItem() || !connection->endItem()) {
                found << QStringLiteral("%1: not attached").arg(name);
                // Without both end items the visibility and route checks are skipped; a shown and
                // stored mismatch has already been noted above.
                continue;
            }
            if (!connection->isVisible()) {
                found << QStringLiteral("%1: hidden").arg(name);
            }
            const auto *link = static_cast<ivm::IVConnection *>(object);
            const QList<int> from = link->sourceInterface()->coordinates();
            const QList<int> to = link->targetInterface()->coordinates();
            // Coordinates lie flat as x, y pairs, so a route needs at least four numbers. With 0
            // 50 100 50 200 50 stored, the source interface must be at 0 50 and the target at 200
            // 50. The size is tested first, so the slices compared are whole points.
            if (stored.size() < 4 || stored.mid(0, 2) != from || stored.mid(stored.size() - 2) != to) {
                found << QStringLiteral("%1: route %2 detached from its interfaces at %3 and %4")
                                 .arg(name, coordinatesText(stored), coordinatesText(from), coordinatesText(to));
            }
            // The straight pair is what the router gives where its search finds no way
            // around the boxes.
            if (shown.size() > 2
                    && topohelp::geom::coordinates(connection->routed) == topohelp::geom::coordinates(shown)) {
                // Only a shown route equal to the routed one must run square, so a route that
                // differs from it may slant. A step from (10, 5) to (10, 40) passes, one to (20,
                // 40) does not, and the first slant ends the search.
                for (int i = 1; i < shown.size(); ++i) {
                    const QPointF step = roundedPoint(shown.at(i)) - roundedPoint(shown.at(i - 1));
                    if (step.x() != 0 && step.y() != 0) {
                        found << QStringLiteral("%1: slanted route %2").arg(name, coordinatesText(shown));
                        break;
                    }
                }
            }
        } else if (dynamic_cast<TestRect *>(item)) {
            const QList<int> shown = topohelp::geom::coordinates(item->sceneBoundingRect());
            if (shown != stored) {
                found << QStringLiteral("%1: shown %2, stored %3")
                                 .arg(name, coordinatesText(shown), coordinatesText(stored));
            }
            // No step here moves a box more than a few hundred units.
            if (!QRectF(-2000, -2000, 5000, 5000).contains(item->sceneBoundingRect())) {
                // The allowed area is given as corner and size, so it runs from -2000 to 3000 both
                // ways. A box that leaves it is reported even when shown and stored agree.
                found << QStringLiteral("%1: thrown to %2").arg(name, coordinatesText(shown));
            }
        } else {
            const QList<int> shown = topohelp::geom::coordinates(item->scenePos());
            if (shown != stored) {
                found << QStringLiteral("%1: shown %2, stored %3")
                                 .arg(name, coordinatesText(shown), coordinatesText(stored));
            }
            // An object without a parent gets a null rectangle, which is not valid, so the border
            // test passes it over.
            const QRectF box =
                    object->parentObject() ? topohelp::geom::rect(object->parentObject()->coordinates()) : QRectF();
            if (box.isValid() && stored.size() == 2 && !onBorder(box, QPointF(stored.at(0), stored.at(1)))) {
                found << QStringLiteral("%1: stored %2, off its box's border %3")
                                 .arg(name, coordinatesText(stored),
                                         coordinatesText(object->parentObject()->coordinates()));
            }
            // Objects are gathered here even after a mismatch. The pair loop below uses their
            // items as TestEndPoint without a test, so every item reaching this branch has to be
            // one.
            interfaces << object;
        }
    }
    // Two interface items of one box that overlap.
    for (int i = 0; i < interfaces.size(); ++i) {
        for (int j = i + 1; j < interfaces.size(); ++j) {
            const auto *first = dynamic_cast<TestEndPoint *>(diagram.items.getItem(interfaces.at(i)->id()));
            const auto *second = dynamic_cast<TestEndPoint *>(diagram.items.getItem(interfaces.at(j)->id()));
            if (first->parentItem() == second->parentItem()
                    && first->ifaceShape().boundingRect().intersects(second->ifaceShape().boundingRect())) {
                found << QStringLiteral("%1 and %2 share a spot")
                                 .arg(diagram.nameOf(interfaces.at(i)), diagram.nameOf(interfaces.at(j)));
            }
        }
    }
    return found;
}

// Returns the nested boxes that break the margin although a place of their size is free in the
// parent. Those with no such place go to unplaceable, or are dropped when it is null.
QStringList misplacedBoxes(const GestureDiagram &diagram, QStringList *unplaceable)
{
    constexpr qreal margin = 22;
    QStringList found;
    for (const ivm::IVObject *box : diagram.objects()) {
        const ivm::IVObject *parent = box->parentObject();
        if (box->type() != ivm::IVObject::Type::Function || !parent
                || parent->type() != ivm::IVObject::Type::Function) {
            continue;
        }
        const QRectF rect = topohelp::geom::rect(box->coordinates());
        // A parent from 0 to 500 leaves 22 to 478 for the boxes it holds.
        const QRectF inner = topohelp::geom::rect(parent->coordinates()).adjusted(margin, margin, -margin, -margin);
        QList<QRectF> siblings;
        for (const ivm::IVObject *other : diagram.objects()) {
            if (other != box && other->type() == ivm::IVObject::Type::Function && other->parentObject() == parent) {
                siblings << topohelp::geom::rect(other->coordinates());
            }
        }
        const auto keeps = [&](const QRectF &place) {
            // Growing one side only asks for a single margin between two boxes: beside a sibling
            // ending at 100, a place starting at 122 grows to 100 and merely touches, which does
            // not count as intersecting.
            const QRectF grown = place.adjusted(-margin, -margin, margin, margin);
            return inner.contains(place)
                    && std::none_of(siblings.cbegin(), siblings.cend(),
                            [&grown](const QRectF &sibling) { return grown.intersects(sibling); });
        };
        if (keeps(rect)) {
            continue;
        }
        // A place that exists stays one when slid left, then up, until something stops it:
        // its left is then the inner left or a sibling's right plus the margin, its top alike.
        QList<qreal> lefts { inner.left() };
        // Lefts and tops are combined freely, since the box that stops the slide left need not be
        // the one that stops the slide up.
        QList<qreal> tops { inner.top() };
        for (const QRectF &sibling : qAsConst(siblings)) {
            lefts << sibling.right() + margin;
            tops << sibling.bottom() + margin;
        }
        bool exists = false;
        for (int x = 0; x < lefts.size() && !exists; ++x) {
            for (int y = 0; y < tops.size() && !exists; ++y) {
                // The size stays as stored, so a box that would fit only if shrunk counts as
                // having no place.
                exists = keeps(QRectF(QPointF(lefts.at(x), tops.at(y)), rect.size()));
            }
        }
        const QString entry = QStringLiteral("%1 stored %2 in %3 %4")
                                      .arg(diagram.nameOf(box), coordinatesText(box->coordinates()),
                                              diagram.nameOf(parent), coordinatesText(parent->coordinates()));
        if (exists) {
            found << entry;
        } else if (unplaceable) {
            *unplaceable << entry;
        }
    }
    return found;
}

// Top-level boxes are compared with each other too, as their parents are equally null. No margin
// is asked for here: boxes that only touch pass. Equal coordinates are tested separately because
// rectangles without area never intersect, even when they coincide.
QStringList overlappingSiblings(const GestureDiagram &diagram)
{
    QList<const ivm::IVObject *> boxes;
    for (const ivm::IVObject *object : diagram.objects()) {
        if (object->type() == ivm::IVObject::Type::Function) {
            boxes << object;
        }
    }
    QStringList found;
    for (int i = 0; i < boxes.size(); ++i) {
        const QRectF rect = topohelp::geom::rect(boxes.at(i)->coordinates());
        for (int j = i + 1; j < boxes.size(); ++j) {
            if (boxes.at(j)->parentObject() == boxes.at(i)->parentObject()
                    && (rect.intersects(topohelp::geom::rect(boxes.at(j)->coordinates()))
                            || boxes.at(i)->coordinates() == boxes.at(j)->coordinates())) {
                found << QStringLiteral("%1 %2 on %3 %4")
                                 .arg(diagram.nameOf(boxes.at(i)), coordinatesText(boxes.at(i)->coordinates()),
                                         diagram.nameOf(boxes.at(j)), coordinatesText(boxes.at(j)->coordinates()));
            }
        }
    }
    return found;
}

// Tells whether the named box could take rect while keeping margin to its parent, its siblings and
// the boxes it holds. The name must belong to an object of the diagram, as the result of the
// lookup is used untested.
bool mayTake(const GestureDiagram &diagram, const QString &name, const QRectF &rect, qreal margin)
{
    const ivm::IVObject *box = diagram.byName(name);
    const auto rectOf = [](const ivm::IVObject *object) { return topohelp::geom::rect(object->coordinates()); };
    if (rect.width() < 60 || rect.height() < 60) {
        return false;
    }
    const QRectF inner = rect.adjusted(margin, margin, -margin, -margin);
    const QRectF outer = rect.adjusted(-margin, -margin, margin, margin);
    if (box->parentObject() && !rectOf(box->parentObject()).adjusted(margin, margin, -margin, -margin).contains(rect)) {
        return false;
    }
    for (const ivm::IVObject *object : diagram.objects()) {
        if (object == box || object->type() != ivm::IVObject::Type::Function) {
            continue;
        }
        if (object->parentObject() == box) {
            // An unchanged size means a move, which carries the nested boxes along: with the box
            // going from x 0 to 300, one at 50 is tested at 350. Any other size means a resize,
            // where they stay put and must still fit inside.
            const QRectF nested = rectOf(object).translated(rect.topLeft() - rectOf(box).topLeft());
            if (!inner.contains(rect.size() == rectOf(box).size() ? nested : rectOf(object))) {
                return false;
            }
        } else if (object->parentObject() == box->parentObject() && outer.intersects(rectOf(object))) {
            // As rect was grown by the margin, a sibling exactly that far away is still accepted.
            return false;
        }
    }
    return true;
}
} // namespace gestureharness
