/*
 * Merges small views written as text and compares what is read back with what is expected: places,
 * ids, connections, groups, layers, references and messages. Most tests go through merge(), which
 * writes target.xml and source.xml into a fresh folder, merges the source into the target and
 * reads the target again into m_result, where rectOf(), posOf() and connectionList() look things
 * up. Others call mergeInterfaceViews() or single steps of it on models of their own. The error
 * hub is shared by the whole process, so init() empties it first, and the tests that compare its
 * messages rely on that.
 */
#include "merger/fendrill.h"
#include "merger/fullivexporter.h"
#include "merger/mergerun.h"

#include "filecontent.h"
#include "viewtext.h"

#include "ivtestsupport.h"

#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include "entitycore/errorhub.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace ivm;
using namespace viewtext;

namespace {

bool writeFile(const QString &path, const QString &content)
{
    return testsupport::writeFile(path, content.toUtf8());
}

// Every object of the model with all it carries (kind, id, parent, attributes and properties,
// the interfaces at a connection's ends), one line each, sorted.
QStringList objectsOf(const IVModel &model)
{
    QStringList lines;
    for (const IVObject *object : model.allObjectsByType<IVObject>()) {
        // Made by the reader with a fresh id on each read.
        if (object->type() == IVObject::Type::InterfaceGroup) {
            continue;
        }
        // A reference is written as its id alone, by design.
        bool inReference = false;
        // The walk starts at the object itself, so a reference is left out along with everything
        // that stands in it.
        for (const IVObject *owner = object; owner && !inReference; owner = owner->parentObject()) {
            inReference = owner->isReference();
        }
        if (inReference) {
            continue;
        }
        QStringList values;
        const QHash<QString, EntityAttribute> attributes = object->entityAttributes();
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            values << QStringLiteral("%1=%2").arg(it.key(), it.value().value().toString());
        }
        // The attributes come from a hash, whose order can differ between two models with the same
        // content; unsorted, equal objects could give different lines.
        values.sort();
        const IVObject *parent = object->parentObject();
        QString line = QStringLiteral("%1 %2 in %3: %4")
                               .arg(IVObject::typeToString(object->type()), object->id().toString(),
                                       parent ? parent->id().toString() : QStringLiteral("-"), values.join(' '));
        if (auto connection = qobject_cast<const IVConnection *>(object)) {
            // An interface group has another id after each read, so it is named by its group name
            // and the id of its function, which both survive a round trip.
            const auto idOf = [](const IVInterface *iface) {
                if (iface && iface->type() == IVObject::Type::InterfaceGroup) {
                    return QStringLiteral("group %1 of %2").arg(iface->groupName(), iface->function()->id().toString());
                }
                return iface ? iface->id().toString() : QStringLiteral("none");
            };
            // An end kept as read (in a reference) by the id it was read with.
            const QString from = connection->sourceInterface() ? idOf(connection->sourceInterface())
                                                               : connection->delayedStart().m_interfaceId.toString();
            const QString to = connection->targetInterface() ? idOf(connection->targetInterface())
                                                             : connection->delayedEnd().m_interfaceId.toString();
            line += QStringLiteral(" [%1 -> %2]").arg(from, to);
        }
        lines << line;
    }
    // Two models may list the same objects in a different order; sorting leaves only differences
    // of content.
    lines.sort();
    return lines;
}

// One connection as "Function.iface -> Function.iface", from the required end.
QString describe(const IVConnection *connection)
{
    return QStringLiteral("%1.%2 -> %3.%4")
            .arg(connection->sourceName(), connection->sourceInterfaceName(), connection->targetName(),
                    connection->targetInterfaceName());
}

} // namespace

// The merge on small pairs, checked on the file as written and read again.
class tst_Fendrill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once, then init() and cleanup() around each data row of a test.
    // A slot ending in _data fills the table for the slot of the same name and has to be declared
    // as a slot too.
    void initTestCase();
    void init();
    void cleanup();
    void placementOfNewFunctions_data();
    void placementOfNewFunctions();
    void replacement();
    void connections_data();
    void connections();
    void nestedMatchBecomesTopLevel();
    void sourceWithoutFunctions();
    void connectionOfAGroupNeverBuilt_data();
    void connectionOfAGroupNeverBuilt();
    void refusedParameterNamesAreKept();
    void instancesFollowTheReplacingType();
    void instancesFollowAMovedType();
    void layers_data();
    void layers();
    void failedLayoutKeepsTheTarget();
    void rootAttributesAreKept();
    void movedObjectsReplaceTheirIds_data();
    void movedObjectsReplaceTheirIds();
    void refusedRuns_data();
    void refusedRuns();
    void libraryReferences_data();
    void libraryReferences();
    void groupsSharingANameSurvive();
    void connectionEndsFollowTheirIds_data();
    void connectionEndsFollowTheirIds();
    void unchangedCopyKeepsItsConnections_data();
    void unchangedCopyKeepsItsConnections();
    void droppedConnectionsAreNamed_data();
    void droppedConnectionsAreNamed();
    void connectionsToAReferenceKept();
    void untouchedViewWrittenBackEqual_data();
    void untouchedViewWrittenBackEqual();
    void twoRunsShareNothing_data();
    void twoRunsShareNothing();
    void stepAloneDoesWhatItDoesInARun_data();
    void stepAloneDoesWhatItDoesInARun();
    void stepsWithinAMergeSeeTheConnectionsTheyAdd_data();
    void stepsWithinAMergeSeeTheConnectionsTheyAdd();

private:
    // Writes the pair, merges and reads the target back into m_result.
    bool merge(const QString &target, const QString &source);
    QRect rectOf(int id) const;
    QPoint posOf(int id) const;
    QStringList connectionList() const;

    // One folder for the whole executable: the definitions are loaded from it once and it serves
    // as home, so it has to outlive all tests.
    QTemporaryDir m_home;
    // The scratch folder of the current data row. Replacing the pointer in init() deletes the
    // folder of the row before.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The target as read back by merge(), null until a merge has succeeded. rectOf(), posOf() and
    // connectionList() use it unchecked, so a test has to verify the result of merge() before it
    // calls them.
    std::unique_ptr<IVModel> m_result;
    // The run that merge() hands to the tool; tests read the notices of the merge from it
    // afterwards.
    std::unique_ptr<fendrill::MergeRun> m_run;
    QString m_previousFolder;
};

void tst_Fendrill::initTestCase()
{
    QVERIFY(m_home.isValid());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("definitions")));
    // The data folder (export templates) under this home, not under the definitions' one.
    testsupport::useHomeFolder(m_home.path());
    shared::StandardPaths::setTestModeEnabled(false);
    // Remembered before init() first changes the current folder, so that cleanup() can go back to
    // it.
    m_previousFolder = QDir::currentPath();
}

void tst_Fendrill::init()
{
    // Messages of an earlier row would otherwise count in this one, and several tests compare the
    // complete list.
    shared::ErrorHub::clearErrors();
    m_run = std::make_unique<fendrill::MergeRun>();
    // The assignment removes the previous scratch folder. By then cleanup() has left it, so the
    // process never stands in a folder that is being deleted here.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The custom definitions file of a run lies in the current folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void tst_Fendrill::cleanup()
{
    // Runs after a failed test as well, so the next row starts without the model and the run of
    // this one.
    m_result.reset();
    m_run.reset();
    QDir::setCurrent(m_previousFolder);
}

bool tst_Fendrill::merge(const QString &target, const QString &source)
{
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    // view() turns the body text into a whole interface view; the tests pass only what stands
    // inside the root.
    if (!writeFile(targetPath, view(target)) || !writeFile(sourcePath, view(source))) {
        return false;
    }
    fendrill::Fendrill merger;
    // On failure the messages are printed here, as the calling test sees just false. m_result is
    // then still null, for cleanup() has reset it.
    if (!merger.mergeInterfaceViews(targetPath, sourcePath, m_run.get())) {
        qWarning() << shared::ErrorHub::errorDescriptions();
        return false;
    }
    // A new model filled from the file, not the one that was merged: what the writer loses or
    // garbles shows up here. Messages of this read join those of the merge in the error hub.
    m_result = std::make_unique<IVModel>(IVPropertyTemplateConfig::instance());
    return merger.parseInterfaceView(m_result.get(), targetPath);
}

QRect tst_Fendrill::rectOf(int id) const
{
    const IVObject *object = m_result->getObject(QUuid(uuid(id)));
    // A missing object gives a null rectangle, so a comparison with an expected one fails instead
    // of crashing.
    return object ? topohelp::geom::rect(object->coordinates()).toRect() : QRect();
}

QPoint tst_Fendrill::posOf(int id) const
{
    const IVObject *object = m_result->getObject(QUuid(uuid(id)));
    // (-1, -1) stands for a missing object, as (0, 0) could be a real position.
    return object ? topohelp::geom::pos(object->coordinates()).toPoint() : QPoint(-1, -1);
}

QStringList tst_Fendrill::connectionList() const
{
    QStringList result;
    for (const IVConnection *connection : m_result->allObjectsByType<IVConnection>()) {
        result << describe(connection);
    }
    // Sorted, so that the expected lists need not know in which order the model holds its
    // connections.
    result.sort();
    return result;
}

void tst_Fendrill::placementOfNewFunctions_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    // The rectangles of source functions 101 and 102 after the merge.
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");

    // A comes first in the text but stands further right than B (500 against 50), so placing by
    // left edge has to take B first. The interface of A lies 20 below its top edge.
    const QString a = fn(101, "A", QRect(500, 20, 100, 50), pi(111, "p", QPoint(500, 40)));
    const QString b = fn(102, "B", QRect(50, 10, 80, 40));
    // The furthest right edge is that of F2, 300 + 200 = 500. B goes 300 to the right of it, to
    // 800, and ends at 880; A follows another 300 on, at 1180. The top edge is -50, that of the
    // comment, the highest element.
    QTest::newRow("right of the rightmost function or comment, sorted by left edge")
            << fn(1, "F1", QRect(0, 0, 200, 100)) + fn(2, "F2", QRect(300, 50, 200, 100))
                    + comment(3, QRect(100, -50, 50, 30))
            << a + b << QRect(1180, -50, 100, 50) << QRect(800, -50, 80, 40);
    // With nothing in the target both the right edge and the top count as 0: B stands at 300 and
    // ends at 380, so A stands at 680.
    QTest::newRow("empty target") << QString() << a + b << QRect(680, 0, 100, 50) << QRect(300, 0, 80, 40);
    // The comment ends at 500, so B stands at 800. Its top edge is 100, but the new functions
    // stand at 0: the top is the smallest of the top edges and 0.
    QTest::newRow("comments only, below the origin")
            << comment(3, QRect(0, 100, 500, 100)) << a + b << QRect(1180, 0, 100, 50) << QRect(800, 0, 80, 40);
    // F1 ends at -500 + 400 = -100. The right edge counts as 0 at least, so B stands at 300 and
    // not at 200; the top edge -300 is below 0 and is taken as it is.
    QTest::newRow("right edges not above zero") << fn(1, "F1", QRect(-500, -300, 400, 100)) << a + b
                                                << QRect(680, -300, 100, 50) << QRect(300, -300, 80, 40);
    // Both left edges are 0, so the order of the text decides: A at 300, ending at 400, then B at
    // 700. An unstable sort could swap them.
    QTest::newRow("equal left edges keep the source's order")
            << QString() << fn(101, "A", QRect(0, 0, 100, 50)) + fn(102, "B", QRect(0, 0, 80, 40))
            << QRect(300, 0, 100, 50) << QRect(700, 0, 80, 40);
    // Same numbers as the row before, with a function type in first place: types and functions
    // have to be ordered together and not one kind after the other.
    QTest::newRow("equal left edges: a function type first in the source is placed first")
            << QString() << type(101, "T", QRect(0, 0, 100, 50)) + fn(102, "B", QRect(0, 0, 80, 40))
            << QRect(300, 0, 100, 50) << QRect(700, 0, 80, 40);
}

