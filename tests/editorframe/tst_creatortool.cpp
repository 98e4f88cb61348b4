/*
 * Drives a CreatorTool on a shown view and checks how it treats mouse, keyboard and context menu
 * events, and who owns its preview items. A recording subclass stores or counts the mouse events
 * handed on to it and fills the menu with known entries. Document, item model, view and tool are
 * built in that order before each test and torn down in reverse, since the tool works on the view
 * and the model. Tests that open a menu register a popup handler first, because its findings are
 * compared as soon as the opening call returns.
 */
#include "commands/commandsstackbase.h"
#include "editorframe/creatortool.h"
#include "entitycore/vemodel.h"
#include "geometry/geometry.h"
#include "modalanswer.h"
#include "mouseevents.h"
#include "scene/gesturestate.h"
#include "scene/graphicsviewbase.h"
#include "scene/veitemmodel.h"
#include "testboxitems.h"
#include "testentity.h"
#include "testhome.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>
#include <QUndoStack>

using shared::ui::CreatorTool;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestEntity;
using testsupport::TestRect;
using testsupport::TestScopes;

namespace {

// Boxes for the box entities of the document.
class TestItemModel : public shared::ui::VEItemModel
{
public:
    using VEItemModel::VEItemModel;

protected:
    // Only entities of the Function scope get a box. An id that resolves to nothing, or to
    // something other than a TestEntity, ends up as null through qobject_cast, and so does an
    // entity of another scope.
    shared::ui::VEInteractiveObject *createItem(const shared::Id &id) override
    {
        auto entity = qobject_cast<TestEntity *>(objectsModel()->getObject(id));
        return entity && entity->scope() == TestScopes::Function ? new TestRect(entity) : nullptr;
    }
};

// Records what the base hands on; fillers add one entry each unless told not to.
class TestTool : public CreatorTool
{
public:
    using CreatorTool::CreatorTool;

    // Copies the values out of the mouse event, because the event itself is gone once the handler
    // has returned.
    struct Press {
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        QPoint pos;
    };
    QList<Press> presses;
    int releases = 0;
    int moves = 0;
    // The answer of all three mouse handlers. With true, the event stops at the tool; a test that
    // needs the view to act on the mouse too, such as dragging a box, sets it to false.
    bool consume = true;
    // With true, neither the head nor the common edit filler adds an entry. The tail filler adds
    // none in either case, so this is how a test gets an empty menu.
    bool emptyFillers = false;

