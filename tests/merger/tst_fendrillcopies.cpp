#include "toolrun.h"
#include "viewtext.h"

#include "filecontent.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

using testsupport::readAll;
using namespace toolrun;
using namespace viewtext;

namespace {

// The coordinates of each entity of a layout file, by id, in scene units.
QHash<QString, QList<int>> layoutOf(const QByteArray &layout)
{
    QHash<QString, QList<int>> result;
    QXmlStreamReader xml(layout);
    QString entity;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("Entity")) {
            entity = xml.attributes().value(QStringLiteral("id")).toString();
        } else if (xml.attributes().hasAttribute(QStringLiteral("coordinates"))) {
            QList<int> values;
            const QStringList parts = xml.attributes().value(QStringLiteral("coordinates")).toString().split(' ');
            for (const QString &part : parts) {
                values << part.toInt() / 100;
            }
            result.insert(entity, values);
        }
    }
    return result;
}

// The element of the object with the id, as the view file holds it.
QString elementOf(const QString &viewText, const QString &tag, int id)
{
    const int start = viewText.indexOf(QStringLiteral("<%1 id=\"%2\"").arg(tag, uuid(id)));
    const QString end = QStringLiteral("</%1>").arg(tag);
    const int stop = start < 0 ? -1 : viewText.indexOf(end, start);
    return stop < 0 ? QString() : viewText.mid(start, stop + end.size() - start);
}

QString withProperty(QString element, const QString &tag, const QString &name, const QString &value)
{
    return element.replace(QStringLiteral("</%1>").arg(tag),
            QStringLiteral("<Property name=\"%1\" value=\"%2\"/></%3>").arg(name, value, tag));
}

bool onBorder(const QList<int> &box, const QList<int> &point)
{
    if (box.size() != 4 || point.size() != 2) {
        return false;
    }
    const int x = point.at(0);
    const int y = point.at(1);
    const bool inside = x >= box.at(0) && x <= box.at(2) && y >= box.at(1) && y <= box.at(3);
    return inside && (x == box.at(0) || x == box.at(2) || y == box.at(1) || y == box.at(3));
}

} // namespace

// What the merge makes of a user's edited copies: names the name rules would refuse, moved
// boxes, changed types, functions drawn without a layout, a copy pasted twice.
class tst_FendrillCopies : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void namesAreKept_data();
    void namesAreKept();
    void movedBoxTakesItsInterfaces_data();
    void movedBoxTakesItsInterfaces();
    void typeChangeReachesCallersOfInstances_data();
    void typeChangeReachesCallersOfInstances();
    void newFunctionWithoutLayout_data();
    void newFunctionWithoutLayout();
    void repeatedIdInTheSource_data();
    void repeatedIdInTheSource();

private:
    // Writes the pair as target.xml and source.xml and runs the tool on them.
    Run merge(const QString &target, const QString &source);
    // Runs the same merge again into its result: it must write the same bytes.
    void mergeAgainChangesNothing();
};

Run tst_FendrillCopies::merge(const QString &target, const QString &source)
{
    if (!testsupport::writeText(path(QStringLiteral("target.xml")), view(target))
            || !testsupport::writeText(path(QStringLiteral("source.xml")), view(source))) {
        return Run();
    }
    return run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
}

void tst_FendrillCopies::mergeAgainChangesNothing()
{
    const QByteArray viewBytes = readAll(path(QStringLiteral("target.xml")));
    const QByteArray layout = readAll(path(QStringLiteral("interfaceview.ui.xml")));
    const Run again = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("target.xml"))), viewBytes);
    QCOMPARE(readAll(path(QStringLiteral("interfaceview.ui.xml"))), layout);
}

