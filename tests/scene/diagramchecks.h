#pragma once

#include <QRectF>
#include <QStringList>

namespace gestureharness {

class GestureDiagram;

// Where the scene does not show what the model holds, a stored route does not end at its
// interfaces' stored points, a route the router gave leaves the axes, or two interfaces of
// one box share a spot; empty when none.
QStringList disagreements(const GestureDiagram &diagram);

// Nested boxes whose stored rectangle leaves their parent's shrunk by the margin (22) or comes
// within it of a sibling although a place keeping both exists; those without such a place go
// to unplaceable instead.
QStringList misplacedBoxes(const GestureDiagram &diagram, QStringList *unplaceable);

// Pairs of sibling boxes (top-level boxes among themselves too) whose stored rectangles overlap
// or coincide: whatever a step did, no box may hide another.
QStringList overlappingSiblings(const GestureDiagram &diagram);

// Whether the named box may take the rectangle (as the model holds the others): the margin
// (22 units, as the scene keeps) inside its parent, from its siblings, around its nested boxes.
bool mayTake(const GestureDiagram &diagram, const QString &name, const QRectF &rect, qreal margin = 22);

} // namespace gestureharness
