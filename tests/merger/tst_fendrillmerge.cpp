#include "objectlines.h"
#include "toolrun.h"
#include "viewtext.h"

#include "filecontent.h"

#include "merger/fendrill.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "geometry/geometry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace toolrun;
using namespace viewtext;
using objectlines::objectsOf;

namespace {

QString grouped(const QString &group, const QString &name)
{
    return QStringLiteral("<ConnectionGroup id=\"%1\" name=\"%2\">%3</ConnectionGroup>\n").arg(group, name);
}

} // namespace

// What the merge of a source into a target keeps, carries and says, through the built tool.
class tst_FendrillMerge : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void unchangedCopyKeepsItsGroups_data();
    void unchangedCopyKeepsItsGroups();
    void groupBetweenNewFunctions();
    void unchangedCopyOfTheExampleKeepsItsGroup();
    void dissolvedGroupOfTheExample();
    void groupsThatGoAreNamed_data();
    void groupsThatGoAreNamed();
    void sourceConnectionsNotMerged_data();
    void sourceConnectionsNotMerged();
    void refusedRuns_data();
    void refusedRuns();
    void instancesFollowTheirMergedType_data();
    void instancesFollowTheirMergedType();
    void unchangedCopiesWriteTheTargetBack_data();
    void unchangedCopiesWriteTheTargetBack();

private:
    // Writes the pair as target.xml and source.xml and runs the tool on them.
    Run merge(const QString &target, const QString &source);
    // The view at the path as a model reads it.
    std::unique_ptr<ivm::IVModel> readView(const QString &fileName);
};

Run tst_FendrillMerge::merge(const QString &target, const QString &source)
{
    if (!testsupport::writeText(path(QStringLiteral("target.xml")), view(target))
            || !testsupport::writeText(path(QStringLiteral("source.xml")), view(source))) {
        return Run();
    }
    return run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
}

std::unique_ptr<ivm::IVModel> tst_FendrillMerge::readView(const QString &fileName)
{
    auto model = std::make_unique<ivm::IVModel>(ivm::IVPropertyTemplateConfig::instance());
    if (!fendrill::Fendrill().parseInterfaceView(model.get(), path(fileName))) {
        return nullptr;
    }
    return model;
}

void tst_FendrillMerge::unchangedCopyKeepsItsGroups_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");

    const QString a = fn(1, "A", QRect(0, 0, 100, 100),
            ri(11, "r1", QPoint(100, 20), " group_name=\"G\"") + ri(12, "r2", QPoint(100, 60), " group_name=\"G\"")
                    + ri(13, "plain", QPoint(100, 80)));
    const QString b = fn(2, "B", QRect(300, 0, 100, 100),
            pi(21, "p1", QPoint(300, 20), " group_name=\"G\"") + pi(22, "p2", QPoint(300, 60), " group_name=\"G\""));
    const QString c = fn(3, "C", QRect(600, 0, 100, 100), pi(31, "p", QPoint(600, 50)));
    const QString group = grouped(uuid(80), "G")
                                  .arg(conn(81, "A", "r1", "B", "p1", " group_name=\"G\"")
                                          + conn(82, "A", "r2", "B", "p2", " group_name=\"G\""));
    const QString target = a + b + c + group + conn(83, "A", "plain", "C", "p");
    QTest::newRow("the required side") << target << a;
    QTest::newRow("the provided side") << target << b;
    // A copy of both sides draws the group between them, as the target does.
    QTest::newRow("both sides") << target << a + b + group;
    QTest::newRow("neither side") << target << c;
}

void tst_FendrillMerge::unchangedCopyKeepsItsGroups()
{
    QFETCH(QString, target);
    QFETCH(QString, source);

    // Given the target as read
    QVERIFY(testsupport::writeText(path(QStringLiteral("before.xml")), view(target)));
    const std::unique_ptr<ivm::IVModel> before = readView(QStringLiteral("before.xml"));
    QVERIFY(before);

    // When unchanged copies of some of its functions are merged back
    const Run result = merge(target, source);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // Then the group comes back with its id and members, and both sides keep their group names
    const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
    QVERIFY(after);
    QCOMPARE(objectsOf(*after), objectsOf(*before));
}

