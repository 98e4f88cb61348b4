/*
 * Tests how a connection group keeps its connections in step with the interface groups on the two
 * functions it joins. Apart from the loading test, they start from a Fixture, which setUp fills
 * and loads with the group still empty; they then change the group and compare its lists, the
 * interfaces' group names and the signals sent. addConnection checks what it is given, while
 * addGroupedConnection, the way a file reader attaches connections, enters it untested. The last
 * steps of a group's life, leaving a model, coming back and being loaded, go through a list of
 * pending connection ids.
 */
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "entitycore/errorhub.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;
using ivtest::live;

class tst_IVConnectionGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void addConnectionInEitherDirection();
    void addingTwiceAndUngroupedConnections();
    void removingKeepsSharedInterfaceUntilTheLast();
    void removingReversedConnection();
    void removingTakesOnlyItsOwnEnds_data();
    void removingTakesOnlyItsOwnEnds();
    void removedAndAddedAgainRegroupsInReverse();
    void loadedAsTheReaderBuildsIt_data();
    void loadedAsTheReaderBuildsIt();
    void endsThatAreNoInterfaceGroups();

private:
    // Functions S, T and X; connections c1 S.r1->T.p1, c2 S.r1->T.p2, c3 T.r->S.p (reversed),
    // c4 S.r2->X.p; interface groups on S and T and an empty group between them, all loaded.
    struct Fixture {
        // Makes the objects, collects them and hands them to the model in one load at the end of
        // setUp.
        ivtest::ViewBuilder builder;
        // Keyed by "function.interface". One test also looks up the key of an interface, which
        // works because no interface is entered twice.
        QHash<QString, IVInterface *> ifaces;
        QHash<QString, IVConnection *> connections;
        IVInterfaceGroup *onS = nullptr;
        IVInterfaceGroup *onT = nullptr;
        IVConnectionGroup *group = nullptr;
        // Declared last and so destroyed first, while the builder and the lookup tables still
        // exist. It is created in setUp, after the objects have been built.
        std::unique_ptr<IVModel> model;
    };
    // Fills an empty Fixture and loads it. The group holds no connection afterwards, so each test
    // decides which ones go in and by which call.
    void setUp(Fixture &f);

    QTemporaryDir m_dir;
};

// Runs once before the tests; if a check fails here, Qt Test skips them. The models built later
// all take the shared IVPropertyTemplateConfig instance, so the definitions have to be there
// first.
void tst_IVConnectionGroup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_IVConnectionGroup::setUp(Fixture &f)
{
    IVFunction *s = f.builder.function("S");
    IVFunction *t = f.builder.function("T");
    IVFunction *x = f.builder.function("X");
    // The prefix before the dot names the function, and removingTakesOnlyItsOwnEnds relies on it
    // to choose between the interface groups on S and T.
    f.ifaces = {
        { "S.r1", f.builder.ri(s, "r1") },
        { "S.r2", f.builder.ri(s, "r2") },
        { "S.p", f.builder.pi(s, "p") },
        { "T.p1", f.builder.pi(t, "p1") },
        { "T.p2", f.builder.pi(t, "p2") },
        { "T.r", f.builder.ri(t, "r") },
        { "X.p", f.builder.pi(x, "p") },
    };
    // Switched off, so that the RIs keep their names and the fixture stays easy to read.
    for (IVInterface *iface : qAsConst(f.ifaces)) {
        if (iface->isRequired()) {
            iface->setEntityProperty("Korvo::InheritPI", false);
        }
    }
    // S.r1 is the RI that gets two connections, c1 and c2, so multicast is enabled on it before
    // they are made and loaded.
    f.ifaces.value("S.r1")->setEntityAttribute("enable_multicast", true);
    f.onS = f.builder.interfaceGroup(s, "bundle");
    f.onT = f.builder.interfaceGroup(t, "bundle");
    // The empty list is what lets the tests start from a group without connections, although c1 to
    // c3 already run between its two functions.
    f.group = new IVConnectionGroup("bundle", f.onS, f.onT, {});
    f.builder.add(f.group);

    // A list rather than a hash, so the connections are created in the order c1 to c4; the hash
    // they end up in is for lookup by name and keeps no order.
    const QList<std::pair<QString, std::pair<QString, QString>>> ends {
        { "c1", { "S.r1", "T.p1" } },
        { "c2", { "S.r1", "T.p2" } },
        { "c3", { "T.r", "S.p" } },
        { "c4", { "S.r2", "X.p" } },
    };
    for (const auto &entry : ends) {
        IVConnection *connection =
                f.builder.connect(f.ifaces.value(entry.second.first), f.ifaces.value(entry.second.second));
        f.connections.insert(entry.first, connection);
    }
    // Loading comes last, when the functions, interfaces, groups and connections are all in the
    // builder, so that the connections and groups can find their ends.
    f.model = std::make_unique<IVModel>(IVPropertyTemplateConfig::instance());
    f.builder.load(*f.model);
}

