/*
 * Tests what an interface group does to its member interfaces and to its own name. Each
 * model-based test starts from buildView(), which groups two of a function's three interfaces
 * under the name "G" and loads the function into a model. From there the tests try to name the
 * group, add and remove members, and read the result back from the group's entity list and the
 * members' group name. The remaining two tests build a group without a model, to check its
 * direction and the effect of an empty group name.
 */
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;
using ivtest::valueOrAbsent;

class tst_IVInterfaceGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadedGroupIsNeverNamed();
    void groupNameGoesToMembers();
    void membersLeave();
    void directionFromTheRecord_data();
    void directionFromTheRecord();
    void emptyGroupNameClearsMembers();

private:
    struct View {
        IVFunction *function = nullptr;
        IVInterfaceGroup *group = nullptr;
        IVInterface *pi = nullptr;
        IVInterface *ri = nullptr;
        IVInterface *loose = nullptr;
    };
    // A function with two grouped interfaces and one more, built as the reader builds groups.
    View buildView(IVModel &model);

    QTemporaryDir m_dir;
};

void tst_IVInterfaceGroup::initTestCase()
{
    // QVERIFY returns from the slot on failure, so no definitions are loaded through an invalid
    // directory.
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.path());
}

tst_IVInterfaceGroup::View tst_IVInterfaceGroup::buildView(IVModel &model)
{
    View view;
    view.function = new IVFunction;
    view.function->setTitle("Fn");
    view.function->setCoordinates({ 100, 100, 300, 200 });
    view.pi = ivtest::addPi(view.function, "pi", { 100, 150 });
    view.ri = ivtest::addRi(view.function, "ri", { 300, 150 });
    view.loose = ivtest::addPi(view.function, "loose", { 200, 100 });

    IVInterface::CreationInfo info;
    info.function = view.function;
    info.type = IVInterface::InterfaceType::Required;
    // A name in the creation record must not become the group's title; loadedGroupIsNeverNamed()
    // expects the title to be empty after this.
    info.name = "ignored";
    view.group = new IVInterfaceGroup(info);
    view.function->addChild(view.group);
    // Set before the members are added, because addEntity() copies the group name as it is at that
    // moment. Added first, the members would not receive "G".
    view.group->setGroupName("G");
    view.group->addEntity(view.pi);
    view.group->addEntity(view.ri);

    // Only the function is handed over; the group is still found in the model by its id, having
    // come in as the function's child.
    ivtest::load(model, { view.function });
    return view;
}

void tst_IVInterfaceGroup::loadedGroupIsNeverNamed()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildView(model);

    QVERIFY(model.getObject(view.group->id()));
    QCOMPARE(view.function->interfaceGroups(), QList<IVInterfaceGroup *> { view.group });
    // Loading names every object without a title, but not a group.
    QVERIFY(view.group->title().isEmpty());
    // An invalid QVariant means there is no "name" entry at all, which the empty title alone would
    // not show.
    QCOMPARE(valueOrAbsent(view.group, "name"), QVariant());
    QCOMPARE(view.group->groupName(), QString("G"));

    QSignalSpy titles(view.group, &IVObject::titleChanged);
    QSignalSpy changes(view.group, &IVObject::attributeChanged);
    view.group->setTitle("Named");
    view.group->setEntityAttribute("name", "Named");
    view.group->resetTitle();
    // The last way in: replacing the whole attribute table must drop a name as well.
    QHash<QString, EntityAttribute> table = view.group->entityAttributes();
    table.insert("name", EntityAttribute("name", "Named", EntityAttribute::Type::Attribute));
    view.group->setEntityAttributes(table);
    QVERIFY(view.group->title().isEmpty());
    QCOMPARE(titles.count(), 0);
    // Looks for "name" alone, so signals about other attributes do not fail the test.
    QVERIFY(!changes.contains(QVariantList { "name" }));

    // The label stays empty although the group has a group name.
    QVERIFY(view.group->ifaceLabel().isEmpty());
}