void tst_FendrillMerge::groupBetweenNewFunctions()
{
    const QString group = fn(5, "N", QRect(0, 0, 100, 100), ri(51, "r", QPoint(100, 50), " group_name=\"G\""))
            + fn(6, "M", QRect(300, 0, 100, 100), pi(61, "p", QPoint(300, 50), " group_name=\"G\""))
            + grouped(uuid(80), "G").arg(conn(81, "N", "r", "M", "p", " group_name=\"G\""));
    const Run result = merge(fn(1, "A", QRect(0, 0, 100, 100)), group);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
    QVERIFY(after);
    auto written = qobject_cast<ivm::IVConnectionGroup *>(after->getObject(QUuid(uuid(80))));
    QVERIFY(written);
    QCOMPARE(written->groupedConnections().size(), 1);
    QCOMPARE(written->groupedConnections().first()->id(), QUuid(uuid(81)));
    for (const int iface : { 51, 61 }) {
        QCOMPARE(after->getObject(QUuid(uuid(iface)))->groupName(), QStringLiteral("G"));
    }
}

void tst_FendrillMerge::unchangedCopyOfTheExampleKeepsItsGroup()
{
    // Given the example's target, with its layout file, and a source that holds an unchanged
    // copy of its Controller, the required side of the group "commands", named in the same file
    copyExamples();
    const QString target = testsupport::readText(path(QStringLiteral("target.xml")));
    const int start = target.indexOf(QStringLiteral("    <Function id=\"{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000002}\""));
    const int end = target.indexOf(QStringLiteral("    <Function id=\"{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000005}\""));
    QVERIFY(start > 0 && end > start);
    // The copy carries its layout as the target does.
    QVERIFY(testsupport::writeText(path(QStringLiteral("source.xml")),
            view(target.mid(start, end - start))
                    .replace(QStringLiteral("<InterfaceView version=\"1.3\">"),
                            QStringLiteral("<InterfaceView version=\"1.3\" UiFile=\"interfaceview.ui.xml\">"))));
    const std::unique_ptr<ivm::IVModel> before = readView(QStringLiteral("target.xml"));
    QVERIFY(before);

    // When merged
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // Then everything is written back as it was, the group with its id, members and names
    const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
    QVERIFY(after);
    QCOMPARE(objectsOf(*after), objectsOf(*before));
}

void tst_FendrillMerge::dissolvedGroupOfTheExample()
{
    // The example's Actuator copy has none of the group's interfaces: the group goes, its
    // connections stay plain, and the controller's interfaces leave it too.
    copyExamples();
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.out, QByteArray("Merging successful!\n"));
    QCOMPARE(result.err,
            QByteArray("Connection group 'commands' between 'Controller' and 'Actuator' dissolved - Reason: Actuator "
                       "has no interfaces in the group; its connections stay\n"));
    const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
    QVERIFY(after);
    QVERIFY(after->allObjectsByType<ivm::IVConnectionGroup>().isEmpty());
    const ivm::IVFunction *controller = after->getFunction(QStringLiteral("Controller"), Qt::CaseSensitive);
    QVERIFY(controller);
    for (const ivm::IVInterface *iface : controller->interfaces()) {
        QCOMPARE(iface->groupName(), QString());
    }
    QStringList connections;
    for (const ivm::IVConnection *connection : after->allObjectsByType<ivm::IVConnection>()) {
        connections << QStringLiteral("%1.%2 -> %3.%4")
                               .arg(connection->sourceName(), connection->sourceInterfaceName(),
                                       connection->targetName(), connection->targetInterfaceName());
    }
    connections.sort();
    QVERIFY2(connections.contains(QStringLiteral("Controller.stop -> Actuator.stop")),
            qPrintable(connections.join(", ")));
}