void tst_Fendrill::placementOfNewFunctions()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QRect, first);
    QFETCH(QRect, second);
    QVERIFY(merge(target, source));
    QCOMPARE(rectOf(101), first);
    QCOMPARE(rectOf(102), second);
    // Interfaces move with their function.
    if (source.contains(uuid(111))) {
        // Source interface 111 lies at (500, 40) on a function at (500, 20), so it keeps a
        // distance of (0, 20) from the corner. Sources without it skip the check.
        QCOMPARE(posOf(111), QPoint(first.left(), first.top() + 20));
    }
}

void tst_Fendrill::replacement()
{
    // Given: target T connected to F through "In", and to G through "gone"; W stands between
    // F and T. The source replaces T by S, which names its interface "IN" and has no "gone".
    const QString target =
            fn(1, "F", QRect(0, 0, 100, 100), ri(11, "out", QPoint(100, 50)) + ri(12, "x", QPoint(50, 100)))
            + fn(2, "T", QRect(1000, 0, 200, 100), pi(21, "In", QPoint(1000, 50)) + pi(22, "gone", QPoint(1100, 100)))
            + fn(3, "W", QRect(400, -100, 200, 400))
            + fn(4, "G", QRect(0, 500, 100, 100), ri(41, "y", QPoint(100, 550))) + conn(51, "F", "out", "T", "In")
            + conn(52, "G", "y", "T", "gone");
    // The function has the id of T, which makes it a replacement whatever its name. Its interfaces
    // have ids the target does not know, so the connection can find its new end by name only.
    const QString source =
            fn(2, "S", QRect(0, 0, 300, 200), pi(23, "IN", QPoint(0, 100)) + ri(24, "more", QPoint(300, 50)));
    QVERIFY(merge(target, source));

    // Then: S at T's corner with its own size, its interfaces moved by the same offset.
    QCOMPARE(rectOf(2), QRect(1000, 0, 300, 200));
    // S moves from (0, 0) to (1000, 0). Its interfaces move by the same 1000: IN from (0, 100) to
    // (1000, 100), the other from (300, 50) to (1300, 50).
    QCOMPARE(posOf(23), QPoint(1000, 100));
    QCOMPARE(posOf(24), QPoint(1300, 50));
    // The interfaces of T leave with T. S brought 23 in place of 21, and the old one must not stay
    // beside it.
    QVERIFY(!m_result->getObject(QUuid(uuid(21))));
    QCOMPARE(m_result->getFunction(QUuid(uuid(2)))->title(), QStringLiteral("S"));

    // The connection to "In" comes back to "IN", with its id and a new route around W, as its
    // end moved; the one to "gone" is dropped.
    QCOMPARE(connectionList(), QStringList { QStringLiteral("F.out -> S.IN") });
    // The list above has shown that there is exactly one connection, so first() is the one between
    // F and S.
    const IVConnection *connection = m_result->allObjectsByType<IVConnection>().first();
    QCOMPARE(connection->id(), QUuid(uuid(51)));
    const QList<QPointF> route = topohelp::geom::polygon(connection->coordinates());
    // The old end of the connection was at (1000, 50), the new one is at (1000, 100). The route
    // has to start and end exactly at the interfaces; a straight line between them would cross W,
    // which covers x 400 to 600 and y -100 to 300.
    QVERIFY(route.size() >= 2);
    QCOMPARE(route.first(), QPointF(100, 50));
    QCOMPARE(route.last(), QPointF(1000, 100));
    QVERIFY(!topohelp::geom::intersects(QRectF(400, -100, 200, 400), route));
}

void tst_Fendrill::connections_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expected");

    const QString p = QStringLiteral("p");
    const QString r = QStringLiteral("r");
    // A function with a provided interface on its left edge and a required one on its right. The
    // interface ids follow from the function's: box(2, ...) has 21 and 22, so a source box of the
    // same id repeats them.
    const auto box = [](int id, const QString &name, int x) {
        return fn(id, name, QRect(x, 0, 100, 100),
                pi(id * 10 + 1, QStringLiteral("p"), QPoint(x, 50))
                        + ri(id * 10 + 2, QStringLiteral("r"), QPoint(x + 100, 50)));
    };
    // Both ends of connection 90 are replaced, so it is met once for A and once for B. It has to
    // come back a single time, under the new names.
    QTest::newRow("between two replaced functions, once")
            << box(1, "A", 0) + box(2, "B", 300) + conn(90, "A", r, "B", p) << box(1, "A2", 0) + box(2, "B2", 0)
            << QStringList { "A2.r -> B2.p" };
    // Neither function is known to the target, so their connection comes with them from the
    // source. It touches two added functions and still may appear only once.
    QTest::newRow("between two new functions, once")
            << box(1, "A", 0) << box(5, "N1", 0) + box(6, "N2", 200) + conn(90, "N1", r, "N2", p)
            << QStringList { "N1.r -> N2.p" };
    // The target already has both functions and no connection between them. For such a pair the
    // connections of the target count, so the one in the source stays behind.
    QTest::newRow("between two replacing functions: not carried over")
            << box(1, "A", 0) + box(2, "B", 300) << box(1, "A2", 0) + box(2, "B2", 0) + conn(90, "A2", r, "B2", p)
            << QStringList();
    // One end is new to the target, which is enough for the source's connection to come along; its
    // other end is the replacement of A.
    QTest::newRow("a new function to a replacing one")
            << box(1, "A", 0) << box(1, "A2", 0) + box(5, "N", 300) + conn(90, "N", r, "A2", p)
            << QStringList { "N.r -> A2.p" };
    QTest::newRow("untouched target connections stay") << box(1, "A", 0) + box(2, "B", 300) + conn(90, "A", r, "B", p)
                                                       << box(5, "N", 0) << QStringList { "A.r -> B.p" };

    // A group touching a replaced function comes back as its plain connections.
    const QString grouped = fn(1, "A", QRect(0, 0, 100, 100),
                                    ri(11, "r1", QPoint(100, 20), " group_name=\"G\"")
                                            + ri(12, "r2", QPoint(100, 60), " group_name=\"G\""))
            + fn(2, "B", QRect(300, 0, 100, 100),
                    pi(21, "p1", QPoint(300, 20), " group_name=\"G\"")
                            + pi(22, "p2", QPoint(300, 60), " group_name=\"G\""))
            + QStringLiteral("<ConnectionGroup id=\"%1\" name=\"G\">").arg(uuid(80))
            + conn(81, "A", "r1", "B", "p1", " group_name=\"G\"") + conn(82, "A", "r2", "B", "p2", " group_name=\"G\"")
            + QStringLiteral("</ConnectionGroup>\n");
    // The replacing B has no group names on its interfaces, which is why the group cannot be kept.
    // P1 is found for p1 although the case differs, and both interfaces have different ids from
    // those in the target.
    const QString replacingB =
            fn(2, "B", QRect(0, 0, 100, 100), pi(23, "P1", QPoint(0, 20)) + pi(24, "p2", QPoint(0, 60)));
    QTest::newRow("connection group as plain connections")
            << grouped << replacingB << QStringList { "A.r1 -> B.P1", "A.r2 -> B.p2" };
}

void tst_Fendrill::connections()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    QVERIFY(merge(target, source));
    QCOMPARE(connectionList(), expected);
    QVERIFY(m_result->allObjectsByType<IVConnectionGroup>().isEmpty());
    // Re-created connections keep the ids they had, as those the merge did not touch do.
    for (const IVConnection *connection : m_result->allObjectsByType<IVConnection>()) {
        // A connection held by a group or a function would count as nested; in these rows all ends
        // stand at top level. An id found in neither text would mean that the merge made up a new
        // one.
        QVERIFY(!connection->isNested());
        QVERIFY(target.contains(connection->id().toString()) || source.contains(connection->id().toString()));
    }
}

