/*
 * Searches the border of a rectangle for a spot where an item's shape overlaps no obstacle. The
 * constructor picks the starting side and puts three cursors, one per direction, at the same spot;
 * lookup() then steps those that fit the requested direction in turn. A step jumps past an
 * obstacle, turns a corner or both. The winning cursor is remembered in found, which the accessors
 * read, so they give their defaults until lookup() has returned true.
 */
#include "scene/positionlookuphelper.h"

#include <QtMath>

namespace shared {

namespace {
// Distance kept from the box corners.
const QMarginsF kMargins(17, 17, 17, 17);
} // namespace

struct LookupCursor {
    QRectF lastObstacle;
    QPointF position;
    int sideIndex = -1; // not reduced: counts the sides walked
    topohelp::LookupDirection direction = topohelp::LookupDirection::Clockwise;
};

class PositionLookupHelperPrivate
{
public:
    Qt::Alignment sideOfIndex(int index) const
    {
        const int n = sidePaths.size();
        if (n == 0) {
            return Qt::AlignCenter;
        }
        // Wraps an index that has run past either end. With four sides, 5 gives 1 and -5 gives (4
        // - 1) % 4 = 3; the outer % is there for -4, where 4 + 0 would be out of range.
        const int reduced = index >= 0 ? index % n : (n + index % n) % n;
        return sidePaths.at(reduced).first;
    }

    QRectF shapeRect(Qt::Alignment side) const
    {
        for (const auto &entry : sidePaths) {
            if (entry.first == side) {
                return entry.second.boundingRect();
            }
        }
        return QPainterPath().boundingRect();
    }

    bool takesPart(const LookupCursor &cursor) const
    {
        // A cursor is spent after as many sides as there are: starting at 1 of four, the clockwise
        // one tries 1, 2, 3 and 4 (entry 0) and drops out at 5.
        if (sidePaths.isEmpty() || qAbs(cursor.sideIndex - startSideIndex) >= sidePaths.size()) {
            return false;
        }
        if (cursor.direction == direction) {
            return true;
        }
        return direction == topohelp::LookupDirection::Bidirectional
                && (cursor.direction == topohelp::LookupDirection::Clockwise
                        || cursor.direction == topohelp::LookupDirection::CounterClockwise);
    }

    // One step of a cursor; true when it stands on a free place.
    bool step(LookupCursor &cursor) const
    {
        const Qt::Alignment side = sideOfIndex(cursor.sideIndex);
        const QRectF shape = shapeRect(side);
        QRectF rect = shape.translated(cursor.position);

        QRectF obstacle;
        if (topohelp::geom::isCollided(obstacles, rect, &obstacle)) {
            cursor.lastObstacle = obstacle;
            topohelp::LookupDirection moveDirection = cursor.direction;
            // Ascending is turned into a plain turning sense per side, chosen so that the
            // coordinate grows: down the left and right sides, rightwards along the top and
            // bottom.
            if (cursor.direction == topohelp::LookupDirection::Ascending) {
                moveDirection = (side == Qt::AlignLeft || side == Qt::AlignBottom)
                        ? topohelp::LookupDirection::CounterClockwise
                        : topohelp::LookupDirection::Clockwise;
            }
            rect = topohelp::geom::adjustedRect(rect, obstacle, side, moveDirection);
            // Takes the shape's own offset off again: with a shape starting at (-10, -5), a
            // rectangle moved to (90, 45) means position (100, 50).
            cursor.position = rect.topLeft() - shape.topLeft();
        }

        // Getting past one obstacle may land on the next, hence the second test; on false the
        // cursor stays put and its next step deals with that obstacle.
        if (area.contains(cursor.position)) {
            return !topohelp::geom::isCollided(obstacles, shape.translated(cursor.position));
        }

        // Off the end of the side: go round the corner.
        cursor.sideIndex += cursor.direction == topohelp::LookupDirection::CounterClockwise ? -1 : 1;
        const Qt::Alignment newSide = sideOfIndex(cursor.sideIndex);
        // An ascending walk enters the new side at its low end. The other directions need no
        // reset: leaving the top of a 100 by 100 area at x = 130, the align call below clamps to
        // the near end of the right side, (100, 17).
        if (cursor.direction == topohelp::LookupDirection::Ascending) {
            if (newSide == Qt::AlignLeft || newSide == Qt::AlignRight) {
                cursor.position.setY(area.top());
            } else if (newSide == Qt::AlignTop || newSide == Qt::AlignBottom) {
                cursor.position.setX(area.left());
            }
        }
        alignPosWithinRect(area, newSide, cursor.position, kMargins);
        return false;
    }