void tst_IVInterfaceGroup::groupNameGoesToMembers()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildView(model);

    QCOMPARE(ivtest::live(view.group->entities()), (QList<IVInterface *> { view.pi, view.ri }));
    QCOMPARE(view.pi->groupName(), QString("G"));
    QCOMPARE(view.ri->groupName(), QString("G"));
    QVERIFY(!view.loose->isGrouped());

    // Adding a member again copies the group name again without a second entry.
    view.group->setGroupName("H");
    // Renaming the group does not reach its members: pi keeps "G" until it is added again.
    QCOMPARE(view.pi->groupName(), QString("G"));
    QSignalSpy spy(view.pi, &IVObject::groupChanged);
    view.group->addEntity(view.pi);
    QCOMPARE(ivtest::live(view.group->entities()), (QList<IVInterface *> { view.pi, view.ri }));
    QCOMPARE(view.pi->groupName(), QString("H"));
    QCOMPARE(spy.count(), 1);
}

void tst_IVInterfaceGroup::membersLeave()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildView(model);

    view.group->removeEntity(view.pi);
    QCOMPARE(ivtest::live(view.group->entities()), QList<IVInterface *> { view.ri });
    QCOMPARE(valueOrAbsent(view.pi, "group_name"), QVariant());

    // Not a member, yet its group name is cleared.
    view.loose->setGroupName("Other");
    view.group->removeEntity(view.loose);
    QCOMPARE(valueOrAbsent(view.loose, "group_name"), QVariant());
    QCOMPARE(ivtest::live(view.group->entities()), QList<IVInterface *> { view.ri });

    // A destroyed member stays as an empty entry; the group never owned it.
    model.removeObject(view.ri);
    // removeObject() leaves the interface alive, so the test deletes it. With pi already removed,
    // the list then holds one null entry rather than being empty, and code walking the entities
    // has to allow for that.
    delete view.ri;
    QCOMPARE(ivtest::live(view.group->entities()), QList<IVInterface *> { nullptr });
}

void tst_IVInterfaceGroup::directionFromTheRecord_data()
{
    QTest::addColumn<IVInterface::InterfaceType>("type");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("provided");

    QTest::newRow("required") << IVInterface::InterfaceType::Required << true << false;
    QTest::newRow("provided") << IVInterface::InterfaceType::Provided << false << true;
    // Grouped is neither direction, so isProvided() cannot be taken as the negation of
    // isRequired().
    QTest::newRow("grouped") << IVInterface::InterfaceType::Grouped << false << false;
}

void tst_IVInterfaceGroup::directionFromTheRecord()
{
    QFETCH(IVInterface::InterfaceType, type);
    QFETCH(bool, required);
    QFETCH(bool, provided);

    IVInterface::CreationInfo info;
    info.type = type;
    IVInterfaceGroup group(info);
    QCOMPARE(group.direction(), type);
    QCOMPARE(group.isRequired(), required);
    QCOMPARE(group.isProvided(), provided);
    QVERIFY(group.isInterface());
    QVERIFY(group.isInterfaceGroup());
}

void tst_IVInterfaceGroup::emptyGroupNameClearsMembers()
{
    IVFunction function;
    IVInterface *pi = ivtest::addPi(&function, "pi");
    // An earlier name makes the clearing visible; without it the check would pass even if
    // addEntity() did nothing to the name.
    pi->setGroupName("Old");
    IVInterface::CreationInfo info;
    info.function = &function;
    auto group = new IVInterfaceGroup(info);
    function.addChild(group);

    group->addEntity(pi);
    QCOMPARE(valueOrAbsent(pi, "group_name"), QVariant());
    // Still a member without a group name, so membership has to be read from the group's list and
    // not from the attribute.
    QCOMPARE(ivtest::live(group->entities()), QList<IVInterface *> { pi });
}

QTEST_GUILESS_MAIN(tst_IVInterfaceGroup)

#include "tst_ivinterfacegroup.moc"