void tst_Fendrill::nestedMatchBecomesTopLevel()
{
    // Given: the source replaces a function nested in the target's Outer, and Outer's sibling
    // Deep holds a nested function of its own, which leaves with it.
    // Inner is connected to its sibling Stay inside Outer: that connection cannot stay behind.
    const QString target = fn(1, "Outer", QRect(0, 0, 1000, 1000),
            fn(2, "Inner", QRect(100, 100, 200, 200), ri(21, "r", QPoint(300, 200)))
                    + fn(3, "Deep", QRect(400, 100, 300, 300), fn(4, "Deeper", QRect(450, 150, 100, 100)))
                    + fn(5, "Stay", QRect(100, 500, 200, 200), pi(51, "r", QPoint(100, 600)))
                    + conn(91, "Inner", "r", "Stay", "r"));
    // The source lists 3 before 2, the target the other way round, and both matches stand inside
    // Outer. Either one has to be found below the top level and pulled out.
    const QString source = fn(3, "NewDeep", QRect(0, 0, 50, 50)) + fn(2, "NewInner", QRect(0, 0, 60, 60));
    QVERIFY(merge(target, source));

    const IVFunction *replaced = m_result->getFunction(QUuid(uuid(3)));
    QVERIFY(replaced);
    QVERIFY(!replaced->isNested());
    // Deep stood at (400, 100), so its replacement stands there with its own size of 50 by 50.
    // Outer and the place in the source have no influence.
    QCOMPARE(rectOf(3), QRect(400, 100, 50, 50));
    QCOMPARE(m_result->getFunction(QUuid(uuid(2)))->isNested(), false);
    // Nothing of the replaced subtree is left, not even as a top-level element.
    QVERIFY(!m_result->getObject(QUuid(uuid(4))));
    // Inner and Deep have left Outer, and only Stay is still in it.
    QCOMPARE(m_result->getFunction(QUuid(uuid(1)))->functions().size(), 1);
    // Looks at the text of the file, not at the model: a connection written with ends at two
    // levels might be dropped on reading and so go unnoticed in m_result.
    QVERIFY(!testsupport::readAll(m_dir->filePath(QStringLiteral("target.xml"))).contains(uuid(91).toUtf8()));
}

void tst_Fendrill::sourceWithoutFunctions()
{
    const QString target = fn(1, "A", QRect(0, 0, 100, 100));
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    QVERIFY(writeFile(targetPath, view(target)));
    QVERIFY(writeFile(sourcePath, view(comment(5, QRect(0, 0, 10, 10)))));
    fendrill::Fendrill merger;
    // The source holds a comment only. The merge has to refuse before it writes, so the target is
    // compared as text further down.
    QVERIFY(!merger.mergeInterfaceViews(targetPath, sourcePath));
    QCOMPARE(shared::ErrorHub::errorDescriptions().last(),
            QStringLiteral("Source Interface View file does not contain any functions"));
    // The message concerns the content of the source as a whole, and the error item carries no
    // file name.
    QCOMPARE(shared::ErrorHub::errors().last().fileName, QString());
    QFile written(targetPath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), view(target));
}

void tst_Fendrill::connectionOfAGroupNeverBuilt_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("inside a function") << true;
    QTest::newRow("at top level") << false;
}

void tst_Fendrill::connectionOfAGroupNeverBuilt()
{
    // Given: a group whose Source and Target name neither of its two functions, so none is
    // built, and its connection still says group_name="G".
    QFETCH(bool, nested);
    // Interfaces, group and connection all say G, but the group names X and Y as its ends where
    // the functions are called A and B. The connection itself names its ends correctly and so can
    // stand without the group.
    const QString body = fn(2, "A", QRect(0, 0, 100, 100), ri(21, "r", QPoint(100, 50), " group_name=\"G\""))
            + fn(3, "B", QRect(300, 0, 100, 100), pi(31, "p", QPoint(300, 50), " group_name=\"G\""))
            + QStringLiteral("<ConnectionGroup id=\"%1\" name=\"G\" Source=\"X\" Target=\"Y\">").arg(uuid(80))
            + conn(81, "A", "r", "B", "p", " group_name=\"G\"") + QStringLiteral("</ConnectionGroup>\n");
    // Outer spans -100 to 500 across and -100 to 200 down and thus encloses A and B. The merged
    // function N touches neither, so the result depends on reading and writing alone.
    const QString target = nested ? fn(1, "Outer", QRect(-100, -100, 600, 300), body) : body;
    QVERIFY(merge(target, fn(5, "N", QRect(0, 0, 10, 10))));

    // Then: it is written as a plain connection, at every level.
    QCOMPARE(connectionList(), QStringList { QStringLiteral("A.r -> B.p") });
    QVERIFY(m_result->allObjectsByType<IVConnectionGroup>().isEmpty());
    QVERIFY(m_result->getObject(QUuid(uuid(81))));
}

void tst_Fendrill::refusedParameterNamesAreKept()
{
    // Names the name rules refuse, each once: read, merged and written back as they were.
    const QStringList names { "data", "class", "1bad", "ok" };
    // The three refused names come first and the accepted one last; the check of the warnings
    // below relies on this order.
    QString params;
    for (const QString &name : names) {
        params += QStringLiteral("<Input_Parameter name=\"%1\" type=\"T\" encoding=\"NATIVE\"/>").arg(name);
    }
    const QString source = fn(5, "N", QRect(0, 0, 100, 100),
            QStringLiteral("<Provided_Interface id=\"%1\" name=\"p\" kind=\"Sporadic\">%2</Provided_Interface>")
                    .arg(uuid(51), params));
    QVERIFY(merge(fn(1, "A", QRect(0, 0, 100, 100)), source));

    const auto iface = qobject_cast<const IVInterface *>(m_result->getObject(QUuid(uuid(51))));
    QVERIFY(iface);
    QStringList read;
    for (const shared::InterfaceParameter &param : iface->params()) {
        read << param.name();
    }
    // Compares names and order, so a parameter that was renamed, dropped or moved would show.
    QCOMPARE(read, names);
    // One warning per refused name, naming the interface.
    const QStringList warnings = shared::ErrorHub::errorDescriptions();
    // mid(0, 3) takes data, class and 1bad. The list also holds the messages from reading the
    // target back, so contains() is used rather than a comparison of the whole list.
    for (const QString &name : names.mid(0, 3)) {
        QVERIFY2(warnings.contains(
                         QStringLiteral("Interface 'p' has a parameter named '%1', which the name rules refuse")
                                 .arg(name)),
                qPrintable(warnings.join(QLatin1Char('\n'))));
    }
    QVERIFY(!warnings.join(QLatin1Char('\n')).contains(QStringLiteral("'ok'")));
}

void tst_Fendrill::instancesFollowTheReplacingType()
{
    // Given: a target type with an instance, replaced by a source type under a new name.
    const QString instance = QStringLiteral("<Function id=\"%1\" name=\"inst\" is_type=\"NO\" instance_of=\"OldName\">"
                                            "</Function>\n")
                                     .arg(uuid(2));
    // The type is matched by id 1 and gets another name, while the instance refers to it by name.
    // Without a rename of the attribute it would point to a type that no longer exists.
    QVERIFY(merge(type(1, "OldName", QRect(0, 0, 100, 100)) + instance, type(1, "NewName", QRect(0, 0, 50, 50))));

    // Then: the instance names the new type and is bound to it when read again.
    const IVFunction *read = m_result->getFunction(QUuid(uuid(2)));
    QVERIFY(read);
    QCOMPARE(read->entityAttributeValue<QString>(QStringLiteral("instance_of")), QStringLiteral("NewName"));
    // The attribute alone is only text; instanceOf() shows that the reader found the type behind
    // it.
    QVERIFY(read->instanceOf());
    QCOMPARE(read->instanceOf()->id(), QUuid(uuid(1)));
    QVERIFY(!shared::ErrorHub::errorDescriptions().join(QLatin1Char('\n')).contains(QStringLiteral("Function type")));
}

void tst_Fendrill::instancesFollowAMovedType()
{
    // Given: a target type with an instance; the type moves into a new function type under a
    // new name.
    const QString instance = QStringLiteral("<Function id=\"%1\" name=\"inst\" is_type=\"NO\" instance_of=\"OldName\">"
                                            "</Function>\n")
                                     .arg(uuid(2));
    // Holder is new to the target, the type inside it is not: id 1 leaves the top level and comes
    // back within Holder as NewName. The instance stays where it is and has to follow the name
    // even so.
    QVERIFY(merge(type(1, "OldName", QRect(0, 0, 100, 100)) + instance,
            typeHolding(5, "Holder", QRect(0, 0, 300, 300), type(1, "NewName", QRect(10, 10, 50, 50)))));

    // Then: the instance names the moved type.
    const IVFunction *read = m_result->getFunction(QUuid(uuid(2)));
    QVERIFY(read);
    QCOMPARE(read->entityAttributeValue<QString>(QStringLiteral("instance_of")), QStringLiteral("NewName"));
}

void tst_Fendrill::layers_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    // Each layer of the written file as "name:visible", in file order.
    QTest::addColumn<QStringList>("expected");

    const QString layer = QStringLiteral("<Layer name=\"%1\" is_visible=\"%2\"/>\n");
    // The layer is invisible in the target, so a writer that falls back to visible layers would
    // give signals:true.
    const QString targetView = fn(1, "A", QRect(0, 0, 100, 100), pi(11, "p", QPoint(0, 50), " layer=\"signals\""))
            + layer.arg("signals", "false");
    // The source defines two layers but its interface names just SL, so only that one has a reason
    // to come along.
    const QString movedView = fn(5, "N", QRect(0, 0, 100, 100), ri(51, "r", QPoint(100, 50), " layer=\"SL\""))
            + layer.arg("SL", "false") + layer.arg("unused", "false");
    QTest::newRow("the target's own layers stay")
            << targetView << fn(5, "N", QRect(0, 0, 10, 10)) << QStringList { "signals:false" };
    QTest::newRow("a layer a moved interface names comes along, no other")
            << targetView << movedView << QStringList { "signals:false", "SL:false" };
    // Both sides define SL, once visible and once not. The target wins, and the layer may not
    // appear twice.
    QTest::newRow("a layer the target has keeps the target's definition")
            << targetView + layer.arg("SL", "true") << movedView << QStringList { "signals:false", "SL:true" };
    QTest::newRow("a replacing function brings its layer too")
            << targetView
            << fn(1, "A2", QRect(0, 0, 100, 100), ri(12, "r", QPoint(100, 50), " layer=\"SL\""))
                    + layer.arg("SL", "false")
            << QStringList { "signals:false", "SL:false" };
}