// c1 runs from S to T like the group, c3 from T to S. Both must be accepted, and each end must
// land in the interface group of its own function, whichever end of the connection it is.
void tst_IVConnectionGroup::addConnectionInEitherDirection()
{
    Fixture f;
    setUp(f);
    // Attached after setUp, so the count covers the two additions below and nothing from loading.
    QSignalSpy added(f.group, &IVConnectionGroup::connectionAdded);

    f.group->addConnection(f.connections.value("c1"));
    f.group->addConnection(f.connections.value("c3"));

    QCOMPARE(live(f.group->groupedConnections()),
            (QList<IVConnection *> { f.connections.value("c1"), f.connections.value("c3") }));
    QCOMPARE(added.count(), 2);
    // The reversed connection's target joins the source group and its source the target group.
    QCOMPARE(live(f.group->groupedSourceInterfaces()),
            (QList<IVInterface *> { f.ifaces.value("S.r1"), f.ifaces.value("S.p") }));
    QCOMPARE(live(f.group->groupedTargetInterfaces()),
            (QList<IVInterface *> { f.ifaces.value("T.p1"), f.ifaces.value("T.r") }));
    QCOMPARE(f.ifaces.value("S.p")->groupName(), QString("bundle"));
    QCOMPARE(f.connections.value("c3")->groupName(), QString("bundle"));
    QCOMPARE(f.connections.value("c3")->parent(), f.group);
    QCOMPARE(f.connections.value("c3")->connectionGroups(), QList<IVConnectionGroup *> { f.group });
    // The interfaces of the source function are the whole set on S, grouped or not, unlike
    // groupedSourceInterfaces, which holds two of them here.
    QCOMPARE(f.group->sourceFunctionInterfaces(), f.group->source()->interfaces());
}

// Contrasts the two ways in: addConnection ignores a connection the group already has,
// addGroupedConnection appends it again.
void tst_IVConnectionGroup::addingTwiceAndUngroupedConnections()
{
    Fixture f;
    setUp(f);
    IVConnection *c1 = f.connections.value("c1");
    IVConnection *c4 = f.connections.value("c4");
    f.group->addConnection(c1);
    // The spy starts after the first addition, so a count of 0 below means that the repeated call
    // sent no signal.
    QSignalSpy added(f.group, &IVConnectionGroup::connectionAdded);

    // Tested: a second add changes nothing.
    f.group->addConnection(c1);
    QCOMPARE(added.count(), 0);
    QCOMPARE(f.group->groupedConnections().size(), 1);

    // Untested: a second entry.
    f.group->addGroupedConnection(c1);
    QCOMPARE(added.count(), 1);
    QCOMPARE(live(f.group->groupedConnections()), (QList<IVConnection *> { c1, c1 }));

    // A connection to a third function gets the group name and adds its interface on S only.
    f.group->addConnection(c4);
    QVERIFY(!f.group->contains(c4));
    QCOMPARE(c4->groupName(), QString("bundle"));
    QVERIFY(live(f.group->groupedSourceInterfaces()).contains(f.ifaces.value("S.r2")));
    QVERIFY(!live(f.group->groupedTargetInterfaces()).contains(f.ifaces.value("X.p")));

    // A destroyed connection leaves a gone entry, which a null connection matches.
    QVERIFY(!f.group->contains(nullptr));
    delete c1;
    QVERIFY(f.group->contains(nullptr));
}

