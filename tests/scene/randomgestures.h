#pragma once

#include "gesturestep.h"

#include <QList>
#include <QString>

class QRandomGenerator;

namespace gestureharness {

class GestureDiagram;

// A random box move, resize, end-grip drag or bend-point drag; a step of no kind when the
// chosen item offers nothing to press.
Step randomGesture(GestureDiagram &diagram, QRandomGenerator &random);

// A rectangle near the named box's own that another editor may give it: mostly one within the
// rules (inside the parent, off the siblings, around the children), now and then one closer than
// the scene's margin; empty when the one drawn breaks even that.
QList<int> randomPlace(const GestureDiagram &diagram, QRandomGenerator &random, const QString &name);

// A random change outside commands: a reload, a rename, a connection added or removed, or a box
// moved or resized.
Step randomChange(GestureDiagram &diagram, QRandomGenerator &random, int *added);

// Now and then something breaking into the gesture after its first move, and what it concerns;
// every input a user has when allInputs is set.
void drawBreakIn(Step *gesture, const GestureDiagram &diagram, QRandomGenerator &random, bool allInputs);

} // namespace gestureharness
