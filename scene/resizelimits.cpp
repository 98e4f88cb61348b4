/*
 * Turns one drag of a grip into the edges it moves, the kind of resize on each axis and the
 * rectangles that follow from it. The constructor derives edges, distances and resize types once;
 * the other methods compute their results from these on demand and leave the original rectangle as
 * it was. The two axes are handled apart, and a corner grip simply uses both. Limits are set after
 * construction and bear on getLimitedRect() and the diagnostic text, while the unlimited
 * rectangles and the resize line ignore them.
 */
#include "scene/resizelimits.h"

#include <QtGlobal>

#include <stdexcept>

namespace shared {
namespace ui {

namespace {

// NoEdge gives an empty string, so in the diagnostic text a limit on an axis without a moving edge
// shows no name after "Edge=".
QString edgeName(ResizeLimits::HorizontalEdge edge)
{
    switch (edge) {
    case ResizeLimits::HorizontalEdge::TopEdge:
        return QStringLiteral("TopEdge");
    case ResizeLimits::HorizontalEdge::BottomEdge:
        return QStringLiteral("BottomEdge");
    case ResizeLimits::HorizontalEdge::NoEdge:
        break;
    }
    return QString();
}

QString edgeName(ResizeLimits::VerticalEdge edge)
{
    switch (edge) {
    case ResizeLimits::VerticalEdge::RightEdge:
        return QStringLiteral("RightEdge");
    case ResizeLimits::VerticalEdge::LeftEdge:
        return QStringLiteral("LeftEdge");
    case ResizeLimits::VerticalEdge::NoEdge:
        break;
    }
    return QString();
}

// Unlike edgeName(), the neutral value has a visible name here.
QString resizeTypeName(ResizeLimits::ResizeType type)
{
    switch (type) {
    case ResizeLimits::ResizeType::Min:
        return QStringLiteral("Min");
    case ResizeLimits::ResizeType::Max:
        return QStringLiteral("Max");
    case ResizeLimits::ResizeType::None:
        break;
    }
    return QStringLiteral("None");
}

// The names of the text form, spelling included.
QString locationName(GripPoint::Location location)
{
    switch (location) {
    case GripPoint::Top:
        return QStringLiteral("Top");
    case GripPoint::Left:
        return QStringLiteral("Left");
    case GripPoint::Bottom:
        return QStringLiteral("Bottom");
    case GripPoint::Right:
        return QStringLiteral("Right");
    case GripPoint::TopLeft:
        return QStringLiteral("TopLeft");
    case GripPoint::BottomLeft:
        return QStringLiteral("BottomLeft");
    case GripPoint::TopRight:
        return QStringLiteral("TopRight");
    case GripPoint::BottomRight:
        return QStringLiteral("BottomRigth");
    case GripPoint::Center:
    case GripPoint::Absolute:
        break;
    }
    return QString();
}

// Growing (Max) drags of the top and left edges, and shrinking (Min) drags of the bottom and
// right edges, go towards smaller coordinates.
bool towardsSmaller(bool isTopOrLeft, ResizeLimits::ResizeType type)
{
    // Expects Min or Max: None would be treated like Min, so getLimitedRect() tests for it before
    // calling. For example, a bottom edge with Min gives false == false, hence true: it moves up.
    return isTopOrLeft == (type == ResizeLimits::ResizeType::Max);
}

// Where a moving edge ends up: it moves once the end point has reached its line, and not past
// the limit.
double movedEdge(double edge, double endCoordinate, double distance, bool smaller, bool limitSet, double limit)
{
    // An end point still short of the edge leaves it alone: a top edge at 100 dragged upwards
    // stays at 100 while the pointer is at 105. Reaching the line exactly is enough to move it.
    if (smaller ? endCoordinate > edge : endCoordinate < edge) {
        return edge;
    }
    // Adds the distance instead of jumping to the end point, which keeps the gap between pointer
    // and edge: with the edge at 100 and a drag from 110 to 90, the result is 80.
    double moved = edge + distance;
    if (limitSet) {
        // The limit is a floor for an edge moving to smaller coordinates and a ceiling for the
        // other way: 80 with a limit of 85 becomes 85.
        moved = smaller ? qMax(moved, limit) : qMin(moved, limit);
    }
    return moved;
}

// Puts the full state of the drag in place of %1 in the message. Being noreturn, it lets the
// corner methods use it as a guard with no return value of their own.
[[noreturn]] void throwMissingCorner(const char *text, const ResizeLimits &limits)
{
    throw std::runtime_error(QString::fromLatin1(text).arg(QString(limits)).toStdString());
}

} // namespace

// The distances come from the parameters, so they do not depend on the order in which the point
// members are initialised.
ResizeLimits::ResizeLimits(GripPoint *grip, const QPointF &start, const QPointF &end, const QRectF &rect)
    : m_gripLocation(grip ? grip->location() : GripPoint::Center)
    , m_startPoint(start)
    , m_endPoint(end)
    , m_horizontalDistance(end.y() - start.y())
    , m_verticalDistance(end.x() - start.x())
    , m_originalRect(rect)
{
    // A side grip sets one edge and a corner grip sets one on each axis. Center and Absolute set
    // none, so both resize types stay None and the rectangle methods for whole boxes return the
    // original unchanged.
    switch (m_gripLocation) {
    case GripPoint::Top:
        m_horizontalEdge = HorizontalEdge::TopEdge;
        break;
    case GripPoint::Bottom:
        m_horizontalEdge = HorizontalEdge::BottomEdge;
        break;
    case GripPoint::Left:
        m_verticalEdge = VerticalEdge::LeftEdge;
        break;
    case GripPoint::Right:
        m_verticalEdge = VerticalEdge::RightEdge;
        break;
    case GripPoint::TopLeft:
        m_horizontalEdge = HorizontalEdge::TopEdge;
        m_verticalEdge = VerticalEdge::LeftEdge;
        break;
    case GripPoint::TopRight:
        m_horizontalEdge = HorizontalEdge::TopEdge;
        m_verticalEdge = VerticalEdge::RightEdge;
        break;
    case GripPoint::BottomLeft:
        m_horizontalEdge = HorizontalEdge::BottomEdge;
        m_verticalEdge = VerticalEdge::LeftEdge;
        break;
    case GripPoint::BottomRight:
        m_horizontalEdge = HorizontalEdge::BottomEdge;
        m_verticalEdge = VerticalEdge::RightEdge;
        break;
    case GripPoint::Center:
    case GripPoint::Absolute:
        break;
    }

    // The sign of the distance means opposite things on opposite edges, since y grows downwards
    // and x to the right. A top left grip dragged from (10, 10) to (4, 15) has dx = -6 and dy = 5:
    // the left edge grows the box (Max) while the top edge shrinks it (Min). A distance of zero
    // gives None for that axis.
    const double dy = m_horizontalDistance;
    const double dx = m_verticalDistance;
    if (m_horizontalEdge == HorizontalEdge::TopEdge) {
        m_horizontalResizeType = dy < 0 ? ResizeType::Max : (dy > 0 ? ResizeType::Min : ResizeType::None);
    } else if (m_horizontalEdge == HorizontalEdge::BottomEdge) {
        m_horizontalResizeType = dy > 0 ? ResizeType::Max : (dy < 0 ? ResizeType::Min : ResizeType::None);
    }
    if (m_verticalEdge == VerticalEdge::LeftEdge) {
        m_verticalResizeType = dx < 0 ? ResizeType::Max : (dx > 0 ? ResizeType::Min : ResizeType::None);
    } else if (m_verticalEdge == VerticalEdge::RightEdge) {
        m_verticalResizeType = dx > 0 ? ResizeType::Max : (dx < 0 ? ResizeType::Min : ResizeType::None);
    }
}

// This and the next seven tests need both the edge and the type, as Max alone does not tell which
// edge moves. A corner grip can satisfy one test per axis at once; an axis without movement
// satisfies none.
bool ResizeLimits::isTopEdgeMaximizing() const
{
    return m_horizontalEdge == HorizontalEdge::TopEdge && m_horizontalResizeType == ResizeType::Max;
}

bool ResizeLimits::isTopEdgeMinimizing() const
{
    return m_horizontalEdge == HorizontalEdge::TopEdge && m_horizontalResizeType == ResizeType::Min;
}

bool ResizeLimits::isBottomEdgeMaximizing() const
{
    return m_horizontalEdge == HorizontalEdge::BottomEdge && m_horizontalResizeType == ResizeType::Max;
}

bool ResizeLimits::isBottomEdgeMinimizing() const
{
    return m_horizontalEdge == HorizontalEdge::BottomEdge && m_horizontalResizeType == ResizeType::Min;
}

bool ResizeLimits::isLeftEdgeMaximizing() const
{
    return m_verticalEdge == VerticalEdge::LeftEdge && m_verticalResizeType == ResizeType::Max;
}

bool ResizeLimits::isLeftEdgeMinimizing() const
{
    return m_verticalEdge == VerticalEdge::LeftEdge && m_verticalResizeType == ResizeType::Min;
}

bool ResizeLimits::isRightEdgeMaximizing() const
{
    return m_verticalEdge == VerticalEdge::RightEdge && m_verticalResizeType == ResizeType::Max;
}

bool ResizeLimits::isRightEdgeMinimizing() const
{
    return m_verticalEdge == VerticalEdge::RightEdge && m_verticalResizeType == ResizeType::Min;
}

// The flag is kept beside the value because no coordinate could serve as "not set". A later call
// replaces the limit; there is no way to clear it.
void ResizeLimits::setHorizontalLimit(double y)
{
    m_horizontalLimit = y;
    m_horizontalLimitSet = true;
}

void ResizeLimits::setVerticalLimit(double x)
{
    m_verticalLimit = x;
    m_verticalLimitSet = true;
}

// Applies the whole distance, whether or not the pointer has reached the edge. With y = 10, height
// 40 and a distance of 5, a top edge gives y = 15 and height 35, a bottom edge gives height 45.
// The rectangle is passed by value, so the caller's one is untouched.
QRectF ResizeLimits::horizontalStep(QRectF rect) const
{
    if (m_horizontalResizeType == ResizeType::None) {
        return rect;
    }
    if (m_horizontalEdge == HorizontalEdge::TopEdge) {
        rect.setY(rect.y() + m_horizontalDistance); // keeps the bottom
    } else if (m_horizontalEdge == HorizontalEdge::BottomEdge) {
        rect.setHeight(rect.height() + m_horizontalDistance);
    }
    return rect;
}

// The same on the x axis; it changes x and width alone, which is why it can be chained with
// horizontalStep() in either order.
QRectF ResizeLimits::verticalStep(QRectF rect) const
{
    if (m_verticalResizeType == ResizeType::None) {
        return rect;
    }
    if (m_verticalEdge == VerticalEdge::LeftEdge) {
        rect.setX(rect.x() + m_verticalDistance); // keeps the right
    } else if (m_verticalEdge == VerticalEdge::RightEdge) {
        rect.setWidth(rect.width() + m_verticalDistance);
    }
    return rect;
}

QRectF ResizeLimits::getUnlimitedRect() const
{
    return verticalStep(horizontalStep(m_originalRect));
}

QRectF ResizeLimits::getUnlimitedHorizontalRect() const
{
    return horizontalStep(m_originalRect);
}

QRectF ResizeLimits::getUnlimitedVerticalRect() const
{
    return verticalStep(m_originalRect);
}

// Works out where the moving edge of each axis ends and rebuilds the rectangle around the edge
// that stays. Without a limit, an inward drag can carry an edge past the opposite one, which gives
// a negative size here too.
QRectF ResizeLimits::getLimitedRect() const
{
    QRectF rect = m_originalRect;
    // The type test keeps None away from towardsSmaller().
    if (m_horizontalResizeType != ResizeType::None && m_horizontalEdge != HorizontalEdge::NoEdge) {
        const bool isTop = m_horizontalEdge == HorizontalEdge::TopEdge;
        const double edge = isTop ? rect.top() : rect.top() + rect.height();
        const double moved = movedEdge(edge, m_endPoint.y(), m_horizontalDistance,
                towardsSmaller(isTop, m_horizontalResizeType), m_horizontalLimitSet, m_horizontalLimit);
        if (isTop) {
            rect.setY(moved);
        } else {
            // The top has not moved in this case, so it is the fixed end to measure from. With top
            // 10, height 40 and a drag from y = 48 to 70, the bottom goes from 50 to 72; a limit
            // of 60 cuts that to 60, and the height becomes 50.
            rect.setHeight(moved - rect.top());
        }
    }
    if (m_verticalResizeType != ResizeType::None && m_verticalEdge != VerticalEdge::NoEdge) {
        const bool isLeft = m_verticalEdge == VerticalEdge::LeftEdge;
        const double edge = isLeft ? rect.left() : rect.left() + rect.width();
        const double moved = movedEdge(edge, m_endPoint.x(), m_verticalDistance,
                towardsSmaller(isLeft, m_verticalResizeType), m_verticalLimitSet, m_verticalLimit);
        if (isLeft) {
            rect.setX(moved);
        } else {
            rect.setWidth(moved - rect.left());
        }
    }
    return rect;
}

QLineF ResizeLimits::getResizeLine() const
{
    const QRectF &r = m_originalRect;
    const double centerX = r.left() + r.width() / 2;
    const double centerY = r.top() + r.height() / 2;
    const double right = r.left() + r.width();
    const double bottom = r.top() + r.height();

    // Stays (0, 0) for Center and Absolute, whose line therefore starts at the origin and not on
    // the box.
    QPointF anchor;
    switch (m_gripLocation) {
    case GripPoint::Top:
        anchor = QPointF(centerX, r.top());
        break;
    case GripPoint::Left:
        anchor = QPointF(r.left(), centerY);
        break;
    case GripPoint::Bottom:
        anchor = QPointF(centerX, bottom);
        break;
    case GripPoint::Right:
        anchor = QPointF(right, centerY);
        break;
    case GripPoint::TopLeft:
        anchor = QPointF(r.left(), r.top());
        break;
    case GripPoint::BottomLeft:
        anchor = QPointF(r.left(), bottom);
        break;
    case GripPoint::TopRight:
        anchor = QPointF(right, r.top());
        break;
    case GripPoint::BottomRight:
        anchor = QPointF(right, bottom);
        break;
    case GripPoint::Center:
    case GripPoint::Absolute:
        break;
    }
    // The names cross over here: the vertical edges move along x, so their distance is the x part.
    // Both parts are kept even for a side grip: the top grip of a 100 by 50 box at (0, 0), dragged
    // by (3, -8), gives a line from (50, 0) to (53, -8).
    return QLineF(anchor, anchor + QPointF(m_verticalDistance, m_horizontalDistance));
}

// Tells which edges of another rectangle the path of the grip crosses, at most one per axis.
std::pair<ResizeLimits::HorizontalEdge, ResizeLimits::VerticalEdge> ResizeLimits::getIntersectedEdges(
        const QRectF &rect) const
{
    const QLineF line = getResizeLine();
    const auto crosses = [&line](const QPointF &from, const QPointF &to) {
        // The crossing has to lie within both segments; one on their extensions does not count.
        // Parallel lines have no intersection, so a path running along an edge does not cross it,
        // and a drag without movement yields NoEdge twice.
        return line.intersects(QLineF(from, to), nullptr) == QLineF::BoundedIntersection;
    };
    const QPointF topLeft(rect.left(), rect.top());
    const QPointF topRight(rect.left() + rect.width(), rect.top());
    const QPointF bottomLeft(rect.left(), rect.top() + rect.height());
    const QPointF bottomRight(rect.left() + rect.width(), rect.top() + rect.height());

    HorizontalEdge horizontal = HorizontalEdge::NoEdge;
    // Order matters when the path runs right through the rectangle: the bottom is reported before
    // the top and, further down, the right before the left.
    if (crosses(bottomLeft, bottomRight)) {
        horizontal = HorizontalEdge::BottomEdge;
    } else if (crosses(topLeft, topRight)) {
        horizontal = HorizontalEdge::TopEdge;
    }
    VerticalEdge vertical = VerticalEdge::NoEdge;
    if (crosses(topRight, bottomRight)) {
        vertical = VerticalEdge::RightEdge;
    } else if (crosses(topLeft, bottomLeft)) {
        vertical = VerticalEdge::LeftEdge;
    }
    return { horizontal, vertical };
}

QRectF ResizeLimits::getUnlimitedTopLeftRect() const
{
    // With both edges growing, p2 lies above and to the left of p1, which makes the width and
    // height below positive.
    if (!isTopEdgeMaximizing() || !isLeftEdgeMaximizing()) {
        throwMissingCorner("ResizeLimits::getUnilimitedTopLeftRect: TopLeftRect does not exist. %1", *this);
    }
    const QLineF line = getResizeLine();
    const QPointF p1 = line.p1();
    const QPointF p2 = line.p2();
    // The moved anchor is the top left corner: an anchor at (10, 10) moved to (4, 7) gives x = 4,
    // y = 7, width 6, height 3.
    return QRectF(p2.x(), p2.y(), p1.x() - p2.x(), p1.y() - p2.y());
}

QRectF ResizeLimits::getUnlimitedTopRightRect() const
{
    if (!isTopEdgeMaximizing() || !isRightEdgeMaximizing()) {
        throwMissingCorner("ResizeLimits::getUnlimitedTopRightRect: TopRightRect does not exist. %1", *this);
    }
    const QLineF line = getResizeLine();
    const QPointF p1 = line.p1();
    const QPointF p2 = line.p2();
    // The left comes from the anchor and the top from its moved position: (50, 10) moved to (58,
    // 6) gives x = 50, y = 6, width 8, height 4.
    return QRectF(p1.x(), p2.y(), p2.x() - p1.x(), p1.y() - p2.y());
}

QRectF ResizeLimits::getUnlimitedBottomRightRect() const
{
    if (!isBottomEdgeMaximizing() || !isRightEdgeMaximizing()) {
        throwMissingCorner("ResizeLimits::getUnlimitedBottomRightRect: BottomRightRect does not exist. %1", *this);
    }
    const QLineF line = getResizeLine();
    const QPointF p1 = line.p1();
    const QPointF p2 = line.p2();
    // Here the original anchor is the top left corner, as the drag goes down and to the right.
    return QRectF(p1.x(), p1.y(), p2.x() - p1.x(), p2.y() - p1.y());
}

QRectF ResizeLimits::getUnlimitedBottomLeftRect() const
{
    if (!isBottomEdgeMaximizing() || !isLeftEdgeMaximizing()) {
        throwMissingCorner("ResizeLimits::getUnlimitedBottomLeftRect: BottomLeftRect does not exists. %1", *this);
    }
    const QLineF line = getResizeLine();
    const QPointF p1 = line.p1();
    const QPointF p2 = line.p2();
    // Mirror image of the top right case: (10, 40) moved to (4, 45) gives x = 4, y = 40, width 6,
    // height 5.
    return QRectF(p2.x(), p1.y(), p1.x() - p2.x(), p2.y() - p1.y());
}

// The conversion is implicit, so a ResizeLimits can be passed wherever a QString is expected.
ResizeLimits::operator QString() const
{
    const QRectF &r = m_originalRect;
    // The second pair is the bottom right corner, not the size.
    const QString rect = QStringLiteral("(%1, %2), (%3, %4)")
                                 .arg(r.left())
                                 .arg(r.top())
                                 .arg(r.left() + r.width())
                                 .arg(r.top() + r.height());
    const QString types = QStringLiteral(" ResizeType: (vertical=%1, horizontal=%2)")
                                  .arg(resizeTypeName(m_verticalResizeType), resizeTypeName(m_horizontalResizeType));
    const QLineF line = getResizeLine();
    const QString movement = QStringLiteral("Movement: (start=(%1, %2) stop=(%3, %4))")
                                     .arg(line.x1())
                                     .arg(line.y1())
                                     .arg(line.x2())
                                     .arg(line.y2());
    // The stored value means nothing until a limit is set, so the flag chooses the text. Limits
    // print with six significant digits: 1234567 appears as 1.23457e+06.
    const QString horizontal = m_horizontalLimitSet
            ? QStringLiteral("Horizontal: Edge=%1 Limit=%2")
                      .arg(edgeName(m_horizontalEdge), QString::number(m_horizontalLimit, 'g', 6))
            : QStringLiteral(" (No horizontal limit)");
    const QString vertical = m_verticalLimitSet
            ? QStringLiteral("Vertical: Edge=%1 Limit=%2")
                      .arg(edgeName(m_verticalEdge), QString::number(m_verticalLimit, 'g', 6))
            : QStringLiteral(" (No vertical limit)");
    const QString distances = QStringLiteral("horizontalDistance=%1 verticalDistance=%2")
                                      .arg(m_horizontalDistance)
                                      .arg(m_verticalDistance);
    // One arg() call with all the strings fills the places in a single pass, so inserted text is
    // not searched for place markers again.
    return QStringLiteral("ResizeLimits: OriginalRect=%1  GripPoint=%2  %3 %4 %5 %6")
            .arg(rect, locationName(m_gripLocation), types, movement, horizontal + vertical, distances);
}

// A NaN value fails both comparisons and so counts as inside; with lower above upper, every
// ordinary number counts as outside.
bool isNotBetween(double value, double lower, double upper)
{
    return value < lower || value > upper;
}

} // namespace ui
} // namespace shared
