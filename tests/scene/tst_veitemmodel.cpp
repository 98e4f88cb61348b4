/*
 * Checks that VEItemModel keeps a graphics scene in step with an object model. Functions are added
 * to, changed in or removed from an IVModel, whose signals make the item model create, update or
 * delete boxes; the tests then look the boxes up by object id. Further tests cover the way back,
 * from clicks and selection in the scene to signals carrying ids, and how the scene rectangle
 * grows, shrinks and resets. The definitions loaded in initTestCase() come before the first model
 * is built.
 */
#include "childprocess.h"
#include "commands/cmdentitygeometrychange.h"
#include "commands/commandsstackbase.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "scene/graphicsscenebase.h"
#include "scene/veitemmodel.h"
#include "ivtestsupport.h"
#include "testitems.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using shared::ui::VEInteractiveObject;
using shared::ui::VEItemModel;
using testsupport::TestBox;

namespace {

// Builds a box for every object, nested in the item of its parent object.
class TestItemModel : public VEItemModel
{
public:
    using VEItemModel::VEItemModel;

protected:
    // The id must be known to the objects model, since the object is used unchecked. A parent's
    // item has to exist already for the new box to be nested in it; with no parent object the box
    // is created at top level.
    VEInteractiveObject *createItem(const shared::Id &id) override
    {
        shared::VEObject *object = objectsModel()->getObject(id);
        QGraphicsItem *parentItem = object->parentObject() ? getItem(object->parentObject()->id()) : nullptr;
        return new TestBox(object, parentItem);
    }
};

// The coordinates are set before the object is added, because adding it already builds the item
// and reads its geometry. removeObject() does not delete a function, so tests that remove one
// delete it themselves.
ivm::IVFunction *addFunction(ivm::IVModel *model, const QRectF &rect, ivm::IVFunction *parent = nullptr)
{
    auto *function = new ivm::IVFunction(parent);
    function->setCoordinates(topohelp::geom::coordinates(rect));
    model->addObject(function);
    return function;
}

// The cast holds because TestItemModel creates nothing but TestBox items. An id without an item
// gives null.
TestBox *boxOf(const VEItemModel &items, const shared::VEObject *object)
{
    return static_cast<TestBox *>(items.getItem(object->id()));
}

} // namespace

class tst_VEItemModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void itemsFollowTheModel();
    void attributeChanges();
    void removalTakesNestedItems();
    void modelReset();
    void clicksAndSelection();
    void sceneRectangle();
    void shrinkScene();

private:
    QTemporaryDir m_home;
};

void tst_VEItemModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("custom_attributes.xml")));
}

void tst_VEItemModel::itemsFollowTheModel()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    shared::cmd::CommandsStackBase stack;
    // Declared last, so it is destroyed before the model and the stack it points to.
    TestItemModel items(&model, &stack);
    QVERIFY(qobject_cast<shared::ui::GraphicsSceneBase *>(items.scene()));
    QCOMPARE(items.objectsModel(), &model);
    QCOMPARE(items.getItem(shared::Id()), nullptr);

    ivm::IVFunction *function = addFunction(&model, QRectF(0, 0, 200, 100));
    TestBox *item = boxOf(items, function);
    QVERIFY(item);
    QCOMPARE(item->scene(), items.scene());
    QCOMPARE(item->entity(), function);
    QCOMPARE(item->commandsStack(), &stack);
    QVERIFY(item->textItem()); // initialised
    QCOMPARE(item->fromEntityCount, 1);
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 200, 100));

    // A second announcement only updates.
    Q_EMIT model.objectsAdded({ function->id() });
    QCOMPARE(boxOf(items, function), item);
    QCOMPARE(item->fromEntityCount, 2);
    QCOMPARE(items.scene()->items().count(item), 1);

    // A nested object's item lives in its parent's item; its growth schedules the parent's layout.
    ivm::IVFunction *child = addFunction(&model, QRectF(20, 20, 50, 40), function);
    TestBox *childItem = boxOf(items, child);
    QCOMPARE(childItem->parentItem(), item);
    QCOMPARE(childItem->sceneBoundingRect(), QRectF(20, 20, 50, 40));
}