    using CreatorTool::markItem;
    using CreatorTool::onContextMenu;
    using CreatorTool::previewItem;
    using CreatorTool::setPreviewItem;
    using CreatorTool::setSubstitutePreviewItem;
    using CreatorTool::substitutePreviewItem;
    using CreatorTool::view;

protected:
    bool onMousePress(QMouseEvent *e) override
    {
        presses.append({ e->button(), e->buttons(), e->pos() });
        return consume;
    }
    bool onMouseRelease(QMouseEvent *) override
    {
        ++releases;
        return consume;
    }
    bool onMouseMove(QMouseEvent *) override
    {
        ++moves;
        return consume;
    }
    void populateContextMenu_head(QMenu *menu, const QPointF &) override
    {
        if (!emptyFillers) {
            menu->addAction(QStringLiteral("Head"));
        }
    }
    void populateContextMenu_commonEdit(QMenu *menu, const QPointF &scenePos) override
    {
        if (!emptyFillers) {
            CreatorTool::populateContextMenu_commonEdit(menu, scenePos);
        }
    }
    // Adds nothing on purpose: the separator and last entry that lastEntries() looks for must then
    // come from the base class.
    void populateContextMenu_tail(QMenu *, const QPointF &) override { }
};

// Separators become "--", so that order and grouping of a menu can be compared as one string list.
QStringList entries(const QWidget *popup)
{
    QStringList texts;
    const QList<QAction *> actions = popup->actions();
    for (const QAction *action : actions) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return texts;
}

// Matches the whole text and returns null if no entry has it. The callers use the result at once,
// so ask only for texts that the menu is expected to hold.
QAction *entry(const QWidget *popup, const QString &text)
{
    const QList<QAction *> actions = popup->actions();
    for (QAction *action : actions) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class tst_CreatorTool : public QObject
{
    Q_OBJECT

    // Settings and data folders under a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;

private Q_SLOTS:
    void init();
    void cleanup();
    void doubleClicks_data();
    void doubleClicks();
    void escapeWithoutTool();
    void escapeWithTool();
    void commonEntriesDisabled();
    void pasteEntry();
    void lastEntries_data();
    void lastEntries();
    void propertiesOfAGoneItem();
    void keyboardMenu_data();
    void keyboardMenu();
    void emptyMenu();
    void previews();
    void previewDeletedByItsScene_data();
    void previewDeletedByItsScene();
    void toolType();
    void toolDestroyed();
    void viewGone();
    void noMenuDuringAGesture();

private:
    // The coordinates are set before addObject(), so the entity has its geometry when the model
    // makes an item for it. The static_cast relies on createItem() making a TestRect for a
    // Function entity.
    TestRect *addBox(const QRectF &rect)
    {
        auto entity = new TestEntity(TestScopes::Function);
        entity->setCoordinates(topohelp::geom::coordinates(rect));
        m_document->addObject(entity);
        return static_cast<TestRect *>(m_items->getItem(entity->id()));
    }
    // Joins two boxes with a gap between them: the left one spans x 0 to 100, the right one 300 to
    // 400. The end points sit at (100, 50) and (300, 50), on the facing edges. Their entities and
    // that of the connection are children of the document but are not passed to addObject(), so
    // their items are built by hand here.
    TestConnection *addConnection()
    {
        TestRect *left = addBox(QRectF(0, 0, 100, 100));
        TestRect *right = addBox(QRectF(300, 0, 100, 100));
        const auto endPoint = [this](TestRect *box, const QPointF &at) {
            auto entity = new TestEntity(TestScopes::Provided_Interface, m_document.get());
            entity->setCoordinates(topohelp::geom::coordinates(at));
            auto item = new TestEndPoint(entity, box);
            item->init();
            item->updateFromEntity();
            return item;
        };
        auto entity = new TestEntity(TestScopes::None, m_document.get());
        auto connection = new TestConnection(entity, endPoint(left, { 100, 50 }), endPoint(right, { 300, 50 }));
        // From here on the scene owns the connection, so callers of addConnection() must not
        // delete the returned pointer.
        m_items->scene()->addItem(connection);
        connection->setCommandsStack(&m_stack);
        connection->init();
        connection->updateFromEntity();
        return connection;
    }

    // Lives as long as the test object and is not renewed by init(). noMenuDuringAGesture()
    // compares its command count with 1, so a command left here by a test that runs earlier would
    // change that result.
    shared::cmd::CommandsStackBase m_stack;
    std::unique_ptr<shared::VEModel> m_document;
    std::unique_ptr<TestItemModel> m_items;
    std::unique_ptr<shared::ui::GraphicsViewBase> m_view;
    std::unique_ptr<TestTool> m_tool;
};

// The tests work with global positions, keyboard focus and popups, so the view has to be on screen
// before the tool is made. If the wait fails, QVERIFY leaves init() and Qt Test does not run the
// test function, which would otherwise meet a null m_tool.
void tst_CreatorTool::init()
{
    m_document = std::make_unique<shared::VEModel>();
    m_items = std::make_unique<TestItemModel>(m_document.get(), &m_stack);
    m_view = std::make_unique<shared::ui::GraphicsViewBase>(m_items->scene());
    m_view->resize(600, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_tool = std::make_unique<TestTool>(m_view.get(), m_items.get());
    // The clipboard outlives a single test. Text left by pasteEntry() or by another program could
    // otherwise enable Paste in commonEntriesDisabled().
    QGuiApplication::clipboard()->clear();
}

// Goes from user to used: the tool was given plain pointers to the view and the item model, and
// the model one to the document. Some tests have already reset the tool or the view themselves,
// and a second reset() does nothing.
void tst_CreatorTool::cleanup()
{
    m_tool.reset();
    m_view.reset();
    m_items.reset();
    m_document.reset();
}

// A right double click is to be handled like a press, while a left one is left to the view. The
// button travels as an int and is cast back in the test.
void tst_CreatorTool::doubleClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("consumed");

    QTest::newRow("right") << int(Qt::RightButton) << true;
    QTest::newRow("left") << int(Qt::LeftButton) << false;
}

void tst_CreatorTool::doubleClicks()
{
    QFETCH(int, button);
    QFETCH(bool, consumed);

    const auto mouseButton = static_cast<Qt::MouseButton>(button);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(40, 40), mouseButton, mouseButton, Qt::NoModifier);
    // The filter is called directly so that its answer can be checked; the view itself never sees
    // this event.
    QCOMPARE(m_tool->eventFilter(m_view->viewport(), &doubleClick), consumed);
    QCOMPARE(m_tool->presses.size(), consumed ? 1 : 0);

    // Presses, releases and moves of the viewport reach the handlers.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &move);
    // The double click counts only in the "right" row: 1 + 1 = 2 presses there, 0 + 1 = 1 in the
    // "left" row.
    QCOMPARE(m_tool->presses.size(), consumed ? 2 : 1);
    QCOMPARE(m_tool->releases, 1);
    QCOMPARE(m_tool->moves, 1);
}

// No tool type is set, so Escape clears the selection. As the event goes to the filter alone and
// the filter returns false, the deselecting is the work of the tool and the key is still free for
// the view.
void tst_CreatorTool::escapeWithoutTool()
{
    TestRect *first = addBox(QRectF(0, 0, 100, 100));
    TestRect *second = addBox(QRectF(200, 0, 100, 100));
    first->setSelected(true);
    second->setSelected(true);
    QSignalSpy created(m_tool.get(), &CreatorTool::created);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(!m_tool->eventFilter(m_view.get(), &escape));
    QVERIFY(!first->isSelected() && !second->isSelected());
    QCOMPARE(created.size(), 0);
}

void tst_CreatorTool::escapeWithTool()
{
    // The type has to be set before the preview, because a change of type drops the current
    // preview, as toolType() checks.
    m_tool->setCurrentToolType(2);
    auto preview = new QGraphicsRectItem(0, 0, 50, 50);
    m_items->scene()->addItem(preview);
    m_tool->setPreviewItem(preview);
    TestRect *box = addBox(QRectF(0, 0, 100, 100));
    box->setSelected(true);
    QSignalSpy created(m_tool.get(), &CreatorTool::created);

    m_view->setFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QCOMPARE(created.size(), 1);
    QCOMPARE(m_tool->previewItem(), nullptr);
    // The preview may be deleted by now. contains() only compares addresses, so the pointer is not
    // followed.
    QVERIFY(!m_items->scene()->items().contains(preview));
    // With a tool active, Escape ends the tool and nothing more: the selection stays, unlike in
    // escapeWithoutTool().
    QVERIFY(box->isSelected());
}

// Nothing is selected and init() has cleared the clipboard, so Copy, Cut and Paste are listed but
// cannot be used.
void tst_CreatorTool::commonEntriesDisabled()
{
    QStringList seen;
    QStringList viewEntries;
    QList<bool> enabled;
    testsupport::whenPopupShown(m_view.get(), [&](QWidget *popup) {
        seen = entries(popup);
        for (const QString &text : { QStringLiteral("Copy"), QStringLiteral("Cut"), QStringLiteral("Paste") }) {
            enabled << entry(popup, text)->isEnabled();
        }
        QCOMPARE(entry(popup, QStringLiteral("Copy"))->shortcut(), QKeySequence(QKeySequence::Copy));
        // An icon object can exist without a picture behind it, so asking for a pixmap is what
        // proves that a drawing was loaded.
        QVERIFY(!entry(popup, QStringLiteral("Cut"))->icon().pixmap(16, 16).isNull());
        viewEntries = entries(entry(popup, QStringLiteral("View"))->menu());
        popup->close();
    });
    QVERIFY(m_tool->showContextMenu(m_view->mapToGlobal(QPoint(50, 50))));
    QCOMPARE(seen,
            (QStringList { QStringLiteral("Head"), QStringLiteral("Copy"), QStringLiteral("Cut"),
                    QStringLiteral("Paste"), QStringLiteral("View") }));
    QCOMPARE(enabled, (QList<bool> { false, false, false }));
    QCOMPARE(viewEntries, (QStringList { QStringLiteral("Helplines While Moving"), QStringLiteral("Snap To Grid") }));
}

void tst_CreatorTool::pasteEntry()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("<copied/>"));
    addBox(QRectF(0, 0, 100, 100))->setSelected(true);
    QSignalSpy paste(m_tool.get(), &CreatorTool::pasteActionTriggered);
    QSignalSpy copy(m_tool.get(), &CreatorTool::copyActionTriggered);
    QSignalSpy cut(m_tool.get(), &CreatorTool::cutActionTriggered);

    // Mapped from the viewport and not from the view, because mapToScene() below takes viewport
    // coordinates. The view's frame would shift the two against each other.
    const QPoint globalPos = m_view->viewport()->mapToGlobal(QPoint(120, 80));
    testsupport::whenPopupShown(m_view.get(), [](QWidget *popup) {
        QVERIFY(entry(popup, QStringLiteral("Copy"))->isEnabled());
        entry(popup, QStringLiteral("Copy"))->trigger();
        entry(popup, QStringLiteral("Cut"))->trigger();
        entry(popup, QStringLiteral("Paste"))->trigger();
        popup->close();
    });
    QVERIFY(m_tool->showContextMenu(globalPos));
    QCOMPARE(copy.size(), 1);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(paste.size(), 1);
    // Paste carries the scene position at which the menu was opened, so that a receiver can tell
    // where the user clicked.
    QCOMPARE(paste.at(0).at(0).toPointF(), m_view->mapToScene(QPoint(120, 80)));
}

