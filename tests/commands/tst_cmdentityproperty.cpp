/*
 * Checks the commands that create, remove and rename entries in an object's attribute table. The
 * data-driven tests fill an object with a starting table, compare it with the expected one after
 * redo and check undo against the starting one, including each entry's kind, value and export
 * flag. Two further tests push creates on a command stack, to show when they merge into one entry
 * and when they must not.
 */
#include "commands/cmdentitypropertycreate.h"
#include "commands/cmdentitypropertyremove.h"
#include "commands/cmdentitypropertyrename.h"
#include "commands/commandsstackbase.h"
#include "entitycore/entityattribute.h"

#include "attributes.h"
#include "testentity.h"

#include <QTest>
#include <QUndoStack>

using shared::cmd::CmdEntityPropertyCreate;
using shared::cmd::CmdEntityPropertyRemove;
using shared::cmd::CmdEntityPropertyRename;
using shared::cmd::CommandsStackBase;
using testsupport::attr;
using testsupport::fill;
using testsupport::prop;
using testsupport::table;
using testsupport::TestEntity;

using Table = testsupport::AttributeTable;
using Renames = QHash<QString, QString>;

class tst_CmdEntityProperty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void create_data();
    void create();
    void createsMergeIntoOneEntry();
    void createsOfDifferentObjectsStayApart();
    void remove_data();
    void remove();
    void rename_data();
    void rename();
};

void tst_CmdEntityProperty::create_data()
{
    QTest::addColumn<Table>("before");
    QTest::addColumn<QVariantHash>("properties");
    // Creating over a held name changes its value and makes it a property, but the export flag
    // stays: attribute a with 1 and false becomes property a with 5 and false.
    QTest::addColumn<Table>("afterRedo");

    // An empty string is a value like others: the entry is created, not skipped.
    QTest::newRow("new names become properties") << Table() << QVariantHash { { "a", QString() }, { "b", 2 } }
                                                 << table({ prop("a", QString()), prop("b", 2) });
    // Undo gives the overwritten entry back with its own kind, value and flag.
    QTest::newRow("over a held attribute")
            << table({ attr("a", 1, false), attr("keep", 0) }) << QVariantHash { { "a", 5 } }
            << table({ prop("a", 5, false), attr("keep", 0) });
    QTest::newRow("over a held property")
            << table({ prop("a", "old") }) << QVariantHash { { "a", "new" } } << table({ prop("a", "new") });
}

void tst_CmdEntityProperty::create()
{
    QFETCH(Table, before);
    QFETCH(QVariantHash, properties);
    QFETCH(Table, afterRedo);

    TestEntity entity;
    fill(&entity, before);
    // Makes sure the object really starts from the given table, kinds and flags included, so that
    // a later mismatch points to the command.
    QCOMPARE(entity.entityAttributes(), before);

    CmdEntityPropertyCreate cmd(&entity, properties);
    QCOMPARE(cmd.text(), QStringLiteral("Create Property"));
    cmd.redo();
    QCOMPARE(entity.entityAttributes(), afterRedo);
    cmd.undo();
    QCOMPARE(entity.entityAttributes(), before);
}

void tst_CmdEntityProperty::createsMergeIntoOneEntry()
{
    // Given an object holding "held", and a dialog that adds three rows one after the other
    TestEntity entity;
    // held is an attribute here and becomes a property below, so undo has a kind to restore as
    // well as a value.
    entity.setEntityAttribute("held", "mine");
    const Table before = entity.entityAttributes();
    CommandsStackBase stack;
    {
        // The inner block ends the macro before the stack is examined.
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Properties"));
        macro.push(new CmdEntityPropertyCreate(&entity, { { "a", 1 } }));
        // a is created twice. This command meets a already holding 1, yet the merged undo must
        // remove a, as the first command found no such name.
        macro.push(new CmdEntityPropertyCreate(&entity, { { "b", QString() }, { "a", 2 } }));
        macro.push(new CmdEntityPropertyCreate(&entity, { { "held", "theirs" } }));
        macro.setComplete(true);
    }

    // Then one create entry stands for all, with the later value for a name created twice
    QCOMPARE(stack.undoStack()->count(), 1);
    // The macro is one entry on the stack, with one child for the three creates merged in it.
    QCOMPARE(stack.undoStack()->command(0)->childCount(), 1);
    QCOMPARE(entity.entityAttributes(), table({ prop("a", 2), prop("b", QString()), prop("held", "theirs") }));

    // and its undo takes back every name, giving the held one its old entry.
    stack.undo();
    // a and b are gone, and held is an attribute with the value mine again.
    QCOMPARE(entity.entityAttributes(), before);
    stack.redo();
    QCOMPARE(entity.entityAttributes(), table({ prop("a", 2), prop("b", QString()), prop("held", "theirs") }));
}