void tst_Fendrill::layers()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    QVERIFY(merge(target, source));
    // Reads the file with the plain reader rather than from m_result, so the layers are seen as
    // the file holds them and in its order.
    IVXMLReader reader;
    QVERIFY(reader.readFile(m_dir->filePath(QStringLiteral("target.xml"))));
    const QList<IVObject *> layers = reader.parsedLayers(); // handed over
    // QCOMPARE leaves the function when it fails, so the layers are freed by a guard and not by a
    // last statement.
    const auto cleanup = qScopeGuard([&layers] { qDeleteAll(layers); });
    QStringList read;
    for (const IVObject *layer : layers) {
        read << QStringLiteral("%1:%2").arg(layer->title(), layer->isVisible() ? "true" : "false");
    }
    QCOMPARE(read, expected);
}

void tst_Fendrill::failedLayoutKeepsTheTarget()
{
    // Given: a target read into a model, and a layout template that is gone once the
    // exporter has deployed the templates.
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString layoutPath = m_dir->filePath(QStringLiteral("interfaceview.ui.xml"));
    QVERIFY(writeFile(targetPath, view(fn(1, "A", QRect(0, 0, 100, 100)))));
    QVERIFY(writeFile(layoutPath, QStringLiteral("<UI/>")));
    fendrill::Fendrill merger;
    IVModel model(IVPropertyTemplateConfig::instance());
    QVERIFY(merger.parseInterfaceView(&model, targetPath));

    // The constructor puts the templates in place, so the removal has to come after it. That the
    // removal succeeds also shows that the template was there; its absence then makes doExport()
    // fail.
    fendrill::FullIVExporter exporter(&model);
    QVERIFY(QFile::remove(ivm::IVXMLWriter::templatePath(QStringLiteral("style"))));

    // Then: the export fails with an error item, and neither file was touched.
    QVERIFY(!exporter.doExport(targetPath));
    QVERIFY(!shared::ErrorHub::errors().isEmpty());
    // Compared with the text written at the start: a failed export may not leave half a target
    // behind.
    QCOMPARE(QString::fromUtf8(testsupport::readAll(targetPath)), view(fn(1, "A", QRect(0, 0, 100, 100))));
    QCOMPARE(testsupport::readAll(layoutPath), QByteArray("<UI/>"));
    // No save file is left behind either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "interfaceview.ui.xml", "target.xml" }));
}

void tst_Fendrill::rootAttributesAreKept()
{
    // Given: a target whose root carries every attribute the root template writes.
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    QVERIFY(QFile::copy(QFINDTESTDATA("data/root_attributes.xml"), targetPath));
    // The copy takes over the permissions of the test data, which may be read-only in a source
    // folder; the tool has to be able to write the target.
    QVERIFY(QFile::setPermissions(targetPath, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeFile(sourcePath, view(fn(5, "N", QRect(0, 0, 10, 10)))));
    fendrill::Fendrill merger;
    QVERIFY(merger.mergeInterfaceViews(targetPath, sourcePath));

    // Then: read back, the root holds them with their values as read; the layout file is the
    // one written beside the target.
    IVXMLReader reader;
    QVERIFY(reader.readFile(targetPath));
    // Only the root's values are of interest here, and the objects handed out by the reader have
    // to be freed by the caller.
    qDeleteAll(reader.parsedObjects());
    // The whole map is compared, so an extra attribute fails the test as a missing one does. The
    // values hold an ampersand and quotation marks, which have to be escaped once on writing and
    // come back as plain characters.
    const QVariantMap expected {
        { "version", "1.3" },
        { "asn1file", "dataview.asn" },
        { "projectName", "Pump & Valve \"A\"" },
        { "mscfile", "pump.msc" },
        { "UiFile", "interfaceview.ui.xml" },
        { "creatorHash", "c0ffee" },
        { "modifierHash", "beef01" },
        { "requirementsURL", "https://req.example/p?a=1&b=2" },
        { "reviewsURL", "https://rev.example/r" },
    };
    QCOMPARE(reader.metaData(), expected);
}

void tst_Fendrill::movedObjectsReplaceTheirIds_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    // Each function of the written file as "name in parent" at its rectangle, in file order.
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("connections");

    // U moves inside P in an edited copy of the target; its interface and its coordinates are
    // the source's.
    const QString u = fn(2, "U", QRect(300, 0, 100, 100), pi(21, "p", QPoint(300, 50)));
    const QString q = fn(3, "Q", QRect(600, 0, 100, 100), ri(31, "q", QPoint(700, 50)));
    // P keeps its corner (0, 0), so U lands inside it at the coordinates of the source, 50 and 50.
    // Both connections to U end: P and Q stand at top level while U now stands one level below.
    // The source repeats Q unchanged, and it may not appear twice.
    QTest::newRow("function moved inside another")
            << fn(1, "P", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50))) + u + q + conn(90, "P", "r", "U", "p")
                    + conn(91, "Q", "q", "U", "p")
            << fn(1, "P", QRect(0, 0, 500, 300),
                       ri(11, "r", QPoint(500, 50)) + fn(2, "U", QRect(50, 50, 80, 80), pi(21, "p", QPoint(50, 90))))
                    + q
            << QStringList { "P in - 0 0 500x300", "Q in - 600 0 100x100", "U in P 50 50 80x80" } << QStringList();

    // An interface moves from one replaced function to another, whichever comes first in the
    // source: its connection follows it.
    const QString fromA = fn(1, "A", QRect(0, 0, 100, 100), pi(12, "y", QPoint(0, 80)));
    const QString toB =
            fn(2, "B", QRect(-300, 0, 100, 100), ri(21, "need", QPoint(-200, 50)) + pi(11, "x", QPoint(-300, 50)));
    const QString targetAB = fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)) + pi(12, "y", QPoint(0, 80)))
            + fn(2, "B", QRect(-300, 0, 100, 100), ri(21, "need", QPoint(-200, 50)))
            + fn(3, "C", QRect(600, 0, 100, 100), ri(31, "call", QPoint(600, 50))) + conn(90, "C", "call", "A", "x");
    // A is listed first and B second; the next row has the same two functions in reverse order and
    // expects the same result. For a while the id may belong to both functions or to neither, and
    // the connection has to survive either case.
    QTest::newRow("interface moved from the first replaced function to the second")
            << targetAB << fromA + toB
            << QStringList { "A in - 0 0 100x100", "B in - -300 0 100x100", "C in - 600 0 100x100" }
            << QStringList { "C.call -> B.x" };
    // Replacing functions stand where the functions they replace stood, whatever the source's order.
    QTest::newRow("interface moved from the second replaced function to the first")
            << targetAB << toB + fromA
            << QStringList { "A in - 0 0 100x100", "B in - -300 0 100x100", "C in - 600 0 100x100" }
            << QStringList { "C.call -> B.x" };

    // Two target functions move into a replacing function: their connection is made again
    // inside it, between the moved ones.
    const QString k = fn(2, "K", QRect(300, 0, 100, 100), ri(21, "r", QPoint(400, 50)));
    // K and M stand at top level in the target and inside F in the source, which brings no
    // connection of its own. Connection 90 has both ends inside F afterwards, so it can be made
    // again there, one level deeper.
    const QString m = fn(3, "M", QRect(600, 0, 100, 100), pi(31, "p", QPoint(600, 50)));
    QTest::newRow("connected functions moved into a replacing one")
            << fn(1, "F", QRect(0, 0, 100, 100)) + k + m + conn(90, "K", "r", "M", "p")
            << typeHolding(1, "F", QRect(0, 0, 800, 400),
                       fn(2, "K", QRect(10, 10, 100, 100), ri(21, "r", QPoint(110, 50)))
                               + fn(3, "M", QRect(300, 10, 100, 100), pi(31, "p", QPoint(300, 50))))
            << QStringList { "F in - 0 0 800x400", "K in F 10 10 100x100", "M in F 300 10 100x100" }
            << QStringList { "K.r -> M.p" };
}

void tst_Fendrill::movedObjectsReplaceTheirIds()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, connections);
    QVERIFY(merge(target, source));

    // No id is written twice, so reading back renames nothing.
    const QString written = QString::fromUtf8(testsupport::readAll(m_dir->filePath(QStringLiteral("target.xml"))));
    QStringList ids;
    // The space before id keeps iface_id and similar attributes from matching; those repeat ids on
    // purpose.
    QRegularExpressionMatchIterator match = QRegularExpression(QStringLiteral(" id=\"([^\"]+)\"")).globalMatch(written);
    while (match.hasNext()) {
        ids << match.next().captured(1);
    }
    // A set drops repeated values, so equal sizes mean that no id occurs twice.
    QCOMPARE(ids.size(), QSet<QString>(ids.cbegin(), ids.cend()).size());
    // Nor anything else the file should not hold: it reads back without a single warning. The
    // merge names only the connections it drops.
    QCOMPARE(shared::ErrorHub::errorDescriptions(), m_run->notices().dropped());

    QStringList read;
    for (const IVFunctionType *function : m_result->allObjectsByType<IVFunctionType>()) {
        const QRect rect = topohelp::geom::rect(function->coordinates()).toRect();
        const IVObject *parent = function->parentObject();
        read << QStringLiteral("%1 in %2 %3 %4 %5x%6")
                        .arg(function->title(), parent ? parent->title() : QStringLiteral("-"))
                        .arg(rect.left())
                        .arg(rect.top())
                        .arg(rect.width())
                        .arg(rect.height());
    }
    // Name, parent and rectangle are compared together, so a function left behind at its old place
    // would appear as one entry too many.
    QCOMPARE(read, functions);
    QCOMPARE(connectionList(), connections);
}