void tst_FendrillCopies::namesAreKept_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");

    // A required interface of a name the rules refuse to a user, calling B.
    const auto caller = [](const QString &name) -> QString {
        return fn(1, "A", QRect(0, 0, 100, 100), ri(11, name, QPoint(100, 50)));
    };
    const QString b = fn(2, "B", QRect(300, 0, 100, 100), pi(21, "feed", QPoint(300, 50)));
    const auto pair = [&](const QString &name) -> QString {
        return caller(name) + b + conn(90, "A", name, "B", "feed");
    };
    QTest::newRow("data, its provider copied") << pair("data") << b << "data";
    QTest::newRow("register, its caller copied") << pair("register") << caller("register") << "register";
    QTest::newRow("default, both copied") << pair("default") << pair("default") << "default";
    QTest::newRow("a letter beyond ASCII, its caller copied") << pair(u8"lög") << caller(u8"lög") << u8"lög";

    // An automatically named caller takes the name of what it calls, whatever that is.
    const QString user = fn(1, "User", QRect(0, 0, 100, 100),
            withProperty(ri(11, "log", QPoint(100, 50)), "Required_Interface", "Korvo::Autonamed", "true"));
    const auto logger = [](const QString &name) -> QString {
        return fn(2, "Logger", QRect(300, 0, 100, 100), pi(21, name, QPoint(300, 50)));
    };
    QTest::newRow("the provided interface renamed with a letter beyond ASCII")
            << QString(user + logger("log") + conn(90, "User", "log", "Logger", "log")) << logger(u8"lög") << u8"lög";
}

void tst_FendrillCopies::namesAreKept()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QString, name);

    const Run result = merge(target, source);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // The required interface is written with the name it was read with, or the one it takes
    // from what it calls, and the next run changes nothing
    const QString written = elementOf(
            testsupport::readText(path(QStringLiteral("target.xml"))), QStringLiteral("Required_Interface"), 11);
    QVERIFY2(written.startsWith(QStringLiteral("<Required_Interface id=\"%1\" name=\"%2\" ").arg(uuid(11), name)),
            qPrintable(written));
    mergeAgainChangesNothing();
}

void tst_FendrillCopies::movedBoxTakesItsInterfaces_data()
{
    QTest::addColumn<bool>("isType");
    QTest::addColumn<QRect>("copyBox");
    QTest::addColumn<QList<int>>("expected"); // the interfaces' places: x and y of each

    // The copy moved right and down; its interfaces on the right and the bottom border.
    const QList<int> placesAtTarget { 100, 50, 50, 100 };
    QTest::newRow("function type moved") << true << QRect(500, 300, 100, 100) << placesAtTarget;
    QTest::newRow("function moved") << false << QRect(500, 300, 100, 100) << placesAtTarget;
    QTest::newRow("function type moved and widened")
            << true << QRect(500, 300, 200, 100) << QList<int> { 200, 50, 50, 100 };
    QTest::newRow("function type moved up and left") << true << QRect(-500, -300, 100, 100) << placesAtTarget;
}

void tst_FendrillCopies::movedBoxTakesItsInterfaces()
{
    QFETCH(bool, isType);
    QFETCH(QRect, copyBox);
    QFETCH(QList<int>, expected);

    const auto box = [isType](const QRect &rect) -> QString {
        const QString content = pi(11, "read", QPoint(rect.right() + 1, rect.top() + 50))
                + ri(12, "call", QPoint(rect.left() + 50, rect.bottom() + 1));
        return isType ? type(1, "Kind", rect, content) : fn(1, "Kind", rect, content);
    };
    const QString other = fn(2, "B", QRect(300, 0, 100, 100));
    const Run result = merge(QString(box(QRect(0, 0, 100, 100)) + other), box(copyBox));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // The box stands where the replaced one stood, its interfaces moved with it on both axes
    const QHash<QString, QList<int>> layout = layoutOf(readAll(path(QStringLiteral("interfaceview.ui.xml"))));
    const QList<int> written = layout.value(uuid(1));
    QCOMPARE(written, (QList<int> { 0, 0, copyBox.width(), copyBox.height() }));
    QCOMPARE(layout.value(uuid(11)) + layout.value(uuid(12)), expected);
    QVERIFY(onBorder(written, layout.value(uuid(11))));
    QVERIFY(onBorder(written, layout.value(uuid(12))));
    mergeAgainChangesNothing();
}

