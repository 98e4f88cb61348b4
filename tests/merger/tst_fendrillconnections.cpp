/*
 * Checks what becomes of the connections in a saved view when edited copies of its functions are
 * merged into it. The table-driven main test writes a target and a source view into a scratch
 * folder, runs the tool, compares its error output, then reads the target back into a model and
 * compares the connections found there. It then runs the tool again on its own result, which must
 * leave the target and its layout file byte for byte as they were. A second test skips the tool
 * and asks the merger directly to connect two functions by interface name. The rows are
 * independent of one another and share only the XML fragments built at the top of their table.
 */
#include "toolrun.h"
#include "viewtext.h"

#include "filecontent.h"

#include "merger/fendrill.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include <QTest>

#include <memory>

using namespace toolrun;
using namespace viewtext;

namespace {

// Reason text shared by the rows where both ends of a connection or group are replaced by copies.
// The error output is compared as a whole, so this must match the tool's wording to the byte.
const QByteArray kStand = "Both functions replace target functions; the target's connections between them stand";

// The name has to equal the group_name attribute put on the member interfaces and connections,
// since that text is what ties them to the group. The three values go in through one arg call, so
// a percent sign followed by a digit inside the connections would not be taken for a placeholder.
QString grouped(int id, const QString &name, const QString &connections)
{
    return QStringLiteral("<ConnectionGroup id=\"%1\" name=\"%2\">%3</ConnectionGroup>\n")
            .arg(uuid(id), name, connections);
}

} // namespace

// What the merge of edited copies does with the connections the user drew, through the built
// tool: every row is merged twice, and the second run must write the same bytes.
class tst_FendrillConnections : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, and init() before every data row. Each row
    // therefore starts in a new folder and cannot pick up the target or layout file that an
    // earlier row left behind.
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void editedCopies_data();
    void editedCopies();
    void connectionMadeByNameJoinsACallerToWhatItCalls_data();
    void connectionMadeByNameJoinsACallerToWhatItCalls();

private:
    // Writes the pair as target.xml and source.xml and runs the tool on them.
    Run merge(const QString &target, const QString &source);
    // The connections of the written target, "function.interface (direction) -> ..." sorted,
    // with the group names of the interfaces that carry one and the connection groups.
    QStringList written();
};

// A failed write gives back a default Run without starting the tool. QVERIFY cannot be used here,
// because on failure it returns without a value and this method has to return one.
Run tst_FendrillConnections::merge(const QString &target, const QString &source)
{
    if (!testsupport::writeText(path(QStringLiteral("target.xml")), view(target))
            || !testsupport::writeText(path(QStringLiteral("source.xml")), view(source))) {
        return Run();
    }
    // The order of the arguments matters: the first file is the one merged into, and it is the one
    // read back afterwards.
    return run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
}

// Loads the result with the merger's own parser, so the rows compare what the next reader of the
// file would see and not its text. Interfaces are listed beside the connections because a group
// name left on an interface would not show in any connection line.
QStringList tst_FendrillConnections::written()
{
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    // A marker line instead of an empty list: many rows expect no connections at all, and an
    // unreadable file would otherwise pass them.
    if (!fendrill::Fendrill().parseInterfaceView(&model, path(QStringLiteral("target.xml")))) {
        return { QStringLiteral("unreadable") };
    }
    // Turns one end of a connection into text such as "A.r(R)". A missing interface or function
    // becomes a visible placeholder, so a half-made connection shows up as a failed comparison
    // instead of a crash.
    const auto end = [](const ivm::IVInterface *iface) {
        if (!iface) {
            return QStringLiteral("none");
        }
        // An interface group is shown by its group name. It does not count as provided at either
        // end, which is why the rows expect "group A.bus(R) -> B.bus(R)" although B provides the
        // grouped interfaces.
        return QStringLiteral("%1.%2%3").arg(iface->function() ? iface->function()->title() : QStringLiteral("?"),
                iface->type() == ivm::IVObject::Type::InterfaceGroup ? iface->groupName() : iface->title(),
                iface->isProvided() ? QStringLiteral("(P)") : QStringLiteral("(R)"));
    };
    QStringList lines;
    for (const ivm::IVConnection *connection : model.allObjectsByType<ivm::IVConnection>()) {
        // Connection groups come out of the same query as plain connections, so the type has to be
        // tested. They are printed with the word "group" in place of their id, which leaves the id
        // of a group unchecked by the rows.
        lines << QStringLiteral("%1 %2 -> %3")
                         .arg(connection->type() == ivm::IVObject::Type::ConnectionGroup ? QStringLiteral("group")
                                                                                         : connection->id().toString(),
                                 end(connection->sourceInterface()), end(connection->targetInterface()));
    }
    // The interfaces that stand for a group are skipped, as the group's own line already shows
    // them. What remains are member interfaces, including one that names a group the view no
    // longer holds.
    for (const ivm::IVInterface *iface : model.allObjectsByType<ivm::IVInterface>()) {
        if (iface->type() != ivm::IVObject::Type::InterfaceGroup && !iface->groupName().isEmpty()) {
            lines << QStringLiteral("%1 in %2").arg(end(iface), iface->groupName());
        }
    }
    // Makes the result independent of the order in which the model hands out its objects. Expected
    // lists must follow the same order: capitals first, then "group", then ids, since an id is
    // written with an opening brace and that sorts after the letters.
    lines.sort();
    return lines;
}

