/*
 * Drives test boxes and points through the behaviour they inherit from VEInteractiveObject:
 * styling, mouse handling, selection, text, tooltips and writing geometry back. Most tests build
 * an entity, wrap it in an item, change one side and read the result from the other; the mouse
 * tests push hand-made events straight into an item and read the calls it recorded. State that
 * outlives a single item is the colour scheme in the ColorManager singleton, the stored settings
 * and a static mouse-release flag. The scheme is loaded once up front, while the settings and the
 * flag are reset before each test.
 */
#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "entitycore/common.h"
#include "entitycore/settingsmanager.h"
#include "warningcatcher.h"
#include "scene/colormanager.h"
#include "scene/graphicsscenebase.h"
#include "scene/grippointshandler.h"
#include "scene/textitem.h"
#include "testentity.h"
#include "testitems.h"
#include "testsettings.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>

using shared::ColorHandler;
using shared::ColorManager;
using shared::SettingsManager;
using shared::ui::VEInteractiveObject;
using testsupport::setSetting;
using testsupport::TestBox;
using testsupport::TestEntity;
using testsupport::TestPoint;
using testsupport::TestScopes;

namespace {

// Hands the event directly to the given item through QGraphicsScene::sendEvent(), so no hit
// testing or mouse grabbing decides who receives it. A test can therefore send a move to an item
// that was never pressed.
void sendMouse(QGraphicsScene *scene, QGraphicsItem *item, QEvent::Type type, const QPointF &scenePos,
        const QPointF &buttonDownAt = QPointF())
{
    QGraphicsSceneMouseEvent event(type);
    event.setButton(Qt::LeftButton);
    // QGraphicsSceneMouseEvent::buttons() describes what is still held after the event, so a
    // release of the one button reports none.
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setScenePos(scenePos);
    // The previous position is faked one unit up and left. A move to (260, 50) thus carries (259,
    // 49) as its last position, which the recorded "progress 259 49 260 50" relies on.
    event.setLastScenePos(scenePos - QPointF(1, 1));
    event.setPos(item->mapFromScene(scenePos));
    // The item's "finish" record starts with this point, so a release has to pass the place of its
    // press; otherwise it would report the default (0, 0).
    event.setButtonDownScenePos(Qt::LeftButton, buttonDownAt);
    scene->sendEvent(item, &event);
}

// Stores the rectangle as left, top, right, bottom: QRectF(100, 100, 10, 10) becomes 100, 100,
// 110, 110. An empty name leaves the attribute unset. With a parent given, that parent owns the
// entity; without one the caller does.
TestEntity *boxEntity(const QRectF &rect, const QString &name = QString(), QObject *parent = nullptr)
{
    auto *entity = new TestEntity(TestScopes::Function, parent);
    entity->setCoordinates(topohelp::geom::coordinates(rect));
    if (!name.isEmpty()) {
        entity->setEntityAttribute(QStringLiteral("name"), name);
    }
    return entity;
}

const QColor kSchemePen(0x99, 0x99, 0x99); // FunctionRegular in the built-in scheme

} // namespace

// Qt Test runs the private slots in the order they are declared: initTestCase() once, then init()
// before each test function and before each data row. A slot ending in _data supplies the rows for
// the slot of the same name.
class tst_VEInteractiveObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void construction();
    void styleOverrides_data();
    void styleOverrides();
    void markedEntityShowsTheScheme();
    void overridesStayWithTheItem();
    void newSchemeRepaintsEveryItem();
    void clickDistance_data();
    void clickDistance();
    void movesAfterAReleaseAreIgnored();
    void helperLinesFollowTheSetting_data();
    void helperLinesFollowTheSetting();
    void oneCommandForNestedItems();
    void noCommandWithoutStackOrChange();
    void selectionShowsGrips();
    void textAndToString();
    void toolTips();

private:
    // A member rather than a local, because the folder is deleted with this object and has to last
    // through the whole run.
    QTemporaryDir m_home;
};

void tst_VEInteractiveObject::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
    // The expected pen and brush values in the tests are those of the built-in scheme, so it is
    // loaded explicitly, whatever the manager held before.
    QVERIFY(ColorManager::instance()->setSourceFile(ColorManager::defaultColorsResourceFile()));
}

