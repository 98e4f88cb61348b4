/*
 * Runs the undo commands that change an entity's attributes and geometry, or a model's URLs,
 * through one set of generic tests. A Kind travels through the data rows, and makeCommand() turns
 * it, together with a step number, into a fresh command for the given targets. The tests compare
 * ids, texts and merging, then the attribute table before and after undo and redo, and lastly the
 * behaviour once the targets are deleted. To cover another command, add a Kind, its case in
 * makeCommand() and its data rows.
 */
#include "commands/cmdentityattributeschange.h"
#include "commands/cmdentitygeometrychange.h"
#include "commands/cmdentitypropertycreate.h"
#include "commands/cmdentitypropertyremove.h"
#include "commands/cmdentitypropertyrename.h"
#include "commands/cmdsetrequirementsurl.h"
#include "commands/cmdsetreviewsurl.h"
#include "commands/commandsstackbase.h"
#include "commands/geometrychangenotifier.h"
#include "entitycore/entityattribute.h"
#include "entitycore/vemodel.h"

#include "attributes.h"
#include "filecontent.h"
#include "objectcensus.h"
#include "testdefinitions.h"
#include "testentity.h"
#include "warningcatcher.h"

#include <QTest>
#include <QUndoStack>
#include <memory>

using namespace shared::cmd;
using testsupport::attr;
using testsupport::fill;
using testsupport::prop;
using testsupport::table;
using testsupport::TestConfig;
using testsupport::TestEntity;

using Table = testsupport::AttributeTable;

namespace {

enum class Kind
{
    Geometry,
    Create,
    Remove,
    Rename,
    // The same command class as Rename, but exchanging two names in one command. It ignores the
    // step, so two of them would be equal; the test that uses it makes just one.
    RenameSwap,
    Attributes,
    RequirementsUrl,
    ReviewsUrl,
};

// The n-th command of a kind; different steps touch different names or values.
QUndoCommand *makeCommand(
        Kind kind, int step, TestEntity *entity, shared::DataModel *model, shared::PropertyTemplateConfig *config)
{
    // The step becomes part of the names: step 1 touches c1, r1, n1, m1, a1 and extra1. The tables
    // in the tests are built around these names, so change both together.
    const QString n = QString::number(step);
    switch (kind) {
    case Kind::Geometry:
        // The x value is 10.5 for step 1 and 21 for step 2, so two steps differ in position.
        return new CmdEntityGeometryChange({ { entity, { QPointF(10.5 * step, 20) } } });
    case Kind::Create:
        return new CmdEntityPropertyCreate(entity, { { "c" + n, step } });
    case Kind::Remove:
        return new CmdEntityPropertyRemove(entity, { "r" + n });
    case Kind::Rename:
        return new CmdEntityPropertyRename(entity, { { "n" + n, "m" + n } });
    case Kind::RenameSwap:
        return new CmdEntityPropertyRename(entity, { { "a", "p" }, { "p", "a" } });
    case Kind::Attributes:
        // a<n> and extra<n> differ between steps, while is_type is written by each of them, so two
        // steps overlap there.
        return new CmdEntityAttributesChange(
                config, entity, { attr("is_type", "YES"), attr("a" + n, "v"), prop("extra" + n, step) });
    case Kind::RequirementsUrl:
        return new CmdSetRequirementsUrl(model, QUrl("https://tracker.example/req/" + n), nullptr);
    case Kind::ReviewsUrl:
        return new CmdSetReviewsUrl(model, QUrl("https://tracker.example/rev/" + n), nullptr);
    }
    // Reached only by a value outside the enumerators, as each case returns. Without a default
    // label, compilers can warn about a Kind that has no case.
    return nullptr;
}

} // namespace

// Test data travels in QVariant-like storage, which needs Kind as a metatype. The macro has to
// stand at global scope, outside the namespace.
Q_DECLARE_METATYPE(Kind)

class tst_UndoCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void idsTextsAndMerging_data();
    void idsTextsAndMerging();
    void redoThenUndoGivesBackTheStateBefore_data();
    void redoThenUndoGivesBackTheStateBefore();
    void commandsOnAVanishedTargetDoNothing_data();
    void commandsOnAVanishedTargetDoNothing();

private:
    // The commands get this as a raw pointer. They live in stacks local to the test functions, so
    // the configuration outlives them.
    std::unique_ptr<TestConfig> m_config;
};