// A row holds the inner XML of both views, the complete error output of the first run, and the
// lines written() must return, already sorted. An empty error text means that the merge has to be
// silent. Functions the source does not mention stay in the target, so many sources contain just
// the one function that was edited.
void tst_FendrillConnections::editedCopies_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("connections");

    // A calls B through r -> p.
    const QString a = fn(1, "A", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50)));
    const QString b = fn(2, "B", QRect(300, 0, 100, 100), pi(21, "p", QPoint(300, 50)));
    const QString call = conn(51, "A", "r", "B", "p");
    // The same connection as call, but with the interface ids 11 and 21 beside the names. The
    // rename rows need it, because there the names differ between target and source and the ids
    // are what still agrees.
    const QString callId = idConn(51, 11, "A", "r", 21, "B", "p");
    const QString c51 = uuid(51);

    // A saved connection goes back on an interface of its own direction only.
    QTest::newRow("the copy keeps only the required interface of the provided one's name")
            << a + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "p", QPoint(300, 50)) + ri(22, "p", QPoint(400, 50)))
                    + call
            << fn(2, "B", QRect(300, 0, 100, 100), ri(22, "p", QPoint(400, 50)))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: B has no provided interface p\n")
            << QStringList();
    // The same case at the calling end. A starts with two interfaces named r, 11 required and 12
    // provided, and the copy keeps 12. A match by name alone would make a provided interface the
    // caller.
    QTest::newRow("the copy keeps only the provided interface of the required one's name")
            << fn(1, "A", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50)) + pi(12, "r", QPoint(0, 50))) + b + call
            << fn(1, "A", QRect(0, 0, 100, 100), pi(12, "r", QPoint(0, 50)))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: A has no required interface r\n")
            << QStringList();
    // Id 21 and the name p both still match and only the direction has changed, so neither is
    // enough to put the connection back. The reason says "no provided interface p" because an
    // interface p does exist in the other direction.
    QTest::newRow("the copy turns the provided interface into a required one of its id")
            << a + b + call << fn(2, "B", QRect(300, 0, 100, 100), ri(21, "p", QPoint(400, 50)))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: B has no provided interface p\n")
            << QStringList();
    // Id 21 now belongs to the required s, and the provided q has the unknown id 23, so no
    // interface fits by id and direction or by name. As B has nothing called p in either
    // direction, the reason is the shorter "no interface p".
    QTest::newRow("a new required interface of both copies takes the provided one's id")
            << a + b + call
            << a + fn(2, "B", QRect(300, 0, 100, 100), pi(23, "q", QPoint(300, 50)) + ri(21, "s", QPoint(400, 50)))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: B has no interface p\n") << QStringList();
    // Interface 21 keeps its name p but turns up in C as a required one, while B is left empty.
    // Looking up the id across the whole view would find it in the wrong function, and the call
    // from A must not follow it there.
    QTest::newRow("the provided interface's id moves to a required one of another copy")
            << a + b + fn(3, "C", QRect(600, 0, 100, 100), pi(31, "c", QPoint(600, 50))) + call
            << fn(2, "B", QRect(300, 0, 100, 100))
                    + fn(3, "C", QRect(600, 0, 100, 100), pi(31, "c", QPoint(600, 50)) + ri(21, "p", QPoint(700, 50)))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: B has no interface p\n") << QStringList();
    // The copy holding the id comes first: its interface takes the place of the target's at once.
    QTest::newRow("the provided interface's id moves to a required one of a copy merged before")
            << a + b + fn(3, "C", QRect(600, 0, 100, 100), pi(31, "c", QPoint(600, 50))) + call
            << fn(3, "C", QRect(600, 0, 100, 100), pi(31, "c", QPoint(600, 50)) + ri(21, "p", QPoint(700, 50)))
                    + fn(2, "B", QRect(300, 0, 100, 100))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: B has no interface p\n") << QStringList();
    // The counterpart of the rows above: id and direction agree and only the name differs. The
    // connection follows the interface to q, keeps its own id 51, and nothing is reported.
    QTest::newRow("the copy renames the provided interface, keeping its id")
            << a + b + call << fn(2, "B", QRect(300, 0, 100, 100), pi(21, "q", QPoint(300, 50))) << QByteArray()
            << QStringList { c51 + " A.r(R) -> B.q(P)" };

    // A nested function the copy drops takes its connections to the outside along.
    const QString holder = fn(1, "A", QRect(0, 0, 500, 500),
            fn(3, "N", QRect(100, 100, 100, 100), pi(31, "n", QPoint(100, 150))) + pi(12, "in", QPoint(0, 250)));
    const QString user = fn(2, "U", QRect(800, 0, 100, 100), ri(21, "use", QPoint(800, 50)));
    // The source does not contain U, yet its connection has to go, because the function at the
    // other end disappeared together with the old content of A. The reason names the function and
    // not the interface.
    QTest::newRow("a dropped nested function called from outside")
            << holder + user + conn(52, "U", "use", "N", "n")
            << fn(1, "A", QRect(0, 0, 500, 500), pi(12, "in", QPoint(0, 250)))
            << QByteArray("Connection 'U'.'use' -> 'N'.'n' removed - Reason: The function N is no longer in the view\n")
            << QStringList();
    // The outer provided interface passes calls on to the nested one.
    const QString delegation = QStringLiteral("<Connection id=\"%1\"><Source func_name=\"A\" pi_name=\"in\"/>"
                                              "<Target func_name=\"N\" pi_name=\"n\"/></Connection>\n")
                                       .arg(uuid(52));
    // Both ends are provided interfaces here, the outer "in" and the nested "n", so the rule that
    // a caller's end is required must not be applied to a connection from a parent to its own
    // nested function.
    QTest::newRow("a dropped nested function reached from its parent, drawn at the top level")
            << holder + user + delegation << fn(1, "A", QRect(0, 0, 500, 500), pi(12, "in", QPoint(0, 250)))
            << QByteArray("Connection 'A'.'in' -> 'N'.'n' removed - Reason: The function N is no longer in the view\n")
            << QStringList();
    // The source lacks the connection, but its copy of A still holds N, so the connection is put
    // back with both ends provided. Just one top-level function is replaced, and nothing is
    // reported, unlike the row below where two copies meet.
    QTest::newRow("a kept nested function reached from its parent, drawn at the top level")
            << holder + user + delegation << holder << QByteArray() << QStringList { uuid(52) + " A.in(P) -> N.n(P)" };
    // The connection starts at U, which is not in the source, and ends inside the replaced A. It
    // has to be attached to the new N by the merge, again without a message.
    QTest::newRow("a kept nested function called from outside")
            << holder + user + conn(52, "U", "use", "N", "n") << holder << QByteArray()
            << QStringList { uuid(52) + " U.use(R) -> N.n(P)" };

    // A target connection the copies lack is kept, and said so.
    QTest::newRow("a connection deleted between two copies")
            << a + b + call << a + b << QByteArray("Connection 'A'.'r' -> 'B'.'p' kept - Reason: " + kStand + "\n")
            << QStringList { c51 + " A.r(R) -> B.p(P)" };

    // A group drawn between two copies is named, and leaves no group name behind.
    const QString twoCalls =
            fn(1, "A", QRect(0, 0, 100, 100), ri(11, "bus1", QPoint(100, 20)) + ri(12, "bus2", QPoint(100, 60)))
            + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "bus1", QPoint(300, 20)) + pi(22, "bus2", QPoint(300, 60)));
    // Starts with a space because it is appended as raw attribute text to an interface or
    // connection element.
    const QString inGroup = QStringLiteral(" group_name=\"bus\"");
    // The same functions, interfaces and ids as twoCalls, so a row that pairs the two differs in
    // the grouping alone.
    const QString groupedCalls =
            fn(1, "A", QRect(0, 0, 100, 100),
                    ri(11, "bus1", QPoint(100, 20), inGroup) + ri(12, "bus2", QPoint(100, 60), inGroup))
            + fn(2, "B", QRect(300, 0, 100, 100),
                    pi(21, "bus1", QPoint(300, 20), inGroup) + pi(22, "bus2", QPoint(300, 60), inGroup))
            + grouped(80, "bus",
                    conn(51, "A", "bus1", "B", "bus1", inGroup) + conn(52, "A", "bus2", "B", "bus2", inGroup));
    // The target's ungrouped connections win, and the group of the source is reported. No "in bus"
    // line is expected, so the group names that came in with the copied interfaces have to be
    // cleared. The second run repeats the message, as the source still holds the group.
    QTest::newRow("two connections grouped between two copies")
            << twoCalls + conn(51, "A", "bus1", "B", "bus1") + conn(52, "A", "bus2", "B", "bus2") << groupedCalls
            << QByteArray(
                       "Connection group 'bus' between 'A' and 'B' of the source not merged - Reason: " + kStand + "\n")
            << QStringList { c51 + " A.bus1(R) -> B.bus1(P)", uuid(52) + " A.bus2(R) -> B.bus2(P)" };

    // An interface names a group only where the group is written.
    QTest::newRow("a new function's interface names a group the source does not hold")
            << a << fn(5, "N", QRect(0, 0, 100, 100), pi(53, "x", QPoint(100, 50), inGroup)) << QByteArray()
            << QStringList();
    // A caller of a grouped interface is not in the group.
    const QString groupG = QStringLiteral(" group_name=\"G\"");
    const QString servedInGroup = fn(1, "A", QRect(0, 0, 100, 100), pi(11, "g1", QPoint(0, 50), groupG));
    // The list has no "New.call(R) in G" line: being connected to the grouped g1 does not make
    // New.call a member. The group itself survives the replacement of A although the source holds
    // neither B nor the group. Its line names A first while the connection inside it runs from B
    // to A.
    QTest::newRow("a new function calls an interface of a group")
            << servedInGroup + fn(2, "B", QRect(300, 0, 100, 100), ri(21, "g1", QPoint(300, 50), groupG))
                    + grouped(30, "G", conn(31, "B", "g1", "A", "g1", groupG))
            << fn(9, "New", QRect(600, 0, 100, 100), ri(91, "call", QPoint(600, 50))) + servedInGroup
                    + conn(92, "New", "call", "A", "g1")
            << QByteArray()
            << QStringList { "A.g1(P) in G", "B.g1(R) in G", "group A.G(R) -> B.G(R)", uuid(31) + " B.g1(R) -> A.g1(P)",
                   uuid(92) + " New.call(R) -> A.g1(P)" };
    // The copy of B names the group "bus", but neither view contains that group, so the name is
    // dropped and connection 51 stays. Interface bus2 is missing from the copy too, which needs no
    // message because nothing was connected to it.
    QTest::newRow("a copy of one side of a group that does not come back")
            << twoCalls + conn(51, "A", "bus1", "B", "bus1")
            << fn(2, "B", QRect(300, 0, 100, 100), pi(21, "bus1", QPoint(300, 20), inGroup)) << QByteArray()
            << QStringList { c51 + " A.bus1(R) -> B.bus1(P)" };

    // A function type is a pattern that nothing is connected to: the caller keeps its own name.
    QTest::newRow("the copy turns the called function into a function type")
            << a + b + call << type(2, "B", QRect(300, 0, 100, 100), pi(21, "p", QPoint(300, 50)))
            << QByteArray("Connection 'A'.'r' -> 'B'.'p' removed - Reason: B is a function type\n") << QStringList();
    // Three lines are expected in this order: the member connections first, then the group that
    // held them. The interfaces left on A must lose their group name as well, otherwise written()
    // would list them.
    QTest::newRow("the copy turns a grouped called function into a function type")
            << groupedCalls
            << type(2, "B", QRect(300, 0, 100, 100), pi(21, "bus1", QPoint(300, 20)) + pi(22, "bus2", QPoint(300, 60)))
            << QByteArray("Connection 'A'.'bus1' -> 'B'.'bus1' removed - Reason: B is a function type\n"
                          "Connection 'A'.'bus2' -> 'B'.'bus2' removed - Reason: B is a function type\n"
                          "Connection group 'bus' between 'A' and 'B' removed - Reason: B is a function type\n")
            << QStringList();

    // An edit the result holds is not named as not merged.
    QTest::newRow("an interface renamed in both copies")
            << a + b + callId
            << a + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "q", QPoint(300, 50)))
                    + idConn(51, 11, "A", "r", 21, "B", "q")
            << QByteArray() << QStringList { c51 + " A.r(R) -> B.q(P)" };
    // The function is recognised by its id 1 although its name changes from A to Caller. The
    // connection appears under the new name with its old id 51, so there is nothing to report as
    // removed or not merged.
    QTest::newRow("a function renamed in both copies")
            << a + b + callId
            << fn(1, "Caller", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50))) + b
                    + idConn(51, 11, "Caller", "r", 21, "B", "p")
            << QByteArray() << QStringList { c51 + " Caller.r(R) -> B.p(P)" };

    // A required interface without multicast has one connection: the source's takes its place.
    const QString p = fn(1, "P", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50)));
    const QString s = fn(2, "S", QRect(300, 0, 100, 100), pi(21, "w", QPoint(300, 50)));
    const QString c = fn(3, "C", QRect(600, 0, 100, 100), pi(31, "x", QPoint(600, 50)));
    // Shared by the four rows in which r moves from S to C. It names the lost connection and the
    // one that replaces it, since the user sees a connection disappear that the source never
    // mentions as deleted.
    const QByteArray rewired = "Connection 'P'.'r' -> 'S'.'w' removed - Reason: P's r takes one connection; the "
                               "source connects it to 'C'.'x'\n";
    QTest::newRow("a caller rewired to a new function")
            << p + s + conn(51, "P", "r", "S", "w") << p + s + c + conn(52, "P", "r", "C", "x") << rewired
            << QStringList { uuid(52) + " P.r(R) -> C.x(P)" };
    // Both connections have id 51 but different callees. An equal id must not pass them off as the
    // same connection: the old one is still reported as removed and the id ends up on the call to
    // C.
    QTest::newRow("a caller rewired under the connection's id")
            << p + s + conn(51, "P", "r", "S", "w") << p + s + c + conn(51, "P", "r", "C", "x") << rewired
            << QStringList { c51 + " P.r(R) -> C.x(P)" };
    // Here C is already in the target and S is copied too, so all three functions are replaced.
    // The result and the message must be the same as for a C that is new.
    QTest::newRow("a caller rewired to another copy")
            << p + s + c + conn(51, "P", "r", "S", "w") << p + s + c + conn(52, "P", "r", "C", "x") << rewired
            << QStringList { uuid(52) + " P.r(R) -> C.x(P)" };
    // The target's connection comes back on the copy's interface of its name: that one's place.
    QTest::newRow("a caller given a new id and rewired to another copy")
            << p + s + c + conn(51, "P", "r", "S", "w")
            << fn(1, "P", QRect(0, 0, 100, 100), ri(12, "r", QPoint(100, 50))) + s + c + conn(52, "P", "r", "C", "x")
            << rewired << QStringList { uuid(52) + " P.r(R) -> C.x(P)" };
    // The copy switches multicast on, so r may have more than one connection. The target's call to
    // S is kept beside the new one to C, and S itself stays because the source does not mention
    // it.
    QTest::newRow("a caller with multicast given a second callee")
            << p + s + conn(51, "P", "r", "S", "w")
            << fn(1, "P", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50), " enable_multicast=\"true\"")) + c
                    + conn(52, "P", "r", "C", "x")
            << QByteArray() << QStringList { c51 + " P.r(R) -> S.w(P)", uuid(52) + " P.r(R) -> C.x(P)" };

    // A caller that inherits mirrors only what it stays connected to: as read it mirrors the last.
    const QString multicastW =
            fn(1, "P", QRect(0, 0, 100, 100), ri(11, "w", QPoint(100, 50), " enable_multicast=\"true\""));
    // The message says 'P'.'x' while the result says P.w, and both are meant. As read, the caller
    // carries the name of its last callee, x; once the connection to C is gone it is left with S
    // and goes by w again.
    QTest::newRow("a caller with multicast loses one of its callees")
            << multicastW + s + c + conn(51, "P", "w", "S", "w") + conn(52, "P", "w", "C", "x")
            << type(3, "C", QRect(600, 0, 100, 100), pi(31, "x", QPoint(600, 50)))
            << QByteArray("Connection 'P'.'x' -> 'C'.'x' removed - Reason: C is a function type\n")
            << QStringList { c51 + " P.w(R) -> S.w(P)" };

    // A connection the merge makes again is judged by the rules, as the next read judges it.
    QTest::newRow("a caller's multicast turned off in the copy")
            << multicastW + s + fn(3, "C", QRect(600, 0, 100, 100), pi(31, "w", QPoint(600, 50)))
                    + conn(51, "P", "w", "S", "w") + conn(52, "P", "w", "C", "w")
            << fn(1, "P", QRect(0, 0, 100, 100), ri(11, "w", QPoint(100, 50)))
            << QByteArray("Connection 'P'.'w' -> 'C'.'w' removed - Reason: MulticastDisabled\n")
            << QStringList { c51 + " P.w(R) -> S.w(P)" };

    // A connection of the source to a function nested in a copy is made where its ends stand.
    const QString holderH = fn(2, "H", QRect(300, 0, 500, 500),
            fn(3, "N", QRect(400, 100, 100, 100), pi(31, "n", QPoint(400, 150)))
                    + fn(4, "M", QRect(600, 100, 100, 100), ri(41, "m", QPoint(700, 150))));
    // H without M, but with the same ids as in holderH. It serves as the source of one row and as
    // the target of another.
    const QString onlyN =
            fn(2, "H", QRect(300, 0, 500, 500), fn(3, "N", QRect(400, 100, 100, 100), pi(31, "n", QPoint(400, 150))));
    const QString caller = fn(1, "A", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50)));
    QTest::newRow("a connection to a function nested in another copy")
            << caller + holderH << caller + holderH + conn(52, "A", "r", "N", "n") << QByteArray()
            << QStringList { uuid(52) + " A.r(R) -> N.n(P)" };
    // Written inside H in one view and at the top level in the other, always under id 53, so the
    // merge has to recognise it in both places.
    const QString siblings = QStringLiteral("<Connection id=\"%1\"><Source func_name=\"M\" ri_name=\"m\"/>"
                                            "<Target func_name=\"N\" pi_name=\"n\"/></Connection>\n")
                                     .arg(uuid(53));
    // M leaves H for the top level while N stays inside. The connection therefore changes its
    // place in the file, and a single expected line means that it must neither be lost with the
    // old content of H nor appear twice.
    QTest::newRow("a nested function moved out keeps its call to its former sibling")
            << fn(2, "H", QRect(300, 0, 500, 500),
                       fn(3, "N", QRect(400, 100, 100, 100), pi(31, "n", QPoint(400, 150)))
                               + fn(4, "M", QRect(600, 100, 100, 100), ri(41, "m", QPoint(700, 150))) + siblings)
            << onlyN + fn(4, "M", QRect(900, 0, 100, 100), ri(41, "m", QPoint(1000, 50))) + siblings << QByteArray()
            << QStringList { uuid(53) + " M.m(R) -> N.n(P)" };
    // The opposite move: K goes from the top level into H, next to the N it calls. Its old
    // top-level element has to give way to the nested one, and the connection must end up on that.
    // Note that 51 is an interface id in this row, not a connection as elsewhere.
    QTest::newRow("a function moved into another box keeps its call")
            << onlyN + fn(5, "K", QRect(0, 0, 100, 100), ri(51, "k", QPoint(100, 50))) + conn(54, "K", "k", "N", "n")
            << fn(2, "H", QRect(300, 0, 500, 500),
                       fn(3, "N", QRect(400, 100, 100, 100), pi(31, "n", QPoint(400, 150)))
                               + fn(5, "K", QRect(600, 100, 100, 100), ri(51, "k", QPoint(700, 150))))
                    + conn(54, "K", "k", "N", "n")
            << QByteArray() << QStringList { uuid(54) + " K.k(R) -> N.n(P)" };

    // A grouped interface deleted in a copy takes its partner out of the group.
    QTest::newRow("a grouped interface deleted in a copy")
            << groupedCalls << fn(1, "A", QRect(0, 0, 100, 100), ri(11, "bus1", QPoint(100, 20), inGroup))
            << QByteArray("Connection 'A'.'bus2' -> 'B'.'bus2' removed - Reason: A has no interface bus2\n")
            << QStringList { "A.bus1(R) in bus", "B.bus1(P) in bus", "group A.bus(R) -> B.bus(R)",
                   c51 + " A.bus1(R) -> B.bus1(P)" };
    // The copy drops bus2 and also takes bus1 out of the group, so A has no member left. The group
    // is dissolved, B.bus1 loses its group name too, and the remaining call stays as a plain
    // connection.
    QTest::newRow("a grouped interface deleted and its partner ungrouped in a copy")
            << groupedCalls << fn(1, "A", QRect(0, 0, 100, 100), ri(11, "bus1", QPoint(100, 20)))
            << QByteArray("Connection 'A'.'bus2' -> 'B'.'bus2' removed - Reason: A has no interface bus2\n"
                          "Connection group 'bus' between 'A' and 'B' dissolved - Reason: A has no interfaces in the "
                          "group; its connections stay\n")
            << QStringList { c51 + " A.bus1(R) -> B.bus1(P)" };

    // Where both copies moved, the route drawn again is not a difference.
    const QString route = coordinates({ 100, 50, 200, 50, 300, 50 });
    // Both functions move down by 200, and the source's route moves with them from y 50 to y 250.
    // Two replaced ends would normally have a difference between the connections reported, but a
    // route that only follows its functions must stay silent.
    QTest::newRow("a connection between two moved copies")
            << a + b + idConn(51, 11, "A", "r", 21, "B", "p", route)
            << fn(1, "A", QRect(0, 200, 100, 100), ri(11, "r", QPoint(100, 250)))
                    + fn(2, "B", QRect(300, 200, 100, 100), pi(21, "p", QPoint(300, 250)))
                    + idConn(51, 11, "A", "r", 21, "B", "p", coordinates({ 100, 250, 200, 250, 300, 250 }))
            << QByteArray() << QStringList { c51 + " A.r(R) -> B.p(P)" };

    // A comment the source holds at its top level is named.
    QTest::newRow("a comment at the top level of the source")
            << a + b + call << comment(70, QRect(0, 300, 50, 50)) + a
            << QByteArray("source.xml, line 2: a comment at the top level of the source is not merged\n")
            << QStringList { c51 + " A.r(R) -> B.p(P)" };
}