// Each row names what is selected and the last two menu entries expected for it. A selected item
// without an entity, the plain one, gets the same entries as no selection.
void tst_CreatorTool::lastEntries_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("lastEntries");

    QTest::newRow("connection") << QStringLiteral("connection")
                                << QStringList { QStringLiteral("--"), QStringLiteral("Re-create path") };
    QTest::newRow("box") << QStringLiteral("box") << QStringList { QStringLiteral("--"), QStringLiteral("Properties") };
    QTest::newRow("nothing") << QString() << QStringList { QStringLiteral("Paste"), QStringLiteral("View") };
    QTest::newRow("a plain item") << QStringLiteral("plain")
                                  << QStringList { QStringLiteral("Paste"), QStringLiteral("View") };
}

void tst_CreatorTool::lastEntries()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, lastEntries);

    // Connection and box exist in every row, so only the selection can make the difference.
    TestConnection *connection = addConnection();
    TestRect *box = addBox(QRectF(0, 200, 100, 100));
    if (selection == QLatin1String("connection")) {
        connection->setSelected(true);
    } else if (selection == QLatin1String("box")) {
        box->setSelected(true);
    } else if (selection == QLatin1String("plain")) {
        auto plain = m_items->scene()->addRect(0, 0, 10, 10);
        // setSelected() has no effect on an item that lacks this flag.
        plain->setFlag(QGraphicsItem::ItemIsSelectable);
        plain->setSelected(true);
    }
    QSignalSpy properties(m_tool.get(), &CreatorTool::propertyEditorRequest);
    // Building the connection may already have laid it out, so the check below looks at the
    // difference and not at a fixed number.
    const int layoutsBefore = connection->layouts;

    QStringList seen;
    testsupport::whenPopupShown(m_view.get(), [&](QWidget *popup) {
        seen = entries(popup);
        // Triggers "Re-create path" or "Properties" if one of them comes last. In the other rows
        // the last entry is View, which has a submenu and is skipped.
        if (QAction *last = popup->actions().constLast(); last->isEnabled() && !last->menu()) {
            last->trigger();
        }
        popup->close();
    });
    QVERIFY(m_tool->showContextMenu(m_view->mapToGlobal(QPoint(5, 5))));
    // With no selection the menu is Head, Copy, Cut, Paste, View: five entries, so mid(3) leaves
    // Paste and View.
    QCOMPARE(seen.mid(seen.size() - 2), lastEntries);

    if (selection == QLatin1String("connection")) {
        QCOMPARE(connection->layouts, layoutsBefore + 1);
    }
    QCOMPARE(properties.size(), selection == QLatin1String("box") ? 1 : 0);
    if (!properties.isEmpty()) {
        QCOMPARE(properties.at(0).at(0).value<shared::Id>(), box->entity()->id());
    }
}