// Runs once before the other tests. If a check fails here, Qt Test does not run them, so they can
// rely on m_config being set.
void tst_UndoCommands::initTestCase()
{
    const QString definitions = testsupport::readText(QFINDTESTDATA("data/definitions_by_kind.xml"));
    QVERIFY(!definitions.isEmpty());
    m_config.reset(new TestConfig(definitions));
    // The process-wide notifier lives until exit: made here, before any census begins, so that
    // no function counts it as left over, whichever runs first.
    QVERIFY(GeometryChangeNotifier::instance());
}

void tst_UndoCommands::idsTextsAndMerging_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("merges");

    // QUndoStack offers a new command to the previous one's mergeWith() only if both have the same
    // id and it is not -1. Two steps of a kind share their id, so the last column shows whether
    // mergeWith() accepts.
    const QList<std::tuple<const char *, Kind, int, QString, bool>> rows {
        { "geometry", Kind::Geometry, 1, "Change item(s) geometry/position", false },
        { "create", Kind::Create, 2, "Create Property", true },
        { "remove", Kind::Remove, 4, "Remove Property", false },
        { "rename", Kind::Rename, 5, "Rename Property", false },
        { "attributes", Kind::Attributes, 6, "Change Attribute(s)", false },
        { "requirements URL", Kind::RequirementsUrl, 7, QString(), true },
        { "reviews URL", Kind::ReviewsUrl, 8, QString(), true },
    };
    for (const auto &row : rows) {
        QTest::newRow(std::get<0>(row)) << std::get<1>(row) << std::get<2>(row) << std::get<3>(row) << std::get<4>(row);
    }
}

// Pushes steps 1 and 2 in three settings and counts what remains: one command where the kind
// merges, otherwise two.
void tst_UndoCommands::idsTextsAndMerging()
{
    QFETCH(Kind, kind);
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, merges);

    TestEntity entity;
    // Gives Remove and Rename their source names for both steps. The later blocks start from what
    // the earlier ones left behind, since destroying a stack undoes nothing.
    fill(&entity, table({ prop("r1", 1), prop("r2", 2), prop("n1", 1), prop("n2", 2) }));
    shared::VEModel model;

    std::unique_ptr<QUndoCommand> single(makeCommand(kind, 1, &entity, &model, m_config.get()));
    QCOMPARE(single->id(), id);
    QCOMPARE(single->text(), text);
    single.reset();

    // Outside a macro
    {
        CommandsStackBase stack;
        stack.push(makeCommand(kind, 1, &entity, &model, m_config.get()));
        stack.push(makeCommand(kind, 2, &entity, &model, m_config.get()));
        QCOMPARE(stack.undoStack()->count(), merges ? 1 : 2);
    }
    // inside one
    {
        CommandsStackBase stack;
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Dialog"));
        macro.push(makeCommand(kind, 1, &entity, &model, m_config.get()));
        macro.push(makeCommand(kind, 2, &entity, &model, m_config.get()));
        macro.setComplete(true);
        // QUndoStack lists a macro from its beginning, so command(0) is the group even while it is
        // open. A merged second command leaves it with one child.
        QCOMPARE(stack.undoStack()->command(0)->childCount(), merges ? 1 : 2);
    }
    // and never across the clean state.
    {
        CommandsStackBase stack;
        stack.push(makeCommand(kind, 1, &entity, &model, m_config.get()));
        // QUndoStack does not merge into the command at the clean index, as that would alter the
        // saved state. Create and the URL kinds therefore leave two entries here as well.
        stack.setClean();
        stack.push(makeCommand(kind, 2, &entity, &model, m_config.get()));
        QCOMPARE(stack.undoStack()->count(), 2);
    }
}

// Crosses six kinds with five states, which gives 30 rows. The URL kinds are absent because they
// work on the model, not on the entity's table compared here.
void tst_UndoCommands::redoThenUndoGivesBackTheStateBefore_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Table>("before");

    // The last state puts obstacles in the way of step 1: c1 and m1 exist before Create and Rename
    // want those names, r1 is an attribute where Remove expects a property, and a1 is a property
    // that the attributes command sets as an attribute.
    const QList<std::pair<const char *, Table>> states {
        { "empty object", Table() },
        { "attributes only", table({ attr("name", "box"), attr("is_type", "NO"), attr("instance_of", "T") }) },
        { "properties only", table({ prop("p", 1), prop(TestEntity::kCoordinatesName, "100 200") }) },
        { "mixed with hidden entries",
                table({ attr("a", "x"), prop("p", 3), attr("h", "hid", false), prop("hp", 1.5, false) }) },
        { "names the commands touch",
                table({ attr("c1", "held"), attr("r1", "held attribute"), prop("n1", 4), attr("m1", "target"),
                        prop("a1", "was a property"), attr("extra1", 0, false), attr("is_type", "NO"),
                        attr("instance_of", "T") }) },
    };
    const QList<std::pair<const char *, Kind>> kinds {
        { "geometry", Kind::Geometry },
        { "create", Kind::Create },
        { "remove", Kind::Remove },
        { "rename", Kind::Rename },
        { "rename swap", Kind::RenameSwap },
        { "attributes", Kind::Attributes },
    };
    for (const auto &kind : kinds) {
        for (const auto &state : states) {
            QTest::addRow("%s on %s", kind.first, state.first) << kind.second << state.second;
        }
    }
}

