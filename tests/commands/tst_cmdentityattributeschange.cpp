/*
 * Checks the command that sets a list of attributes on one object: what redo writes, what it drops
 * because a definition no longer applies, what undo brings back and what is announced on the way.
 * The definitions are loaded once in initTestCase and shared, while each test makes its own object
 * and command. Signals are read through a spy on the command, and tables are compared whole, so
 * that an extra or lost entry fails too.
 */
#include "commands/cmdentityattributeschange.h"
#include "entitycore/entityattribute.h"

#include "attributes.h"
#include "filecontent.h"
#include "testdefinitions.h"
#include "testentity.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using shared::cmd::CmdEntityAttributesChange;
using testsupport::attr;
using testsupport::prop;
using testsupport::table;
using testsupport::TestConfig;
using testsupport::TestEntity;

namespace {

// One attributeChanged signal reduced to what the tests compare: the name and the value held
// before. An invalid oldValue stands for a name that was not held.
struct Announcement {
    QString name;
    QVariant oldValue;
    bool operator==(const Announcement &other) const { return name == other.name && oldValue == other.oldValue; }
};

// Turns the recorded signals into a list in emission order and empties the spy for the next step.
// A signal for another object gives a single marker entry instead, which matches no expected list
// and so fails the comparison.
QList<Announcement> announcements(QSignalSpy &spy, shared::VEObject *entity)
{
    QList<Announcement> result;
    for (const QList<QVariant> &args : qAsConst(spy)) {
        if (args.at(0).value<shared::VEObject *>() != entity) {
            return { { QStringLiteral("wrong object"), {} } };
        }
        result.append({ args.at(1).toString(), args.at(2) });
    }
    spy.clear();
    return result;
}

} // namespace

class tst_CmdEntityAttributesChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void redoSetsValuesAndAnnouncesTheValuesBefore();
    void definitionsThatStopApplyingDropTheirAttributes_data();
    void definitionsThatStopApplyingDropTheirAttributes();
    void undoRestoresTheExactTable();
    void emptyListDoesNothing();

private:
    // Outlives the commands, which get it as a raw pointer and are local to the test functions.
    std::unique_ptr<TestConfig> m_config;
};

void tst_CmdEntityAttributesChange::initTestCase()
{
    // The signal carries a shared::VEObject pointer, and QSignalSpy can only record argument types
    // known to the meta-type system.
    qRegisterMetaType<shared::VEObject *>();
    const QString definitions = testsupport::readText(QFINDTESTDATA("data/definitions_by_kind.xml"));
    QVERIFY(!definitions.isEmpty());
    m_config.reset(new TestConfig(definitions));
    // Stops here when the loaded set has no instance_of definition, since the drop tests rest on
    // it.
    QVERIFY(m_config->propertyTemplateForObject(nullptr, QStringLiteral("instance_of")));
}

void tst_CmdEntityAttributesChange::redoSetsValuesAndAnnouncesTheValuesBefore()
{
    TestEntity entity;
    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("a"));
    entity.setEntityProperty(QStringLiteral("x"), 1);

    CmdEntityAttributesChange cmd(m_config.get(), &entity,
            { attr(QStringLiteral("name"), QStringLiteral("b")), prop(QStringLiteral("fresh"), QStringLiteral("n")),
                    prop(QStringLiteral("x"), 1) });
    QCOMPARE(cmd.text(), QStringLiteral("Change Attribute(s)"));
    QSignalSpy spy(&cmd, &CmdEntityAttributesChange::attributeChanged);

    cmd.redo();

    // In list order; an unchanged value is announced too, with itself as the old value.
    const QList<Announcement> expected { { QStringLiteral("name"), QStringLiteral("a") },
        { QStringLiteral("fresh"), QVariant() }, { QStringLiteral("x"), 1 } };
    QCOMPARE(announcements(spy, &entity), expected);
    QCOMPARE(entity.entityAttribute(QStringLiteral("name")), attr(QStringLiteral("name"), QStringLiteral("b")));
    QCOMPARE(entity.entityAttribute(QStringLiteral("fresh")), prop(QStringLiteral("fresh"), QStringLiteral("n")));
}

void tst_CmdEntityAttributesChange::definitionsThatStopApplyingDropTheirAttributes_data()
{
    QTest::addColumn<bool>("withDefinitions");
    QTest::addColumn<QList<EntityAttribute>>("change");
    QTest::addColumn<QStringList>("droppedByRedo");

    const QList<EntityAttribute> makeType { attr(QStringLiteral("is_type"), QStringLiteral("YES")) };
    QTest::newRow("becoming a type drops instance_of") << true << makeType << QStringList { "instance_of" };
    QTest::newRow("without definitions nothing is dropped") << false << makeType << QStringList();
    QTest::newRow("a value the validator still matches keeps it")
            << true << QList<EntityAttribute> { attr(QStringLiteral("is_type"), QStringLiteral("NO")) }
            << QStringList();
    // NOT begins with NO, so a validator that matched only a prefix would keep instance_of here.
    QTest::newRow("a near miss of the pattern drops it")
            << true << QList<EntityAttribute> { attr(QStringLiteral("is_type"), QStringLiteral("NOT")) }
            << QStringList { "instance_of" };
}