// The entry holds its item guarded: once the item is gone it does nothing.
void tst_CreatorTool::propertiesOfAGoneItem()
{
    TestRect *box = addBox(QRectF(0, 0, 100, 100));
    box->setSelected(true);
    QSignalSpy properties(m_tool.get(), &CreatorTool::propertyEditorRequest);
    const QPointer<TestRect> guard(box);
    testsupport::whenPopupShown(m_view.get(), [&](QWidget *popup) {
        // The item model deletes the item of a removed object.
        m_document->removeObject(box->entity());
        // QPointer turns null when its object is destroyed. This proves that the item is already
        // gone while the menu, made when it still existed, is open.
        QVERIFY(!guard);
        entry(popup, QStringLiteral("Properties"))->trigger();
        popup->close();
    });
    QVERIFY(m_tool->showContextMenu(m_view->mapToGlobal(QPoint(5, 5))));
    QCOMPARE(properties.size(), 0);
}

void tst_CreatorTool::keyboardMenu_data()
{
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("selected box: its bottom-right corner") << true;
    QTest::newRow("no selection: the mouse cursor") << false;
}

// Checks both effects of the menu key: a menu at the expected place, and a made-up right press for
// the press handler at the same spot in view coordinates.
void tst_CreatorTool::keyboardMenu()
{
    QFETCH(bool, withSelection);

    TestRect *box = addBox(QRectF(20, 30, 100, 60));
    box->setSelected(withSelection);
    QPoint expectedGlobal;
    QPoint expectedViewPos;
    if (withSelection) {
        // The corner goes from item to scene to view coordinates, and from there to the screen.
        expectedViewPos = m_view->mapFromScene(box->mapToScene(box->boundingRect().bottomRight()));
        expectedGlobal = m_view->mapToGlobal(expectedViewPos);
    } else {
        // Read before the menu opens, so that the comparison uses the cursor position the tool
        // should find as well.
        expectedGlobal = QCursor::pos();
        expectedViewPos = m_view->mapFromGlobal(expectedGlobal);
    }

    QPoint shownAt;
    testsupport::whenPopupShown(m_view.get(), [&](QWidget *popup) {
        shownAt = popup->pos();
        popup->close();
    });
    // The event's own position (1, 1) must not be used: menu and press are expected at the places
    // worked out above.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(1, 1));
    QVERIFY(m_tool->eventFilter(m_view.get(), &keyboard));
    QCOMPARE(shownAt, expectedGlobal);
    QCOMPARE(m_tool->presses.size(), 1);
    QCOMPARE(m_tool->presses.at(0).button, Qt::RightButton);
    // The extra button in the mask sets this press apart from one made with a mouse. The handler
    // consumes it here, and the menu opens all the same.
    QCOMPARE(m_tool->presses.at(0).buttons, Qt::MouseButtons(Qt::RightButton | Qt::ExtraButton24));
    QCOMPARE(m_tool->presses.at(0).pos, expectedViewPos);

    // A right click is left to the press handler and the view.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(1, 1));
    QVERIFY(!m_tool->eventFilter(m_view.get(), &mouse));
}