// c1 and c2 share S.r1 but end at T.p1 and T.p2. Removing c1 may free T.p1 but not S.r1, which c2
// still needs; removing c2 then empties both sides.
void tst_IVConnectionGroup::removingKeepsSharedInterfaceUntilTheLast()
{
    Fixture f;
    setUp(f);
    IVConnection *c1 = f.connections.value("c1");
    IVConnection *c2 = f.connections.value("c2");
    f.group->addConnection(c1);
    f.group->addConnection(c2);
    QSignalSpy removed(f.group, &IVConnectionGroup::connectionRemoved);

    f.group->removeConnection(c1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(c1->groupName(), QString());
    // A removed connection is handed to the parent of the group, so it stays in the object tree
    // instead of hanging below a group it has left.
    QCOMPARE(c1->parent(), f.group->parent());
    QCOMPARE(live(f.group->groupedSourceInterfaces()), QList<IVInterface *> { f.ifaces.value("S.r1") });
    QCOMPARE(live(f.group->groupedTargetInterfaces()), QList<IVInterface *> { f.ifaces.value("T.p2") });
    QCOMPARE(f.ifaces.value("T.p1")->groupName(), QString());
    QCOMPARE(f.ifaces.value("S.r1")->groupName(), QString("bundle"));

    f.group->removeConnection(c2);
    QVERIFY(f.group->groupedSourceInterfaces().isEmpty());
    QVERIFY(f.group->groupedTargetInterfaces().isEmpty());
    QCOMPARE(f.ifaces.value("S.r1")->groupName(), QString());
}

// c3 joined with its target S.p on the source side and its source T.r on the target side. Removal
// has to swap the ends in the same way, or it would look for them in the wrong interface groups.
void tst_IVConnectionGroup::removingReversedConnection()
{
    Fixture f;
    setUp(f);
    IVConnection *c1 = f.connections.value("c1");
    IVConnection *c3 = f.connections.value("c3");
    // c1 goes in as well, so the test also shows that its ends S.r1 and T.p1 stay when c3 leaves.
    f.group->addConnection(c1);
    f.group->addConnection(c3);

    // Each end leaves the group it joined.
    f.group->removeConnection(c3);
    QCOMPARE(live(f.group->groupedSourceInterfaces()), QList<IVInterface *> { f.ifaces.value("S.r1") });
    QCOMPARE(live(f.group->groupedTargetInterfaces()), QList<IVInterface *> { f.ifaces.value("T.p1") });
    QCOMPARE(f.ifaces.value("S.p")->groupName(), QString());
    QCOMPARE(f.ifaces.value("T.r")->groupName(), QString());
}

// Each row names a connection of the fixture, the interfaces put into the interface groups
// beforehand and those expected to remain. Members on S come before members on T, because the test
// collects them in that order.
void tst_IVConnectionGroup::removingTakesOnlyItsOwnEnds_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("membersAfter");

    QTest::newRow("between the two functions") << "c1" << QStringList { "S.r1", "T.p1" } << QStringList {};
    QTest::newRow("reversed between the two functions") << "c3" << QStringList { "S.p", "T.r" } << QStringList {};
    // The end on S stays: c4 does not run between the group's two functions, so its removal leaves
    // the interface groups alone.
    QTest::newRow("to a third function") << "c4" << QStringList { "S.r2" } << QStringList { "S.r2" };
}

// Given a connection grouped as the reader does it (untested) and interfaces that are members
// of the interface groups, removing the connection takes only the ends of a connection between
// the group's two functions out of them.
void tst_IVConnectionGroup::removingTakesOnlyItsOwnEnds()
{
    QFETCH(QString, connection);
    QFETCH(QStringList, members);
    QFETCH(QStringList, membersAfter);

    Fixture f;
    setUp(f);
    f.group->addGroupedConnection(f.connections.value(connection));
    // Anything not starting with "S." goes to the group on T, so a row may list interfaces of S
    // and T but not of X.
    for (const QString &member : qAsConst(members)) {
        (member.startsWith("S.") ? f.onS : f.onT)->addEntity(f.ifaces.value(member));
    }

    f.group->removeConnection(f.connections.value(connection));

    QStringList after;
    // Turns the remaining members back into their fixture keys, source side first, so that they
    // can be compared with the row.
    for (IVInterface *iface : live(f.group->groupedSourceInterfaces()) + live(f.group->groupedTargetInterfaces())) {
        after.append(f.ifaces.key(iface));
    }
    QCOMPARE(after, membersAfter);
    for (const QString &member : qAsConst(members)) {
        // An interface that left must have lost its group name, and one that stayed must still
        // carry it.
        QCOMPARE(f.ifaces.value(member)->groupName(), membersAfter.contains(member) ? QString("bundle") : QString());
    }
}