void tst_FendrillCopies::typeChangeReachesCallersOfInstances_data()
{
    QTest::addColumn<QString>("typeParameters");
    QTest::addColumn<QString>("copyParameters");

    const QString level = QStringLiteral("<Input_Parameter name=\"level\" type=\"T-Int\" encoding=\"NATIVE\"/>");
    const QString mode = QStringLiteral("<Output_Parameter name=\"mode\" type=\"T-Mode\" encoding=\"UPER\"/>");
    QTest::newRow("a parameter added") << QString() << level;
    QTest::newRow("a parameter removed") << level + mode << mode;
    QTest::newRow("a parameter's type changed") << level << QString(level).replace("T-Int", "T-Real");
}

void tst_FendrillCopies::typeChangeReachesCallersOfInstances()
{
    QFETCH(QString, typeParameters);
    QFETCH(QString, copyParameters);

    // Given a type, an instance of it and a function calling the instance
    const auto kind = [](const QString &parameters) -> QString {
        return type(1, "Kind", QRect(0, 0, 100, 100),
                QString(pi(11, "read", QPoint(100, 50)))
                        .replace("kind=\"Sporadic\">", "kind=\"Sporadic\">" + parameters));
    };
    const QString instance =
            QStringLiteral("<Function id=\"%1\" name=\"Inst\" is_type=\"NO\" instance_of=\"Kind\">%2%3</Function>\n")
                    .arg(uuid(2), coordinates({ 300, 0, 400, 100 }), pi(21, "read", QPoint(300, 50)));
    const QString user = fn(3, "User", QRect(600, 0, 100, 100), ri(31, "read", QPoint(600, 50)));
    const QString target = kind(typeParameters) + instance + user + conn(90, "User", "read", "Inst", "read");

    // When a copy of the type with other parameters is merged
    const Run result = merge(target, kind(copyParameters));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // Then the instance's interface and the interface calling it have the copy's parameters at
    // once, and the next run changes nothing
    const QString written = testsupport::readText(path(QStringLiteral("target.xml")));
    static const QRegularExpression parameter(QStringLiteral("<(In|Out)put_Parameter [^>]*>"));
    const auto parametersOf = [&written](const QString &tag, int id) {
        QStringList found;
        auto matches = parameter.globalMatch(elementOf(written, tag, id));
        while (matches.hasNext()) {
            found << matches.next().captured();
        }
        return found;
    };
    const QStringList expected = parametersOf(QStringLiteral("Provided_Interface"), 11);
    QCOMPARE(expected.size(), copyParameters.count(QStringLiteral("_Parameter ")));
    QCOMPARE(parametersOf(QStringLiteral("Provided_Interface"), 21), expected);
    QCOMPARE(parametersOf(QStringLiteral("Required_Interface"), 31), expected);
    mergeAgainChangesNothing();
}

void tst_FendrillCopies::newFunctionWithoutLayout_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<int>>("ifaceIds");

    const auto unplaced = [](bool isType, const QString &content) -> QString {
        return QStringLiteral("<Function id=\"%1\" name=\"N\" is_type=\"%2\">%3</Function>\n")
                .arg(uuid(5), isType ? QStringLiteral("YES") : QStringLiteral("NO"), content);
    };
    const QString ifaces = QStringLiteral("<Provided_Interface id=\"%1\" name=\"p\" kind=\"Sporadic\"/>"
                                          "<Required_Interface id=\"%2\" name=\"r\" kind=\"Sporadic\"/>")
                                   .arg(uuid(51), uuid(52));
    QTest::newRow("function") << unplaced(false, ifaces) << QList<int> { 51, 52 };
    QTest::newRow("function type") << unplaced(true, ifaces) << QList<int> { 51, 52 };
    // Interfaces placed as if the box stood at the origin.
    QTest::newRow("interfaces placed, the box not")
            << unplaced(false, QString(pi(51, "p", QPoint(0, 20)) + ri(52, "r", QPoint(70, 0))))
            << QList<int> { 51, 52 };
    QTest::newRow("beside a placed new function")
            << QString(fn(6, "M", QRect(0, 0, 100, 100)) + unplaced(false, ifaces)) << QList<int> { 51, 52 };
}