void tst_VEItemModel::attributeChanges()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    TestItemModel items(&model, nullptr);
    ivm::IVFunction *function = addFunction(&model, QRectF(0, 0, 200, 100));
    TestBox *item = boxOf(items, function);
    // Creating the item has already updated and coloured it, so the counts are taken as a baseline
    // and later checks use differences.
    const int updates = item->fromEntityCount;
    const int colourRuns = item->colourRuns;

    function->setEntityProperty(QStringLiteral("Style::Pen::color"), QStringLiteral("#ff00ff00"));
    QCOMPARE(item->fromEntityCount, updates + 1);
    QCOMPARE(item->colourRuns, colourRuns + 1);
    QCOMPARE(item->pen().color(), QColor(Qt::green));

    const int colourRunsBefore = item->colourRuns;
    // With a lower-case "style" the name is no style key: the item is updated but not recoloured.
    // The coordinates change that follows also leaves the colours alone, making three updates
    // since the baseline.
    function->setEntityProperty(QStringLiteral("style::Pen::color"), QStringLiteral("#ffff0000"));
    function->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1000 1000 5000 5000"));
    QCOMPARE(item->fromEntityCount, updates + 3);
    QCOMPARE(item->colourRuns, colourRunsBefore);
    // The stored values are divided by 100: 1000 becomes 10 and 5000 becomes 50, which gives a box
    // at (10, 10) of 40 by 40.
    QCOMPARE(item->sceneBoundingRect(), QRectF(10, 10, 40, 40));
}

void tst_VEItemModel::removalTakesNestedItems()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    TestItemModel items(&model, nullptr);
    ivm::IVFunction *outer = addFunction(&model, QRectF(0, 0, 400, 300));
    ivm::IVFunction *middle = addFunction(&model, QRectF(20, 20, 200, 200), outer);
    ivm::IVFunction *inner = addFunction(&model, QRectF(40, 40, 50, 50), middle);
    ivm::IVFunction *other = addFunction(&model, QRectF(500, 0, 100, 100));
    // QPointer turns null when its object is destroyed, so the checks below prove that the boxes
    // were deleted and not merely taken out of the scene.
    QPointer<TestBox> outerItem = boxOf(items, outer);
    QPointer<TestBox> innerItem = boxOf(items, inner);
    QVERIFY(innerItem);
    QCOMPARE(innerItem->parentItem()->parentItem(), outerItem.data());

    // Only the outermost function is removed; the items two levels down must go with it, while the
    // unrelated one stays.
    QVERIFY(model.removeObject(outer));
    QVERIFY(outerItem.isNull());
    QVERIFY(innerItem.isNull());
    QCOMPARE(items.getItem(outer->id()), nullptr);
    QCOMPARE(items.getItem(middle->id()), nullptr);
    QCOMPARE(items.getItem(inner->id()), nullptr);
    QVERIFY(items.getItem(other->id()));

    // An id without item, and a second removal, do nothing.
    items.removeItemForObject(outer->id());
    items.removeItemForObject(shared::createId());
    QVERIFY(items.getItem(other->id()));
    delete outer;
}

void tst_VEItemModel::modelReset()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    TestItemModel items(&model, nullptr);
    ivm::IVFunction *function = addFunction(&model, QRectF(0, 0, 200, 100));
    // Copied before clear(), so that the lookup afterwards need not touch the function.
    const shared::Id id = function->id();
    QVERIFY(items.getItem(id));

    model.clear();
    QCOMPARE(items.getItem(id), nullptr);
    QVERIFY(items.scene()->items().isEmpty());
}