// Taking the group out of the model empties it but remembers its connections by id, last one
// first: c1, c2, c3 become c3, c2, c1. Adding it back resolves the ids in that order, so the list
// returns reversed.
void tst_IVConnectionGroup::removedAndAddedAgainRegroupsInReverse()
{
    Fixture f;
    setUp(f);
    const QList<IVConnection *> abc { f.connections.value("c1"), f.connections.value("c2"), f.connections.value("c3") };
    for (IVConnection *connection : abc) {
        f.group->addConnection(connection);
    }

    // The group object lives on after this call; the test goes on reading it and adds it back
    // below.
    QVERIFY(f.model->removeObject(f.group));
    QVERIFY(f.group->groupedConnections().isEmpty());
    QCOMPARE(f.group->pendingConnectionIds(), (QList<shared::Id> { abc[2]->id(), abc[1]->id(), abc[0]->id() }));
    // While the group is out of the model, its connections belong to the model directly.
    QCOMPARE(abc[0]->parent(), f.model.get());

    QVERIFY(f.model->addObject(f.group));
    QCOMPARE(live(f.group->groupedConnections()), (QList<IVConnection *> { abc[2], abc[1], abc[0] }));
    QVERIFY(f.group->pendingConnectionIds().isEmpty());
}

// The second row offers the same connections twice, as attached objects and as pending ids, and
// expects the same result as the first.
void tst_IVConnectionGroup::loadedAsTheReaderBuildsIt_data()
{
    QTest::addColumn<bool>("withPendingIds");

    QTest::newRow("connections attached while reading") << false;
    QTest::newRow("their ids pending as well") << true;
}

void tst_IVConnectionGroup::loadedAsTheReaderBuildsIt()
{
    QFETCH(bool, withPendingIds);

    // Given a group read from a file, its connections attached as read (ends not resolved yet)
    ivtest::ViewBuilder builder;
    IVFunction *s = builder.function("S");
    IVFunction *t = builder.function("T");
    IVInterface *r1 = builder.ri(s, "r1");
    IVInterface *p1 = builder.pi(t, "p1");
    IVInterface *p2 = builder.pi(t, "p2");
    IVInterfaceGroup *onS = builder.interfaceGroup(s, "bundle", { r1 });
    IVInterfaceGroup *onT = builder.interfaceGroup(t, "bundle", { p1, p2 });
    auto group = new IVConnectionGroup("bundle", onS, onT, {});
    builder.add(group);
    QList<shared::Id> ids;
    QList<IVConnection *> connections;
    for (IVInterface *target : { p1, p2 }) {
        // Made from descriptions of its two ends rather than from the interfaces, so it is
        // resolved during the load, when the group already holds it.
        IVConnection *connection = builder.pending(builder.endOf(r1), builder.endOf(target));
        connection->setEntityAttribute("group_name", "bundle");
        group->addGroupedConnection(connection);
        ids.append(connection->id());
        connections.append(connection);
    }
    if (withPendingIds) {
        group->setPendingConnectionIds(ids);
    }
    // Switched off: an inheriting RI would take its first PI's "enable_multicast".
    r1->setEntityProperty("Korvo::InheritPI", false);
    r1->setEntityAttribute("enable_multicast", true);

    // When it is loaded
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);

    // Then the group still holds its resolved connections and its interface groups their members
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    // Compared as an exact list: with pending ids set, a connection entered twice would show up
    // here as four entries instead of two.
    QCOMPARE(live(group->groupedConnections()), connections);
    for (IVConnection *connection : qAsConst(connections)) {
        QVERIFY(!connection->needPostponedInit());
        QCOMPARE(connection->parent(), group);
        QCOMPARE(connection->connectionGroups(), QList<IVConnectionGroup *> { group });
    }
    QCOMPARE(live(group->groupedSourceInterfaces()), QList<IVInterface *> { r1 });
    QCOMPARE(live(group->groupedTargetInterfaces()), (QList<IVInterface *> { p1, p2 }));
    // The ids must be used up by the load, or a later pass could take them for connections still
    // to be grouped.
    QVERIFY(group->pendingConnectionIds().isEmpty());
}

// Gives the group two plain interfaces as its ends. The group must then report no source interface
// group and empty lists instead of treating the interfaces as groups.
void tst_IVConnectionGroup::endsThatAreNoInterfaceGroups()
{
    Fixture f;
    setUp(f);
    f.group->setData(f.ifaces.value("S.r1"), f.ifaces.value("T.p1"));
    QCOMPARE(f.group->sourceInterfaceGroup(), nullptr);
    QVERIFY(f.group->groupedSourceInterfaces().isEmpty());
    QVERIFY(f.group->groupedTargetInterfaces().isEmpty());

    // Nothing to group between them.
    f.group->addConnection(f.connections.value("c1"));
    QVERIFY(f.group->groupedConnections().isEmpty());
}

// Needs no GUI application. The moc file is included after it because a Q_OBJECT class defined in
// a source file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(tst_IVConnectionGroup)

#include "tst_ivconnectiongroup.moc"