void tst_CmdEntityProperty::createsOfDifferentObjectsStayApart()
{
    TestEntity first;
    TestEntity second;
    CommandsStackBase stack;
    stack.push(new CmdEntityPropertyCreate(&first, { { "a", 1 } }));
    stack.push(new CmdEntityPropertyCreate(&second, { { "b", 1 } }));

    // Merged, the undo would remove "b" from the first object and leave it on the second.
    QCOMPARE(stack.undoStack()->count(), 2);
    // Undoes only the create on the second object; the first keeps a.
    stack.undo();
    QCOMPARE(first.entityAttributes(), table({ prop("a", 1) }));
    QVERIFY(second.entityAttributes().isEmpty());
}

void tst_CmdEntityProperty::remove_data()
{
    QTest::addColumn<Table>("before");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Table>("afterRedo");

    QTest::newRow("a property") << table({ prop("p", 1), attr("name", "x") }) << QStringList { "p" }
                                << table({ attr("name", "x") });
    QTest::newRow("an attribute comes back as an attribute")
            << table({ attr("a", "v"), prop("p", 1) }) << QStringList { "a" } << table({ prop("p", 1) });
    QTest::newRow("hidden entries keep their flag") << table({ prop("p", 1, false), attr("other", 2, false) })
                                                    << QStringList { "p" } << table({ attr("other", 2, false) });
    QTest::newRow("a name not held changes nothing")
            << table({ prop("p", 1) }) << QStringList { "ghost" } << table({ prop("p", 1) });
    // ghost stands between q and p: a name not held must not stop the removal of the ones after
    // it.
    QTest::newRow("several names") << table({ prop("p", 1), prop("q", 2), attr("r", 3) })
                                   << QStringList { "q", "ghost", "p" } << table({ attr("r", 3) });
}

void tst_CmdEntityProperty::remove()
{
    QFETCH(Table, before);
    QFETCH(QStringList, names);
    QFETCH(Table, afterRedo);

    TestEntity entity;
    fill(&entity, before);

    CmdEntityPropertyRemove cmd(&entity, names);
    QCOMPARE(cmd.text(), QStringLiteral("Remove Property"));
    cmd.redo();
    QCOMPARE(entity.entityAttributes(), afterRedo);
    // Undo puts back the value held when the command was made, not one set in between,
    // and never invents an entry for a name the object did not hold.
    entity.setEntityAttribute(names.first(), "changed meanwhile");
    cmd.undo();
    // Only a first name that was not held keeps the value set in between, as undo has nothing of
    // its own to put back for it. In the ghost row the table ends with p and ghost.
    Table expected = before;
    if (!before.contains(names.first())) {
        expected.insert(names.first(), attr(names.first(), "changed meanwhile"));
    }
    QCOMPARE(entity.entityAttributes(), expected);
}

void tst_CmdEntityProperty::rename_data()
{
    QTest::addColumn<Table>("before");
    // Maps each present name to its new one.
    QTest::addColumn<Renames>("renames");
    QTest::addColumn<Table>("afterRedo");

    QTest::newRow("a property keeps value and kind")
            << table({ prop("p", 1), attr("name", "x") }) << Renames { { "p", "q" } }
            << table({ prop("q", 1), attr("name", "x") });
    QTest::newRow("an attribute keeps value, kind and flag")
            << table({ attr("a", "v", false) }) << Renames { { "a", "b" } } << table({ attr("b", "v", false) });
    // Redo replaces the attribute q by the renamed property, so undo has two entries to restore: p
    // with 1 and q with mine.
    QTest::newRow("onto a held name, which undo gives back")
            << table({ prop("p", 1), attr("q", "mine") }) << Renames { { "p", "q" } } << table({ prop("q", 1) });
    QTest::newRow("a name not held is skipped")
            << table({ prop("p", 1) }) << Renames { { "ghost", "g" } } << table({ prop("p", 1) });
    // g is the target of a rename whose source is missing; it must stay as it is, not be removed
    // to make room.
    QTest::newRow("a name not held does not move a held target")
            << table({ prop("g", 1) }) << Renames { { "ghost", "g" } } << table({ prop("g", 1) });
    QTest::newRow("an empty new name is skipped")
            << table({ prop("p", 1) }) << Renames { { "p", QString() } } << table({ prop("p", 1) });
}

void tst_CmdEntityProperty::rename()
{
    QFETCH(Table, before);
    QFETCH(Renames, renames);
    QFETCH(Table, afterRedo);

    TestEntity entity;
    fill(&entity, before);

    CmdEntityPropertyRename cmd(&entity, renames);
    QCOMPARE(cmd.text(), QStringLiteral("Rename Property"));
    cmd.redo();
    QCOMPARE(entity.entityAttributes(), afterRedo);
    cmd.undo();
    QCOMPARE(entity.entityAttributes(), before);
    // A second redo shows that undo left the command able to rename again with the same result.
    cmd.redo();
    QCOMPARE(entity.entityAttributes(), afterRedo);
}

QTEST_GUILESS_MAIN(tst_CmdEntityProperty)

#include "tst_cmdentityproperty.moc"