void tst_FendrillCopies::newFunctionWithoutLayout()
{
    QFETCH(QString, source);
    QFETCH(QList<int>, ifaceIds);

    const Run result = merge(fn(1, "A", QRect(0, -20, 100, 100), pi(11, "read", QPoint(100, 50))), source);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // The new function has a box in the row of new functions, right of what the target holds,
    // and its interfaces stand on its border
    const QHash<QString, QList<int>> layout = layoutOf(readAll(path(QStringLiteral("interfaceview.ui.xml"))));
    const QList<int> box = layout.value(uuid(5));
    QCOMPARE(box.size(), 4);
    QVERIFY2(box.at(0) >= 400 && box.at(1) == -20 && box.at(2) > box.at(0) && box.at(3) > box.at(1),
            qPrintable(QString::number(box.at(0))));
    const QList<int> placed = layout.value(uuid(6));
    QVERIFY(placed.isEmpty() || placed.at(2) + 300 <= box.at(0) || box.at(2) + 300 <= placed.at(0));
    for (const int id : qAsConst(ifaceIds)) {
        QVERIFY2(onBorder(box, layout.value(uuid(id))), qPrintable(uuid(id)));
    }
    mergeAgainChangesNothing();
}

void tst_FendrillCopies::repeatedIdInTheSource_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("refusal");

    // A function copied both alone and inside its parent, in either order.
    QTest::newRow("alone first") << "function_copied_alone_and_inside_its_parent.xml"
                                 << QByteArray("holds the id {00000000-0000-0000-0000-000000000005} twice (lines 3 "
                                               "and 7): nothing was merged");
    QTest::newRow("inside its parent first")
            << "function_copied_inside_its_parent_and_alone.xml"
            << QByteArray("holds the id {00000000-0000-0000-0000-000000000005} twice (lines 4 and 9): nothing was "
                          "merged");
}

void tst_FendrillCopies::repeatedIdInTheSource()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, refusal);

    const QString source = QFINDTESTDATA(QStringLiteral("data/") + fixture);
    QVERIFY(!source.isEmpty());
    const QString target = fn(3, "P", QRect(0, 0, 300, 300), fn(5, "C", QRect(50, 50, 100, 100)));
    QVERIFY(testsupport::writeText(path(QStringLiteral("target.xml")), view(target)));

    // The source is refused as it stands, the files are left as they were
    const Run result = run({ QStringLiteral("target.xml"), source });
    QCOMPARE(result.exitCode, 1);
    const QList<QByteArray> lines = failureReport(result.err).trimmed().split('\n');
    QCOMPARE(lines.last(), source.toUtf8() + ' ' + refusal);
    QCOMPARE(testsupport::readText(path(QStringLiteral("target.xml"))), view(target));
    QVERIFY(!QFile::exists(path(QStringLiteral("interfaceview.ui.xml"))));

    // A target holding an id twice is merged into as the reader makes it
    QVERIFY(testsupport::writeFile(path(QStringLiteral("target.xml")), readAll(source)));
    QVERIFY(testsupport::writeText(path(QStringLiteral("other.xml")), view(fn(9, "Other", QRect(0, 0, 100, 100)))));
    const Run into = run({ QStringLiteral("target.xml"), QStringLiteral("other.xml") });
    QCOMPARE(into.out, QByteArray("Merging successful!\n"));
    QCOMPARE(into.exitCode, 0);
}

QTEST_GUILESS_MAIN(tst_FendrillCopies)

#include "tst_fendrillcopies.moc"
