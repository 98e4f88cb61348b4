/*
 * Stateless helpers that diagram items and their editors call for outlines, guide lines, hit
 * lookup, placement, text and box checks. Everything is worked out from the arguments and the
 * scene as it stands at the call. The lookups ask the scene for candidates and then filter them by
 * item type. The box checks compare scene rectangles, keeping a margin between a box and its
 * parent, nested items or siblings. Snapping goes through the scene's first view, so its grid
 * settings decide the result. Missing input mostly yields a neutral answer: null, false, an empty
 * list or the value unchanged.
 */
#include "scene/graphicsviewutils.h"

#include "geometry/geometry.h"
#include "scene/graphicsviewbase.h"
#include "scene/siblingboxes.h"
#include "scene/positionlookuphelper.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/verectgraphicsitem.h"

#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <limits>

namespace shared {
namespace graphicsviewutils {

namespace {

// Side of the probe square that findGeometryForPoint tests for collisions.
constexpr qreal kPlacementProbeSide = 20.0;

QPen helperPen()
{
    // The pen is not cosmetic, so its width of 1 is in item units and scales with the zoom.
    QPen pen(QBrush(Qt::gray), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// The line becomes a child of the given parent, which then deletes it. With a null parent the
// caller owns it.
QGraphicsLineItem *helperLine(const QLineF &line, QGraphicsItem *parent)
{
    auto *item = new QGraphicsLineItem(parent);
    item->setPen(helperPen());
    item->setLine(line);
    return item;
}

} // namespace

// Builds a rectangle around the line reaching width to either side, so it is twice width thick.
// For (0,0)-(10,0) and width 3 the offset is (0,3), giving the corners (0,3), (10,3), (10,-3) and
// (0,-3).
QPainterPath lineShape(const QLineF &line, double width)
{
    const QPointF delta = line.p2() - line.p1();
    QLineF normal(QPointF(0, 0), QPointF(delta.y(), -delta.x()));
    // A line of no length has no direction to scale: the offset stays zero and the path collapses
    // onto the point.
    if (line.length() > 0) {
        normal.setLength(width);
    }
    const QPointF offset = -normal.p2();

    QPainterPath path;
    path.moveTo(line.p1() + offset);
    path.lineTo(line.p2() + offset);
    path.lineTo(line.p2() - offset);
    path.lineTo(line.p1() - offset);
    return path;
}

// Walks clockwise round an octagon and back to its start. A 100 by 50 rect at the origin with cut
// 10 runs from (10,0) to (90,0), then (100,10). The cut is not bounded here, so beyond half the
// shorter side the edges cross.
QPainterPath edgeCuttedRectShape(const QRectF &rect, double cut)
{
    QPainterPath path;
    path.moveTo(rect.left() + cut, rect.top());
    path.lineTo(rect.right() - cut, rect.top());
    path.lineTo(rect.right(), rect.top() + cut);
    path.lineTo(rect.right(), rect.bottom() - cut);
    path.lineTo(rect.right() - cut, rect.bottom());
    path.lineTo(rect.left() + cut, rect.bottom());
    path.lineTo(rect.left(), rect.bottom() - cut);
    path.lineTo(rect.left(), rect.top() + cut);
    path.lineTo(rect.left() + cut, rect.top());
    return path;
}

// The height y is in the parent's coordinates, or the scene's without a parent.
QGraphicsLineItem *horizontalHelper(double y, QGraphicsItem *parent)
{
    return helperLine(QLineF(-kHelperLineExtent, y, kHelperLineExtent, y), parent);
}

QGraphicsLineItem *verticalHelper(double x, QGraphicsItem *parent)
{
    return helperLine(QLineF(x, -kHelperLineExtent, x, kHelperLineExtent), parent);
}

QGraphicsItem *nearestItem(
        const QGraphicsScene *scene, const QRectF &area, const QList<int> &acceptableTypes, DistanceCondition condition)
{
    if (!scene) {
        return nullptr;
    }
    const QList<QGraphicsItem *> candidates = scene->items(area, Qt::IntersectsItemShape, Qt::DescendingOrder);
    if (candidates.isEmpty()) {
        return nullptr;
    }
    const QPointF center = area.center();
    // A lone candidate skips the distance comparison, but counts only if its bounding rect
    // contains the centre, whatever the condition.
    if (candidates.size() == 1) {
        QGraphicsItem *item = candidates.first();
        const bool contains = item->sceneBoundingRect().contains(center);
        return contains && acceptableTypes.contains(item->type()) ? item : nullptr;
    }

    QGraphicsItem *best = nullptr;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    for (QGraphicsItem *item : candidates) {
        if (!acceptableTypes.isEmpty() && !acceptableTypes.contains(item->type())) {
            continue;
        }
        const QRectF rect = item->sceneBoundingRect();
        // Distance to the closest of the four edge lines, so a centre deep inside a large item is
        // far from it.
        qreal distance = qMin(qMin(qAbs(rect.left() - center.x()), qAbs(rect.right() - center.x())),
                qMin(qAbs(rect.top() - center.y()), qAbs(rect.bottom() - center.y())));
        // Negating puts a containing item ahead of one outside: 30 from its nearest edge it scores
        // -30 and beats an outside item at 2.
        if (condition == DistanceCondition::ContainingFirst && rect.contains(center)) {
            distance = -distance;
        }
        // On a tie the earlier candidate stays, which is the one higher in the stacking order.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = item;
        }
    }
    return best;
}

QGraphicsItem *nearestItem(const QGraphicsScene *scene, const QPointF &center, double side,
        const QList<int> &acceptableTypes, DistanceCondition condition)
{
    QRectF area(0, 0, side, side);
    area.moveCenter(center);
    return nearestItem(scene, area, acceptableTypes, condition);
}

// Takes the topmost item of an accepted type at the point. An empty type list matches nothing
// here.
QGraphicsItem *nearestItem(const QGraphicsScene *scene, const QPointF &pos, const QList<int> &acceptableTypes)
{
    if (!scene) {
        return nullptr;
    }
    const QList<QGraphicsItem *> items = scene->items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (acceptableTypes.contains(item->type())) {
            return item;
        }
    }
    return nullptr;
}

// Keeps the point if a small square around it is free, and otherwise looks for a free place along
// the sides of boundingArea. The point is both input and result, and stays as it was if the area
// is empty or the lookup fails.
void findGeometryForPoint(
        QPointF &point, const QRectF &boundingArea, const QList<QRectF> &existingRects, const QMarginsF &margins)
{
    Q_UNUSED(margins)

    if (!(point.isNull() && existingRects.isEmpty())) {
        // A null point with no existing rects skips this test and goes straight to the lookup.
        // Otherwise the probe is centred on the point: for (50,50) it covers 40 to 60 both ways.
        QRectF probe(0, 0, kPlacementProbeSide, kPlacementProbeSide);
        probe.moveCenter(point);
        if (!topohelp::geom::isCollided(existingRects, probe)) {
            return;
        }
    }
    if (boundingArea.width() <= 0 || boundingArea.height() <= 0) {
        return;
    }

    // The square is centred on its own origin, so the same path serves for each side.
    const qreal half = topohelp::kInterfaceBaseLength / 2;
    QPainterPath itemPath;
    itemPath.addRect(-half, -half, topohelp::kInterfaceBaseLength, topohelp::kInterfaceBaseLength);
    QList<std::pair<Qt::Alignment, QPainterPath>> sidePaths;
    for (const Qt::Alignment side : topohelp::kRectSides) {
        sidePaths.append({ side, itemPath });
    }
    PositionLookupHelper helper(
            sidePaths, boundingArea, existingRects, point, topohelp::LookupDirection::Bidirectional);
    if (helper.lookup()) {
        point = helper.mappedOriginPoint();
    }
}

void drawText(QPainter *painter, const QRectF &rect, const QString &text, double margin)
{
    if (!painter) {
        return;
    }
    const qreal availableWidth = rect.width() - 2 * margin;
    const qreal heightLimit = rect.height() - margin;
    const QFont font = painter->font();
    const QFontMetricsF metrics(font);
    qreal y = margin;

    // QTextLayout does not break at a newline character, so each paragraph gets its own layout
    // while y runs on across them.
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString &part : parts) {
        QTextLayout layout(part, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the next
            // line is created.
            line.setLineWidth(availableWidth);
        }
        layout.endLayout();

        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (y + line.height() > heightLimit) {
                // The last line takes all that remains of its paragraph, elided if too wide. Later
                // paragraphs are dropped.
                const QString rest = metrics.elidedText(part.mid(line.textStart()), Qt::ElideRight, availableWidth);
                // Drawing a string positions its baseline, hence the added ascent; QTextLine::draw
                // below starts from the top.
                painter->drawText(QPointF(rect.left() + margin, rect.top() + y + metrics.ascent()), rest);
                return;
            }
            // draw adds the line's position within its layout; subtracting it leaves y as the only
            // vertical offset.
            line.draw(painter, QPointF(rect.left() + margin, rect.top() + y - line.y()));
            y += line.height();
        }
    }
}

