/*
 * Shows one model object as a styled, titled and draggable scene item. Construction only stores
 * the entity and connects signals; init() then makes the text child and applies the first style.
 * colorHandler() merges the scheme with the entity's own values, and applyColorScheme() caches the
 * resulting pen, brush and font and passes the text settings on. Mouse events become manual move
 * calls with snapped scene points, gated by a flag that all items share. In the other direction,
 * updateEntity() collects points from the nested items recursively and pushes them to the command
 * stack as one command.
 */
#include "scene/veinteractiveobject.h"

#include "commands/cmdentitygeometrychange.h"
#include "commands/commandsstackbase.h"
#include "entitycore/common.h"
#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/colormanager.h"
#include "scene/graphicsviewutils.h"
#include "scene/scenesettings.h"
#include "scene/textitem.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>

namespace shared {
namespace ui {

namespace {

// Distance in scene units within which a press and its release count as a click.
constexpr qreal kClickTolerance = 5.0;

// Lets colorHandler() return the scheme's handler without detaching a copy when the entity
// overrides nothing. The prefix test is case-sensitive, and the plain "color" attribute counts
// without the prefix.
bool hasStyleValues(const VEObject *entity)
{
    if (entity->hasEntityAttribute(QStringLiteral("color"))) {
        return true;
    }
    const QList<QString> names = entity->entityAttributes().keys();
    return std::any_of(names.cbegin(), names.cend(),
            [](const QString &name) { return name.startsWith(QLatin1String("Style::")); });
}

QString textValue(const VEObject *entity, const QString &name)
{
    return entity->entityAttributeValue(name).toString();
}

bool numberValue(const VEObject *entity, const QString &name, double *number)
{
    bool ok = false;
    *number = entity->entityAttributeValue(name).toString().toDouble(&ok);
    return ok;
}

// Leaves the output untouched when the text names no colour, an empty text included, so the caller
// must check the result before using it.
bool colorValue(const VEObject *entity, const QString &name, QColor *color)
{
    const QString text = textValue(entity, name);
    if (!QColor::isValidColor(text)) {
        return false;
    }
    *color = QColor(text);
    return true;
}

} // namespace

bool VEInteractiveObject::s_mouseReleased = false;

// The guarded pointers turn null when the entity or the stack is destroyed, so each use has to
// allow for null. The pen, brush and font are a cache of the last applied style.
class VEInteractiveObjectPrivate
{
public:
    QPointer<VEObject> entity; // not owned
    QPointer<cmd::CommandsStackBase> commandsStack; // not owned
    // Null until init() has run; as a child item it is deleted together with this one.
    TextItem *textItem = nullptr; // child item
    QBrush brush;
    QPen pen;
    QFont font;
};

VEInteractiveObject::VEInteractiveObject(VEObject *entity, QGraphicsItem *parent)
    : InteractiveObjectBase(parent)
    , d(std::make_unique<VEInteractiveObjectPrivate>())
{
    d->entity = entity;
    setAcceptHoverEvents(true);
    // setFlags() replaces the whole set, so a subclass that needs another flag should add it with
    // setFlag(). ItemIsMovable is left out: Qt does not drag the item itself, and the mouse
    // handlers below report the moves instead.
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges
            | QGraphicsItem::ItemSendsScenePositionChanges);
    setCursor(Qt::ArrowCursor);