void tst_VEInteractiveObject::init()
{
    // An invalid QVariant stands for "not set", the same value the "unset" row of the helper line
    // test uses, so a value left by an earlier test or row has no effect here.
    setSetting(SettingsManager::Common::SnapToGrid, QVariant());
    setSetting(SettingsManager::Common::ShowHelpLines, QVariant());
    // The flag is static, so a test ending in a release would otherwise leave it set for the items
    // of the next one.
    VEInteractiveObject::s_mouseReleased = false;
}

void tst_VEInteractiveObject::construction()
{
    // Declared before the item, so that the item is destroyed first and its entity outlives it.
    TestEntity entity;
    TestBox item(&entity);
    QCOMPARE(item.entity(), &entity);
    QVERIFY(item.acceptHoverEvents());
    QCOMPARE(item.flags(),
            QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges
                    | QGraphicsItem::ItemSendsScenePositionChanges);
    QCOMPARE(item.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(item.helpLinesSupported());
    // The text item does not exist until init() has run; the checks after that call depend on this
    // order.
    QCOMPARE(item.textItem(), nullptr);

    item.init();
    shared::ui::TextItem *text = item.textItem();
    QVERIFY(text);
    QCOMPARE(text->parentItem(), &item);
    QVERIFY(text->isEditable());
    QCOMPARE(text->background().color(), QColor(Qt::transparent));
    QCOMPARE(text->textInteractionFlags(),
            Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QVERIFY(text->openExternalLinks());
    QCOMPARE(item.pen().color(), kSchemePen);
    QCOMPARE(text->font(), item.font());

    // The item keeps a guarded entity.
    TestBox orphan(new TestEntity);
    // Deleting the entity behind the item's back must leave a null pointer, not a dangling one,
    // and the tooltip must cope with it by returning an empty string.
    delete orphan.entity();
    QCOMPARE(orphan.entity(), nullptr);
    QCOMPARE(orphan.prepareTooltip(), QString());
}

void tst_VEInteractiveObject::styleOverrides_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<QColor>("brushColor0");
    QTest::addColumn<QColor>("penColor");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<int>("alignment");

    const QColor schemeBrush0(0xfe, 0xff, 0xbb);
    // The enum values are kept as int because the columns are declared as int; QFETCH needs the
    // column type to match exactly.
    const int gradient = ColorHandler::GradientVertical;
    const int solid = Qt::SolidLine;
    const int defaultAlignment = ColorHandler::Default;

    QTest::newRow("no own values") << QVariantMap() << gradient << schemeBrush0 << kSchemePen << 1.0 << solid
                                   << defaultAlignment;
    QTest::newRow("color") << QVariantMap { { "color", "red" } } << int(ColorHandler::Color) << QColor(Qt::red)
                           << kSchemePen << 1.0 << solid << defaultAlignment;
    // "color" sets the fill type to Color and the brush to red; the more specific key then
    // replaces the red with blue but leaves the fill type alone.
    QTest::newRow("color and Style::Brush::color0")
            << QVariantMap { { "color", "red" }, { "Style::Brush::color0", "blue" } } << int(ColorHandler::Color)
            << QColor(Qt::blue) << kSchemePen << 1.0 << solid << defaultAlignment;
    // The reverse split: the explicit fill type replaces the one implied by "color", while the red
    // from "color" stays as the first brush colour.
    QTest::newRow("color, then the fill type wins")
            << QVariantMap { { "color", "red" }, { "Style::Brush::fillType", "GradientHorizontal" } }
            << int(ColorHandler::GradientHorizontal) << QColor(Qt::red) << kSchemePen << 1.0 << solid
            << defaultAlignment;
    // An eight-digit colour is read as alpha, red, green, blue, so "#ff102030" is the opaque
    // colour 0x10, 0x20, 0x30.
    QTest::newRow("pen values") << QVariantMap { { "Style::Pen::color", "#ff102030" }, { "Style::Pen::width", "2.5" },
        { "Style::Pen::style", "DashLine" } }
                                << gradient << schemeBrush0 << QColor(0x10, 0x20, 0x30) << 2.5 << int(Qt::DashLine)
                                << defaultAlignment;
    QTest::newRow("bad colour and width keep the scheme")
            << QVariantMap { { "Style::Pen::color", "no colour" }, { "Style::Pen::width", "abc" } } << gradient
            << schemeBrush0 << kSchemePen << 1.0 << solid << defaultAlignment;
    QTest::newRow("pen style and alignment that are no keys keep the scheme")
            << QVariantMap { { "Style::Pen::style", "Wavy" }, { "Style::Text::alignment", "Middle" } } << gradient
            << schemeBrush0 << kSchemePen << 1.0 << solid << defaultAlignment;
    QTest::newRow("alignment") << QVariantMap { { "Style::Text::alignment", "TopLeft" } } << gradient << schemeBrush0
                               << kSchemePen << 1.0 << solid << int(ColorHandler::TopLeft);
    // Fill type differs from pen style and alignment here: an unknown key does not fall back to
    // the scheme's gradient but yields None.
    QTest::newRow("unknown fill type is none")
            << QVariantMap { { "Style::Brush::fillType", "Plaid" } } << int(ColorHandler::None) << schemeBrush0
            << kSchemePen << 1.0 << solid << defaultAlignment;
    QTest::newRow("names are case-sensitive")
            << QVariantMap { { "style::Pen::color", "red" }, { "Color", "red" } } << gradient << schemeBrush0
            << kSchemePen << 1.0 << solid << defaultAlignment;
}

void tst_VEInteractiveObject::styleOverrides()
{
    QFETCH(QVariantMap, values);
    QFETCH(int, fillType);
    QFETCH(QColor, brushColor0);
    QFETCH(QColor, penColor);
    QFETCH(double, penWidth);
    QFETCH(int, penStyle);
    QFETCH(int, alignment);

    TestEntity entity;
    // QVariantMap iterates in key order, and upper case sorts before lower case, so the "Style::"
    // keys are set before "color". They still win in the expected results, hence precedence must
    // not depend on which property was set last.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        entity.setEntityProperty(it.key(), it.value());
    }
    TestBox item(&entity);
    // Read without init() or applyColorScheme(): the merged handler has to be right for a freshly
    // built item.
    const ColorHandler handler = item.colorHandler();
    QCOMPARE(int(handler.fillType()), fillType);
    QCOMPARE(handler.brushColor0(), brushColor0);
    QCOMPARE(handler.penColor(), penColor);
    QCOMPARE(handler.penWidth(), penWidth);
    QCOMPARE(int(handler.penStyle()), penStyle);
    QCOMPARE(int(handler.textAlignment()), alignment);
}