void tst_FendrillMerge::groupsThatGoAreNamed_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("groupNames");

    QTest::newRow("the provided side has none of the group's interfaces")
            << fn(2, "B", QRect(300, 0, 100, 100), pi(21, "p1", QPoint(300, 20)) + pi(22, "p2", QPoint(300, 60)))
            << QByteArray("Connection group 'G' between 'A' and 'B' dissolved - Reason: B has no interfaces in the "
                          "group; its connections stay\n")
            << QStringList { "", "", "", "" };
    // A required interface that inherits takes the group's name from what it calls.
    const QString own = QStringLiteral("<Property name=\"Korvo::InheritPI\" value=\"false\"/></Required_Interface>");
    QTest::newRow("the required side has none of the group's interfaces")
            << fn(1, "A", QRect(0, 0, 100, 100),
                       QString(ri(11, "r1", QPoint(100, 20)) + ri(12, "r2", QPoint(100, 60)))
                               .replace(QStringLiteral("</Required_Interface>"), own))
            << QByteArray("Connection group 'G' between 'A' and 'B' dissolved - Reason: A has no interfaces in the "
                          "group; its connections stay\n")
            << QStringList { "", "", "", "" };
    QTest::newRow("none of its connections is left")
            << fn(2, "B", QRect(300, 0, 100, 100), pi(23, "other", QPoint(300, 20), " group_name=\"G\""))
            << QByteArray(
                       "Connection 'A'.'r1' -> 'B'.'p1' removed - Reason: B has no interface p1\n"
                       "Connection 'A'.'r2' -> 'B'.'p2' removed - Reason: B has no interface p2\n"
                       "Connection group 'G' between 'A' and 'B' removed - Reason: None of its connections is left\n")
            << QStringList { "", "", "-", "-" };
}

void tst_FendrillMerge::groupsThatGoAreNamed()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, groupNames);

    const QString target = fn(1, "A", QRect(0, 0, 100, 100),
                                   ri(11, "r1", QPoint(100, 20), " group_name=\"G\"")
                                           + ri(12, "r2", QPoint(100, 60), " group_name=\"G\""))
            + fn(2, "B", QRect(300, 0, 100, 100),
                    pi(21, "p1", QPoint(300, 20), " group_name=\"G\"")
                            + pi(22, "p2", QPoint(300, 60), " group_name=\"G\""))
            + grouped(uuid(80), "G")
                      .arg(conn(81, "A", "r1", "B", "p1", " group_name=\"G\"")
                              + conn(82, "A", "r2", "B", "p2", " group_name=\"G\""));
    const Run result = merge(target, source);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, err);

    // Then no group is written, and the interfaces that stay in no group lose its name
    const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
    QVERIFY(after);
    QVERIFY(after->allObjectsByType<ivm::IVConnectionGroup>().isEmpty());
    QStringList written;
    for (const int id : { 11, 12, 21, 22 }) {
        const ivm::IVObject *iface = after->getObject(QUuid(uuid(id)));
        written << (iface ? iface->groupName() : QStringLiteral("-"));
    }
    QCOMPARE(written, groupNames);
}

void tst_FendrillMerge::sourceConnectionsNotMerged_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("err");

    const QString a = fn(1, "A", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50)) + ri(12, "s", QPoint(100, 80)));
    const QString b = fn(2, "B", QRect(300, 0, 100, 100), pi(21, "p", QPoint(300, 50)) + pi(22, "q", QPoint(300, 80)));
    const QString c = fn(3, "C", QRect(600, 0, 100, 100), pi(31, "p", QPoint(600, 50)));
    const QByteArray both = "Connection 'A'.'s' -> 'B'.'q' of the source not merged - Reason: Both functions replace "
                            "target functions; the target's connections between them stand\n";
    const QString drawn = conn(51, "A", "r", "B", "p");
    QTest::newRow("a new connection between two replacing functions")
            << a + b + drawn << a + b + drawn + conn(52, "A", "s", "B", "q") << both;
    // The source's connection of a target connection's id stands in its place.
    QTest::newRow("an edited copy of a target connection")
            << a + b + conn(52, "A", "r", "B", "p") << a + b + conn(52, "A", "s", "B", "q")
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: A's r takes one connection; the source "
                          "connects it to 'B'.'q'\n");
    QTest::newRow("an unchanged copy") << a + b + drawn << a + b + drawn << QByteArray();
    const QString routed = idConn(51, 11, "A", "r", 21, "B", "p", coordinates({ 100, 50, 200, 50, 300, 50 }));
    QTest::newRow("an unchanged copy without the route of the layout")
            << a + b + routed << a + b + drawn << QByteArray();
    // A route is drawn again where its ends move, and is not what tells two connections apart.
    QTest::newRow("an edited route") << a + b
                    + routed << a + b + idConn(51, 11, "A", "r", 21, "B", "p", coordinates({ 100, 50, 300, 50 }))
                                     << QByteArray();
    QTest::newRow("a new function to a function only the target holds")
            << a + c
            << fn(5, "N", QRect(0, 0, 100, 100), ri(51, "call", QPoint(100, 50))) + conn(52, "N", "call", "C", "p")
            << QByteArray("Connection 'N'.'call' -> 'C'.'p' of the source not merged - Reason: The source does not "
                          "hold C\n");
}

