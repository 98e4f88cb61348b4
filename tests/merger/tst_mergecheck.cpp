#include "merger/fendrill.h"
#include "merger/mergecheck.h"
#include "merger/mergerun.h"

#include "filecontent.h"
#include "ivtestsupport.h"
#include "viewtext.h"

#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace viewtext;

namespace {

// What a merge might get wrong, done to the view after the check took note of it as read.
enum class Fault
{
    None,
    ConnectProvided, // A.x to B.y, both provided
    ConnectRequired, // A.r to B.s, both required
    DelegateToNested, // A.x to N.n, the provided interface of the function A holds
    DropNested, // N leaves the view, U's connection to it stays
    NameGroup, // A.x names a group
    MoveOffBorder, // A.x moves inside A's box
    RepeatId, // A gets a comment with the id of B.y
    ConnectType, // A.r to T.t, T a function type
    NameCaller, // A.r calls B.y and names a group
    NameStayingGroup, // B.y, which the merge does not move, names a group
    CallTwice, // A.r, without multicast, calls B.y and C.z
    CallCyclic, // A.r calls B.y, made cyclic
    RenameNested, // N, held by A, takes the name B
};

} // namespace

Q_DECLARE_METATYPE(Fault)

// The check of what a merge made, on views changed by hand as a faulty merge would change them.
class tst_MergeCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void faultsOfTheMerge_data();
    void faultsOfTheMerge();

private:
    QTemporaryDir m_home;
};

void tst_MergeCheck::initTestCase()
{
    QVERIFY(m_home.isValid());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("definitions")));
}

void tst_MergeCheck::faultsOfTheMerge_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("violation");

    // A holds N, U calls N from outside; B beside A.
    const QString a = fn(1, "A", QRect(0, 0, 500, 500),
            pi(11, "x", QPoint(0, 50)) + ri(12, "r", QPoint(500, 50))
                    + fn(3, "N", QRect(100, 100, 100, 100), pi(31, "n", QPoint(100, 150))));
    const QString b = fn(2, "B", QRect(800, 0, 100, 100), pi(21, "y", QPoint(800, 50)) + ri(22, "s", QPoint(900, 50)));
    const QString u = fn(4, "U", QRect(1200, 0, 100, 100), ri(41, "use", QPoint(1200, 50)));
    const QString t = type(6, "T", QRect(1600, 0, 100, 100), pi(61, "t", QPoint(1600, 50)));
    const QString c = fn(7, "C", QRect(2000, 0, 100, 100), pi(71, "z", QPoint(2000, 50)));
    const QString body = a + b + u + t + c + conn(50, "U", "use", "N", "n");

    QTest::newRow("nothing changed") << body << Fault::None << QString();
    QTest::newRow("two provided interfaces joined")
            << body << Fault::ConnectProvided << "Connection 'A'.'x' -> 'B'.'y': both ends are provided interfaces";
    QTest::newRow("two required interfaces joined")
            << body << Fault::ConnectRequired << "Connection 'A'.'r' -> 'B'.'s': both ends are required interfaces";
    QTest::newRow("a call passed on to a function held") << body << Fault::DelegateToNested << QString();
    QTest::newRow("an end gone from the view")
            << body << Fault::DropNested
            << "Connection 'U'.'use' -> ''.'n': its target end is not an interface in the view";
    QTest::newRow("a group name without its group")
            << body << Fault::NameGroup
            << "ProvidedInterface 'x' of 'A': group_name G names no connection group that holds it";
    // r, named automatically, takes the name of what it calls.
    QTest::newRow("a function type connected")
            << body << Fault::ConnectType << "Connection 'A'.'t' -> 'T'.'t': T is a function type";
    QTest::newRow("a caller names a group")
            << body << Fault::NameCaller
            << "RequiredInterface 'r' of 'A': group_name G names no connection group that holds it";
    QTest::newRow("an interface inside its box")
            << body << Fault::MoveOffBorder << "ProvidedInterface 'x' of 'A': not on the border of its function";
    QTest::newRow("an id held twice") << body << Fault::RepeatId
                                      << "ProvidedInterface 'y' of 'B': its id " + uuid(21)
                    + " is also held by Comment 'note' of 'A'";
    // Every object of the view keeps the rules, whether the merge moved it or not.
    QTest::newRow("a staying interface names a group")
            << body << Fault::NameStayingGroup
            << "ProvidedInterface 'y' of 'B': group_name G names no connection group that holds it";
    QTest::newRow("a caller without multicast calls twice")
            << body << Fault::CallTwice << "Connection 'A'.'r' -> 'B'.'y': MulticastDisabled";
    QTest::newRow("a cyclic call between siblings")
            << body << Fault::CallCyclic << "Connection 'A'.'r' -> 'B'.'y': IsCyclic";
    QTest::newRow("a nested function named like another function")
            << body << Fault::RenameNested << "Function 'B' of 'A': its name is also borne by Function 'B'";
    // A name the view held twice as read is written as read; a third bearer is not.
    const QString twiceB = fn(8, "B", QRect(2400, 0, 100, 100));
    QTest::newRow("a name held twice as read") << body + twiceB << Fault::None << QString();
    QTest::newRow("a name held twice as read taken a third time")
            << body + twiceB << Fault::RenameNested << "Function 'B' of 'A': its name is also borne by Function 'B'";
    // Reading takes such a connection; the merge writes back what the target held.
    QTest::newRow("two provided interfaces joined as read")
            << body + idConn(51, 11, "A", "x", 21, "B", "y") << Fault::None << QString();
    QTest::newRow("a function type connected as read")
            << body + idConn(51, 12, "A", "r", 61, "T", "t") << Fault::None << QString();
}