void tst_VEInteractiveObject::markedEntityShowsTheScheme()
{
    TestEntity entity;
    entity.setEntityProperty(shared::StyleAttribute::kPenColor, "#ff00ff00");
    TestBox item(&entity);
    item.init();
    QCOMPARE(item.pen().color(), QColor(Qt::green));

    // Marking hides the entity's own green pen and unmarking brings it back. No repaint is
    // requested in between, so the item has to react to the entity's change itself.
    entity.setMarked(true);
    QCOMPARE(item.pen().color(), kSchemePen);
    entity.setMarked(false);
    QCOMPARE(item.pen().color(), QColor(Qt::green));
}

// Guards against writing an entity's overrides into the handler that the manager shares between
// items. The styled item must show red and 31 points, while the manager's FunctionRegular entry
// and the plain item keep the scheme's values.
void tst_VEInteractiveObject::overridesStayWithTheItem()
{
    TestEntity styled;
    TestEntity plain;
    TestBox styledItem(&styled);
    TestBox plainItem(&plain);
    styledItem.init();
    plainItem.init();

    styled.setEntityProperty(shared::StyleAttribute::kPenColor, "#ffff0000");
    styled.setEntityProperty(shared::StyleAttribute::kFontPointSize, "31");
    styledItem.applyColorScheme();
    QCOMPARE(styledItem.pen().color(), QColor(Qt::red));
    QCOMPARE(styledItem.font().pointSizeF(), 31.0);
    QCOMPARE(ColorManager::instance()->colorsForItem(ColorManager::FunctionRegular).penColor(), kSchemePen);
    QVERIFY(ColorManager::instance()->colorsForItem(ColorManager::FunctionRegular).font().pointSizeF() != 31.0);
    QCOMPARE(plainItem.pen().color(), kSchemePen);
}