void tst_CreatorTool::emptyMenu()
{
    m_tool->emptyFillers = true;
    auto preview = new QGraphicsRectItem(0, 0, 5, 5);
    m_tool->setPreviewItem(preview);
    QVERIFY(!m_tool->showContextMenu(m_view->mapToGlobal(QPoint(5, 5))));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // The search covers all descendants of the view, so a menu that was created but not shown and
    // then left behind would be found.
    QCOMPARE(m_view->findChildren<QMenu *>().size(), 0);
    // Nothing was shown, so the preview stays.
    QCOMPARE(m_tool->previewItem(), preview);
}

// Sets up both kinds of preview and a marked box, then checks what closing a menu clears: both
// previews go and the hidden box comes back, but the mark stays.
void tst_CreatorTool::previews()
{
    TestRect *hidden = addBox(QRectF(0, 0, 100, 100));
    TestRect *marked = addBox(QRectF(200, 0, 100, 100));
    hidden->setVisible(false);

    auto substitute = new QGraphicsRectItem(0, 0, 100, 100);
    // Links the substitute to the box it stands in for by storing the entity's id under key 256.
    // The box is hidden above and must be visible again once the tool drops the substitute.
    substitute->setData(256, QVariant::fromValue(hidden->entity()->id()));
    m_items->scene()->addItem(substitute);
    m_tool->setSubstitutePreviewItem(substitute);
    auto preview = new QGraphicsRectItem(0, 0, 20, 20);
    m_items->scene()->addItem(preview);
    m_tool->setPreviewItem(preview);
    m_tool->markItem(marked);

    // The menu hides the preview while it closes, and the preview goes after it.
    bool visibleWhileShown = false;
    testsupport::whenPopupShown(m_view.get(), [&](QWidget *popup) {
        // Has to be read inside the handler, because the preview no longer belongs to the tool
        // when showContextMenu() returns.
        visibleWhileShown = preview->isVisible();
        popup->close();
    });
    QVERIFY(m_tool->showContextMenu(m_view->mapToGlobal(QPoint(5, 5))));
    QVERIFY(visibleWhileShown);
    QCOMPARE(m_tool->previewItem(), nullptr);
    QCOMPARE(m_tool->substitutePreviewItem(), nullptr);
    QVERIFY(hidden->isVisible());
    QVERIFY(marked->isHighlighting());
    QVERIFY(!m_items->scene()->items().contains(substitute));
}

