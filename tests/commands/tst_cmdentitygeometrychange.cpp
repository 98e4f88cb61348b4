/*
 * Checks the command that gives one or more objects new geometry from lists of points. The tests
 * cover rounding to whole coordinates, the order in which objects and attribute names change, and
 * how undo and redo follow a parent that was moved in between. Making the command changes nothing;
 * redo applies the points and undo restores the earlier geometry. The results are read from the
 * coordinates, the attribute table and the attributeChanged signal.
 */
#include "commands/cmdentitygeometrychange.h"
#include "testentity.h"

#include <QTest>
#include <memory>

using shared::cmd::CmdEntityGeometryChange;
using testsupport::TestEntity;

using Points = QList<QPointF>;
using Coordinates = QList<int>;

namespace {

// Stores its geometry under several names, as a scene item with a root position does.
class SpreadEntity : public TestEntity
{
public:
    explicit SpreadEntity(const QStringList &extraNames)
        : m_extraNames(extraNames)
    {
    }

    // The base class stores the coordinates first; each extra name then gets the same text as a
    // property of its own, so one call creates several entries.
    void setCoordinates(const QList<int> &coordinates) override
    {
        TestEntity::setCoordinates(coordinates);
        // Empty coordinates leave the extra entries alone. They stay in the table until the
        // command removes them, which is what the fixed-order test looks at.
        if (coordinates.isEmpty()) {
            return;
        }
        for (const QString &name : m_extraNames) {
            setEntityProperty(name, coordinatesToString(coordinates));
        }
    }

private:
    QStringList m_extraNames;
};

} // namespace

class tst_CmdEntityGeometryChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesRoundedCoordinates_data();
    void storesRoundedCoordinates();
    void entryText();
    void severalObjectsInTheGivenOrder();
    void createdNamesLeaveInAFixedOrder_data();
    void createdNamesLeaveInAFixedOrder();
    void followsWhereTheParentMovedSince_data();
    void followsWhereTheParentMovedSince();
};

void tst_CmdEntityGeometryChange::storesRoundedCoordinates_data()
{
    QTest::addColumn<Coordinates>("before");
    QTest::addColumn<Points>("points");
    QTest::addColumn<Coordinates>("after");

    // Adding a half and rounding down would turn -10.5 into -10; the expected value is -11.
    QTest::newRow("halves away from zero")
            << Coordinates { 1, 2 } << Points { { 10.5, -10.5 } } << Coordinates { 11, -11 };
    QTest::newRow("below a half rounds towards zero")
            << Coordinates { 1, 2 } << Points { { 10.49, -10.49 } } << Coordinates { 10, -10 };
    // Rounding the width 100.1 to 100 and adding it to the left edge 0 would give 100; the corner
    // 100.5 itself rounds to 101.
    QTest::newRow("rectangle corners rounded on their own")
            << Coordinates {} << Points { { 0.4, 0.6 }, { 100.5, 49.5 } } << Coordinates { 0, 1, 101, 50 };
    QTest::newRow("polyline keeps its points in order") << Coordinates { 0, 0, 5,
        5 } << Points { { 1, 2 }, { 3, 4 }, { 5, 6 } } << Coordinates { 1, 2, 3, 4, 5, 6 };
    // An empty point list clears the geometry, and undo brings 7, 8 back.
    QTest::newRow("no points give empty coordinates") << Coordinates { 7, 8 } << Points {} << Coordinates {};
}

void tst_CmdEntityGeometryChange::storesRoundedCoordinates()
{
    QFETCH(Coordinates, before);
    QFETCH(Points, points);
    QFETCH(Coordinates, after);

    TestEntity entity;
    entity.setCoordinates(before);
    CmdEntityGeometryChange cmd({ { &entity, points } }, QString());

    QCOMPARE(entity.coordinates(), before); // nothing applied before the push
    cmd.redo();
    QCOMPARE(entity.coordinates(), after);
    cmd.undo();
    QCOMPARE(entity.coordinates(), before);
}