namespace {

bool isBox(const QGraphicsItem *item)
{
    return item && qobject_cast<const ui::VERectGraphicsItem *>(item->toGraphicsObject());
}

QRectF shrunk(const QRectF &rect, qreal margin)
{
    return rect.adjusted(margin, margin, -margin, -margin);
}

} // namespace

// Whether the item may take rect, in scene coordinates. A box with a parent must stay inside the
// parent less the margin; a top-level box must still enclose its nested items with that margin.
// Other items pass with any non-empty rect.
bool isBounded(const QGraphicsItem *item, const QRectF &rect)
{
    if (!item || rect.width() <= 0 || rect.height() <= 0) {
        return false;
    }
    const auto *box = qobject_cast<const ui::VERectGraphicsItem *>(item->toGraphicsObject());
    if (!box) {
        return true;
    }
    if (const QGraphicsItem *parent = item->parentItem()) {
        return topohelp::geom::isRectBounded(shrunk(parent->sceneBoundingRect(), kBoxMargin), rect);
    }
    return topohelp::geom::isRectBounded(shrunk(rect, kBoxMargin), box->nestedItemsSceneBoundingRect());
}

QList<QRectF> siblingItemsRects(const QGraphicsItem *item)
{
    QList<QRectF> rects;
    if (!item || !item->scene()) {
        return rects;
    }
    // Without a parent the list is the whole scene, nested items included, so the parent
    // comparison below is what limits it to siblings.
    const QList<QGraphicsItem *> candidates =
            item->parentItem() ? item->parentItem()->childItems() : item->scene()->items(Qt::DescendingOrder);
    for (const QGraphicsItem *candidate : candidates) {
        if (candidate != item && candidate->parentItem() == item->parentItem() && isBox(candidate)) {
            rects.append(candidate->sceneBoundingRect());
        }
    }
    return rects;
}

