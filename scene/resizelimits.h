#pragma once

#include "scene/grippoint.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <utility>

namespace shared {
namespace ui {

/*!
 * One step of a resize drag of a box: which edges move, whether the box grows or shrinks on
 * each axis, and the resulting rectangle, optionally with a line per axis that the moving edge
 * may not pass. A horizontal edge (top, bottom) moves vertically: its distance is a difference
 * of y, its limit a y coordinate; a vertical edge (left, right) the other way round.
 */
class ResizeLimits
{
public:
    enum class HorizontalEdge
    {
        TopEdge = 0,
        BottomEdge = 1,
        NoEdge = 2,
    };
    enum class VerticalEdge
    {
        RightEdge = 0,
        LeftEdge = 1,
        NoEdge = 2,
    };
    enum class ResizeType
    {
        Min = 0, // the edge moves inwards
        Max = 1, // the edge moves outwards
        None = 2,
    };

    // The grip is read for its location only; a null grip counts as a mover.
    ResizeLimits(GripPoint *grip, const QPointF &start, const QPointF &end, const QRectF &rect);

    double getHorizontalDistance() const { return m_horizontalDistance; }
    double getVerticalDistance() const { return m_verticalDistance; }
    HorizontalEdge getHorizontalEdge() const { return m_horizontalEdge; }
    VerticalEdge getVerticalEdge() const { return m_verticalEdge; }
    ResizeType getHorizontalResizeType() const { return m_horizontalResizeType; }
    ResizeType getVerticalResizeType() const { return m_verticalResizeType; }
    bool isHorizontalLimitSet() const { return m_horizontalLimitSet; }
    bool isVerticalLimitSet() const { return m_verticalLimitSet; }
    // 42 while no limit is set.
    double getHorizontalLimit() const { return m_horizontalLimit; }
    double getVerticalLimit() const { return m_verticalLimit; }

    bool isTopEdgeMaximizing() const;
    bool isTopEdgeMinimizing() const;
    bool isBottomEdgeMaximizing() const;
    bool isBottomEdgeMinimizing() const;
    bool isLeftEdgeMaximizing() const;
    bool isLeftEdgeMinimizing() const;
    bool isRightEdgeMaximizing() const;
    bool isRightEdgeMinimizing() const;

    // Any value is stored, also one on the wrong side of its edge.
    void setHorizontalLimit(double y);
    void setVerticalLimit(double x);

    // Not normalised: a drag past the opposite edge gives a negative size.
    QRectF getUnlimitedRect() const;
    QRectF getUnlimitedHorizontalRect() const;
    QRectF getUnlimitedVerticalRect() const;
    // The rectangle the box takes: an edge moves once the drag has reached its line, and not
    // past the axis's limit.
    QRectF getLimitedRect() const;

    // From the grip's anchor on the original rectangle to the anchor moved by the drag.
    QLineF getResizeLine() const;
    std::pair<HorizontalEdge, VerticalEdge> getIntersectedEdges(const QRectF &rect) const;

    // The rectangle a growing corner sweeps. Throw std::runtime_error when that corner does not
    // grow on both of its edges.
    QRectF getUnlimitedTopLeftRect() const;
    QRectF getUnlimitedTopRightRect() const;
    QRectF getUnlimitedBottomRightRect() const;
    QRectF getUnlimitedBottomLeftRect() const;

    // For diagnostics.
    operator QString() const;

private:
    QRectF horizontalStep(QRectF rect) const;
    QRectF verticalStep(QRectF rect) const;

    GripPoint::Location m_gripLocation = GripPoint::Center;
    QPointF m_startPoint;
    QPointF m_endPoint;
    double m_horizontalDistance = 0;
    double m_verticalDistance = 0;
    QRectF m_originalRect;
    HorizontalEdge m_horizontalEdge = HorizontalEdge::NoEdge;
    ResizeType m_horizontalResizeType = ResizeType::None;
    bool m_horizontalLimitSet = false;
    double m_horizontalLimit = 42;
    VerticalEdge m_verticalEdge = VerticalEdge::NoEdge;
    ResizeType m_verticalResizeType = ResizeType::None;
    bool m_verticalLimitSet = false;
    double m_verticalLimit = 42;
};

// True when value lies outside [lower, upper]; the bounds count as inside.
bool isNotBetween(double value, double lower, double upper);

} // namespace ui
} // namespace shared