void tst_CmdEntityAttributesChange::definitionsThatStopApplyingDropTheirAttributes()
{
    QFETCH(bool, withDefinitions);
    QFETCH(QList<EntityAttribute>, change);
    QFETCH(QStringList, droppedByRedo);

    // Given a box that is an instance, and a value whose definition is for ports only
    TestEntity box;
    box.setEntityAttribute(QStringLiteral("is_type"), QStringLiteral("NO"));
    box.setEntityAttribute(QStringLiteral("instance_of"), QStringLiteral("Sensor"));
    // The box does not have the port scope, yet period stays in every row: an entry whose
    // definition did not apply before the change is not dropped by it.
    box.setEntityProperty(QStringLiteral("period"), 5);
    const QHash<QString, EntityAttribute> before = box.entityAttributes();

    // No configuration is a valid input: the command then sets the values and drops nothing.
    CmdEntityAttributesChange cmd(withDefinitions ? m_config.get() : nullptr, &box, change);
    cmd.redo();

    // The change goes in first and the dropped names come out last. In the first row is_type
    // becomes YES and instance_of goes, leaving is_type and period.
    QHash<QString, EntityAttribute> expected = before;
    for (const EntityAttribute &attribute : qAsConst(change)) {
        expected.insert(attribute.name(), attribute);
    }
    for (const QString &name : qAsConst(droppedByRedo)) {
        expected.remove(name);
    }
    QCOMPARE(box.entityAttributes(), expected);

    cmd.undo();
    QCOMPARE(box.entityAttributes(), before);
}

void tst_CmdEntityAttributesChange::undoRestoresTheExactTable()
{
    // Given an object with an attribute, a property and a value hidden from export
    TestEntity entity;
    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("a"));
    entity.setEntityProperty(QStringLiteral("kind"), QStringLiteral("p"));
    entity.setEntityAttribute(QStringLiteral("hidden"), 3);
    entity.setAttributeExportable(QStringLiteral("hidden"), false);
    const QHash<QString, EntityAttribute> before = entity.entityAttributes();

    // When a change turns a property into an attribute and adds a value, and something else
    // adds one more afterwards
    CmdEntityAttributesChange cmd(m_config.get(), &entity,
            { attr(QStringLiteral("kind"), QStringLiteral("q")), attr(QStringLiteral("added"), 1) });
    QSignalSpy spy(&cmd, &CmdEntityAttributesChange::attributeChanged);
    cmd.redo();
    entity.setEntityProperty(QStringLiteral("later"), 2);
    // Forgets the announcements of redo, so that only those of undo are compared.
    spy.clear();
    cmd.undo();

    // Then the table is the snapshot again, kinds and hidden flag included
    QCOMPARE(entity.entityAttributes(), before);
    QVERIFY(!entity.entityAttribute(QStringLiteral("hidden")).isExportable());
    QVERIFY(entity.entityAttribute(QStringLiteral("kind")).isProperty());
    // and only the snapshot's names are announced, each with the value it had just before.
    const QList<Announcement> expected { { QStringLiteral("hidden"), 3 },
        { QStringLiteral("kind"), QStringLiteral("q") }, { QStringLiteral("name"), QStringLiteral("a") } };
    // The names come sorted, not in the order they were set. hidden is announced with 3 although
    // it did not change, while added and later vanish without a signal.
    QCOMPARE(announcements(spy, &entity), expected);
}

void tst_CmdEntityAttributesChange::emptyListDoesNothing()
{
    TestEntity entity;
    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("a"));
    CmdEntityAttributesChange cmd(m_config.get(), &entity, {});
    QSignalSpy spy(&cmd, &CmdEntityAttributesChange::attributeChanged);

    // Set between making and redoing the command, so that a restored snapshot would show as a
    // instead of b.
    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("b"));
    cmd.redo();
    cmd.undo();

    // The snapshot is not empty, but undo must not put it back.
    QCOMPARE(entity.entityAttributes(), table({ attr(QStringLiteral("name"), QStringLiteral("b")) }));
    QCOMPARE(spy.count(), 0);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_CmdEntityAttributesChange)

#include "tst_cmdentityattributeschange.moc"