void tst_CreatorTool::previewDeletedByItsScene_data()
{
    QTest::addColumn<bool>("destroyScene");
    QTest::newRow("scene cleared") << false;
    QTest::newRow("scene destroyed") << true;
}

// The scene deleted the preview: the tool forgets it instead of deleting it again.
void tst_CreatorTool::previewDeletedByItsScene()
{
    QFETCH(bool, destroyScene);

    // A scene of its own, so that it can be destroyed without taking away the one that the view
    // and the item model use.
    auto scene = std::make_unique<QGraphicsScene>();
    auto preview = new QGraphicsRectItem(0, 0, 20, 20);
    scene->addItem(preview);
    m_tool->setPreviewItem(preview);
    auto substitute = new QGraphicsRectItem(0, 0, 20, 20);
    scene->addItem(substitute);
    m_tool->setSubstitutePreviewItem(substitute);

    if (destroyScene) {
        scene.reset();
    } else {
        scene->clear();
    }
    QCOMPARE(m_tool->previewItem(), nullptr);
    QCOMPARE(m_tool->substitutePreviewItem(), nullptr);
    // Nothing is left to clear at this point; a stale pointer in the tool would be deleted a
    // second time here.
    m_tool->clearPreviewItem();

    // A preview in no scene belongs to the tool alone.
    auto loose = new QGraphicsRectItem(0, 0, 5, 5);
    m_tool->setPreviewItem(loose);
    m_tool->clearPreviewItem();
    QCOMPARE(m_tool->previewItem(), nullptr);
}

void tst_CreatorTool::toolType()
{
    QCOMPARE(m_tool->toolType(), 0);
    auto preview = new QGraphicsRectItem(0, 0, 5, 5);
    m_tool->setPreviewItem(preview);
    // Setting the type that is already current changes nothing, so the preview survives. The
    // change to 3 below drops it and moves the focus to the view.
    m_tool->setCurrentToolType(0);
    QCOMPARE(m_tool->previewItem(), preview);

    m_tool->setCurrentToolType(3);
    QCOMPARE(m_tool->toolType(), 3);
    QCOMPARE(m_tool->previewItem(), nullptr);
    // Focus can arrive only after events have been processed, so the check is repeated for a while
    // instead of made once.
    QTRY_VERIFY(m_view->hasFocus());

    QSignalSpy created(m_tool.get(), &CreatorTool::created);
    m_tool->setPreviewItem(new QGraphicsRectItem(0, 0, 5, 5));
    // Type 3 is already current, yet the call still has its effect: it announces created and drops
    // the preview.
    QVERIFY(m_tool->handleToolType(3, QPointF(1, 1)));
    QCOMPARE(created.size(), 1);
    QCOMPARE(m_tool->previewItem(), nullptr);
}

