/*
 * Places a box from its entity's coordinates and reports the box's scene corners back as
 * change-command parameters. Along the way the overridden hooks count or record their calls in
 * public members, which a test reads or sets directly. The point class reuses all of this and
 * differs in its type number alone.
 */
#pragma once

// Small concrete diagram items over any model object: a box whose geometry is the entity's
// rectangle (left, top, right, bottom in scene coordinates), recording what the base calls.

#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/veinteractiveobject.h"

#include <QGraphicsItem>
#include <QStringList>

namespace testsupport {

class TestBox : public shared::ui::VEInteractiveObject
{
    Q_OBJECT

public:
    enum
    {
        // Must differ from the number of TestPoint, since type() is how the two are told apart.
        Type = QGraphicsItem::UserType + 10
    };

    explicit TestBox(shared::VEObject *entity, QGraphicsItem *parent = nullptr,
            shared::ColorManager::HandledColors kind = shared::ColorManager::FunctionRegular)
        : VEInteractiveObject(entity, parent)
        , m_kind(kind)
    {
    }

    int type() const override { return Type; }
    shared::ColorManager::HandledColors handledColorType() const override { return m_kind; }
    int selectionZValue(bool selected) const override { return selected ? 2 : 1; }

    void updateFromEntity() override
    {
        // Counted before the null check, so a call on a box without an entity shows up too.
        ++fromEntityCount;
        if (!entity()) {
            return;
        }
        const QRectF rect = topohelp::geom::rect(entity()->coordinates());
        const QPointF scenePos = rect.topLeft();
        // setPos() takes parent coordinates while the entity holds scene coordinates. Under an
        // unrotated parent at scene (5, 5), a left top of (10, 20) becomes the position (5, 15).
        setPos(parentItem() ? parentItem()->mapFromScene(scenePos) : scenePos);
        // The local rectangle starts at the origin because the position already carries the
        // offset: 10, 20, 110, 70 gives a size of 100 by 50.
        setBoundingRect(QRectF(QPointF(0, 0), rect.size()));
    }
    bool doLayout() override { return false; }

    QList<std::pair<shared::VEObject *, QList<QPointF>>> prepareChangeCoordinatesCommandParams() const override
    {
        QList<std::pair<shared::VEObject *, QList<QPointF>>> params;
        const QRectF rect = sceneBoundingRect();
        params.append({ entity(), { rect.topLeft(), rect.bottomRight() } });
        // Repeats the box's own entry on request: 3 gives three equal entries, while 1, 0 or less
        // leaves the single one.
        for (int i = 1; i < ownEntryRepeats; ++i) {
            params.append(params.first());
        }
        // The box's own entries come first and those of the base class follow.
        return params + VEInteractiveObject::prepareChangeCoordinatesCommandParams();
    }

    void showHelperLines(bool show) override { helperLines.append(show); }
    void applyColorScheme() override
    {
        ++colourRuns;
        VEInteractiveObject::applyColorScheme();
    }

    int fromEntityCount = 0;
    int colourRuns = 0;
    int ownEntryRepeats = 1;
    QList<bool> helperLines;
    QStringList moves;

protected:
    void updateTextPosition() override { ++textPositionUpdates; }
    void onManualMoveStart(shared::ui::GripPoint *, const QPointF &at) override
    {
        // Positions are kept as text, so a start at (10, 20) reads "start 10 20"; the grip point
        // is not recorded.
        moves << QStringLiteral("start %1 %2").arg(at.x()).arg(at.y());
    }
    void onManualMoveProgress(shared::ui::GripPoint *, const QPointF &from, const QPointF &to) override
    {
        moves << QStringLiteral("progress %1 %2 %3 %4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y());
    }
    void onManualMoveFinish(shared::ui::GripPoint *, const QPointF &pressedAt, const QPointF &releasedAt) override
    {
        moves << QStringLiteral("finish %1 %2 %3 %4")
                         .arg(pressedAt.x())
                         .arg(pressedAt.y())
                         .arg(releasedAt.x())
                         .arg(releasedAt.y());
    }

public:
    int textPositionUpdates = 0;

private:
    shared::ColorManager::HandledColors m_kind;
};

// The same with a smaller type, to show the type order of nested entries.
class TestPoint : public TestBox
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 5
    };
    using TestBox::TestBox;
    // Type means the enum of this class, which hides the one in TestBox; without the override a
    // point would report the box's number.
    int type() const override { return Type; }
};

} // namespace testsupport