// A failed QCOMPARE leaves the function at once, so the second run is made only when the first
// gave the expected messages and connections.
void tst_FendrillConnections::editedCopies()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, connections);

    // When the edited copy is merged
    const Run first = merge(target, source);
    QCOMPARE(first.err, err);
    QCOMPARE(first.out, QByteArray("Merging successful!\n"));

    // Then the connections stand on interfaces of their own direction, or are named
    QCOMPARE(written(), connections);

    // And merging the same source again changes no byte
    const QByteArray view = testsupport::readAll(path(QStringLiteral("target.xml")));
    // The layout file lies beside the target and has to be stable as well. Both files must be read
    // here, between the two runs, to have something to compare the second result with.
    const QByteArray layout = testsupport::readAll(path(QStringLiteral("interfaceview.ui.xml")));
    // Calls run() and not merge(): merge() would write the row's original target again, and the
    // second run would then start from the old state instead of the merged one.
    const Run second = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(second.exitCode, 0);
    // Saying the same, but for what the first run removed from the target or dissolved
    QByteArray again;
    // Builds the messages expected from the second run. What was removed or dissolved is no longer
    // in the target and is not mentioned again, while "kept" and "not merged" lines come back
    // because the source is unchanged. For the row with two grouped calls to a function type, all
    // three lines drop out and the second run must be silent. The split leaves an empty piece
    // after the last newline, which is skipped, and the newline is added again to each line kept.
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !line.contains(" removed - Reason: ") && !line.contains(" dissolved - Reason: ")) {
            again += line + '\n';
        }
    }
    QCOMPARE(second.err, again);
    // Comparing bytes also catches what written() does not print, such as a new group id, moved
    // coordinates or elements in another order.
    QCOMPARE(testsupport::readAll(path(QStringLiteral("target.xml"))), view);
    QCOMPARE(testsupport::readAll(path(QStringLiteral("interfaceview.ui.xml"))), layout);
}

