#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"
#include "mouseevents.h"
#include "scene/graphicsviewbase.h"
#include "scene/veitemmodel.h"
#include "testivitemmodel.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using shared::ui::VEInteractiveObject;
using testsupport::IVItemModel;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;

class tst_SceneView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void itemsShowWhatTheModelHolds();
    void undoOfADragShowsTheModel();

private:
    QTemporaryDir m_home;
};

void tst_SceneView::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("custom_attributes.xml")));
}

void tst_SceneView::itemsShowWhatTheModelHolds()
{
    // A layout that needs no re-placing: boxes apart, nested boxes well inside, interfaces on
    // their borders, routes that end on their interfaces.
    ivtest::ViewBuilder builder;
    ivm::IVFunction *sensor = builder.function(QStringLiteral("Sensor"));
    ivm::IVFunction *filter = builder.function(QStringLiteral("Filter"), sensor);
    ivm::IVFunction *controller = builder.function(QStringLiteral("Controller"));
    ivm::IVInterface *measured = builder.ri(sensor, QStringLiteral("measured"));
    ivm::IVInterface *sample = builder.pi(filter, QStringLiteral("sample"));
    ivm::IVInterface *input = builder.pi(controller, QStringLiteral("measured"));
    ivm::IVConnection *connection = builder.connect(measured, input);

    sensor->setCoordinates({ 100, 100, 400, 300 });
    filter->setCoordinates({ 150, 150, 300, 250 });
    controller->setCoordinates({ 600, 100, 900, 320 });
    measured->setCoordinates({ 400, 200 });
    sample->setCoordinates({ 150, 200 });
    input->setCoordinates({ 600, 220 });
    connection->setCoordinates({ 400, 200, 500, 200, 500, 220, 600, 220 });

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    IVItemModel items(&model, nullptr);
    builder.load(model);
    QVERIFY(connection->sourceInterface());

    for (ivm::IVObject *object : builder.objects()) {
        auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
        QVERIFY2(item, qPrintable(object->title()));
        QVERIFY2(item->isVisible(), qPrintable(object->title()));
        item->updateText();
        const QList<int> stored = object->coordinates();
        switch (object->type()) {
        case ivm::IVObject::Type::Function:
            QCOMPARE(item->sceneBoundingRect(), topohelp::geom::rect(stored));
            break;
        case ivm::IVObject::Type::RequiredInterface:
        case ivm::IVObject::Type::ProvidedInterface:
            QCOMPARE(item->scenePos(), topohelp::geom::pos(stored));
            break;
        case ivm::IVObject::Type::Connection: {
            auto *line = static_cast<TestConnection *>(item);
            QCOMPARE(line->points(), topohelp::geom::polygon(stored));
            QCOMPARE(line->graphicsPoints(), topohelp::geom::polygon(stored));
            break;
        }
        default:
            QFAIL("unexpected object");
        }
    }
    QCOMPARE(connection->coordinates(), (QList<int> { 400, 200, 500, 200, 500, 220, 600, 220 }));

    // The view renders it to a picture file (in a scratch folder: never the current one).
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.centerOn(500, 210);
    const QImage picture = view.grab().toImage();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("interfaceview_scene.png"));
    QVERIFY(picture.save(path));
    QCOMPARE(QImage(path).size(), picture.size());
}

void tst_SceneView::undoOfADragShowsTheModel()
{
    ivtest::ViewBuilder builder;
    ivm::IVFunction *sensor = builder.function(QStringLiteral("Sensor"));
    ivm::IVFunction *controller = builder.function(QStringLiteral("Controller"));
    ivm::IVInterface *measured = builder.ri(sensor, QStringLiteral("measured"));
    ivm::IVInterface *input = builder.pi(controller, QStringLiteral("measured"));
    ivm::IVConnection *connection = builder.connect(measured, input);
    sensor->setCoordinates({ 100, 100, 400, 300 });
    controller->setCoordinates({ 600, 100, 900, 320 });
    measured->setCoordinates({ 400, 200 });
    input->setCoordinates({ 600, 220 });
    connection->setCoordinates({ 400, 200, 500, 200, 500, 220, 600, 220 });

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    shared::cmd::CommandsStackBase stack;
    IVItemModel items(&model, &stack);
    builder.load(model);
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const auto showsTheModel = [&]() {
        for (ivm::IVObject *object : builder.objects()) {
            auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
            const QList<int> stored = object->coordinates();
            if (auto *line = dynamic_cast<TestConnection *>(item)) {
                if (line->graphicsPoints() != topohelp::geom::polygon(stored)) {
                    return false;
                }
            } else if (auto *box = dynamic_cast<TestRect *>(item)) {
                if (box->sceneBoundingRect() != topohelp::geom::rect(stored)) {
                    return false;
                }
            } else if (!item || item->scenePos() != topohelp::geom::pos(stored)) {
                return false;
            }
        }
        return true;
    };
    QVERIFY(showsTheModel());

    const auto at = [&view](const QPointF &scenePos) { return view.mapFromScene(scenePos); };
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(750, 150)));
    for (const QPointF &step : { QPointF(750, 200), QPointF(750, 230) }) {
        testsupport::moveWithLeftButton(view.viewport(), at(step));
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(750, 230)));
    QCOMPARE(stack.undoStack()->count(), 1);
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 180, 900, 400 }));
    QVERIFY(showsTheModel());

    stack.undoStack()->undo();
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 100, 900, 320 }));
    QCOMPARE(connection->coordinates(), (QList<int> { 400, 200, 500, 200, 500, 220, 600, 220 }));
    QVERIFY(showsTheModel());
    stack.undoStack()->redo();
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 180, 900, 400 }));
    QVERIFY(showsTheModel());
}

QTEST_MAIN(tst_SceneView)

#include "tst_sceneview.moc"