void tst_FendrillMerge::sourceConnectionsNotMerged()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QByteArray, err);
    const Run result = merge(target, source);
    QCOMPARE(result.out, QByteArray("Merging successful!\n"));
    QCOMPARE(result.err, err);
}

void tst_FendrillMerge::refusedRuns_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("err");

    const QString a = fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)));
    const QString b = fn(2, "B", QRect(-300, 0, 100, 100), ri(21, "need", QPoint(-200, 50)));
    QTest::newRow("an interface of a new function has the id of an untouched one")
            << a + b + conn(90, "B", "need", "A", "x") << fn(5, "N", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)))
            << QByteArray("The id " + uuid(11).toUtf8()
                       + " of ProvidedInterface 'x' of 'N' in the source is held by ProvidedInterface 'x' of 'A' in the "
                         "target, which the merge does not replace\n");
    QTest::newRow("a nested connection has the id of an untouched one")
            << a + b + conn(90, "B", "need", "A", "x")
            << typeHolding(5, "N", QRect(0, 0, 600, 300),
                       fn(6, "C", QRect(100, 100, 100, 100), ri(61, "c", QPoint(200, 150)))
                               + fn(8, "D", QRect(300, 100, 100, 100), pi(81, "d", QPoint(300, 150)))
                               + conn(90, "C", "c", "D", "d"))
            << QByteArray("The id " + uuid(90).toUtf8()
                       + " of Connection 'C'.'c' -> 'D'.'d' in the source is held by Connection 'B'.'need' -> 'A'.'x' "
                         "in the target, which the merge does not replace\n");
    QTest::newRow("a nested comment has the id of an untouched one")
            << comment(7, QRect(0, 200, 50, 50)) + a
            << typeHolding(5, "N", QRect(0, 0, 600, 300), comment(7, QRect(10, 10, 20, 20)))
            << QByteArray("The id " + uuid(7).toUtf8()
                       + " of Comment 'note' of 'N' in the source is held by Comment 'note' in the target, which the "
                         "merge does not replace\n");

    QTest::newRow("two new functions of one name")
            << a << fn(5, "N", QRect(0, 0, 10, 10)) + fn(6, "N", QRect(50, 0, 10, 10))
            << QByteArray("The source's new function N (" + uuid(6).toUtf8()
                       + ") has the name of the source's new function N (" + uuid(5).toUtf8() + ")\n");
    QTest::newRow("a replacing function renamed like an untouched one")
            << a + b << fn(1, "B", QRect(0, 0, 100, 100))
            << QByteArray("The source's function B (" + uuid(1).toUtf8() + ") has the name of the target's function B ("
                       + uuid(2).toUtf8() + ")\n");
    QTest::newRow("a replacing function renamed like a new one")
            << a + b << fn(5, "N", QRect(0, 0, 10, 10)) + fn(1, "N", QRect(0, 0, 100, 100))
            << QByteArray("The source's function N (" + uuid(1).toUtf8() + ") has the name of the source's function N ("
                       + uuid(5).toUtf8() + ")\n");
    QTest::newRow("a new function named like an untouched one")
            << a + b << fn(5, "A", QRect(0, 0, 10, 10))
            << QByteArray("The source's new function A (" + uuid(5).toUtf8()
                       + ") has the name of the target's function A (" + uuid(1).toUtf8() + ")\n");
    // Names are unique at every depth.
    QTest::newRow("a nested function added in a copy named like a target function")
            << a + b
            << fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)) + fn(7, "B", QRect(10, 10, 20, 20)))
            << QByteArray("The source's new function B (" + uuid(7).toUtf8()
                       + ") has the name of the target's function B (" + uuid(2).toUtf8() + ")\n");
    QTest::newRow("a nested function renamed like an untouched top-level one")
            << fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)) + fn(7, "N", QRect(10, 10, 20, 20))) + b
            << fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)) + fn(7, "B", QRect(10, 10, 20, 20)))
            << QByteArray("The source's function B (" + uuid(7).toUtf8() + ") has the name of the target's function B ("
                       + uuid(2).toUtf8() + ")\n");
    // A staying connection that the merged type's edit breaks: its instance follows the type.
    const QString kind = type(3, "Kind", QRect(600, 0, 100, 100), pi(31, "reset", QPoint(600, 50)))
            + QStringLiteral("<Function id=\"%1\" name=\"Inst\" is_type=\"NO\" instance_of=\"Kind\">%2%3</Function>\n")
                      .arg(uuid(4), coordinates({ 900, 0, 1000, 100 }), pi(41, "reset", QPoint(900, 50)))
            + conn(91, "B", "need", "Inst", "reset");
    QTest::newRow("a type's interface made cyclic under a connection of its instance")
            << a + b + kind
            << type(3, "Kind", QRect(600, 0, 100, 100),
                       pi(31, "reset", QPoint(600, 50)).replace(QStringLiteral("Sporadic"), QStringLiteral("Cyclic")))
            << QByteArray("The merge would write an inconsistent view (Connection 'B'.'need' -> 'Inst'.'reset': "
                          "IsCyclic): nothing was written\n");
    // Reading takes a connection of two provided interfaces; the merge does not write one.
    QTest::newRow("two new functions joined by their provided interfaces")
            << a
            << fn(5, "N", QRect(0, 0, 100, 100), pi(51, "x", QPoint(100, 50)))
                    + fn(6, "M", QRect(300, 0, 100, 100), pi(61, "y", QPoint(300, 50)))
                    + idConn(90, 51, "N", "x", 61, "M", "y")
            << QByteArray("The merge would write an inconsistent view (Connection 'N'.'x' -> 'M'.'y': both ends are "
                          "provided interfaces): nothing was written\n");
}