// Expected connections are given as interface ids, caller first, because the names are all "x" and
// could not tell the ends apart.
void tst_FendrillConnections::connectionMadeByNameJoinsACallerToWhatItCalls_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("connections");

    // A and B each have a provided and a required interface named "x".
    const QString both = fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)) + ri(12, "x", QPoint(100, 50)))
            + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "x", QPoint(300, 50)) + ri(22, "x", QPoint(400, 50)));
    // Four interfaces share the name, and just one pairing runs from A to B in the right
    // direction: the required 12 to the provided 21. Taking the first match at each end would join
    // 11 to 21, two provided interfaces.
    QTest::newRow("both directions at both ends") << both << QStringList { uuid(12) + " -> " + uuid(21) };
    // A is passed as the source end but has nothing that can call, so the connection is made the
    // other way round, from B's required 22 to A's provided 11.
    QTest::newRow("the source end only provides") << fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)))
                    + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "x", QPoint(300, 50)) + ri(22, "x", QPoint(400, 50)))
                                                  << QStringList { uuid(22) + " -> " + uuid(11) };
    // Neither function has a required interface, so there is no caller in either direction and no
    // connection may be made.
    QTest::newRow("both ends only provide") << fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)))
                    + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "x", QPoint(300, 50)))
                                            << QStringList();
}