void tst_VEInteractiveObject::newSchemeRepaintsEveryItem()
{
    TestEntity styled;
    styled.setEntityProperty(shared::StyleAttribute::kPenColor, "#ffff0000");
    TestEntity plain;
    TestBox styledItem(&styled);
    TestBox plainItem(&plain);
    styledItem.init();
    plainItem.init();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The entry with color_type 0 is the one the boxes pick up. It gives them a blue pen and 0x12,
    // 0x34, 0x56 as the first brush colour.
    file.write(
            R"({"version": "1.0", "colors": [{"color_type": 0, "pen_color": "#ff0000ff", "brush_color0": "#ff123456"}]})");
    // Closing flushes the buffered text to disk before the manager reads the file by its path.
    file.close();
    QVERIFY(ColorManager::instance()->setSourceFile(path));

    // Loading the scheme is enough to repaint existing items. The plain box takes both new values;
    // the styled one takes the new brush but keeps its own red pen, so overrides are merged again
    // on top of the new scheme.
    QCOMPARE(plainItem.pen().color(), QColor(Qt::blue));
    QCOMPARE(styledItem.pen().color(), QColor(Qt::red));
    QCOMPARE(styledItem.brush().color(), QColor(0x12, 0x34, 0x56));

    // The manager is a singleton and the temporary scheme file disappears with dir, so the
    // built-in scheme is put back for the tests that follow.
    QVERIFY(ColorManager::instance()->setSourceFile(ColorManager::defaultColorsResourceFile()));
    QCOMPARE(plainItem.pen().color(), kSchemePen);
}

void tst_VEInteractiveObject::clickDistance_data()
{
    QTest::addColumn<QPointF>("releasedAt");
    QTest::addColumn<bool>("click");

    QTest::newRow("same place") << QPointF(50, 50) << true;
    // The offset is (3, 4), so the distance is the root of 9 + 16, exactly 5: the limit itself
    // still counts as a click.
    QTest::newRow("5 apart") << QPointF(53, 54) << true;
    QTest::newRow("5.01 apart") << QPointF(55.01, 50) << false;
}

void tst_VEInteractiveObject::clickDistance()
{
    QFETCH(QPointF, releasedAt);
    QFETCH(bool, click);

    QGraphicsScene scene;
    // The entity is a child of the scene and the item belongs to it as well. QGraphicsScene
    // deletes its items in its own destructor, before QObject deletes the children, so the item
    // goes before its entity.
    auto *item = new TestBox(boxEntity(QRectF(0, 0, 100, 100), QString(), &scene));
    scene.addItem(item);
    item->updateFromEntity();
    QSignalSpy clicked(item, &VEInteractiveObject::clicked);
    QSignalSpy modes(item, &VEInteractiveObject::interactionModeChanged);

    sendMouse(&scene, item, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
    QCOMPARE(item->interactionMode(), VEInteractiveObject::Moving);
    sendMouse(&scene, item, QEvent::GraphicsSceneMouseRelease, releasedAt, QPointF(50, 50));
    QCOMPARE(item->interactionMode(), VEInteractiveObject::None);
    // One change from None to Moving on the press and one back on the release.
    QCOMPARE(modes.count(), 2);
    QCOMPARE(clicked.count(), click ? 1 : 0);
    if (click) {
        // The signal carries the place of the release, not of the press; in the "5 apart" row that
        // is (53, 54).
        QCOMPARE(clicked.first().first().toPointF(), releasedAt);
    }
    QCOMPARE(item->moves.first(), QStringLiteral("start 50 50"));
    // The finish record holds the press position followed by the release position, and it is
    // expected even when the distance is too long for a click.
    QCOMPARE(item->moves.last(), QStringLiteral("finish 50 50 %1 %2").arg(releasedAt.x()).arg(releasedAt.y()));
}

void tst_VEInteractiveObject::movesAfterAReleaseAreIgnored()
{
    QGraphicsScene scene;
    auto *first = new TestBox(boxEntity(QRectF(0, 0, 100, 100), QString(), &scene));
    auto *second = new TestBox(boxEntity(QRectF(200, 0, 100, 100), QString(), &scene));
    scene.addItem(first);
    scene.addItem(second);
    first->updateFromEntity();
    second->updateFromEntity();

    sendMouse(&scene, first, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
    sendMouse(&scene, first, QEvent::GraphicsSceneMouseMove, QPointF(60, 60));
    sendMouse(&scene, first, QEvent::GraphicsSceneMouseRelease, QPointF(60, 60), QPointF(50, 50));
    // One entry each for start, progress and finish.
    QCOMPARE(first->moves.size(), 3);
    sendMouse(&scene, first, QEvent::GraphicsSceneMouseMove, QPointF(70, 70));
    // The second box was never pressed, yet it must ignore the move too: the release on the first
    // box counts for both, since the flag is static.
    sendMouse(&scene, second, QEvent::GraphicsSceneMouseMove, QPointF(250, 50));
    QCOMPARE(first->moves.size(), 3);
    QVERIFY(second->moves.isEmpty());

    // A new press ends the ignoring, and the following move is recorded again.
    sendMouse(&scene, second, QEvent::GraphicsSceneMousePress, QPointF(250, 50));
    sendMouse(&scene, second, QEvent::GraphicsSceneMouseMove, QPointF(260, 50));
    QCOMPARE(second->moves, (QStringList { "start 250 50", "progress 259 49 260 50" }));
}

void tst_VEInteractiveObject::helperLinesFollowTheSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QList<bool>>("calls");

    // Press, release, then a double click, whose default handling presses once more.
    QTest::newRow("unset") << QVariant() << QList<bool> { true, false, true, false };
    QTest::newRow("true") << QVariant(true) << QList<bool> { true, false, true, false };
    // Switching the setting off drops the calls that show the lines, while the two that hide them,
    // one after the release and one after the double click, still arrive.
    QTest::newRow("false") << QVariant(false) << QList<bool> { false, false };
    // QVariant::toBool() would turn this text into true, yet the expected calls are those of a
    // setting that is off.
    QTest::newRow("not a bool") << QVariant("often") << QList<bool> { false, false };
}

void tst_VEInteractiveObject::helperLinesFollowTheSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(QList<bool>, calls);

    setSetting(SettingsManager::Common::ShowHelpLines, setting);
    QGraphicsScene scene;
    auto *item = new TestBox(boxEntity(QRectF(0, 0, 100, 100), QString(), &scene));
    scene.addItem(item);
    item->updateFromEntity();
    QSignalSpy doubleClicked(item, &VEInteractiveObject::doubleClicked);

    sendMouse(&scene, item, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
    sendMouse(&scene, item, QEvent::GraphicsSceneMouseRelease, QPointF(50, 50), QPointF(50, 50));
    QGraphicsSceneMouseEvent dblClick(QEvent::GraphicsSceneMouseDoubleClick);
    dblClick.setButton(Qt::LeftButton);
    dblClick.setButtons(Qt::LeftButton);
    dblClick.setScenePos(QPointF(50, 50));
    scene.sendEvent(item, &dblClick);
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(item->helperLines, calls);
}

void tst_VEInteractiveObject::oneCommandForNestedItems()
{
    QGraphicsScene scene;
    shared::cmd::CommandsStackBase stack;
    TestEntity *boxEntityA = boxEntity(QRectF(0, 0, 300, 200), QStringLiteral("outer"), &scene);
    auto *outer = new TestBox(boxEntityA);
    scene.addItem(outer);
    // Only the outer box gets a stack; the nested items' changes have to travel in its command.
    outer->setCommandsStack(&stack);
    outer->updateFromEntity();

    // Stacking order: a nested box first, then a point, then a box that repeats its own entry.
    TestEntity *innerEntity = boxEntity(QRectF(10, 10, 50, 50), QString(), &scene);
    auto *inner = new TestBox(innerEntity, outer);
    inner->updateFromEntity();
    TestEntity *pointEntity = boxEntity(QRectF(100, 100, 10, 10), QString(), &scene);
    auto *point = new TestPoint(pointEntity, outer);
    point->updateFromEntity();
    TestEntity *repeatEntity = boxEntity(QRectF(150, 10, 50, 50), QString(), &scene);
    auto *repeating = new TestBox(repeatEntity, outer);
    repeating->ownEntryRepeats = 3;
    repeating->updateFromEntity();
    TestEntity *nestedPointEntity = boxEntity(QRectF(20, 20, 4, 4), QString(), &scene);
    auto *nestedPoint = new TestPoint(nestedPointEntity, inner);
    nestedPoint->updateFromEntity();

    // The expected order is the item itself, then its points, then its nested boxes, each followed
    // by its own contents. The point therefore precedes the inner box although it was added later,
    // and the repeating box appears once despite its three entries.
    const auto params = outer->prepareChangeCoordinatesCommandParams();
    QList<shared::VEObject *> order;
    for (const auto &entry : params) {
        order.append(entry.first);
    }
    // The inner parentheses are needed: without them the macro would take the commas in the braces
    // as argument separators.
    QVERIFY(order
            == (QList<shared::VEObject *> { boxEntityA, pointEntity, innerEntity, nestedPointEntity, repeatEntity }));

    // Moved on screen only; the release commits everything as one step.
    outer->moveBy(30, 40);
    // Moving the outer box carries the nested items along on screen, while the entities hold scene
    // coordinates. Each of them has to be rewritten by the same (30, 40): the nested point goes
    // from 20, 20, 24, 24 to 50, 60, 54, 64.
    outer->updateEntity();
    QCOMPARE(stack.undoStack()->count(), 1);
    QCOMPARE(stack.undoStack()->text(0), QStringLiteral("Change item(s) geometry/position"));
    QCOMPARE(boxEntityA->coordinates(), (QList<int> { 30, 40, 330, 240 }));
    QCOMPARE(nestedPointEntity->coordinates(), (QList<int> { 50, 60, 54, 64 }));
    QCOMPARE(repeatEntity->coordinates(), (QList<int> { 180, 50, 230, 100 }));

    // A single undo restores the outer box and the point together, which holds only if they were
    // pushed as one step.
    stack.undoStack()->undo();
    QCOMPARE(boxEntityA->coordinates(), (QList<int> { 0, 0, 300, 200 }));
    QCOMPARE(pointEntity->coordinates(), (QList<int> { 100, 100, 110, 110 }));
}

void tst_VEInteractiveObject::noCommandWithoutStackOrChange()
{
    QGraphicsScene scene;
    auto *item = new TestBox(boxEntity(QRectF(0, 0, 100, 100), QString(), &scene));
    scene.addItem(item);
    item->updateFromEntity();
    item->moveBy(10, 0);

    QStringList warnings;
    {
        // The catcher lives in its own block so that it collects warnings from this one call; they
        // are copied out before it is destroyed.
        testsupport::WarningCatcher catcher;
        item->updateEntity();
        warnings = catcher.warnings();
    }
    QCOMPARE(warnings,
            QStringList { QStringLiteral("virtual void shared::ui::VEInteractiveObject::updateEntity() No command "
                                         "stack set in shared::ui::VEInteractiveObject") });
    // Without a stack the move stays on screen and the entity keeps its stored coordinates.
    QCOMPARE(item->entity()->coordinates(), (QList<int> { 0, 0, 100, 100 }));

    shared::cmd::CommandsStackBase stack;
    item->setCommandsStack(&stack);
    // Takes back the earlier move by 10, so the item again matches the entity and nothing is
    // pushed.
    item->moveBy(-10, 0);
    item->updateEntity();
    QCOMPARE(stack.undoStack()->count(), 0);
    item->moveBy(0.4, 0); // rounds to the stored geometry
    item->updateEntity();
    QCOMPARE(stack.undoStack()->count(), 0);
    // The offsets add up: 0.4 rounds to 0 and pushes nothing, but 0.4 + 0.2 = 0.6 rounds to 1, a
    // real change. The rejected update must therefore not have moved the item back.
    item->moveBy(0.2, 0);
    item->updateEntity();
    QCOMPARE(stack.undoStack()->count(), 1);
}

void tst_VEInteractiveObject::selectionShowsGrips()
{
    QGraphicsScene scene;
    auto *item = new TestBox(boxEntity(QRectF(0, 0, 100, 100), QString(), &scene));
    scene.addItem(item);
    item->updateFromEntity();
    QCOMPARE(item->zValue(), 0.0);

    item->setSelected(true);
    QCOMPARE(item->zValue(), 2.0);
    QVERIFY(item->gripPointsHandler());
    QVERIFY(item->gripPointsHandler()->isVisible());
    item->setSelected(false);
    // Deselecting lowers the item to 1, not to its initial 0, so it stays above boxes that have
    // not been selected yet.
    QCOMPARE(item->zValue(), 1.0);
    // The handler is not gone as soon as the selection is; QTRY_COMPARE keeps the event loop
    // running until it is.
    QTRY_COMPARE(item->gripPointsHandler(), nullptr);
}

void tst_VEInteractiveObject::textAndToString()
{
    TestEntity entity;
    TestBox item(&entity);
    QCOMPARE(item.toString(), QStringLiteral("VEInteractiveObject: "));

    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Pump"));
    // Left, top, right, bottom: the size in the expected string is 110 - 10 = 100 by 70 - 20 = 50.
    entity.setCoordinates({ 10, 20, 110, 70 });
    item.updateFromEntity();
    item.init();
    item.updateText();
    QCOMPARE(item.textItem()->toPlainText(), QStringLiteral("Pump"));
    QCOMPARE(item.toString(), QStringLiteral("VEInteractiveObject: Pump rect: 10,20, (100,50)"));
    QCOMPARE(item.prepareTooltip(), QStringLiteral("Pump"));

    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("<b>Pump</b>"));
    item.updateText();
    // The tags are taken as markup and not shown literally, so the plain text is the same as
    // before.
    QCOMPARE(item.textItem()->toPlainText(), QStringLiteral("Pump"));

    QString streamed;
    // The temporary QDebug writes its text to the string when it is destroyed at the end of the
    // statement. It also appends a space, hence trimmed() in the comparison.
    QDebug(&streamed) << item;
    QCOMPARE(streamed.trimmed(), item.toString());
}

void tst_VEInteractiveObject::toolTips()
{
    shared::ui::GraphicsSceneBase scene;
    auto *lower = new TestBox(boxEntity(QRectF(0, 0, 100, 100), QStringLiteral("lower"), &scene));
    auto *upper = new TestBox(boxEntity(QRectF(50, 50, 100, 100), QStringLiteral("upper"), &scene));
    auto *untitled = new TestBox(boxEntity(QRectF(0, 0, 30, 30), QString(), &scene));
    for (TestBox *item : { lower, upper, untitled }) {
        scene.addItem(item);
        item->updateFromEntity();
    }
    upper->setZValue(1);
    untitled->setZValue(2);

    // Dismisses the previous tip, then sends a help event to the scene and reads the text back.
    // sendEvent() is synchronous, so the tip is already decided when it returns. The scene
    // position selects the item; the screen position only says where the tip would appear.
    const auto tipAt = [&scene](const QPointF &pos) {
        QToolTip::hideText();
        QGraphicsSceneHelpEvent event(QEvent::GraphicsSceneHelp);
        event.setScenePos(pos);
        event.setScreenPos(QPoint(10, 10));
        QApplication::sendEvent(&scene, &event);
        return QToolTip::text();
    };
    // (75, 75) lies in both the lower box, which ends at 100, and the upper one, which starts at
    // 50; the higher z value decides. (20, 80) is inside the lower box alone.
    QCOMPARE(tipAt(QPointF(75, 75)), QStringLiteral("upper"));
    QCOMPARE(tipAt(QPointF(20, 80)), QStringLiteral("lower"));
    // The untitled item on top has no tip of its own: the one below shows.
    QCOMPARE(tipAt(QPointF(10, 10)), QStringLiteral("lower"));
    QToolTip::hideText();
}

// Creates the QApplication that graphics items and tooltips need. The include after it brings in
// the moc output, required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(tst_VEInteractiveObject)

#include "tst_veinteractiveobject.moc"