void tst_CmdEntityGeometryChange::entryText()
{
    TestEntity entity;
    // An empty text selects the default entry text; a given one is used as it is.
    QCOMPARE(CmdEntityGeometryChange({ { &entity, {} } }, QString()).text(),
            QStringLiteral("Change item(s) geometry/position"));
    QCOMPARE(CmdEntityGeometryChange({ { &entity, {} } }, QStringLiteral("Resize box")).text(),
            QStringLiteral("Resize box"));
}

void tst_CmdEntityGeometryChange::severalObjectsInTheGivenOrder()
{
    TestEntity first;
    TestEntity second;
    // Held apart so that it can be destroyed while the command still lists it.
    auto gone = std::make_unique<TestEntity>();
    first.setCoordinates({ 0, 0, 10, 10 });
    second.setCoordinates({ 5, 5 });
    gone->setCoordinates({ 1, 1 });

    QStringList order;
    // Each object signals once per change here, so the list shows the order in which the command
    // visits them.
    connect(&first, &shared::VEObject::attributeChanged, this, [&order]() { order << "first"; });
    connect(&second, &shared::VEObject::attributeChanged, this, [&order]() { order << "second"; });

    // A pair without object is skipped; an object destroyed after the command was made too.
    CmdEntityGeometryChange cmd({ { &second, { { 6, 6 } } }, { nullptr, { { 9, 9 } } }, { gone.get(), { { 2, 2 } } },
                                        { &first, { { 1, 1 }, { 11, 11 } } } },
            QString());
    gone.reset();

    cmd.redo();
    QCOMPARE(order, (QStringList { "second", "first" }));
    QCOMPARE(second.coordinates(), (Coordinates { 6, 6 }));
    QCOMPARE(first.coordinates(), (Coordinates { 1, 1, 11, 11 }));

    order.clear();
    cmd.undo();
    // Undo visits the objects in the same order as redo, not in reverse.
    QCOMPARE(order, (QStringList { "second", "first" }));
    QCOMPARE(second.coordinates(), (Coordinates { 5, 5 }));
    QCOMPARE(first.coordinates(), (Coordinates { 0, 0, 10, 10 }));
}

void tst_CmdEntityGeometryChange::createdNamesLeaveInAFixedOrder_data()
{
    QTest::addColumn<QStringList>("extraNames");
    QTest::addColumn<QStringList>("undoSignals");

    // The coordinates are announced once first, then every created name in sorted order.
    // Korvo::RootCoordinates comes before the second Korvo::coordinates because a capital R sorts
    // before a small c.
    QTest::newRow("one name") << QStringList() << QStringList { "Korvo::coordinates", "Korvo::coordinates" };
    QTest::newRow("two names") << QStringList { "Korvo::RootCoordinates" }
                               << QStringList { "Korvo::coordinates", "Korvo::RootCoordinates", "Korvo::coordinates" };
    // Eight extra names and the coordinates make nine; an order taken from a hash would hardly
    // come out sorted by chance.
    QTest::newRow("nine names, set in reverse") << QStringList { "z", "y", "x", "w", "v", "u", "t",
        "s" } << QStringList { "Korvo::coordinates", "Korvo::coordinates", "s", "t", "u", "v", "w", "x", "y", "z" };
}

// Given an object without coordinates, redo creates the geometry names; undo takes them away
// again in the same order on every run.
void tst_CmdEntityGeometryChange::createdNamesLeaveInAFixedOrder()
{
    QFETCH(QStringList, extraNames);
    QFETCH(QStringList, undoSignals);

    SpreadEntity entity(extraNames);
    CmdEntityGeometryChange cmd({ { &entity, { { 1, 2 }, { 3, 4 } } } }, QString());
    cmd.redo();
    // The extra names plus Korvo::coordinates: redo must have created them all for undo to have
    // something to take away.
    QCOMPARE(entity.entityAttributes().size(), extraNames.size() + 1);

    QStringList order;
    // Connected after redo, so only the signals of undo are collected.
    connect(&entity, &shared::VEObject::attributeChanged, this, [&order](const QString &name) { order << name; });
    cmd.undo();
    QCOMPARE(order, undoSignals);
    QVERIFY(entity.entityAttributes().isEmpty());
}