void tst_Fendrill::refusedRuns_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");

    const QString a = fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)));
    // Id 11 is the provided interface of A. Replacing it with a function would pull an interface
    // out of A, so the run stops and names both kinds.
    QTest::newRow("a new function has the id of a target interface")
            << a << fn(11, "N", QRect(0, 0, 10, 10))
            << QStringLiteral("The id %1 is held by a Function in the source and by a ProvidedInterface in the target")
                       .arg(uuid(11));
    // An instance would name what is no longer a type.
    const QString instance = QStringLiteral("<Function id=\"%1\" name=\"inst\" is_type=\"NO\" instance_of=\"Kind\">"
                                            "%2</Function>\n")
                                     .arg(uuid(3), coordinates({ 300, 0, 400, 100 }));
    // The match by id would be fine in itself, but inst would refer to something that cannot have
    // instances. Compare instancesFollowTheReplacingType(), where a type takes the place of a
    // type.
    QTest::newRow("a function type replaced by a plain function")
            << type(2, "Kind", QRect(0, 0, 100, 100)) + instance << fn(2, "Kind", QRect(0, 0, 100, 100))
            << QStringLiteral("Function type Kind is replaced by a function, but inst is an instance of it");
    // Names are unique in a view: the next read would connect only one of the two.
    QTest::newRow("a new function named like a nested target function")
            << fn(1, "Outer", QRect(0, 0, 500, 500), fn(2, "Twin", QRect(10, 10, 100, 100)))
            << fn(5, "Twin", QRect(0, 0, 100, 100))
            << QStringLiteral("The source's new function Twin (%1) has the name of the target's function Twin (%2)")
                       .arg(uuid(5), uuid(2));
    // The clash is with a comment inside N and not with N itself: ids have to be checked for
    // everything a function brings along.
    QTest::newRow("a moved comment has the id of a target function")
            << a << fn(5, "N", QRect(0, 0, 10, 10), comment(1, QRect(0, 0, 5, 5)))
            << QStringLiteral("The id %1 is held by a Comment in the source and by a Function in the target")
                       .arg(uuid(1));

    // Objects that no template writes where they stand.
    QTest::newRow("function inside a comment of the target")
            << a + QStringLiteral("<Comment id=\"%1\">\n%2</Comment>\n").arg(uuid(7), fn(8, "Lost", QRect(0, 0, 5, 5)))
            << fn(5, "N", QRect(0, 0, 10, 10))
            << QStringLiteral("The 'Function' at line 4 stands inside an object that does not hold it when written");
    QTest::newRow("connection inside an interface of the source")
            << a
            << QStringLiteral("<Function id=\"%1\" name=\"N\">\n<Provided_Interface id=\"%2\" name=\"p\">\n%3"
                              "</Provided_Interface>\n</Function>\n")
                       .arg(uuid(5), uuid(51), conn(90, "N", "p", "N", "p"))
            << QStringLiteral("The 'Connection' at line 4 stands inside an object that does not hold it when written");
    QTest::newRow("comment inside a connection group")
            << fn(1, "A", QRect(0, 0, 100, 100), ri(11, "r", QPoint(100, 50), " group_name=\"g\""))
                    + fn(2, "B", QRect(300, 0, 100, 100), pi(21, "p", QPoint(300, 50), " group_name=\"g\""))
                    + QStringLiteral("<ConnectionGroup id=\"%1\" name=\"g\" Source=\"A\" Target=\"B\">\n%2"
                                     "</ConnectionGroup>\n")
                              .arg(uuid(80), comment(9, QRect(0, 0, 5, 5)))
            << fn(5, "N", QRect(0, 0, 10, 10))
            << QStringLiteral("The 'Comment' at line 5 stands inside an object that does not hold it when written");

    // An embedded layout the layout reader refuses part-way.
    QTest::newRow("embedded layout refused part-way")
            << a
                    + QStringLiteral("<UI>\n<Entity id=\"%1\"><Korvo coordinates=\"1 2\"/></Entity>\n"
                                     "<Wrapper><Entity id=\"%2\"/></Wrapper>\n</UI>\n")
                              .arg(uuid(1), uuid(11))
            << fn(5, "N", QRect(0, 0, 10, 10))
            << QStringLiteral("Cannot read the layout file <target>, line 3: malformed layout data");
}

void tst_Fendrill::refusedRuns()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QString, error);
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    const QString layoutPath = m_dir->filePath(QStringLiteral("interfaceview.ui.xml"));
    // The target names the layout file beside it, which the run would otherwise refuse to replace.
    const QString targetText = view(target).replace(QStringLiteral("<InterfaceView version=\"1.3\">"),
            QStringLiteral("<InterfaceView version=\"1.3\" UiFile=\"interfaceview.ui.xml\">"));
    // All three files get known texts, which are compared at the end; a refused run may change
    // none of them.
    QVERIFY(writeFile(targetPath, targetText));
    QVERIFY(writeFile(sourcePath, view(source)));
    QVERIFY(writeFile(layoutPath, QStringLiteral("<UI/>")));

    fendrill::Fendrill merger;
    QVERIFY(!merger.mergeInterfaceViews(targetPath, sourcePath));
    // The path differs from run to run, so the expected text has a placeholder for it; the other
    // rows contain none and stay unchanged. Warnings may stand beside the error, hence contains().
    QVERIFY2(shared::ErrorHub::errorDescriptions().contains(error.replace(QStringLiteral("<target>"), targetPath)),
            qPrintable(shared::ErrorHub::errorDescriptions().join(QLatin1Char('\n'))));
    // Every file as it was.
    QCOMPARE(QString::fromUtf8(testsupport::readAll(targetPath)), targetText);
    QCOMPARE(QString::fromUtf8(testsupport::readAll(sourcePath)), view(source));
    QCOMPARE(testsupport::readAll(layoutPath), QByteArray("<UI/>"));
}

void tst_Fendrill::libraryReferences_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    // Each library reference of the written file as "name at path", in file order.
    QTest::addColumn<QStringList>("expected");

    const QString reference = QStringLiteral("<ArchetypeLibraryReference archetype_library=\"%1\" path=\"%2\"/>\n");
    const QString uses = QStringLiteral("<ArchetypeReference archetype_library=\"%1\" archetype_function=\"Fn\"/>");
    // A uses the library Own, and the target refers to it; this pair has to survive in all rows.
    const QString targetView = fn(1, "A", QRect(0, 0, 100, 100), uses.arg("Own")) + reference.arg("Own", "own.xml");
    // N uses Lib directly, and a function nested in T uses Deep, so the search for names has to go
    // below the top level. Unused is named by no function and stays behind.
    const QString moved = fn(5, "N", QRect(0, 0, 100, 100), uses.arg("Lib"))
            + type(6, "T", QRect(200, 0, 100, 100), fn(7, "Inner", QRect(210, 10, 10, 10), uses.arg("Deep")))
            + reference.arg("Lib", "libs/lib.xml") + reference.arg("Deep", "deep.xml")
            + reference.arg("Unused", "u.xml");
    QTest::newRow("the target's own references stay")
            << targetView << fn(5, "N", QRect(0, 0, 10, 10)) << QStringList { "Own at own.xml" };
    QTest::newRow("references the moved functions name come along, no other")
            << targetView << moved << QStringList { "Own at own.xml", "Lib at libs/lib.xml", "Deep at deep.xml" };
    // Both files refer to Lib, at different paths. The target's mine.xml stays and there is no
    // second entry for the library.
    QTest::newRow("a reference the target has keeps the target's path")
            << targetView + reference.arg("Lib", "mine.xml") << moved
            << QStringList { "Own at own.xml", "Lib at mine.xml", "Deep at deep.xml" };
}

void tst_Fendrill::libraryReferences()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, expected);
    QVERIFY(merge(target, source));
    QStringList read;
    for (const IVArchetypeLibraryReference *reference : m_result->allObjectsByType<IVArchetypeLibraryReference>()) {
        read << reference->getLibraryName() + QStringLiteral(" at ") + reference->getLibraryPath();
    }
    QCOMPARE(read, expected);
}

