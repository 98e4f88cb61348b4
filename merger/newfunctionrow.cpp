#include "merger/newfunctionrow.h"

#include "merger/borderplaces.h"
#include "merger/movedcontent.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivcomment.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include "entitycore/veobject.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace fendrill {

namespace {

constexpr qreal kGap = 300.0;
constexpr QSizeF kUnplacedBoxSize(100.0, 50.0);

} // namespace

NewFunctionRow::NewFunctionRow(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &targetTopLevel)
{
    qreal maxRight = 0.0;
    qreal minTop = 0.0;
    const auto extend = [&maxRight, &minTop](const ivm::IVObject *object) {
        // The box as the file gives it: coordinates() reads another key for a view's root object.
        const QString text = object->entityAttributeValue(QStringLiteral("Korvo::coordinates")).toString();
        const QRectF rect = topohelp::geom::rect(shared::VEObject::coordinatesFromString(text));
        maxRight = std::max(maxRight, rect.right());
        minTop = std::min(minTop, rect.top());
    };
    if (!targetTopLevel.isEmpty()) {
        // The least positive value: boxes left of the origin count as 0, so the row never starts left
        // of the gap.
        maxRight = std::numeric_limits<qreal>::min();
        minTop = std::numeric_limits<qreal>::max();
        for (const ivm::IVFunctionType *function : targetTopLevel) {
            extend(function);
        }
        if (maxRight == std::numeric_limits<qreal>::min()) {
            maxRight = 0.0;
        }
        if (minTop == std::numeric_limits<qreal>::max()) {
            minTop = 0.0;
        }
    }
    const QList<ivm::IVComment *> comments = target.allObjectsByType<ivm::IVComment>();
    for (const ivm::IVComment *comment : comments) {
        extend(comment);
    }
    m_right = maxRight;
    m_top = minTop;
}

void NewFunctionRow::sortByLeftEdge(QList<ivm::IVFunctionType *> &functions)
{
    // Each left edge is read once, not per comparison.
    std::vector<std::pair<qreal, ivm::IVFunctionType *>> byLeft;
    byLeft.reserve(size_t(functions.size()));
    for (ivm::IVFunctionType *function : qAsConst(functions)) {
        byLeft.emplace_back(functionRect(function).left(), function);
    }
    std::stable_sort(
            byLeft.begin(), byLeft.end(), [](const auto &lhs, const auto &rhs) { return lhs.first < rhs.first; });
    for (int i = 0; i < functions.size(); ++i) {
        functions[i] = byLeft[size_t(i)].second;
    }
}

void NewFunctionRow::place(ivm::IVFunctionType *function)
{
    const QList<ivm::IVInterface *> unplaced = interfacesWithoutPlace(function);
    const QRectF rect = functionRect(function);
    // Without a box of its own it gets the smallest the editor draws, grown until its interfaces
    // fit on its border, so that it is written with one and its interfaces stand on it, as the
    // next run reads them.
    const bool boxed = rect.width() > 0 && rect.height() > 0;
    const QSizeF size = boxed ? rect.size() : BorderPlaces::sizeFor(unplaced.size(), kUnplacedBoxSize);
    const qreal x = m_right + kGap;
    const QPointF offset(x - rect.left(), m_top - rect.top());
    shiftInterfaces(function, offset, true);
    function->setCoordinates(topohelp::geom::coordinates(QRectF(QPointF(x, m_top), size)));
    if (boxed) {
        moveHeldContent(function, offset.toPoint());
    } else {
        // Those placed as on a box at the origin go onto the border; the others along it.
        const QList<ivm::IVInterface *> interfaces = function->interfaces();
        for (ivm::IVInterface *iface : interfaces) {
            if (!iface->coordinates().isEmpty()) {
                iface->alignToParentFunction();
            }
        }
        placeAlongBorder(function, unplaced);
    }
    m_right = m_right + kGap + size.width();
}

} // namespace fendrill