void tst_FendrillMerge::refusedRuns()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QByteArray, err);
    const Run result = merge(target, source);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(failureReport(result.err), "Failure during merging\n" + err);
    QCOMPARE(testsupport::readText(path(QStringLiteral("target.xml"))), view(target));
    QVERIFY(!QFile::exists(path(QStringLiteral("interfaceview.ui.xml"))));
}

void tst_FendrillMerge::instancesFollowTheirMergedType_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QByteArray>("err");

    const QString read = pi(11, "read", QPoint(0, 50));
    const QString reset = pi(12, "reset", QPoint(0, 80));
    QTest::newRow("the type gains an interface")
            << type(1, "Kind", QRect(0, 0, 100, 100), read + reset + pi(13, "calibrate", QPoint(100, 50)))
            << QStringList { "calibrate", "read", "reset" } << QByteArray();
    QTest::newRow("the type loses an interface")
            << type(1, "Kind", QRect(0, 0, 100, 100), read) << QStringList { "read" }
            << QByteArray("Connection 'User'.'doReset' -> 'Inst'.'reset' removed - Reason: The function type Kind no "
                          "longer has the interface reset\n");
    QTest::newRow("an unchanged copy") << type(1, "Kind", QRect(0, 0, 100, 100), read + reset)
                                       << QStringList { "read", "reset" } << QByteArray();
}

void tst_FendrillMerge::instancesFollowTheirMergedType()
{
    QFETCH(QString, source);
    QFETCH(QStringList, interfaces);
    QFETCH(QByteArray, err);

    const QString target =
            type(1, "Kind", QRect(0, 0, 100, 100), pi(11, "read", QPoint(0, 50)) + pi(12, "reset", QPoint(0, 80)))
            + QStringLiteral(
                    "<Function id=\"%1\" name=\"Inst\" is_type=\"NO\" instance_of=\"Kind\">%2%3%4</Function>\n")
                      .arg(uuid(2), coordinates({ 300, 0, 400, 100 }), pi(21, "read", QPoint(300, 50)),
                              pi(22, "reset", QPoint(300, 80)))
            + fn(3, "User", QRect(600, 0, 100, 100), ri(31, "doReset", QPoint(600, 50)))
            + conn(90, "User", "doReset", "Inst", "reset");
    const Run result = merge(target, source);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, 0);

    // Then, in the written view, the instance has the type's interfaces, and on a second run too
    for (int round = 0; round < 2; ++round) {
        const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
        QVERIFY(after);
        const ivm::IVObject *instance = after->getObject(QUuid(uuid(2)));
        QVERIFY(instance);
        QStringList names;
        for (const ivm::IVInterface *iface : static_cast<const ivm::IVFunctionType *>(instance)->interfaces()) {
            names << iface->title();
            QVERIFY2(iface->isClone(), qPrintable(iface->title()));
            // On the instance's border, as a box drawn with it.
            const QPointF position = topohelp::geom::pos(iface->coordinates());
            QVERIFY2(!iface->coordinates().isEmpty() && (position.x() == 300 || position.x() == 400),
                    qPrintable(iface->title()));
        }
        names.sort();
        QCOMPARE(names, interfaces);
        QCOMPARE(run(QStringList { QStringLiteral("target.xml"), QStringLiteral("source.xml") }).exitCode, 0);
    }
}