// A preview in a scene stays there; one in no scene has no other owner.
void tst_CreatorTool::toolDestroyed()
{
    auto shown = new QGraphicsTextItem(QStringLiteral("shown"));
    m_items->scene()->addItem(shown);
    m_tool->setPreviewItem(shown);
    // A text item is a QObject, unlike a rectangle item, so QPointer can tell whether the tool
    // deleted it.
    const QPointer<QGraphicsTextItem> loose = new QGraphicsTextItem(QStringLiteral("loose"));
    m_tool->setSubstitutePreviewItem(loose);

    m_tool.reset();
    QVERIFY(m_items->scene()->items().contains(shown));
    QVERIFY(!loose);
    // The scene may delete it later without reaching the tool.
    delete shown;
}

void tst_CreatorTool::viewGone()
{
    // At a scale of 2, two viewport pixels make one scene unit. A tool that skipped the view's
    // transformation would return a different point.
    m_view->scale(2, 2);
    const QPoint global = m_view->viewport()->mapToGlobal(QPoint(40, 20));
    QCOMPARE(m_tool->cursorInScene(global), m_view->mapToScene(QPoint(40, 20)));

    // The tool now outlives its view. It must notice this by itself: positions fall back to
    // QPointF(), the menu key is not handled and view() is null.
    m_view.reset();
    QCOMPARE(m_tool->cursorInScene(global), QPointF());
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(1, 1));
    QVERIFY(!m_tool->onContextMenu(&keyboard));
    QCOMPARE(m_tool->view(), nullptr);
}

// A box dragged with the left button: a right press on the way, or the menu key, is the
// gesture's noise. Neither reaches the press handler (where an editor opens its menu) nor opens
// the keyboard's menu.
void tst_CreatorTool::noMenuDuringAGesture()
{
    TestRect *box = addBox(QRectF(20, 30, 100, 60));
    // The left press has to get through to the view, or no drag would start.
    m_tool->consume = false;
    QWidget *viewport = m_view->viewport();
    // (60, 60) lies inside the box, which spans x 20 to 120 and y 30 to 90.
    const QPoint at = m_view->mapFromScene(QPointF(60, 60));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    testsupport::sendMouseMove(viewport, at + QPoint(10, 0), Qt::LeftButton);
    QVERIFY(shared::ui::GestureState::instance()->isUnderway());

    QMouseEvent right(QEvent::MouseButtonPress, at + QPoint(10, 0), m_view->viewport()->mapToGlobal(at),
            Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &right);
    // Sent as well because a right double click otherwise counts as a press, as doubleClicks()
    // shows.
    QMouseEvent doubleRight(QEvent::MouseButtonDblClick, at + QPoint(10, 0), m_view->viewport()->mapToGlobal(at),
            Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleRight);
    bool menuShown = false;
    // If a menu opens after all, it is closed here, and the test can go on to fail at menuShown.
    testsupport::whenPopupShown(m_view.get(), [&menuShown](QWidget *popup) {
        menuShown = true;
        popup->close();
    });
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(1, 1));
    // The key is swallowed although no menu opens, so the view does not get it either.
    QVERIFY(m_tool->eventFilter(m_view.get(), &keyboard));
    QVERIFY(!menuShown);
    // This one is the left press that began the drag; the right press and the right double click
    // were held back.
    QCOMPARE(m_tool->presses.size(), 1);
    QVERIFY(shared::ui::GestureState::instance()->isUnderway());

    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(10, 0));
    QVERIFY(!shared::ui::GestureState::instance()->isUnderway());
    // The mouse moved 10 pixels to the right in an unscaled view, so x goes from 20 to 30 while y
    // and the size stay. The whole drag makes one command.
    QCOMPARE(box->sceneBoundingRect(), QRectF(30, 30, 100, 60));
    QCOMPARE(m_stack.undoStack()->count(), 1);
}

QTEST_MAIN(tst_CreatorTool)

#include "tst_creatortool.moc"