void tst_UndoCommands::redoThenUndoGivesBackTheStateBefore()
{
    QFETCH(Kind, kind);
    QFETCH(Table, before);

    TestEntity entity;
    fill(&entity, before);
    // Confirms that the entity holds the table as given; otherwise the comparisons after undo
    // would have no valid starting point.
    QCOMPARE(entity.entityAttributes(), before);

    CommandsStackBase stack;
    // The push runs the first redo. None of the kinds in these rows uses the model, so it can be
    // null.
    stack.push(makeCommand(kind, 1, &entity, nullptr, m_config.get()));
    // The expected state is whatever the first redo produced, so this test checks that redo is
    // repeatable, not that its result is right.
    const Table afterRedo = entity.entityAttributes();

    // The second round undoes a repeated redo, which shows that running redo() again does not
    // spoil what undo() needs.
    for (int round = 0; round < 2; ++round) {
        stack.undo();
        QCOMPARE(entity.entityAttributes(), before);
        stack.redo();
        QCOMPARE(entity.entityAttributes(), afterRedo);
    }
}

void tst_UndoCommands::commandsOnAVanishedTargetDoNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("geometry") << Kind::Geometry;
    QTest::newRow("create") << Kind::Create;
    QTest::newRow("remove") << Kind::Remove;
    QTest::newRow("rename") << Kind::Rename;
    QTest::newRow("attributes") << Kind::Attributes;
    QTest::newRow("requirements URL") << Kind::RequirementsUrl;
    QTest::newRow("reviews URL") << Kind::ReviewsUrl;
}

void tst_UndoCommands::commandsOnAVanishedTargetDoNothing()
{
    QFETCH(Kind, kind);

    // Begun before the block and read after it, so that it covers the objects made inside.
    const testsupport::ObjectCensus census;
    {
        // Given commands made for an object and a document that are destroyed afterwards
        auto entity = std::make_unique<TestEntity>();
        fill(entity.get(), table({ prop("r1", 1), prop("n1", 1) }));
        auto model = std::make_unique<shared::VEModel>();
        CommandsStackBase stack;
        stack.push(makeCommand(kind, 1, entity.get(), model.get(), m_config.get()));
        stack.push(makeCommand(kind, 2, entity.get(), model.get(), m_config.get()));
        // One if the kind merges, two if not.
        const int count = stack.undoStack()->count();
        QVERIFY(count > 0);
        // The stack owns its commands but not their targets, so the commands stay on it and now
        // point at nothing.
        entity.reset();
        model.reset();

        // Then undo and redo run through the whole stack without a word (a sanitizer run also sees
        // any access to the dead objects)
        const testsupport::WarningCatcher catcher;
        // Moving to 0 undoes the whole stack and moving back to count redoes it. Reaching count
        // again also shows that no command dropped itself on the way.
        stack.setIndex(0);
        QCOMPARE(stack.undoStack()->index(), 0);
        stack.setIndex(count);
        QCOMPARE(stack.undoStack()->index(), count);

        // and a command made without any target does nothing either.
        std::unique_ptr<QUndoCommand> orphan(makeCommand(kind, 1, nullptr, nullptr, m_config.get()));
        // Called directly and not through a stack, so the unique_ptr stays the owner.
        orphan->redo();
        orphan->undo();
        QCOMPARE(catcher.warnings(), QStringList());
    }
    // Every command went with its stack, merged ones included, and the orphan with its owner.
    const QStringList alive = census.aliveClassNames<QObject>();
    QVERIFY2(alive.isEmpty(), qPrintable(alive.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(tst_UndoCommands)

#include "tst_undocommands.moc"