void tst_Fendrill::groupsSharingANameSurvive()
{
    // Given: three connection groups named "g", two at top level and one inside F.
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    QVERIFY(QFile::copy(QFINDTESTDATA("data/connection_groups_sharing_a_name.xml"), targetPath));
    QVERIFY(QFile::setPermissions(targetPath, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeFile(sourcePath, view(fn(50, "N", QRect(0, 0, 10, 10)))));

    // Then: every group survives two merges in a row, each between its own two functions,
    // grouping its own connection.
    for (int run = 0; run < 2; ++run) {
        // The second round merges the same source into the file written by the first, where N
        // already exists and is replaced instead of added. What the first write spoils would show
        // in this round at the latest.
        fendrill::Fendrill merger;
        QVERIFY(merger.mergeInterfaceViews(targetPath, sourcePath));
        IVModel model(IVPropertyTemplateConfig::instance());
        QVERIFY(merger.parseInterfaceView(&model, targetPath));
        QStringList groups;
        for (const IVConnectionGroup *group : model.allObjectsByType<IVConnectionGroup>()) {
            QStringList grouped;
            for (const QPointer<IVConnection> &connection : group->groupedConnections()) {
                grouped << (connection ? describe(connection) : QStringLiteral("gone"));
            }
            const IVObject *parent = group->parentObject();
            // The title is the same for all three groups, so the ends tell them apart. An id as
            // text has 38 characters with its braces; the two from position 35 are its last
            // digits, such as 01 for the first function.
            groups << QStringLiteral("%1 in %2: %3-%4 [%5]")
                              .arg(group->title(), parent ? parent->title() : QStringLiteral("-"),
                                      group->source()->id().toString().mid(35, 2),
                                      group->target()->id().toString().mid(35, 2), grouped.join(QLatin1Char(' ')));
        }
        groups.sort();
        QCOMPARE(groups,
                QStringList(
                        { "g in -: 01-02 [A.r -> B.p]", "g in -: 03-04 [C.r -> D.p]", "g in F: 06-07 [X.r -> Y.p]" }));
    }
}

void tst_Fendrill::connectionEndsFollowTheirIds_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("sourceIface");
    QTest::addColumn<int>("targetIface");

    // Function names are unique per level only: a nested B beside a top-level B.
    const QString nested = fn(1, "A", QRect(0, 0, 1000, 1000),
            fn(2, "B", QRect(100, 100, 100, 100), pi(21, "x", QPoint(100, 150)))
                    + fn(3, "C", QRect(500, 100, 100, 100), ri(31, "x", QPoint(600, 150)))
                    + idConn(9, 31, "C", "x", 21, "B", "x"));
    const QString topLevelB = fn(4, "B", QRect(2000, 0, 100, 100), pi(41, "x", QPoint(2000, 50)));
    // Two functions called B each have an interface x, with ids 21 and 41. By name the connection
    // from C could end at either; its id says 21, the one beside C. The next row turns the order
    // of the functions round, so the first match by name is the wrong one.
    QTest::newRow("nested end named like a top-level function") << nested + topLevelB << 31 << 21;
    QTest::newRow("top-level function listed first") << topLevelB + nested << 31 << 21;

    // An id that names no interface leaves the names to find the end.
    const QString pair = fn(5, "P", QRect(0, 0, 100, 100), ri(51, "r", QPoint(100, 50)))
            + fn(6, "Q", QRect(300, 0, 100, 100), pi(61, "p", QPoint(300, 50)));
    // Id 77 belongs to nothing in the view, and P.r is found by its names instead, which gives 51.
    // The other end has a valid id and is taken from it.
    QTest::newRow("unknown id, found by names") << pair + idConn(9, 77, "P", "r", 61, "Q", "p") << 51 << 61;
}

void tst_Fendrill::connectionEndsFollowTheirIds()
{
    QFETCH(QString, target);
    QFETCH(int, sourceIface);
    QFETCH(int, targetIface);

    // The source has nothing to do with either end, so the connection passes through reading and
    // writing only.
    QVERIFY(merge(target, fn(8, "Unrelated", QRect(0, 0, 100, 100))));
    auto connection = qobject_cast<IVConnection *>(m_result->getObject(QUuid(uuid(9))));
    QVERIFY(connection);
    // Checked before the ids are read below, as an end that was not found is a null pointer.
    QVERIFY(connection->sourceInterface() && connection->targetInterface());
    QCOMPARE(connection->sourceInterface()->id(), QUuid(uuid(sourceIface)));
    QCOMPARE(connection->targetInterface()->id(), QUuid(uuid(targetIface)));
}

void tst_Fendrill::unchangedCopyKeepsItsConnections_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("copy");

    // Four points with two bends, from the interface at (100, 50) to the one at (300, 150). A
    // newly computed route would hardly have just these points, so a kept route can be told from a
    // new one.
    const QString route = coordinates({ 100, 50, 200, 50, 200, 150, 300, 150 });
    const QString f = fn(1, "F", QRect(0, 0, 100, 100), ri(11, "out", QPoint(100, 50)));
    const QString g = fn(3, "G", QRect(600, 0, 100, 100), pi(31, "in", QPoint(600, 50)));
    const QString carried = QStringLiteral(" required_system_element=\"YES\"");
    const QString t = fn(2, "T", QRect(300, 0, 100, 200), pi(21, "In", QPoint(300, 150)));
    // The connection carries an attribute, a property and a route. The attribute is inserted into
    // the finished text after the id; if the text did not match, the row would test less but still
    // pass.
    QTest::newRow("id, attributes, properties and route") << f + t
                    + idConn(51, 11, "F", "out", 21, "T", "In",
                            route + QStringLiteral("<Property name=\"owner\" value=\"team A\"/>"))
                              .replace(QStringLiteral("<Connection id=\"%1\"").arg(uuid(51)),
                                      QStringLiteral("<Connection id=\"%1\"%2").arg(uuid(51), carried))
                                                          << t;

    // Two interfaces of one name, one in each direction: each connection keeps its own.
    const QString twoWays =
            fn(2, "T", QRect(300, 0, 100, 200), pi(21, "x", QPoint(300, 50)) + ri(22, "x", QPoint(400, 150)));
    // T is entered through its provided x (21) and left through its required x (22). A search by
    // name alone would find either, so the direction has to count when the connections are tied to
    // the copy.
    QTest::newRow("provided and required of one name")
            << f + twoWays + g + conn(51, "F", "out", "T", "x") + conn(52, "T", "x", "G", "in") << twoWays;
    const QString byCase =
            fn(2, "T", QRect(300, 0, 100, 200), pi(21, "X", QPoint(300, 50)) + ri(22, "x", QPoint(400, 150)));
    const QString groupedB = fn(2, "B", QRect(300, 0, 100, 100),
            pi(21, "p1", QPoint(300, 20), " group_name=\"G\"") + pi(22, "p2", QPoint(300, 60), " group_name=\"G\""));
    // Here the copy repeats the group names and interface ids, so the group stays a group, its
    // owner included. The group row of connections() shows the opposite case.
    QTest::newRow("connection group") << fn(1, "A", QRect(0, 0, 100, 100),
                                                 ri(11, "r1", QPoint(100, 20), " group_name=\"G\"")
                                                         + ri(12, "r2", QPoint(100, 60), " group_name=\"G\""))
                    + groupedB + QStringLiteral("<ConnectionGroup id=\"%1\" name=\"G\" owner=\"team B\">").arg(uuid(80))
                    + conn(81, "A", "r1", "B", "p1", " group_name=\"G\"")
                    + conn(82, "A", "r2", "B", "p2", " group_name=\"G\"") + QStringLiteral("</ConnectionGroup>\n")
                                      << groupedB;
    // Connection 51 writes its provided end as x, while the provided interface is spelled X and
    // the exact spelling belongs to the required one. Direction has to go before spelling.
    QTest::newRow("names differing in case only")
            << f + byCase + g + conn(51, "F", "out", "T", "x") + conn(52, "T", "x", "G", "in") << byCase;
}

void tst_Fendrill::unchangedCopyKeepsItsConnections()
{
    QFETCH(QString, target);
    QFETCH(QString, copy);

    // Given the target as read
    const QString targetPath = m_dir->filePath(QStringLiteral("before.xml"));
    // Written under another name, as merge() writes target.xml itself. The text is the same in
    // both.
    QVERIFY(writeFile(targetPath, view(target)));
    IVModel before(IVPropertyTemplateConfig::instance());
    QVERIFY(fendrill::Fendrill().parseInterfaceView(&before, targetPath));

    // When an unchanged copy of one of its functions is merged back
    QVERIFY(merge(target, copy));

    // Then every object is written back as it was
    QCOMPARE(objectsOf(*m_result), objectsOf(before));
    // An empty list covers the first read, the merge and the read after it: nothing was dropped,
    // renamed or doubted on the way.
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
}

void tst_Fendrill::droppedConnectionsAreNamed_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("connections");
    QTest::addColumn<QStringList>("warnings");

    // The first four places are function and interface of the required end, then of the provided
    // end; the last one is the reason.
    const QString removed = QStringLiteral("Connection '%1'.'%2' -> '%3'.'%4' removed - Reason: %5");
    const QString f = fn(1, "F", QRect(0, 0, 100, 100), ri(11, "out", QPoint(100, 50)));
    const QString t = fn(2, "T", QRect(300, 0, 100, 100), pi(21, "in", QPoint(300, 50)));
    // The replacing T has no interfaces at all, so the connection finds no end, neither by id nor
    // by name.
    QTest::newRow("interface the replacing function lacks")
            << f + t + conn(51, "F", "out", "T", "in") << fn(2, "T", QRect(300, 0, 100, 100)) << QStringList()
            << QStringList { removed.arg("F", "out", "T", "in", "T has no interface in") };
    // T keeps its interface here and the connection could find it. It is dropped since T now
    // stands inside Holder while F is still at top level.
    QTest::newRow("top-level end moved inside another function")
            << f + t + conn(51, "F", "out", "T", "in")
            << fn(9, "Holder", QRect(0, 0, 500, 500),
                       fn(2, "T", QRect(300, 0, 100, 100), pi(21, "in", QPoint(300, 50))))
            << QStringList()
            << QStringList { removed.arg("F", "out", "T", "in", "F and T no longer stand at one level") };
    // A nested function pulled out by a top-level copy of it.
    QTest::newRow("nested end pulled out")
            << fn(9, "Holder", QRect(0, 0, 1000, 500), f + t + conn(51, "F", "out", "T", "in")) << t << QStringList()
            << QStringList { removed.arg("F", "out", "T", "in", "F and T no longer stand at one level") };
}

void tst_Fendrill::droppedConnectionsAreNamed()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, connections);
    QFETCH(QStringList, warnings);

    QVERIFY(merge(target, source));
    QCOMPARE(connectionList(), connections);
    // The whole list is compared, so a connection met from both of its ends may be reported only
    // once.
    QCOMPARE(m_run->notices().dropped(), warnings);
}

