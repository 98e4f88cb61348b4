#include "scene/siblingboxes.h"

#include "geometry/geometry.h"
#include "scene/graphicsviewutils.h"
#include "testdiagram.h"
#include "testhome.h"

#include <QGraphicsScene>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using testsupport::TestRect;
namespace gvu = shared::graphicsviewutils;
namespace siblingboxes = shared::ui::siblingboxes;

namespace {

QList<const QGraphicsItem *> sorted(QList<const QGraphicsItem *> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

// What a plain scan of the box's siblings finds.
QList<const QGraphicsItem *> scanned(const QGraphicsItem *box, const QRectF &rect)
{
    QList<const QGraphicsItem *> found;
    const QList<QGraphicsItem *> candidates =
            box->parentItem() ? box->parentItem()->childItems() : box->scene()->items();
    for (const QGraphicsItem *candidate : candidates) {
        if (candidate != box && candidate->parentItem() == box->parentItem()
                && gvu::itemCast<TestRect>(const_cast<QGraphicsItem *>(candidate))
                && candidate->sceneBoundingRect().intersects(rect)) {
            found.append(candidate);
        }
    }
    return sorted(found);
}

QRectF randomRect(QRandomGenerator &random, const QRectF &area, qreal largest)
{
    const qreal width = 1 + random.bounded(largest);
    const qreal height = 1 + random.bounded(largest);
    return QRectF(area.left() + random.bounded(qMax(1.0, area.width())),
            area.top() + random.bounded(qMax(1.0, area.height())), width, height);
}

} // namespace

class tst_SiblingBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void agreesWithAPlainScan_data();
    void agreesWithAPlainScan();
    void nestedBoxesGoWithTheirParent();
    void placedBoxesKeepApart_data();
    void placedBoxesKeepApart();

private:
    QTemporaryDir m_home;
};

void tst_SiblingBoxes::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

void tst_SiblingBoxes::agreesWithAPlainScan_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : { 1u, 7u, 42u, 1234u, 99991u }) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// Random diagrams changed every way a box can change, asked after each change: the grid must
// find exactly the siblings a scan of all of them finds, or a box is placed otherwise than before.
void tst_SiblingBoxes::agreesWithAPlainScan()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    testsupport::BoxDiagram diagram;
    QList<TestRect *> boxes;
    const QRectF area(-500, -500, 4000, 3000);

    const auto check = [&]() {
        for (TestRect *box : qAsConst(boxes)) {
            QList<QRectF> queries { box->sceneBoundingRect(), box->sceneBoundingRect().adjusted(-22, -22, 22, 22),
                randomRect(random, area, 600) };
            if (random.bounded(10) == 0) {
                queries << QRectF(-1e7, -1e7, 2e7, 2e7);
            }
            for (const QRectF &query : qAsConst(queries)) {
                const QList<const QGraphicsItem *> expected = scanned(box, query);
                QCOMPARE(sorted(siblingboxes::intersecting(box, query)), expected);
                QCOMPARE(siblingboxes::anyIntersecting(box, query), !expected.isEmpty());
                if (query.isValid()) {
                    const QRectF grown =
                            query.adjusted(-gvu::kBoxMargin, -gvu::kBoxMargin, gvu::kBoxMargin, gvu::kBoxMargin);
                    QCOMPARE(gvu::isCollided(box, query),
                            topohelp::geom::isCollided(gvu::siblingItemsRects(box), grown));
                }
            }
        }
    };

    for (int step = 0; step < 120; ++step) {
        TestRect *some = boxes.isEmpty() ? nullptr : boxes.at(random.bounded(boxes.size()));
        switch (boxes.size() < 4 ? 0 : random.bounded(11)) {
        case 0: // a top-level box
        case 1:
            boxes.append(diagram.box(randomRect(random, area, 300)));
            break;
        case 2: // a nested box
            boxes.append(diagram.box(randomRect(random, some->sceneBoundingRect(), 60), some));
            break;
        case 3: // moved
            some->setPos(some->pos() + QPointF(random.bounded(1400) - 700, random.bounded(1400) - 700));
            break;
        case 4: // a new rectangle, nested boxes carried along when it is resized from the left
            some->setRect(randomRect(random, area, 400));
            break;
        case 5: // under another parent, or to the top level
        {
            TestRect *other = boxes.at(random.bounded(boxes.size()));
            if (other != some && !some->isAncestorOf(other) && random.bounded(3) > 0) {
                some->setParentItem(other);
            } else {
                some->setParentItem(nullptr);
            }
            break;
        }
        case 6: // gone, with what it holds
        {
            boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                                [some](TestRect *box) { return box == some || some->isAncestorOf(box); }),
                    boxes.end());
            delete some;
            break;
        }
        case 7: // out of the scene and back
            if (!some->parentItem()) {
                diagram.scene.removeItem(some);
                diagram.scene.addItem(some);
            }
            break;
        case 8: // scaled, then back
            some->setScale(random.bounded(2) ? 2.0 : 1.0);
            break;
        case 9: // an absurd rectangle
            some->setRect(QRectF(-1e6, 10, 2e6 + random.bounded(100), 50));
            break;
        default: // a parent moved: its nested boxes with it
            if (QGraphicsItem *parent = some->parentItem()) {
                parent->moveBy(random.bounded(1200) - 600, random.bounded(1200) - 600);
            }
            break;
        }
        check();
        if (QTest::currentTestFailed()) {
            qWarning("failed after step %d", step);
            return;
        }
    }
}