void tst_FendrillMerge::unchangedCopiesWriteTheTargetBack_data()
{
    QTest::addColumn<quint32>("seed");
    // Top-level functions besides the group and reference ones; none: three to six.
    QTest::addColumn<int>("topLevel");
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QTest::addRow("seed %u", seed) << seed << 0;
    }
    // Nearly two thousand objects under the sanitizers, where each of the four merges is several
    // times slower; the optimised build merges nearly six thousand.
    QTest::newRow("seed 9, thousands of objects") << 9u << (kSanitized ? 100 : 300);
}

void tst_FendrillMerge::unchangedCopiesWriteTheTargetBack()
{
    QFETCH(quint32, seed);
    QFETCH(int, topLevel);
    QRandomGenerator random(seed);
    int next = 1000;
    const auto id = [&next]() { return next++; };
    const int count = topLevel > 0 ? topLevel : 3 + int(random.bounded(4));
    // Nested functions are named like top-level ones.
    const auto name = [count](int i) { return QStringLiteral("T%1").arg(i % count); };

    // Given: a generated view; each top-level element kept apart, so that copies can be made
    QStringList functions;
    QString rest;
    QList<int> pis;
    QList<int> ris;
    // Each nested function with what it holds, and the top-level function it stands in.
    struct Nested {
        int id;
        QString text;
        int topLevel;
    };
    QList<Nested> nestedFunctions;
    // Names the name rules refuse to a user, kept as read: required interfaces named so, and
    // provided ones that an automatically named caller derives its name from.
    const auto refused = [](int i) {
        static const QStringList names { "data", "register", "default", QStringLiteral(u"l\u00f6g") };
        return names.at(i % names.size());
    };
    const auto derivedName = [&](int i, int to) -> QString {
        return refused(to + 3) == refused(i) ? name(to) + QLatin1Char('_') + refused(to + 3) : refused(to + 3);
    };
    QList<int> refusedPis;
    QList<int> refusedRis;
    QList<int> derivedRis;
    for (int i = 0; i < count; ++i) {
        const int x = i * 2000;
        int pi1 = 0;
        int ri1 = 0;
        // Interfaces of one name in both directions; required ones inherit from what they call.
        QString content = ownElements(x, id, &pi1, &ri1);
        refusedPis << id();
        refusedRis << id();
        derivedRis << id();
        content += pi(refusedPis.last(), refused(i + 3), QPoint(x, 700))
                + ri(refusedRis.last(), refused(i), QPoint(x + 1000, 700))
                + QString(ri(derivedRis.last(), derivedName(i, (i + 1) % count), QPoint(x + 1000, 900)))
                          .replace(QStringLiteral("</Required_Interface>"),
                                  QStringLiteral("<Property name=\"Korvo::Autonamed\" value=\"true\"/>"
                                                 "</Required_Interface>"));
        const int depth = int(random.bounded(4));
        QString nested;
        for (int level = depth; level > 0; --level) {
            const int nx = x + 100 * level;
            const int npi = id();
            const int nri = id();
            const int inner = id();
            nested = fn(inner, name(i + level), QRect(nx, 400 + 100 * level, 800 - 100 * level, 500),
                    pi(npi, "x", QPoint(nx, 500 + 100 * level)) + ri(nri, "z", QPoint(nx + 100, 900))
                            + comment(id(), QRect(nx + 10, 450 + 100 * level, 10, 10)) + nested);
            nestedFunctions.append({ inner, nested, i });
        }
        content += nested;
        // A group between two nested functions.
        if (random.bounded(2)) {
            const int gx = x + 100;
            content += fn(id(), QStringLiteral("GA%1").arg(i), QRect(gx, 1200, 200, 200),
                               ri(id(), "g", QPoint(gx + 200, 1250), " group_name=\"H\""))
                    + fn(id(), QStringLiteral("GB%1").arg(i), QRect(gx + 400, 1200, 200, 200),
                            pi(id(), "g", QPoint(gx + 400, 1250), " group_name=\"H\""))
                    + grouped(uuid(id()), "H")
                              .arg(conn(id(), QStringLiteral("GA%1").arg(i), "g", QStringLiteral("GB%1").arg(i), "g",
                                      " group_name=\"H\""));
        }
        functions << fn(i + 1, name(i), QRect(x, 0, 1000, 1500), content);
        pis << pi1;
        ris << ri1;
    }
    // Top-level connections with the indexes of their two functions; the source copies those
    // between the functions it copies.
    QList<std::pair<QString, QPair<int, int>>> connections;
    // Calls between neighbours, some with a route and a property.
    rest += QStringLiteral("<Layer name=\"default\"/>\n");
    for (int i = 0; i < count; ++i) {
        const int to = (i + 1) % count;
        connections.append({ neighbourCall(i, to, random, id, name, pis, ris), { i, to } });
        connections.append(
                { idConn(id(), refusedRis[i], name(i), refused(i), refusedPis[to], name(to), refused(to + 3)),
                        { i, to } });
        connections.append(
                { idConn(id(), derivedRis[i], name(i), derivedName(i, to), refusedPis[to], name(to), refused(to + 3)),
                        { i, to } });
    }
    // Connection groups between top-level functions, the required side in either place.
    const int groupX = count * 2000;
    const QString ga = fn(id(), "GA", QRect(groupX, 0, 500, 500),
            ri(id(), "g1", QPoint(groupX + 500, 100), " group_name=\"G\"")
                    + ri(id(), "g2", QPoint(groupX + 500, 200), " group_name=\"G\"")
                    + pi(id(), "back", QPoint(groupX, 300), " group_name=\"K\""));
    const QString gb = fn(id(), "GB", QRect(groupX + 1000, 0, 500, 500),
            pi(id(), "g1", QPoint(groupX + 1000, 100), " group_name=\"G\"")
                    + pi(id(), "g2", QPoint(groupX + 1000, 200), " group_name=\"G\"")
                    + ri(id(), "back", QPoint(groupX + 1500, 300), " group_name=\"K\""));
    functions << ga << gb;
    connections.append({ grouped(uuid(id()), "G")
                                 .arg(conn(id(), "GA", "g1", "GB", "g1", " group_name=\"G\"")
                                         + conn(id(), "GA", "g2", "GB", "g2", " group_name=\"G\"")),
            { count, count + 1 } });
    connections.append({ grouped(uuid(id()), "K").arg(conn(id(), "GB", "back", "GA", "back", " group_name=\"K\"")),
            { count + 1, count } });
    // A reference called from another function.
    const int referencePi = id();
    const int callerRi = id();
    functions << fn(
            id(), "Ref", QRect(groupX + 2000, 0, 500, 500), pi(referencePi, "served", QPoint(groupX + 2000, 100)))
                         .replace(
                                 QStringLiteral("is_type=\"NO\""), QStringLiteral("is_type=\"NO\" reference=\"true\""));
    functions << fn(
            id(), "Caller", QRect(groupX + 3000, 0, 500, 500), ri(callerRi, "call", QPoint(groupX + 3000, 100)));
    connections.append({ idConn(id(), callerRi, "Caller", "call", referencePi, "Ref", "served"),
            { int(functions.size()) - 1, int(functions.size()) - 2 } });
    rest += comment(id(), QRect(-500, -500, 100, 100));
    QString target = functions.join(QString()) + rest;
    for (const auto &connection : qAsConst(connections)) {
        target += connection.first;
    }

    QVERIFY(testsupport::writeText(path(QStringLiteral("before.xml")), view(target)));
    const std::unique_ptr<ivm::IVModel> before = readView(QStringLiteral("before.xml"));
    QVERIFY(before);
    const QStringList expectedLines = objectsOf(*before);

    // When unchanged copies of any subset of its top-level functions are merged back, with the
    // connections the source draws between them; at times with a nested function copied alone
    // to the top level (which moves it there) or two new functions and a group between them
    for (int round = 0; round < 4; ++round) {
        QSet<int> copied;
        QStringList chosen;
        QString source;
        for (int i = 0; i < functions.size(); ++i) {
            if (random.bounded(2) || (i == functions.size() - 1 && copied.isEmpty())) {
                source += functions.at(i);
                copied.insert(i);
                chosen << QString::number(i);
            }
        }
        for (const auto &connection : qAsConst(connections)) {
            if (copied.contains(connection.second.first) && copied.contains(connection.second.second)) {
                source += connection.first;
            }
        }
        // Lines of objects that are not the target's as it was: the moved function, the new ones.
        QStringList leftOut;
        const Nested *pulled = nestedFunctions.isEmpty()
                ? nullptr
                : &nestedFunctions.at(int(random.bounded(quint32(nestedFunctions.size()))));
        if (pulled && !copied.contains(pulled->topLevel) && random.bounded(2)) {
            source += pulled->text;
            leftOut << QStringLiteral("Function ") + uuid(pulled->id) + QLatin1Char(' ');
            chosen << QStringLiteral("nested ") + uuid(pulled->id);
        }
        if (random.bounded(2)) {
            const int base = 900000 + 10 * round;
            source += fn(base, QStringLiteral("New%1A").arg(round), QRect(0, 0, 300, 300),
                              ri(base + 1, "g", QPoint(300, 100), " group_name=\"N\""))
                    + fn(base + 2, QStringLiteral("New%1B").arg(round), QRect(500, 0, 300, 300),
                            pi(base + 3, "g", QPoint(500, 100), " group_name=\"N\""))
                    + grouped(uuid(base + 4), "N")
                              .arg(conn(base + 5, QStringLiteral("New%1A").arg(round), "g",
                                      QStringLiteral("New%1B").arg(round), "g", " group_name=\"N\""));
            for (int n = 0; n <= 5; ++n) {
                leftOut << uuid(base + n);
            }
            chosen << QStringLiteral("two new");
        }
        const auto kept = [&leftOut](QStringList lines) {
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                [&leftOut](const QString &line) {
                                    return std::any_of(leftOut.cbegin(), leftOut.cend(),
                                            [&line](const QString &part) { return line.contains(part); });
                                }),
                    lines.end());
            return lines;
        };
        // The target as generated, which names no layout file.
        QFile::remove(path(QStringLiteral("interfaceview.ui.xml")));
        const Run result = merge(target, source);
        const QByteArray subset = "functions " + chosen.join(QLatin1Char(',')).toUtf8();
        QVERIFY2(result.exitCode == 0, QByteArray(subset + '\n' + result.err).constData());

        // Then every target object is written back equal
        const std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
        QVERIFY2(after, subset.constData());
        const QStringList written = kept(objectsOf(*after));
        const QStringList expected = kept(expectedLines);
        if (written != expected) {
            QStringList missing;
            std::set_difference(
                    expected.cbegin(), expected.cend(), written.cbegin(), written.cend(), std::back_inserter(missing));
            QStringList extra;
            std::set_difference(
                    written.cbegin(), written.cend(), expected.cbegin(), expected.cend(), std::back_inserter(extra));
            QFAIL(qPrintable(QStringLiteral("%1\nmissing:\n%2\nextra:\n%3\nstderr: %4")
                            .arg(QString::fromUtf8(subset), missing.join('\n'), extra.join('\n'),
                                    QString::fromUtf8(result.err))));
        }
        // Nothing is named but the move of a function to the top level.
        QStringList named = QString::fromUtf8(result.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        named.erase(std::remove_if(named.begin(), named.end(),
                            [](const QString &line) {
                                return line.startsWith(QStringLiteral("Function "))
                                        && line.endsWith(QStringLiteral(" to the top level"));
                            }),
                named.end());
        QVERIFY2(
                named.isEmpty(), qPrintable(QStringLiteral("%1\n%2").arg(QString::fromUtf8(subset), named.join('\n'))));
    }
}

QTEST_GUILESS_MAIN(tst_FendrillMerge)

#include "tst_fendrillmerge.moc"
