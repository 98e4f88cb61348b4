/*
 * Answers geometric questions about rectangles, points and polylines: which side a point belongs
 * to, where a stub leaves a rectangle, where an item finds free space, and whether a line crosses
 * a border. Side selection feeds getDirection, which in turn feeds ifaceSegment. Both
 * findGeometryForRect overloads share placeAmongExisting; with a valid parent and existing
 * rectangles it builds a first step and walks on from there, otherwise it shifts the item along
 * one axis. The functions keep no state between calls, so results depend on the arguments and the
 * look-ups passed in.
 */
#include "geometry/geometry.h"

#include "geometry/geometry_p.h"

#include <QDebug>
#include <QSizeF>
#include <QtMath>

#include <cmath>
#include <limits>

namespace topohelp {
namespace geom {

namespace {

// Length of an interface's stub, and the gap adjustedRect keeps to the obstacle.
constexpr qreal kStubLength = 16.0;
constexpr qreal kAdjustGap = 17.0;
// Default size of an item that has no geometry yet.
constexpr qreal kDefaultItemWidth = 200.0;
constexpr qreal kDefaultItemHeight = 80.0;
// findGeometryForRect moves a colliding item this far past the obstacle.
constexpr qreal kPlacementStep = 2.0;

using detail::roundHalfAway;

// Null rectangles add nothing to the union, and an empty list gives a null rectangle.
QRectF unitedRects(const QList<QRectF> &rects)
{
    QRectF result;
    for (const QRectF &r : rects) {
        result |= r;
    }
    return result;
}

} // namespace

// A point inside or on the border takes the side at the smallest distance; a point outside takes
// the side crossed by the line from the centre to it. For a rectangle at (0, 0) sized 100 x 50,
// the point (10, 20) has distances 10, 20, 90 and 30, which gives Left, while (200, 30) gives
// Right.
Qt::Alignment getNearestSide(const QRectF &rect, const QPointF &point)
{
    if (!rect.isValid()) {
        return Qt::AlignCenter;
    }

    if (rect.contains(point)) {
        const qreal distances[] = { point.x() - rect.left(), point.y() - rect.top(), rect.right() - point.x(),
            rect.bottom() - point.y() };
        Qt::Alignment side = Qt::AlignCenter;
        qreal best = std::numeric_limits<qreal>::max();
        for (int i = 0; i < kRectSides.size(); ++i) {
            // Strictly smaller, so a tie goes to the earlier side in kRectSides: the top left
            // corner counts as Left.
            if (distances[i] < best) {
                best = distances[i];
                side = kRectSides.at(i);
            }
        }
        return side;
    }

    const QLineF ray(rect.center(), point);
    for (const Qt::Alignment side : kRectSides) {
        if (detail::crosses(detail::edge(rect, side), ray, nullptr)) {
            return side;
        }
    }
    return Qt::AlignCenter;
}

// Gives an outward line perpendicular to the nearest side, starting at a corner and as long as
// that side; ifaceSegment uses only its vector. With no side found the line is null, which callers
// must check.
QLineF getDirection(const QRectF &rect, const QPointF &point)
{
    const Qt::Alignment side = getNearestSide(rect, point);
    if (side == Qt::AlignLeft) {
        return QLineF(rect.left(), rect.bottom(), rect.left() - rect.height(), rect.bottom());
    }
    if (side == Qt::AlignTop) {
        return QLineF(rect.left(), rect.top(), rect.left(), rect.top() - rect.width());
    }
    if (side == Qt::AlignRight) {
        return QLineF(rect.right(), rect.top(), rect.right() + rect.height(), rect.top());
    }
    if (side == Qt::AlignBottom) {
        return QLineF(rect.right(), rect.bottom(), rect.right(), rect.bottom() + rect.width());
    }
    return QLineF();
}

QLineF ifaceSegment(const QRectF &rect, const QPointF &point, const QPointF &otherPoint)
{
    const QLineF direction = getDirection(rect, point);
    if (direction.isNull()) {
        return QLineF();
    }

    // Built from the point itself so that the stub starts exactly there.
    QLineF segment(point, point + (direction.p2() - direction.p1()));
    const qreal length = segment.length();
    if (length > 0) {
        // Scales the vector to the stub length: (50, 0) has length 50 and becomes (16, 0).
        segment.setP2(point + (segment.p2() - point) * (kStubLength / length));
    }
    // When the other end lies inside this rectangle, the stub is turned round to point inwards;
    // its start and length stay.
    if (rect.contains(otherPoint)) {
        segment.setAngle(segment.angle() + 180);
    }
    return segment;
}

// Projects the point onto the given side, clamped to the side's ends; a value that is no single
// side gives the centre. On the left side of a rectangle from y 0 to 50, a point at y 80 lands at
// y 50.
QPointF getSidePosition(const QRectF &rect, const QPointF &point, Qt::Alignment side)
{
    if (side == Qt::AlignLeft) {
        return QPointF(rect.left(), qBound(rect.top(), point.y(), rect.bottom()));
    }
    if (side == Qt::AlignRight) {
        return QPointF(rect.right(), qBound(rect.top(), point.y(), rect.bottom()));
    }
    if (side == Qt::AlignTop) {
        return QPointF(qBound(rect.left(), point.x(), rect.right()), rect.top());
    }
    if (side == Qt::AlignBottom) {
        return QPointF(qBound(rect.left(), point.x(), rect.right()), rect.bottom());
    }
    return rect.center();
}

qreal calcDistance(const QPointF &from, const QPointF &to)
{
    return detail::stepLength(from, to);
}

qreal calcDistance(const QList<QPointF> &points)
{
    qreal distance = 0;
    for (int i = 1; i < points.size(); ++i) {
        distance += calcDistance(points.at(i - 1), points.at(i));
    }
    return distance;
}

// Slides rect along the given side until it clears the obstacle by the gap; its size and other
// coordinate stay. Going clockwise on the left side means upwards: with the obstacle's top at 100
// and a height of 40, the new top is 43 and the bottom 83. A direction other than Clockwise is
// handled as counterclockwise.
QRectF adjustedRect(const QRectF &rect, const QRectF &obstacle, Qt::Alignment side, LookupDirection direction)
{
    const bool clockwise = direction == LookupDirection::Clockwise;
    QRectF result = rect;
    if (side == Qt::AlignLeft) {
        result.moveTop(clockwise ? obstacle.top() - kAdjustGap - rect.height() : obstacle.bottom() + kAdjustGap);
    } else if (side == Qt::AlignTop) {
        result.moveLeft(clockwise ? obstacle.right() + kAdjustGap : obstacle.left() - kAdjustGap - rect.width());
    } else if (side == Qt::AlignRight) {
        result.moveTop(clockwise ? obstacle.bottom() + kAdjustGap : obstacle.top() - kAdjustGap - rect.height());
    } else if (side == Qt::AlignBottom) {
        result.moveLeft(clockwise ? obstacle.left() - kAdjustGap - rect.width() : obstacle.right() + kAdjustGap);
    } else {
        qWarning() << "QRectF topohelp::geom::adjustedRect(const QRectF&, const QRectF&, Qt::Alignment, "
                      "topohelp::LookupDirection)"
                   << "Unhandled side:" << side;
        return QRectF();
    }
    return result;
}

// Reports the first hit in list order and leaves collidedRect untouched when there is none.
// Rectangles that merely share an edge do not intersect, so an item may sit flush against another.
bool isCollided(const QList<QRectF> &rects, const QRectF &rect, QRectF *collidedRect)
{
    for (const QRectF &r : rects) {
        if (r.intersects(rect)) {
            if (collidedRect) {
                *collidedRect = r;
            }
            return true;
        }
    }
    return false;
}

QRectF collidingRect(const QRectF &rect, const QList<QRectF> &rects)
{
    QRectF collided;
    isCollided(rects, rect, &collided);
    return collided;
}

bool isRectBounded(const QRectF &outerRect, const QRectF &innerRect)
{
    // An invalid inner rectangle takes no room, so it counts as bounded whatever the outer one is.
    if (!innerRect.isValid()) {
        return true;
    }
    return outerRect.isValid() && outerRect.contains(innerRect);
}

// The square is centred on pos and adjustment is its full side: 12 reaches 6 to each side.
QRectF adjustFromPoint(const QPointF &pos, const qreal &adjustment)
{
    const qreal half = adjustment / 2;
    return QRectF(pos - QPointF(half, half), pos + QPointF(half, half));
}

namespace {

// An item without geometry takes the default size at the parent's inner corner.
QRectF sizedItemRect(const QRectF &itemRect, const QRectF &parentRect, const QMarginsF &margins)
{
    if (itemRect.isValid()) {
        return itemRect;
    }
    const QRectF inner = parentRect.marginsRemoved(margins);
    // The default size shrinks to fit a small parent: an inner area of 150 x 300 gives 150 x 80.
    const QSizeF size = inner.isValid()
            ? QSizeF(qMin(kDefaultItemWidth, inner.width()), qMin(kDefaultItemHeight, inner.height()))
            : QSizeF(kDefaultItemWidth, kDefaultItemHeight);
    return QRectF(inner.topLeft(), size);
}

// Within a valid parent a colliding item moves right past the obstacle while the parent has
// room, else down to the parent's left; the parent copy grows where neither has room.
QRectF walkFromStep(PlacementStep step, const FirstCollision &firstCollision, std::vector<PlacementStep> *steps)
{
    // These refer into step, so the copies recorded below hold the current position and the parent
    // as grown so far.
    QRectF &grown = step.grown;
    QRectF &inner = step.inner;
    // Every move takes grown's left or top strictly past a colliding rectangle, so the loop ends;
    // a move that makes no progress (non-finite input) stops it instead of spinning.
    auto moveLeft = [&grown](qreal left) {
        const bool progress = left > grown.left();
        grown.moveLeft(left);
        return progress;
    };
    auto moveDown = [&grown](qreal top, qreal left) {
        const bool progress = top > grown.top();
        grown.moveTop(top);
        grown.moveLeft(left);
        return progress;
    };
    QRectF collided;
    for (;;) {
        // Recorded before the look-up, so the final step, the one without a collision, is in the
        // list too.
        if (steps) {
            steps->push_back(step);
        }
        if (!firstCollision(grown, &collided)) {
            break;
        }
        bool progress = false;
        // With an inner area of 500 x 300 at (0, 0) and an item of 200 x 80, a collision with (0,
        // 0, 200, 80) leaves 300 to the right, so left becomes 202. If the next obstacle ends at x
        // 402, only 98 is left there, but 220 remains below, so the item goes to (2, 82).
        if (inner.right() - collided.right() > grown.width()) {
            progress = moveLeft(collided.right() + kPlacementStep);
        } else if (inner.bottom() - collided.bottom() > grown.height()) {
            progress = moveDown(collided.bottom() + kPlacementStep, inner.left() + kPlacementStep);
        } else if (inner.width() <= inner.height()) {
            progress = moveLeft(collided.right() + kPlacementStep);
            inner.setWidth(grown.right() - inner.left());
        } else {
            progress = moveDown(collided.bottom() + kPlacementStep, inner.left() + kPlacementStep);
            inner.setHeight(grown.bottom() - inner.top());
        }
        if (!progress) {
            break;
        }
    }
    return grown;
}

// Steps 1 to 6 of the search: itemRect placed among the existing rectangles, which the caller
// gives through their first-collision look-up and, only where the parent is not valid, their union.
void placeAmongExisting(QRectF &itemRect, const QRectF &parentRect, bool anyExisting, const QMarginsF &margins,
        const FirstCollision &firstCollision, const std::function<QRectF()> &existingUnion)
{
    // Here the item's own position is ignored and only its size counts, since the walk starts at
    // the parent's inner corner.
    if (anyExisting && parentRect.isValid()) {
        itemRect = placeFromStep(firstPlacementStep(itemRect, parentRect, margins), margins, firstCollision, nullptr);
        return;
    }
    itemRect = sizedItemRect(itemRect, parentRect, margins);
    // Without existing rectangles the margins added here are simply removed again below, so a
    // valid item stays where it is.
    QRectF grown = itemRect.marginsAdded(margins);
    if (anyExisting) {
        // Every move takes grown's left or top strictly past a colliding rectangle, so the loop
        // ends; a move that makes no progress (non-finite input) stops it instead of spinning.
        const QRectF all = existingUnion();
        QRectF collided;
        while (firstCollision(grown, &collided)) {
            bool progress = false;
            // There is no usable parent to wrap within, so the item moves along one axis only:
            // right when the existing rectangles form a tall block, otherwise down.
            if (all.height() > all.width()) {
                const qreal left = collided.right() + kPlacementStep;
                progress = left > grown.left();
                grown.moveLeft(left);
            } else {
                const qreal top = collided.bottom() + kPlacementStep;
                progress = top > grown.top();
                grown.moveTop(top);
            }
            if (!progress) {
                break;
            }
        }
    }
    itemRect = grown.marginsRemoved(margins);
}

} // namespace

void findGeometryForRect(
        QRectF &itemRect, QRectF &parentRect, const QList<QRectF> &existingRects, const QMarginsF &margins)
{
    placeAmongExisting(
            itemRect, parentRect, !existingRects.isEmpty(), margins,
            [&existingRects](
                    const QRectF &rect, QRectF *collided) { return isCollided(existingRects, rect, collided); },
            [&existingRects]() { return unitedRects(existingRects); });
    // Must follow the placement, as it reads the new itemRect. The margins go around the union of
    // the item and the existing rectangles, so existing ones outside the parent enlarge it as
    // well.
    parentRect |= (unitedRects(existingRects) | itemRect).marginsAdded(margins);
}

void findGeometryForRect(QRectF &itemRect, const QRectF &parentRect, bool anyExisting, const QMarginsF &margins,
        const FirstCollision &firstCollision, const std::function<QRectF()> &existingUnion)
{
    placeAmongExisting(itemRect, parentRect, anyExisting, margins, firstCollision, existingUnion);
}

PlacementStep firstPlacementStep(const QRectF &itemRect, const QRectF &parentRect, const QMarginsF &margins)
{
    PlacementStep step;
    step.inner = parentRect.marginsRemoved(margins);
    step.grown = sizedItemRect(itemRect, parentRect, margins).marginsAdded(margins);
    // The grown rectangle starts at the inner corner, so the item itself lies one more margin
    // inside: with a parent at (0, 0) and margins of 10, it starts at (20, 20).
    step.grown.moveTopLeft(step.inner.topLeft());
    return step;
}

// The walk works on its own copy of from, and steps is appended to, not cleared first.
QRectF placeFromStep(const PlacementStep &from, const QMarginsF &margins, const FirstCollision &firstCollision,
        std::vector<PlacementStep> *steps)
{
    return walkFromStep(from, firstCollision, steps).marginsRemoved(margins);
}

bool comparePolygones(const QList<QPointF> &first, const QList<QPointF> &second)
{
    if (first.size() != second.size()) {
        return false;
    }
    for (int i = 0; i < first.size(); ++i) {
        const QPointF &a = first.at(i);
        const QPointF &b = second.at(i);
        if (roundHalfAway(a.x()) != roundHalfAway(b.x()) || roundHalfAway(a.y()) != roundHalfAway(b.y())) {
            return false;
        }
    }
    return true;
}

// Turns a nearly axis-parallel line onto the axis about its start point, keeping its length. True
// means the line was changed.
bool alignedLine(QLineF &line, int angleTolerance)
{
    if (line.isNull()) {
        return false;
    }

    const qreal angle = line.angle();
    const qreal ceiled = std::ceil(angle);
    for (const int axis : { 360, 270, 180, 90, 0 }) {
        // An exact match is skipped, so a line already on the axis is not reported as changed. The
        // added 1 is needed because qFuzzyCompare is unsuited to comparing with 0.
        if (qFuzzyCompare(angle + 1, qreal(axis + 1))) {
            continue;
        }
        // Both bounds are exclusive and apply to the angle rounded up: with a tolerance of 5, 85.5
        // becomes 86 and snaps to 90, while 94.3 becomes 95 and does not.
        if (ceiled > axis - angleTolerance && ceiled < axis + angleTolerance) {
            line.setAngle(axis);
            return true;
        }
    }
    return false;
}

// Edges are tried in the order top, right, bottom, left, and the first crossing wins. Use
// intersectPos only when the result is true, since a rejected edge may have written to it as well.
bool intersects(const QRectF &rect, const QLineF &line, QPointF *intersectPos)
{
    if (rect.isNull() || line.isNull()) {
        return false;
    }
    for (const QLineF &edgeLine : detail::crossingEdges(rect)) {
        if (detail::crosses(edgeLine, line, intersectPos)) {
            return true;
        }
    }
    return false;
}

// Tests the segments in order without closing the polygon: no segment joins the last point to the
// first.
bool intersects(const QRectF &rect, const QPolygonF &polygon, QPointF *intersectPos)
{
    for (int i = 1; i < polygon.size(); ++i) {
        if (intersects(rect, QLineF(polygon.at(i - 1), polygon.at(i)), intersectPos)) {
            return true;
        }
    }
    return false;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
bool intersects(const QRectF &rect, const QList<QPointF> &polygon, QPointF *intersectPos)
{
    return intersects(rect, QPolygonF(polygon.toVector()), intersectPos);
}
#endif

QPointF pos(const QList<int> &coordinates)
{
    if (coordinates.size() != 2) {
        return QPointF();
    }
    return QPointF(coordinates.at(0), coordinates.at(1));
}

// The last two numbers are the right and bottom edges, not a size: [10, 20, 110, 70] is 100 wide
// and 50 high.
QRectF rect(const QList<int> &coordinates)
{
    if (coordinates.size() != 4) {
        return QRectF();
    }
    return QRectF(QPointF(coordinates.at(0), coordinates.at(1)), QPointF(coordinates.at(2), coordinates.at(3)));
}

QList<QPointF> polygon(const QList<int> &coordinates)
{
    QList<QPointF> points;
    // An odd count cannot be split into pairs, so the whole list is refused.
    if (coordinates.isEmpty() || coordinates.size() % 2 != 0) {
        return points;
    }
    points.reserve(coordinates.size() / 2);
    for (int i = 0; i < coordinates.size(); i += 2) {
        points.append(QPointF(coordinates.at(i), coordinates.at(i + 1)));
    }
    return points;
}

QList<int> coordinates(const QPointF &point)
{
    // The origin is written as an empty list, which pos reads back as (0, 0).
    if (point.isNull()) {
        return {};
    }
    return { roundHalfAway(point.x()), roundHalfAway(point.y()) };
}

QList<int> coordinates(const QRectF &rect)
{
    if (!rect.isValid()) {
        return {};
    }
    // Edges are rounded, not the size: a left of 0.4 with a width of 10.2 gives 0 and 11.
    return { roundHalfAway(rect.left()), roundHalfAway(rect.top()), roundHalfAway(rect.left() + rect.width()),
        roundHalfAway(rect.top() + rect.height()) };
}

QList<int> coordinates(const QList<QPointF> &points)
{
    QList<int> result;
    result.reserve(points.size() * 2);
    // Unlike the single point, an origin within a polyline is written as 0, 0, so no vertex is
    // lost.
    for (const QPointF &point : points) {
        result.append(roundHalfAway(point.x()));
        result.append(roundHalfAway(point.y()));
    }
    return result;
}

} // namespace geom
} // namespace topohelp