void tst_SiblingBoxes::placedBoxesKeepApart_data()
{
    QTest::addColumn<quint32>("seed");
    // 7 and 57 restack a box that decides which sibling a step meets first.
    for (const quint32 seed : { 3u, 7u, 57u, 2024u }) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// Top-level boxes without a rectangle placed one after another, the others changed every way
// in between (moved, resized, gone, restacked, scaled): each lands apart from every other box,
// looked up through the grid as it stands then.
void tst_SiblingBoxes::placedBoxesKeepApart()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    testsupport::BoxDiagram diagram;
    // Corners that hold the area still, so that one search can be taken up by the next.
    diagram.box(QRectF(0, 0, 20, 20));
    diagram.box(QRectF(2400, 1600, 20, 20));
    const QRectF inside(100, 100, 2200, 1400);
    QList<TestRect *> boxes;
    for (int step = 0; step < 150; ++step) {
        TestRect *some = boxes.isEmpty() ? nullptr : boxes.at(random.bounded(boxes.size()));
        switch (boxes.size() < 3 ? 0 : random.bounded(10)) {
        case 0: // placed anew
        case 1:
        case 2: {
            boxes.append(diagram.box(QRectF()));
            const QRectF placed = boxes.last()->sceneBoundingRect();
            QVERIFY(placed.isValid());
            QVERIFY2(!gvu::isCollided(boxes.last(), placed),
                    qPrintable(QStringLiteral("%1,%2 %3x%4 within 22 of a sibling")
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())));
            break;
        }
        case 3: // moved within the area
            some->setRect(QRectF(randomRect(random, inside, 1).topLeft(), some->sceneBoundingRect().size()));
            break;
        case 4: // another rectangle
            some->setRect(randomRect(random, inside, 300));
            break;
        case 5: // gone
            boxes.removeOne(some);
            delete some;
            break;
        case 6: // restacked
            some->setZValue(random.bounded(3));
            break;
        case 7: // past the corners: the area grows, or shrinks once it goes
            some->setRect(randomRect(random, QRectF(-400, -400, 3200, 2400), 300));
            break;
        case 8: // scaled, or back
            some->setScale(random.bounded(2) ? 1.5 : 1.0);
            break;
        default: // stored with a rectangle
            boxes.append(diagram.box(randomRect(random, inside, 200)));
            break;
        }
        if (QTest::currentTestFailed()) {
            qWarning("failed at step %d", step);
            return;
        }
    }
}

// Nested boxes do not announce a move of their parent: the parent's announcement stands for them.
void tst_SiblingBoxes::nestedBoxesGoWithTheirParent()
{
    testsupport::BoxDiagram diagram;
    TestRect *parent = diagram.box(QRectF(0, 0, 400, 300));
    TestRect *first = diagram.box(QRectF(40, 40, 60, 40), parent);
    TestRect *second = diagram.box(QRectF(200, 40, 60, 40), parent);
    QCOMPARE(siblingboxes::intersecting(first, QRectF(190, 30, 20, 20)), QList<const QGraphicsItem *> { second });

    parent->moveBy(1000, 700);
    QCOMPARE(siblingboxes::intersecting(first, QRectF(1190, 730, 20, 20)), QList<const QGraphicsItem *> { second });
    QVERIFY(siblingboxes::intersecting(first, QRectF(190, 30, 20, 20)).isEmpty());

    parent->setRect(QRectF(-2000, -1000, 400, 300));
    QCOMPARE(siblingboxes::intersecting(first, second->sceneBoundingRect()), QList<const QGraphicsItem *> { second });

    // Gone with their parent, and the parent's place free for a new one.
    delete parent;
    TestRect *again = diagram.box(QRectF(-2000, -1000, 400, 300));
    TestRect *other = diagram.box(QRectF(0, 0, 100, 100));
    QCOMPARE(siblingboxes::intersecting(other, QRectF(-2100, -1100, 200, 200)), QList<const QGraphicsItem *> { again });
}

QTEST_MAIN(tst_SiblingBoxes)

#include "tst_siblingboxes.moc"