bool isCollided(const QGraphicsItem *item, const QRectF &rect)
{
    if (!item || rect.width() <= 0 || rect.height() <= 0) {
        return false;
    }
    // Growing the rect makes a sibling closer than the margin count as a collision, even without
    // overlap.
    const QRectF grown = rect.adjusted(-kBoxMargin, -kBoxMargin, kBoxMargin, kBoxMargin);
    return ui::siblingboxes::anyIntersecting(item, grown);
}

QPointF snappedPoint(QGraphicsScene *scene, const QPointF &point)
{
    if (!scene) {
        return point;
    }
    const QList<QGraphicsView *> views = scene->views();
    if (views.isEmpty()) {
        return point;
    }
    // Only the first view is asked; if it is of another class, the point stays unsnapped.
    if (auto *view = qobject_cast<ui::GraphicsViewBase *>(views.first())) {
        return view->snappedPoint(point);
    }
    return point;
}

// Snaps the two corners rather than the size, so the size can change. On a grid of 10, a span from
// 4 to 16 becomes 0 to 20, and one from 11 to 13 collapses to nothing.
QRectF snappedRect(QGraphicsScene *scene, const QRectF &rect)
{
    const QPointF topLeft = snappedPoint(scene, rect.topLeft());
    const QPointF bottomRight = snappedPoint(scene, QPointF(rect.left() + rect.width(), rect.top() + rect.height()));
    return QRectF(topLeft, bottomRight);
}

// Connections rank above end points, and both above other items, which rank by nesting depth: a
// top-level item gets 0, its child 1. The two constants leave room for any realistic depth. The
// item must not be null, as its parents are walked.
int showingOrder(QGraphicsItem *item)
{
    if (itemCast<ui::VEConnectionGraphicsItem>(item)) {
        return 1 << 16;
    }
    if (itemCast<ui::VEConnectionEndPointGraphicsItem>(item)) {
        return 1 << 15;
    }
    int depth = 0;
    for (QGraphicsItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        ++depth;
    }
    return depth;
}

} // namespace graphicsviewutils
} // namespace shared