void tst_Fendrill::connectionsToAReferenceKept()
{
    // Given: G.r -> F.p, F a reference, which is written without its interfaces
    const QString target = fn(1, "F", QRect(0, 0, 100, 100), pi(11, "p", QPoint(0, 50)))
                                   .replace("is_type=\"NO\"", "is_type=\"NO\" reference=\"true\"")
            + fn(2, "G", QRect(300, 0, 100, 100), ri(21, "r", QPoint(300, 50)))
            + idConn(51, 21, "G", "r", 11, "F", "p", QStringLiteral("<Property name=\"owner\" value=\"team A\"/>"));
    // The first merge writes F without interface 11, so from then on only the connection's own
    // text says where it ends. The rounds below start from that file.
    QVERIFY(merge(target, fn(8, "N", QRect(0, 0, 100, 100))));
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    // Cuts the text from the connection's opening tag up to its closing one, property and route
    // included. The view has a single connection, so the first hit is the right one; an empty
    // result means there is none.
    const auto connectionElement = [&targetPath]() {
        const QString written = QString::fromUtf8(testsupport::readAll(targetPath));
        const int start = written.indexOf(QStringLiteral("<Connection "));
        const int end = written.indexOf(QStringLiteral("</Connection>"), start);
        return start < 0 || end < 0 ? QString() : written.mid(start, end - start);
    };
    // The form after the first merge is the yardstick: the rounds below must not add to it or lose
    // anything from it.
    const QString first = connectionElement();
    QVERIFY(first.contains(QStringLiteral("<Target iface_id=\"%1\" func_name=\"F\" pi_name=\"p\" />").arg(uuid(11))));

    // When the written view is merged again, twice
    for (int run = 0; run < 2; ++run) {
        // Each round is judged by its own messages. The first merge may have had something to
        // report, a repeated one may not.
        shared::ErrorHub::clearErrors();
        QVERIFY(fendrill::Fendrill().mergeInterfaceViews(targetPath, m_dir->filePath(QStringLiteral("source.xml"))));
        // Then the connection is written as it was read, without a word
        QCOMPARE(connectionElement(), first);
        QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
    }
}

void tst_Fendrill::untouchedViewWrittenBackEqual_data()
{
    QTest::addColumn<quint32>("seed");
    // The rows differ by seed alone, so a failing one can be repeated by its name.
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

void tst_Fendrill::untouchedViewWrittenBackEqual()
{
    // Given: a generated view with nested functions named like top-level ones, interfaces of one
    // name in both directions, connections at two levels, a group, a reference and comments
    QFETCH(quint32, seed);
    // A fixed seed gives the same sequence on each run. The draws below depend on one another: one
    // more or one less changes the rest of the view.
    QRandomGenerator random(seed);
    // Generated ids start at 1000, away from the top-level functions, which get 1 to 6 at most,
    // and from 9, the id of the merged source function.
    int next = 1000;
    const auto id = [&next]() { return next++; };
    const int count = 3 + int(random.bounded(4));
    // The number wraps round: with four functions, name(5) is T1. This lets nested functions take
    // the names of top-level ones.
    const auto name = [count](int i) { return QStringLiteral("T%1").arg(i % count); };
    QString body;
    // The interface ids of each function, by its index. They are collected in the first loop, as
    // the last function calls the first one and so all have to be known before the calls are
    // written.
    QList<int> pis;
    QList<int> ris;
    for (int i = 0; i < count; ++i) {
        const int x = i * 2000;
        int pi1 = 0;
        int ri1 = 0;
        QString content = ownElements(x, id, &pi1, &ri1);
        // Nested functions named like top-level ones, connected inside.
        const int nested = int(random.bounded(3));
        QList<std::pair<int, int>> inner;
        for (int n = 0; n < nested; ++n) {
            // Both ids are drawn beforehand, as the connection below needs them. The order in
            // which the arguments of a call are evaluated is not fixed in C++, so the other ids
            // are merely unique and not numbered in reading order.
            const int npi = id();
            const int nri = id();
            const int nx = x + 100 + n * 400;
            // The first nested function is named like the next top-level function, the second like
            // the one after that. Their interfaces are both called x, so names alone do not
            // identify an end.
            content += fn(id(), name(i + n + 1), QRect(nx, 400, 300, 300),
                    pi(npi, "x", QPoint(nx, 500)) + ri(nri, "x", QPoint(nx + 300, 500))
                            + comment(id(), QRect(nx + 50, 450, 10, 10)));
            inner.append({ npi, nri });
        }
        // With two nested functions the first calls the second: its right edge is at x + 400, the
        // left edge of the other at x + 500, and the route has one more point halfway.
        if (inner.size() == 2) {
            content += idConn(id(), inner[0].second, name(i + 1), "x", inner[1].first, name(i + 2), "x",
                    coordinates({ x + 400, 500, x + 450, 500, x + 500, 500 }));
        }
        body += fn(i + 1, name(i), QRect(x, 0, 1000, 1000), content);
        pis << pi1;
        ris << ri1;
    }
    // One call out of each function to its right neighbour, some with a route and a property.
    for (int i = 0; i < count; ++i) {
        // The last function calls the first one, which closes the ring: with three functions the
        // calls go 0 to 1, 1 to 2 and 2 to 0.
        const int to = (i + 1) % count;
        body += neighbourCall(i, to, random, id, name, pis, ris);
    }
    // A group between two more functions.
    const int groupX = count * 2000;
    body += fn(id(), "GA", QRect(groupX, 0, 500, 500),
                    ri(id(), "g1", QPoint(groupX + 500, 100), " group_name=\"G\"")
                            + ri(id(), "g2", QPoint(groupX + 500, 200), " group_name=\"G\""))
            + fn(id(), "GB", QRect(groupX + 1000, 0, 500, 500),
                    pi(id(), "g1", QPoint(groupX + 1000, 100), " group_name=\"G\"")
                            + pi(id(), "g2", QPoint(groupX + 1000, 200), " group_name=\"G\""))
            + QStringLiteral("<ConnectionGroup id=\"%1\" name=\"G\">").arg(uuid(id()))
            + conn(id(), "GA", "g1", "GB", "g1", " group_name=\"G\"")
            + conn(id(), "GA", "g2", "GB", "g2", " group_name=\"G\"") + QStringLiteral("</ConnectionGroup>\n");
    // A reference, called from another function.
    const int referencePi = id();
    // Drawn before the functions are written, since the connection has to repeat the ids of both
    // ends.
    const int callerRi = id();
    body += fn(id(), "Ref", QRect(groupX + 2000, 0, 500, 500), pi(referencePi, "served", QPoint(groupX + 2000, 100)))
                    .replace(QStringLiteral("is_type=\"NO\""), QStringLiteral("is_type=\"NO\" reference=\"true\""))
            + fn(id(), "Caller", QRect(groupX + 3000, 0, 500, 500), ri(callerRi, "call", QPoint(groupX + 3000, 100)))
            + idConn(id(), callerRi, "Caller", "call", referencePi, "Ref", "served")
            + comment(id(), QRect(-500, -500, 100, 100));

    const QString beforePath = m_dir->filePath(QStringLiteral("before.xml"));
    QVERIFY(writeFile(beforePath, view(body)));
    IVModel before(IVPropertyTemplateConfig::instance());
    QVERIFY(fendrill::Fendrill().parseInterfaceView(&before, beforePath));
    // The generated view has to be read without a complaint. Otherwise the empty list expected
    // after the merge would say nothing about the merge.
    QVERIFY2(shared::ErrorHub::errors().isEmpty(), qPrintable(shared::ErrorHub::errorDescriptions().join('\n')));

    // When a source that touches none of it is merged
    QVERIFY(merge(body, fn(9, "Unrelated", QRect(0, 0, 100, 100))));

    // Then every object of the target is written back equal, and nothing is reported
    QStringList after = objectsOf(*m_result);
    // The line of an object has its own id before the word in and its parent's id after it. With
    // the word included, this matches the line of the added function alone and not one that merely
    // mentions it.
    const QString added = uuid(9) + QStringLiteral(" in");
    after.erase(
            std::remove_if(after.begin(), after.end(), [&added](const QString &line) { return line.contains(added); }),
            after.end());
    QCOMPARE(after, objectsOf(before));
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());

    // And so again when the written view is merged once more
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    // Now the tool reads its own output. Function 9 is already there and gets replaced, so its
    // line is taken out again before the comparison.
    QVERIFY(fendrill::Fendrill().mergeInterfaceViews(targetPath, m_dir->filePath(QStringLiteral("source.xml"))));
    IVModel again(IVPropertyTemplateConfig::instance());
    QVERIFY(fendrill::Fendrill().parseInterfaceView(&again, targetPath));
    after = objectsOf(again);
    after.erase(
            std::remove_if(after.begin(), after.end(), [&added](const QString &line) { return line.contains(added); }),
            after.end());
    QCOMPARE(after, objectsOf(before));
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
}

void tst_Fendrill::twoRunsShareNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QStringList>("dropped");

    const QString f = fn(1, "F", QRect(0, 0, 100, 100), ri(11, "out", QPoint(100, 50)));
    const QString t = fn(2, "T", QRect(300, 0, 100, 100), pi(21, "in", QPoint(300, 50)));
    // T leaves Holder, while F stays in it, so their connection ends. The move is found under
    // all() and the dropped connection under dropped(): the two lists are separate.
    QTest::newRow("first run drops a connection")
            << fn(9, "Holder", QRect(0, 0, 1000, 500), f + t + conn(51, "F", "out", "T", "in")) << t << true
            << QStringList { QStringLiteral("Function T moves from Holder to the top level") }
            << QStringList { QStringLiteral("Connection 'F'.'out' -> 'T'.'in' removed - Reason: F and T no longer "
                                            "stand at one level") };
    // Reading succeeds with a notice about the unknown element; then the merge stops, as id 11 is
    // an interface in the target and a function in the source. The notice has to stay in the run
    // although it failed.
    QTest::newRow("first run refused after reading")
            << f + QStringLiteral("<Mystery/>\n") << fn(11, "N", QRect(0, 0, 10, 10)) << false
            << QStringList { QStringLiteral("<target>, line 3: the element 'Mystery' is not known here and is not "
                                            "written back") }
            << QStringList();
}

