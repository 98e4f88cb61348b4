#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>

namespace ivm {
class IVFunctionType;
class IVInterface;
class IVModel;
class IVObject;
} // namespace ivm

namespace fendrill {

class MergeRun;

// Moves everything the function holds, at any depth, by the offset its box moves by: nested
// functions and their interfaces, interface groups, comments and the routes of connections, so
// that the content keeps its place within the box. The function's own box and interfaces are
// the caller's to place; objects without a position of their own stay without.
void moveHeldContent(ivm::IVFunctionType *function, const QPoint &offset);

// Moves the function's own interfaces by the offset; with placedOnly, those without a position
// of their own stay without.
void shiftInterfaces(ivm::IVFunctionType *function, const QPointF &offset, bool placedOnly = false);
// Puts the function's own interfaces on the border of its box.
void alignInterfaces(ivm::IVFunctionType *function);
// The function's own interfaces without a position of their own, in the order read.
QList<ivm::IVInterface *> interfacesWithoutPlace(const ivm::IVFunctionType *function);
// Puts the given interfaces of the function along the border of its box, one after another
// (BorderPlaces), clear of its other interfaces.
void placeAlongBorder(ivm::IVFunctionType *function, const QList<ivm::IVInterface *> &interfaces);

// Adds the object to the model, after everything a function holds; the run is told of each
// connection added. The model's objects of the same ids have left before (HeldObjectDisplacer).
void addWithContent(ivm::IVModel &model, ivm::IVObject *object, MergeRun &run);

} // namespace fendrill