void tst_MergeCheck::faultsOfTheMerge()
{
    QFETCH(QString, body);
    QFETCH(Fault, fault);
    QFETCH(QString, violation);

    const QString path = m_home.filePath(QStringLiteral("view.xml"));
    QVERIFY(testsupport::writeText(path, view(body)));
    // What the model gives up on removal is the remover's to free, once nothing refers to it.
    QList<QPointer<ivm::IVObject>> dropped;
    const auto freeDropped = qScopeGuard([&dropped] {
        for (const QPointer<ivm::IVObject> &object : qAsConst(dropped)) {
            delete object.data();
        }
    });
    ivm::IVModel target(ivm::IVPropertyTemplateConfig::instance());
    ivm::IVModel source(ivm::IVPropertyTemplateConfig::instance());
    fendrill::MergeRun run;
    QVERIFY(fendrill::Fendrill().parseInterfaceView(&target, path, &run));
    const fendrill::MergeRun::Merge merging(run, target, source);

    // Given A as the function the merge moved, and the view as read
    auto function = [&target](
                            int id) { return qobject_cast<ivm::IVFunctionType *>(target.getObject(QUuid(uuid(id)))); };
    auto iface = [&target](int id) { return qobject_cast<ivm::IVInterface *>(target.getObject(QUuid(uuid(id)))); };
    ivm::IVFunctionType *moved = function(1);
    QVERIFY(moved);
    const fendrill::MergeCheck check(target, { moved }, run);

    // When the merge gets it wrong
    const auto connect = [&](int from, int to) {
        auto connection = new ivm::IVConnection(iface(from), iface(to), nullptr, QUuid(uuid(90)));
        QVERIFY(target.addObject(connection));
        run.noteAdded(target, connection);
    };
    switch (fault) {
    case Fault::None:
        break;
    case Fault::ConnectProvided:
        connect(11, 21);
        break;
    case Fault::ConnectRequired:
        connect(12, 22);
        break;
    case Fault::DelegateToNested:
        connect(11, 31);
        break;
    case Fault::DropNested:
        dropped = { iface(31), function(3) };
        QVERIFY(target.removeObject(iface(31)));
        QVERIFY(target.removeObject(function(3)));
        break;
    case Fault::NameGroup:
        iface(11)->setGroupName(QStringLiteral("G"));
        break;
    case Fault::ConnectType:
        connect(12, 61);
        break;
    case Fault::NameCaller:
        connect(12, 21);
        iface(12)->setGroupName(QStringLiteral("G"));
        break;
    case Fault::MoveOffBorder:
        iface(11)->setCoordinates(topohelp::geom::coordinates(QPointF(250, 250)));
        break;
    case Fault::NameStayingGroup:
        iface(21)->setGroupName(QStringLiteral("G"));
        break;
    case Fault::CallTwice: {
        connect(12, 21);
        auto second = new ivm::IVConnection(iface(12), iface(71), nullptr, QUuid(uuid(91)));
        QVERIFY(target.addObject(second));
        run.noteAdded(target, second);
        break;
    }
    case Fault::CallCyclic:
        iface(21)->setKind(ivm::IVInterface::OperationKind::Cyclic);
        connect(12, 21);
        break;
    case Fault::RenameNested:
        function(3)->setTitle(QStringLiteral("B"));
        break;
    case Fault::RepeatId: {
        auto comment = new ivm::IVComment(moved, QUuid(uuid(21)));
        comment->setTitle(QStringLiteral("note"));
        moved->addChild(comment);
        break;
    }
    }

    // Then the check names the first rule broken, and only what the merge broke
    QCOMPARE(check.firstViolation(target, run), violation);
}

QTEST_GUILESS_MAIN(tst_MergeCheck)

#include "tst_mergecheck.moc"