void tst_VEItemModel::clicksAndSelection()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    TestItemModel items(&model, nullptr);
    ivm::IVFunction *first = addFunction(&model, QRectF(0, 0, 100, 100));
    ivm::IVFunction *second = addFunction(&model, QRectF(200, 0, 100, 100));
    QSignalSpy clicked(&items, &VEItemModel::itemClicked);
    QSignalSpy doubleClicked(&items, &VEItemModel::itemDoubleClicked);
    QSignalSpy selected(&items, &VEItemModel::itemsSelected);

    Q_EMIT boxOf(items, first)->clicked(QPointF(5, 5));
    // A single click is passed on later, through the event loop, so nothing has arrived yet. The
    // double click below is reported at once.
    QCOMPARE(clicked.count(), 0);
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().value<shared::Id>(), first->id());
    Q_EMIT boxOf(items, second)->doubleClicked();
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.first().first().value<shared::Id>(), second->id());

    // A selectable item that belongs to no object. Three items end up selected, but the reported
    // list must hold just the two ids.
    QGraphicsRectItem *plain = items.scene()->addRect(400, 0, 10, 10);
    plain->setFlag(QGraphicsItem::ItemIsSelectable);
    plain->setSelected(true);
    boxOf(items, first)->setSelected(true);
    boxOf(items, second)->setSelected(true);
    QVERIFY(selected.count() > 0);
    // The last emission carries the whole selection, not merely the item added last.
    const QList<shared::Id> ids = selected.last().first().value<QList<shared::Id>>();
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids.contains(first->id()));
    QVERIFY(ids.contains(second->id()));

    items.scene()->clearSelection();
    QVERIFY(selected.last().first().value<QList<shared::Id>>().isEmpty());
}

void tst_VEItemModel::sceneRectangle()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    TestItemModel items(&model, nullptr);
    ivm::IVFunction *function = addFunction(&model, QRectF(0, 0, 200, 100));
    // The item's rectangle plus a margin of 22 on each side: it starts at 0 - 22 and measures 200
    // + 44 by 100 + 44.
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 244, 144));

    // Items that stay inside leave it as it is.
    ivm::IVFunction *inside = addFunction(&model, QRectF(50, 20, 100, 50));
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 244, 144));

    // Growth beyond it takes it along, with the margin.
    ivm::IVFunction *outside = addFunction(&model, QRectF(300, 0, 100, 100));
    // The right edge is now 400 + 22 = 422, so the width from -22 is 444; the height is unchanged.
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 444, 144));

    // A step that moves a box further out takes it along once the step is applied; its undo
    // leaves it as it is.
    shared::cmd::CmdEntityGeometryChange step({ { outside, { QPointF(600, 0), QPointF(700, 100) } } });
    step.redo();
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 744, 144));
    step.undo();
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 744, 144));

    // The scene rectangle never shrinks while items exist; the last removal brings the default back.
    model.removeObject(outside);
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 744, 144));
    model.removeObject(inside);
    model.removeObject(function);
    // With no items left, the rectangle falls back to the available area of the primary screen.
    QCOMPARE(items.scene()->sceneRect(), QRectF(QApplication::primaryScreen()->availableGeometry()));
    delete outside;
    delete inside;
    delete function;
}

void tst_VEItemModel::shrinkScene()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    TestItemModel items(&model, nullptr);
    items.shrinkScene();
    // Without items the content is an empty rectangle at the origin, and the margin alone makes it
    // 44 by 44.
    QCOMPARE(items.scene()->sceneRect(), QRectF(-22, -22, 44, 44));

    addFunction(&model, QRectF(100, 100, 200, 100));
    // Far larger than the content, so that the call has something to shrink.
    items.scene()->setSceneRect(-500, -500, 2000, 2000);
    // If this rectangle counted, the result would start at -22; the expected 78 is 100 - 22, from
    // the function alone.
    items.scene()->addRect(0, 0, 10, 10); // not a diagram item
    items.shrinkScene();
    QCOMPARE(items.scene()->sceneRect(), QRectF(78, 78, 244, 144));
    items.zoomChanged(); // nothing selected: nothing to lay out
}

QTEST_MAIN(tst_VEItemModel)

#include "tst_veitemmodel.moc"