void tst_Fendrill::twoRunsShareNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(bool, merged);
    QFETCH(QStringList, notices);
    QFETCH(QStringList, dropped);

    // Given a first run through the files that leaves lines of its own
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    QVERIFY(writeFile(targetPath, view(target)));
    QVERIFY(writeFile(sourcePath, view(source)));
    // This run stays alive beside the second one, so that its lists can be checked again after the
    // other has finished.
    fendrill::MergeRun first;
    QCOMPARE(fendrill::Fendrill().mergeInterfaceViews(targetPath, sourcePath, &first), merged);
    notices.replaceInStrings(QStringLiteral("<target>"), targetPath);
    QCOMPARE(first.notices().all(), notices);
    QCOMPARE(first.notices().dropped(), dropped);

    // When a second run merges models of its own, in the same process
    const QString secondTarget = m_dir->filePath(QStringLiteral("second-target.xml"));
    const QString secondSource = m_dir->filePath(QStringLiteral("second-source.xml"));
    // Some ids are used again for other objects: in the first row 2 is T and 21 its interface,
    // here they are Inner and its r. Anything kept by id from the first run would lead to a wrong
    // object.
    QVERIFY(writeFile(secondTarget,
            view(fn(1, "Outer", QRect(0, 0, 1000, 1000),
                    fn(2, "Inner", QRect(100, 100, 200, 200), ri(21, "r", QPoint(300, 200)))
                            + fn(5, "Stay", QRect(100, 500, 200, 200), pi(51, "r", QPoint(100, 600)))
                            + conn(91, "Inner", "r", "Stay", "r")))));
    QVERIFY(writeFile(secondSource, view(fn(2, "Inner", QRect(0, 0, 60, 60), ri(21, "r", QPoint(60, 30))))));
    fendrill::MergeRun second;
    fendrill::Fendrill merger;
    IVModel targetModel(IVPropertyTemplateConfig::instance());
    IVModel sourceModel(IVPropertyTemplateConfig::instance());
    // Both reads and the merge get the same run, as mergeInterfaceViews() on files is given one
    // run for the whole job. The models are made by the test here, so nothing is written to a
    // file.
    QVERIFY(merger.parseInterfaceView(&targetModel, secondTarget, &second));
    QVERIFY(merger.parseInterfaceView(&sourceModel, secondSource, &second));
    QVERIFY(merger.mergeInterfaceViews(targetModel, sourceModel, fendrill::Fendrill::DocumentOrder(), &second));

    // Then each run reports its own lines, and only those
    QCOMPARE(
            second.notices().all(), QStringList { QStringLiteral("Function Inner moves from Outer to the top level") });
    QCOMPARE(second.notices().dropped(),
            QStringList { QStringLiteral("Connection 'Inner'.'r' -> 'Stay'.'r' removed - Reason: Inner and Stay no "
                                         "longer stand at one level") });
    // The first run is compared a second time: lines added to it by the second run would show
    // here.
    QCOMPARE(first.notices().all(), notices);
    QCOMPARE(first.notices().dropped(), dropped);
}

void tst_Fendrill::stepAloneDoesWhatItDoesInARun_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("replaces");

    // The moved function holds a function that the target has at the top level: that one leaves.
    const QString held = fn(2, "Held", QRect(300, 0, 100, 100));
    // A is in both files, so it is replaced. Held has to leave the top level of the target, or its
    // id would exist twice.
    QTest::newRow("replaced function holds a target function")
            << fn(1, "A", QRect(0, 0, 100, 100)) + held
            << typeHolding(1, "A", QRect(0, 0, 800, 400), fn(2, "Held", QRect(10, 10, 100, 100))) << true;
    // The same with a function the target does not know: Held has to leave although its new owner
    // replaces nothing.
    QTest::newRow("new function holds a target function")
            << fn(1, "A", QRect(0, 0, 100, 100)) + held
            << typeHolding(7, "N", QRect(0, 0, 800, 400), fn(2, "Held", QRect(10, 10, 100, 100))) << false;
}

void tst_Fendrill::stepAloneDoesWhatItDoesInARun()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(bool, replaces);
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    QVERIFY(writeFile(targetPath, view(target)));
    QVERIFY(writeFile(sourcePath, view(source)));
    fendrill::Fendrill merger;
    const auto read = [&merger](
                              IVModel &model, const QString &path) { return merger.parseInterfaceView(&model, path); };

    // The whole merge, for comparison
    IVModel mergedTarget(IVPropertyTemplateConfig::instance());
    IVModel mergedSource(IVPropertyTemplateConfig::instance());
    QVERIFY(read(mergedTarget, targetPath) && read(mergedSource, sourcePath));
    QVERIFY(merger.mergeInterfaceViews(mergedTarget, mergedSource));

    // The step that moves the function, called alone
    IVModel stepTarget(IVPropertyTemplateConfig::instance());
    IVModel stepSource(IVPropertyTemplateConfig::instance());
    QVERIFY(read(stepTarget, targetPath) && read(stepSource, sourcePath));
    // The lists that a merge would prepare are put together by hand here: all functions of the
    // target and the top-level ones of the source. Held is nested in the source, so one function
    // is left.
    QList<IVFunctionType *> targetAll = stepTarget.allObjectsByType<IVFunctionType>();
    QList<IVFunctionType *> sourceTopLevel;
    for (IVFunctionType *function : stepSource.allObjectsByType<IVFunctionType>()) {
        if (!function->isNested()) {
            sourceTopLevel.append(function);
        }
    }
    QCOMPARE(sourceTopLevel.size(), 1);
    // The step depends on whether the target knows the function. Both steps are called without a
    // run and therefore have to find out by themselves which target objects the moved function
    // brings along.
    if (replaces) {
        QList<fendrill::Fendrill::Entry> entries;
        merger.replaceFunction(stepTarget, stepSource, stepTarget.getFunctionType(sourceTopLevel.first()->id()),
                sourceTopLevel.first(), entries, {});
    } else {
        QList<IVFunctionType *> targetTopLevel;
        merger.collectTopLevelFunctions(targetAll, targetTopLevel);
        fendrill::Fendrill::ConnectionsMap connections;
        fendrill::Fendrill::MergedSet merged;
        merger.addNewFunctions(stepTarget, stepSource, sourceTopLevel, targetTopLevel, connections, merged);
    }

    // Then the target holds what the merge leaves, the held function inside the moved one only
    QCOMPARE(objectsOf(stepTarget), objectsOf(mergedTarget));
    const IVObject *moved = stepTarget.getObject(QUuid(uuid(2)));
    QVERIFY(moved);
    // The parent is looked up in the target by id: Held must hang below the function now in the
    // target, not below an object of the source.
    QCOMPARE(moved->parentObject(), stepTarget.getObject(sourceTopLevel.first()->id()));
}

void tst_Fendrill::stepsWithinAMergeSeeTheConnectionsTheyAdd_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("realize");

    // The two functions have matching interfaces but no connection yet; the step is to make one.
    // The source is needed only because a merge takes two models.
    QTest::newRow("connection made by a step") << fn(1, "A", QRect(0, 0, 100, 100), pi(11, "x", QPoint(0, 50)))
                    + fn(2, "B", QRect(300, 0, 100, 100), ri(21, "y", QPoint(300, 50)))
                                               << fn(9, "S", QRect(0, 0, 10, 10)) << true;
    // The target has neither K nor M. Both come inside the new A together with connection 90, so
    // the target gains a connection that no step made by itself.
    QTest::newRow("connection moved in with its function")
            << fn(1, "A", QRect(0, 0, 100, 100))
            << typeHolding(1, "A", QRect(0, 0, 800, 400),
                       fn(2, "K", QRect(10, 10, 100, 100), ri(21, "r", QPoint(110, 50)))
                               + fn(3, "M", QRect(300, 10, 100, 100), pi(31, "p", QPoint(300, 50)))
                               + conn(90, "K", "r", "M", "p"))
            << false;
}

void tst_Fendrill::stepsWithinAMergeSeeTheConnectionsTheyAdd()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(bool, realize);
    const QString targetPath = m_dir->filePath(QStringLiteral("target.xml"));
    const QString sourcePath = m_dir->filePath(QStringLiteral("source.xml"));
    QVERIFY(writeFile(targetPath, view(target)));
    QVERIFY(writeFile(sourcePath, view(source)));
    fendrill::Fendrill merger;
    IVModel targetModel(IVPropertyTemplateConfig::instance());
    IVModel sourceModel(IVPropertyTemplateConfig::instance());
    QVERIFY(merger.parseInterfaceView(&targetModel, targetPath));
    QVERIFY(merger.parseInterfaceView(&sourceModel, sourcePath));

    // Given a connection added by a step of a merge under way, whose indexes were made before it
    fendrill::MergeRun run;
    // The object needs a name to live until the end of the test; an unnamed one would end the
    // merge on this same line, and the steps below would run outside it.
    const fendrill::MergeRun::Merge merging(run, targetModel, sourceModel);
    QList<IVFunctionType *> topLevel = targetModel.allObjectsByType<IVFunctionType>();
    // In the first case B calls A, from y to x. In the second the replacement of A carries the
    // connection in. Both steps get the run, so they work with what it knows about the merge under
    // way.
    if (realize) {
        merger.realizeConnection(targetModel, topLevel, targetModel.getFunctionType(QUuid(uuid(2))),
                QStringLiteral("y"), targetModel.getFunctionType(QUuid(uuid(1))), QStringLiteral("x"), &run);
    } else {
        QList<fendrill::Fendrill::Entry> entries;
        merger.replaceFunction(targetModel, sourceModel, targetModel.getFunctionType(QUuid(uuid(1))),
                sourceModel.getFunctionType(QUuid(uuid(1))), entries, {}, &run);
    }
    // Without this check the test would also pass if the connection had never come about.
    QCOMPARE(targetModel.allObjectsByType<IVConnection>().size(), 1);

    // When a later step of the merge removes one of its ends
    merger.removeFunctionAndItsChildren(targetModel, targetModel.getFunctionType(QUuid(uuid(realize ? 1 : 2))), &run);

    // Then the connection leaves with it: none is left with an end that is gone
    QCOMPARE(targetModel.allObjectsByType<IVConnection>().size(), 0);
}

// The main function made here uses an application object without a user interface, so the tests
// run without a display.
QTEST_GUILESS_MAIN(tst_Fendrill)

#include "tst_fendrill.moc"