    connect(ColorManager::instance(), &ColorManager::colorsUpdated, this, &VEInteractiveObject::applyColorScheme);
    if (entity) {
        connect(entity, &VEObject::markerChanged, this, &VEInteractiveObject::applyColorScheme);
    }
    connect(this, &InteractiveObjectBase::boundingBoxChanged, this, &VEInteractiveObject::updateTextPosition);
}

// Defined here, where the private class is complete, because the unique_ptr in the header knows it
// only by a forward declaration.
VEInteractiveObject::~VEInteractiveObject() = default;

void VEInteractiveObject::setCommandsStack(cmd::CommandsStackBase *stack)
{
    d->commandsStack = stack;
}

cmd::CommandsStackBase *VEInteractiveObject::commandsStack() const
{
    return d->commandsStack;
}

bool VEInteractiveObject::helpLinesSupported() const
{
    return true;
}

ColorHandler VEInteractiveObject::colorHandler() const
{
    ColorHandler handler = InteractiveObjectBase::colorHandler();
    const VEObject *object = d->entity;
    // A marked entity keeps the scheme's look whatever style values it has, so that its own
    // colours do not hide the marking.
    if (!object || object->isMarked() || !hasStyleValues(object)) {
        return handler;
    }
    handler.detach(); // the scheme's own entry never changes through an item

    const auto has = [object](const QString &name) { return object->hasEntityAttribute(name); };
    double number = 0;
    QColor color;

    // Applied first so that the more specific brush values below win: with "color" set to red and
    // kBrushColor0 to #00ff00, the first brush colour ends up green.
    if (has(QStringLiteral("color"))) {
        handler.setFillType(ColorHandler::Color);
        handler.setBrushColor0(QColor(textValue(object, QStringLiteral("color"))));
    }
    if (has(StyleAttribute::kPenWidth) && numberValue(object, StyleAttribute::kPenWidth, &number)) {
        handler.setPenWidth(number);
    }
    if (has(StyleAttribute::kPenColor) && colorValue(object, StyleAttribute::kPenColor, &color)) {
        handler.setPenColor(color);
    }
    if (has(StyleAttribute::kPenStyle)) {
        const auto style = typeFromName<Qt::PenStyle>(textValue(object, StyleAttribute::kPenStyle));
        // A value that maps back to no name is dropped, and the pen style of the scheme stays in
        // force.
        if (!typeName(style).isEmpty()) {
            handler.setPenStyle(style);
        }
    }
    if (has(StyleAttribute::kBrushFillType)) {
        handler.setFillType(typeFromName<ColorHandler::FillType>(textValue(object, StyleAttribute::kBrushFillType)));
    }
    if (has(StyleAttribute::kBrushColor0) && colorValue(object, StyleAttribute::kBrushColor0, &color)) {
        handler.setBrushColor0(color);
    }
    if (has(StyleAttribute::kBrushColor1) && colorValue(object, StyleAttribute::kBrushColor1, &color)) {
        handler.setBrushColor1(color);
    }
    if (has(StyleAttribute::kTextColor) && colorValue(object, StyleAttribute::kTextColor, &color)) {
        handler.setTextColor(color);
    }
    if (has(StyleAttribute::kTextAlignment)) {
        const auto alignment = typeFromName<ColorHandler::Alignment>(textValue(object, StyleAttribute::kTextAlignment));
        if (!typeName(alignment).isEmpty()) {
            handler.setTextAlignment(alignment);
        }
    }
    QFont font = handler.font();
    if (has(StyleAttribute::kFontFamily)) {
        font.setFamily(textValue(object, StyleAttribute::kFontFamily));
    }
    // Zero and negative sizes are skipped because QFont accepts only point sizes above zero; the
    // scheme's size then remains.
    if (has(StyleAttribute::kFontPointSize) && numberValue(object, StyleAttribute::kFontPointSize, &number)
            && number > 0) {
        font.setPointSizeF(number);
    }
    if (has(StyleAttribute::kFontWeight)) {
        font.setWeight(typeFromName<QFont::Weight>(textValue(object, StyleAttribute::kFontWeight)));
    }
    handler.setFont(font);
    return handler;
}

VEObject *VEInteractiveObject::entity() const
{
    return d->entity;
}

// Kept out of the constructor because it relies on virtual methods, among them the pure virtual
// updateTextPosition(), which reach a subclass only once that subclass is constructed. Call it
// once per item, as each call makes another text child.
void VEInteractiveObject::init()
{
    // The text item has to exist before the style is applied, since applyColorScheme() passes
    // font, colour and alignment only to an item already there.
    d->textItem = initTextItem();
    applyColorScheme();
}

// Commits what prepareChangeCoordinatesCommandParams() returns. One changed entry is enough to
// push the command, which then receives the whole list, unchanged entries included. Entries
// without an object do not count as a change.
void VEInteractiveObject::updateEntity()
{
    if (!d->commandsStack) {
        qWarning() << Q_FUNC_INFO << "No command stack set in shared::ui::VEInteractiveObject";
        return;
    }
    const QList<std::pair<VEObject *, QList<QPointF>>> params = prepareChangeCoordinatesCommandParams();
    // An unchanged geometry would make an empty undo step.
    const bool changes =
            std::any_of(params.cbegin(), params.cend(), [](const std::pair<VEObject *, QList<QPointF>> &entry) {
                return entry.first && entry.first->coordinates() != topohelp::geom::coordinates(entry.second);
            });
    if (!changes) {
        return;
    }
    auto *command = new cmd::CmdEntityGeometryChange(params, QString());
    // What the step reads as the previous coordinates still stands where it stood before the
    // parent moved: undo puts it back inside the parent, where it was.
    const QPointF moved = parentMovedDuringGesture();
    if (!moved.isNull() && entity()) {
        command->followAnchorMovedBefore(entity()->parentObject(), moved.toPoint());
    }
    d->commandsStack->push(command);
}

QPointF VEInteractiveObject::parentMovedDuringGesture() const
{
    return {};
}

// This base version adds no entry for the item itself, only those its nested items return; a
// subclass has to override it to contribute its own points.
QList<std::pair<VEObject *, QList<QPointF>>> VEInteractiveObject::prepareChangeCoordinatesCommandParams() const
{
    QList<QGraphicsItem *> children = childItems();
    // The sort is stable, so children of the same type keep the order in which childItems() lists
    // them.
    std::stable_sort(children.begin(), children.end(),
            [](const QGraphicsItem *first, const QGraphicsItem *second) { return first->type() < second->type(); });

    QList<std::pair<VEObject *, QList<QPointF>>> params;
    for (QGraphicsItem *child : qAsConst(children)) {
        // Children that are no VEInteractiveObject give null here and are skipped.
        if (auto *item = qobject_cast<VEInteractiveObject *>(child->toGraphicsObject())) {
            params.append(item->prepareChangeCoordinatesCommandParams());
        }
    }
    // Runs from the back so that a removal does not shift entries still to be compared: A, A, A, B
    // loses index 2, then index 1, and leaves A, B. Only neighbours equal in both object and
    // points are merged; an empty list skips the loop.
    for (int i = params.size() - 1; i > 0; --i) {
        if (params.at(i).first == params.at(i - 1).first && params.at(i).second == params.at(i - 1).second) {
            params.removeAt(i);
        }
    }
    return params;
}

QString VEInteractiveObject::prepareTooltip() const
{
    return d->entity ? d->entity->titleUI() : QString();
}

void VEInteractiveObject::enableEditMode() { }

// VEItemModel connects the boundingBoxChanged signal of a nested item to this method of its
// parent, so a child's change of size reaches the parent's layout.
void VEInteractiveObject::childBoundingBoxChanged()
{
    scheduleLayoutUpdate();
}

void VEInteractiveObject::updateText()
{
    if (!d->textItem || !d->entity) {
        return;
    }
    const QString title = d->entity->titleUI();
    if (Qt::mightBeRichText(title)) {
        if (d->textItem->toHtml() != title) {
            d->textItem->setHtml(title);
        }
    } else if (d->textItem->toPlainText() != title) {
        // Reached only when the text differs, because setting it again would reset the document
        // along with its cursor and selection.
        d->textItem->setPlainText(title);
    }
    updateTextPosition();
}

void VEInteractiveObject::updateVisibility()
{
    setVisible(isItemVisible());
}

TextItem *VEInteractiveObject::textItem() const
{
    return d->textItem;
}

QFont VEInteractiveObject::font() const
{
    return d->font;
}

void VEInteractiveObject::setFont(const QFont &font)
{
    d->font = font;
}

QBrush VEInteractiveObject::brush() const
{
    return d->brush;
}

void VEInteractiveObject::setBrush(const QBrush &brush)
{
    d->brush = brush;
}

QPen VEInteractiveObject::pen() const
{
    return d->pen;
}

void VEInteractiveObject::setPen(const QPen &pen)
{
    d->pen = pen;
}

// Without a text item the result is the bare prefix. Otherwise the rectangle is in scene
// coordinates: position 10,20 and size 30 by 40 give " rect: 10,20, (30,40)".
QString VEInteractiveObject::toString() const
{
    QString text = QStringLiteral("VEInteractiveObject: ");
    if (!d->textItem) {
        return text;
    }
    text += d->textItem->textIsValid() ? d->textItem->toPlainText() : QStringLiteral("NoName");
    const QRectF rect = sceneBoundingRect();
    text += QStringLiteral(" rect: %1,%2, (%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    return text;
}

// Runs on init(), on scheme and marker changes, and on each layout rebuild. It overwrites the
// cached pen, font and brush, so values given through setPen(), setFont() or setBrush() last only
// until the next run.
void VEInteractiveObject::applyColorScheme()
{
    const ColorHandler handler = colorHandler();
    d->pen = handler.pen();
    d->font = handler.font();
    d->brush = handler.brush();
    if (d->textItem) {
        const ColorHandler::Alignment alignment = handler.textAlignment();
        // An alignment that is no key (read from a bad text) counts as the default.
        if (alignment != ColorHandler::Default && !typeName(alignment).isEmpty()) {
            // The cast relies on the handler's alignment values being numerically equal to those
            // of Qt::Alignment.
            d->textItem->setTextAlignment(Qt::Alignment(int(alignment)));
        }
        d->textItem->setFont(handler.font());
        d->textItem->setDefaultTextColor(handler.textColor());
        // Comes after the font is set, since a new font changes the size of the text that has to
        // be placed.
        updateTextPosition();
    }
    update();
}

TextItem *VEInteractiveObject::initTextItem()
{
    auto *item = new TextItem(this);
    item->setEditable(true);
    item->setFont(d->font);
    item->setBackground(QBrush(Qt::transparent, Qt::SolidPattern));
    item->setTextWrapMode(QTextOption::NoWrap);
    // Links in a title react only with the link flags set here; setOpenExternalLinks() below then
    // has Qt open them outside the application.
    item->setTextInteractionFlags(
            Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    item->setOpenExternalLinks(true);
    return item;
}

bool VEInteractiveObject::isItemVisible() const
{
    return true;
}

void VEInteractiveObject::onSelectionChanged(bool isSelected)
{
    setZValue(selectionZValue(isSelected));
    if (isSelected) {
        showGripPoints();
        updateGripPoints();
    } else {
        hideGripPoints();
    }
}

void VEInteractiveObject::rebuildLayout()
{
    updateGripPoints();
    applyColorScheme();
}

void VEInteractiveObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (s_mouseReleased) {
        return;
    }
    InteractiveObjectBase::mouseMoveEvent(event);
    // Both ends of the step are snapped. As each step starts where the previous one ended, the
    // steps add up to the distance between the first and last snapped points, with no rounding
    // drift.
    onManualMoveProgress(gripPointItem(GripPoint::Center),
            graphicsviewutils::snappedPoint(scene(), event->lastScenePos()),
            graphicsviewutils::snappedPoint(scene(), event->scenePos()));
}

void VEInteractiveObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Without this reset, the flag left by the previous release on any item would make
    // mouseMoveEvent() ignore the whole new drag.
    s_mouseReleased = false;
    InteractiveObjectBase::mousePressEvent(event);
    setInteractionMode(Moving);
    onManualMoveStart(gripPointItem(GripPoint::Center), graphicsviewutils::snappedPoint(scene(), event->scenePos()));
    if (isShowHelpLinesEnabled()) {
        showHelperLines(true);
    }
}

void VEInteractiveObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF pressedAt = graphicsviewutils::snappedPoint(scene(), event->buttonDownScenePos(event->button()));
    const QPointF releasedAt = graphicsviewutils::snappedPoint(scene(), event->scenePos());
    showHelperLines(false);
    // Set before the move is finished, so that a move event delivered while the finish is handled
    // cannot drag the item further.
    s_mouseReleased = true;
    onManualMoveFinish(gripPointItem(GripPoint::Center), pressedAt, releasedAt);
    // Measured between the snapped points, limit included: 100,100 to 103,104 is exactly 5 and
    // counts as a click, while 100,100 to 104,104 is about 5.66 and does not. The move has been
    // finished by then in either case.
    if (topohelp::geom::calcDistance(pressedAt, releasedAt) <= kClickTolerance) {
        Q_EMIT clicked(releasedAt);
    }
    InteractiveObjectBase::mouseReleaseEvent(event);
    setInteractionMode(None);
}

void VEInteractiveObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    InteractiveObjectBase::mouseDoubleClickEvent(event);
    // Hidden after the base handler because Qt's default handling of a double click calls the
    // press handler, which may show the lines.
    showHelperLines(false);
    Q_EMIT doubleClicked();
}

QDebug operator<<(QDebug debug, const VEInteractiveObject &item)
{
    // Restores the caller's stream settings on return, so that noquote() affects only this item's
    // text.
    QDebugStateSaver saver(debug);
    debug.noquote() << item.toString();
    return debug;
}

} // namespace ui
} // namespace shared