void tst_CmdEntityGeometryChange::followsWhereTheParentMovedSince_data()
{
    QTest::addColumn<bool>("parentInStep");
    QTest::addColumn<Coordinates>("parentLater"); // given outside the step, after it
    QTest::addColumn<Coordinates>("childUndone");
    QTest::addColumn<Coordinates>("childRedone");

    // The parent stands at 0,0,100,100; the step moves the child from 10,10,40,40 to
    // 20,20,50,50 and its nested item from 15,15 to 25,25.
    QTest::newRow("parent unchanged") << false << Coordinates { 0, 0, 100, 100 } << Coordinates { 10, 10, 40, 40 }
                                      << Coordinates { 20, 20, 50, 50 };
    // The parent moved by 30, -5 with its size kept, so 10,10,40,40 becomes 40,5,70,35 on undo and
    // 20,20,50,50 becomes 50,15,80,45 on redo.
    QTest::newRow("parent moved") << false << Coordinates { 30, -5, 130, 95 } << Coordinates { 40, 5, 70, 35 }
                                  << Coordinates { 50, 15, 80, 45 };
    // Its nested boxes keep their places when a box is resized, whichever edge moved.
    QTest::newRow("parent resized by its top-left corner")
            << false << Coordinates { -30, -5, 100, 100 } << Coordinates { 10, 10, 40, 40 }
            << Coordinates { 20, 20, 50, 50 };
    // The step itself holds the parent, so undo puts it back to 0,0,100,100 and the child needs no
    // shift.
    QTest::newRow("parent in the step, then moved") << true << Coordinates { 30, -5, 130, 95 }
                                                    << Coordinates { 10, 10, 40, 40 } << Coordinates { 20, 20, 50, 50 };
}

// Undo and redo give the step's places relative to the parent the step left alone: another
// editor that moved the parent since takes them along.
void tst_CmdEntityGeometryChange::followsWhereTheParentMovedSince()
{
    QFETCH(bool, parentInStep);
    QFETCH(Coordinates, parentLater);
    QFETCH(Coordinates, childUndone);
    QFETCH(Coordinates, childRedone);

    TestEntity parent;
    parent.setCoordinates({ 0, 0, 100, 100 });
    auto *child = new TestEntity(testsupport::TestScopes::Function, &parent); // owned by parent
    child->setCoordinates({ 10, 10, 40, 40 });
    auto *nested = new TestEntity(testsupport::TestScopes::Function, child); // owned by child
    nested->setCoordinates({ 15, 15 });
    QList<std::pair<shared::VEObject *, Points>> step;
    if (parentInStep) {
        // These are the corners the parent already has; what counts is that the parent belongs to
        // the step.
        step.append({ &parent, Points { { 0, 0 }, { 100, 100 } } });
    }
    step.append({ child, Points { { 20, 20 }, { 50, 50 } } });
    step.append({ nested, Points { { 25, 25 } } });
    CmdEntityGeometryChange cmd(step, QString());
    cmd.redo();
    parent.setCoordinates(parentLater);
    // The offset expected from the parent's later move: 30, -5 in the moved row and 0, 0 in the
    // others.
    const QPoint shift(childUndone.at(0) - 10, childUndone.at(1) - 10);

    cmd.undo();
    QCOMPARE(child->coordinates(), childUndone);
    // The nested item moves by the same offset once, not again for its own parent: 15,15 becomes
    // 45,10 in the moved row.
    QCOMPARE(nested->coordinates(), (Coordinates { 15 + shift.x(), 15 + shift.y() }));
    // A parent outside the step must keep the place it was given later.
    QCOMPARE(parent.coordinates(), parentInStep ? (Coordinates { 0, 0, 100, 100 }) : parentLater);
    cmd.redo();
    QCOMPARE(child->coordinates(), childRedone);
    QCOMPARE(nested->coordinates(), (Coordinates { 25 + shift.x(), 25 + shift.y() }));
}

QTEST_GUILESS_MAIN(tst_CmdEntityGeometryChange)

#include "tst_cmdentitygeometrychange.moc"