// Works on a model in memory, since this concerns one step of the merger and needs neither a
// second view nor a run of the tool.
void tst_FendrillConnections::connectionMadeByNameJoinsACallerToWhatItCalls()
{
    QFETCH(QString, body);
    QFETCH(QStringList, connections);

    QVERIFY(testsupport::writeText(path(QStringLiteral("view.xml")), view(body)));
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    fendrill::Fendrill merger;
    QVERIFY(merger.parseInterfaceView(&model, path(QStringLiteral("view.xml"))));
    // Gives null when the id is unknown or belongs to something that is not a function, so the ids
    // must be those used in the rows, 1 for A and 2 for B.
    const auto function = [&model](int id) {
        return qobject_cast<ivm::IVFunctionType *>(model.getObject(QUuid(uuid(id))));
    };
    // The second name is passed as a capital "X" while the views say "x". The rows that expect a
    // connection therefore also require the names to be matched without regard to case.
    merger.realizeConnection(model, model.allObjectsByType<ivm::IVFunctionType>(), function(1), QStringLiteral("x"),
            function(2), QStringLiteral("X"));

    // The view contains no connections of its own, so whatever is found here was made by the call
    // above. The list is left unsorted, as no row expects more than one entry.
    QStringList made;
    for (const ivm::IVConnection *connection : model.allObjectsByType<ivm::IVConnection>()) {
        made << connection->sourceInterface()->id().toString() + " -> "
                        + connection->targetInterface()->id().toString();
    }
    QCOMPARE(made, connections);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_FendrillConnections)

#include "tst_fendrillconnections.moc"