    // Each pass moves a cursor strictly past an obstacle or round a corner, so a walk round every
    // side past every obstacle needs far fewer passes; the cap only guards against input (such as
    // non-finite coordinates) on which no step makes progress.
    int passLimit() const { return 4 * (sidePaths.size() + 1) * (obstacles.size() + 2) + 16; }

    // sideIndex refers to places in this list, so its order fixes the way round.
    QList<std::pair<Qt::Alignment, QPainterPath>> sidePaths;
    QList<QRectF> obstacles;
    QRectF area;
    // Stays -1 when the nearest side has no entry; sideOfIndex() then starts from the last one.
    int startSideIndex = -1;
    topohelp::LookupDirection direction = topohelp::LookupDirection::Bidirectional;
    LookupCursor cursors[3];
    const LookupCursor *found = nullptr;
};

PositionLookupHelper::PositionLookupHelper(const QList<std::pair<Qt::Alignment, QPainterPath>> &sidePaths,
        const QRectF &area, const QList<QRectF> &obstacles, const QPointF &originPoint,
        topohelp::LookupDirection direction)
    : d(std::make_unique<PositionLookupHelperPrivate>())
{
    d->sidePaths = sidePaths;
    d->area = area;
    d->obstacles = obstacles;
    d->direction = direction;

    const Qt::Alignment startSide = topohelp::geom::getNearestSide(area, originPoint);
    for (int i = 0; i < sidePaths.size(); ++i) {
        if (sidePaths.at(i).first == startSide) {
            d->startSideIndex = i;
            break;
        }
    }

    const topohelp::LookupDirection directions[] = { topohelp::LookupDirection::Clockwise,
        topohelp::LookupDirection::CounterClockwise, topohelp::LookupDirection::Ascending };
    for (int i = 0; i < 3; ++i) {
        LookupCursor &cursor = d->cursors[i];
        cursor.direction = directions[i];
        cursor.sideIndex = d->startSideIndex;
        cursor.position = originPoint;
        alignPosWithinRect(area, d->sideOfIndex(cursor.sideIndex), cursor.position, kMargins);
    }
}

PositionLookupHelper::~PositionLookupHelper() = default;

// Gives the cursors one step per pass, so of two directions the one needing fewer steps wins, and
// clockwise wins a tie. The cursors are not rewound: a second call goes on from where they stand.
bool PositionLookupHelper::lookup()
{
    d->found = nullptr;
    const int limit = d->passLimit();
    for (int pass = 0; pass < limit; ++pass) {
        bool anyTookPart = false;
        for (LookupCursor &cursor : d->cursors) {
            if (!d->takesPart(cursor)) {
                continue;
            }
            anyTookPart = true;
            if (d->step(cursor)) {
                d->found = &cursor;
                return true;
            }
        }
        if (!anyTookPart) {
            return false;
        }
    }
    return false;
}

QPointF PositionLookupHelper::mappedOriginPoint() const
{
    return d->found ? d->found->position : QPointF();
}

Qt::Alignment PositionLookupHelper::side() const
{
    return d->found ? d->sideOfIndex(d->found->sideIndex) : Qt::Alignment(Qt::AlignCenter);
}

// The unreduced indexes can be compared because takesPart() stops a cursor before it gets back to
// its first side.
bool PositionLookupHelper::isSideChanged() const
{
    return d->found && d->found->sideIndex != d->startSideIndex;
}

} // namespace shared

void alignPosWithinRect(const QRectF &rect, Qt::Alignment side, QPointF &pos, QMarginsF margins)
{
    // Margins too large for the side become half of it, rounded down: a height of 21 gives 10 and
    // 10, so the point may lie 10 to 11 below the top.
    if (rect.height() < margins.top() + margins.bottom()) {
        const qreal half = std::floor(rect.height() / 2);
        margins.setTop(half);
        margins.setBottom(half);
    }
    if (rect.width() < margins.left() + margins.right()) {
        const qreal half = std::floor(rect.width() / 2);
        margins.setLeft(half);
        margins.setRight(half);
    }

    const auto clampedY = [&]() {
        return qMax(qMin(pos.y(), rect.top() + rect.height() - margins.bottom()), rect.top() + margins.top());
    };
    const auto clampedX = [&]() {
        return qMax(qMin(pos.x(), rect.left() + rect.width() - margins.right()), rect.left() + margins.left());
    };

    if (side == Qt::AlignLeft) {
        pos = QPointF(rect.left(), clampedY());
    } else if (side == Qt::AlignRight) {
        pos = QPointF(rect.left() + rect.width(), clampedY());
    } else if (side == Qt::AlignTop) {
        pos = QPointF(clampedX(), rect.top());
    } else if (side == Qt::AlignBottom) {
        pos = QPointF(clampedX(), rect.top() + rect.height());
    }
}
