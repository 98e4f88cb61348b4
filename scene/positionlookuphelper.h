#pragma once

#include "geometry/geometry.h"

#include <QList>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <utility>

namespace shared {

class PositionLookupHelperPrivate;

/*!
 * Finds a free place for a small item sitting on the border of a box: starts on the side nearest
 * to the wanted point, walks along the border past the obstacles in the requested direction(s),
 * turns at the corners and stops at the first place where the item overlaps nothing.
 * Built, asked once with lookup(), read and dropped.
 */
class PositionLookupHelper
{
public:
    // sidePaths: the item's shape on each side, relative to its position, in clockwise order of
    // the sides (Left, Top, Right, Bottom). Everything is in the coordinates of area.
    PositionLookupHelper(const QList<std::pair<Qt::Alignment, QPainterPath>> &sidePaths, const QRectF &area,
            const QList<QRectF> &obstacles, const QPointF &originPoint, topohelp::LookupDirection direction);
    ~PositionLookupHelper();

    PositionLookupHelper(const PositionLookupHelper &) = delete;
    PositionLookupHelper &operator=(const PositionLookupHelper &) = delete;

    bool lookup();

    // (0, 0) when no place was found.
    QPointF mappedOriginPoint() const;
    // Qt::AlignCenter when no place was found.
    Qt::Alignment side() const;
    bool isSideChanged() const;

private:
    std::unique_ptr<PositionLookupHelperPrivate> const d;
};

} // namespace shared

// Moves pos onto the given side of rect, kept the margins away from the corners; a rectangle
// too small for the margins halves them. Any other side leaves pos alone.
void alignPosWithinRect(const QRectF &rect, Qt::Alignment side, QPointF &pos, QMarginsF margins);
