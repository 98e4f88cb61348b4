#include "toolrun.h"
#include "viewtext.h"

#include "filecontent.h"

#include <QHash>
#include <QPoint>
#include <QRegularExpression>
#include <QSize>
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

// The coordinates each element of a view text carries, by id, in scene units.
QHash<QString, QList<int>> coordinatesIn(const QString &viewText)
{
    QHash<QString, QList<int>> result;
    QXmlStreamReader xml(viewText);
    QStringList open;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("Property")
                && attributes.value(QStringLiteral("name")) == QLatin1String("Korvo::coordinates")) {
            QList<int> values;
            const QStringList parts = attributes.value(QStringLiteral("value")).toString().split(' ');
            for (const QString &part : parts) {
                values << part.toInt() / 100;
            }
            result.insert(open.last(), values);
        }
        open << attributes.value(QStringLiteral("id")).toString();
    }
    return result;
}

// Every function of the written view whose box is not within the box of the function holding it.
QStringList boxesOutsideTheirParents(const QByteArray &viewBytes, const QHash<QString, QList<int>> &layout)
{
    QStringList outside;
    QXmlStreamReader xml(viewBytes);
    QStringList functions;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (xml.name() != QLatin1String("Function")) {
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            functions.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString id = xml.attributes().value(QStringLiteral("id")).toString();
        if (!functions.isEmpty()) {
            const QList<int> parent = layout.value(functions.last());
            const QList<int> box = layout.value(id);
            const bool within = parent.size() == 4 && box.size() == 4 && box.at(0) >= parent.at(0)
                    && box.at(1) >= parent.at(1) && box.at(2) <= parent.at(2) && box.at(3) <= parent.at(3);
            if (!within) {
                outside << id;
            }
        }
        functions << id;
    }
    return outside;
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
    void movedBoxTakesItsContent_data();
    void movedBoxTakesItsContent();
    void typeChangeReachesCallersOfInstances_data();
    void typeChangeReachesCallersOfInstances();
    void newFunctionWithoutLayout_data();
    void newFunctionWithoutLayout();
    void unplacedInterfacesGoAlongTheBorder_data();
    void unplacedInterfacesGoAlongTheBorder();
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

void tst_FendrillCopies::movedBoxTakesItsContent_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QPoint>("offset"); // by which the copy's box moves

    // What a copy holds, drawn relative to the top-left corner of its box.
    using Content = QString (*)(const QPoint &);
    const Content nestedFunction = [](const QPoint &o) -> QString {
        return fn(2, "C", QRect(o + QPoint(100, 100), QSize(300, 200)), pi(21, "q", o + QPoint(100, 200)));
    };
    const Content nestedType = [](const QPoint &o) -> QString {
        return type(2, "K", QRect(o + QPoint(100, 100), QSize(300, 200)), pi(21, "q", o + QPoint(400, 150)));
    };
    const Content nestedComment = [](const QPoint &o) -> QString {
        return comment(3, QRect(o + QPoint(500, 100), QSize(100, 50)));
    };
    // Two nested functions and a routed call between them.
    const Content nestedCall = [](const QPoint &o) -> QString {
        const QPoint q = o + QPoint(400, 200);
        const QPoint r = o + QPoint(600, 200);
        return fn(2, "C", QRect(o + QPoint(100, 100), QSize(300, 200)), pi(21, "q", q))
                + fn(4, "D", QRect(o + QPoint(600, 100), QSize(300, 200)), ri(41, "q", r))
                + idConn(5, 41, "D", "q", 21, "C", "q",
                        coordinates({ r.x(), r.y(), r.x() - 100, r.y(), r.x() - 100, q.y(), q.x(), q.y() }));
    };
    const Content groupedCalls = [](const QPoint &o) -> QString {
        const QPoint q = o + QPoint(400, 200);
        const QPoint r = o + QPoint(600, 200);
        const QString member = " group_name=\"H\"";
        return fn(2, "C", QRect(o + QPoint(100, 100), QSize(300, 200)), pi(21, "q", q, member))
                + fn(4, "D", QRect(o + QPoint(600, 100), QSize(300, 200)), ri(41, "q", r, member))
                + QStringLiteral("<ConnectionGroup id=\"%1\" name=\"H\">%2</ConnectionGroup>\n")
                          .arg(uuid(8),
                                  idConn(5, 41, "D", "q", 21, "C", "q",
                                          coordinates({ r.x(), r.y(), r.x() - 100, r.y(), q.x(), q.y() })));
    };
    // A function in a function, each with an interface and a comment.
    const Content twoLevels = [](const QPoint &o) -> QString {
        return fn(2, "C", QRect(o + QPoint(100, 100), QSize(700, 450)),
                pi(21, "q", o + QPoint(100, 200)) + comment(3, QRect(o + QPoint(150, 110), QSize(50, 20)))
                        + fn(6, "E", QRect(o + QPoint(300, 200), QSize(300, 200)),
                                ri(61, "r", o + QPoint(300, 250))
                                        + comment(7, QRect(o + QPoint(350, 300), QSize(50, 20)))));
    };
    const QSize size(1000, 600);
    const auto holder = [size](const QPoint &at, const QString &content, bool isType = false) -> QString {
        const QRect box(at, size);
        const QString own = pi(11, "p", at + QPoint(0, 50));
        return isType ? typeHolding(1, "Kind", box, own + content) : fn(1, "Kind", box, own + content);
    };
    const QPoint place(0, 0);
    const QPoint moved(2000, 1000);
    const QString other = fn(90, "Other", QRect(QPoint(-2000, 0), size));

    QTest::newRow("a nested function") << QString(holder(place, nestedFunction(place)) + other)
                                       << holder(moved, nestedFunction(moved)) << place - moved;
    QTest::newRow("a nested function the copy adds")
            << QString(holder(place, QString()) + other) << holder(moved, nestedFunction(moved)) << place - moved;
    QTest::newRow("a nested function type")
            << QString(holder(place, nestedType(place)) + other) << holder(moved, nestedType(moved)) << place - moved;
    QTest::newRow("a nested comment") << QString(holder(place, nestedComment(place)) + other)
                                      << holder(moved, nestedComment(moved)) << place - moved;
    QTest::newRow("a nested connection's route")
            << QString(holder(place, nestedCall(place)) + other) << holder(moved, nestedCall(moved)) << place - moved;
    QTest::newRow("a nested connection group") << QString(holder(place, groupedCalls(place)) + other)
                                               << holder(moved, groupedCalls(moved)) << place - moved;
    const QPoint upLeft(-1500, -800);
    QTest::newRow("two levels deep, moved up and left")
            << QString(holder(place, twoLevels(place)) + other) << holder(upLeft, twoLevels(upLeft)) << place - upLeft;
    QTest::newRow("a function type holding two levels") << QString(holder(place, twoLevels(place), true) + other)
                                                        << holder(moved, twoLevels(moved), true) << place - moved;
    // The user moved the content within the box, the box stands where it stood.
    QTest::newRow("content moved within a box in its place")
            << QString(holder(place, twoLevels(place)) + other)
            << QString(holder(place, twoLevels(place + QPoint(50, 30)))) << QPoint(0, 0);
    // The replaced function has no box: the copy's box stands at the origin.
    QTest::newRow("in place of a function without a box")
            << QString(holder(place, QString()).remove(coordinates({ 0, 0, 1000, 600 })) + other)
            << holder(moved, twoLevels(moved)) << -moved;
    // A new function: its box starts the row of new functions, never left of 300.
    QTest::newRow("a new function") << other << holder(moved, twoLevels(moved)) << QPoint(300, 0) - moved;
}

void tst_FendrillCopies::movedBoxTakesItsContent()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QPoint, offset);

    const Run result = merge(target, source);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // Everything the copy holds moved with its box: nested boxes stand within their parents
    const QByteArray viewBytes = readAll(path(QStringLiteral("target.xml")));
    const QHash<QString, QList<int>> layout = layoutOf(readAll(path(QStringLiteral("interfaceview.ui.xml"))));
    QCOMPARE(boxesOutsideTheirParents(viewBytes, layout), QStringList());
    const QHash<QString, QList<int>> drawn = coordinatesIn(view(source));
    QVERIFY(drawn.size() > 2);
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        QList<int> expected = it.value();
        for (int i = 0; i < expected.size(); ++i) {
            expected[i] += i % 2 ? offset.y() : offset.x();
        }
        QVERIFY2(layout.value(it.key()) == expected, qPrintable(it.key()));
    }
    // And what stands outside the copy is written where it stood
    const QHash<QString, QList<int>> before = coordinatesIn(view(target));
    QCOMPARE(layout.value(uuid(90)), before.value(uuid(90)));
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

void tst_FendrillCopies::unplacedInterfacesGoAlongTheBorder_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("functionId");
    QTest::addColumn<QSize>("boxSize");
    // Of the interfaces 51, 52, ..., relative to the box's top-left corner.
    QTest::addColumn<QList<QPoint>>("places");

    const auto unplacedIfaces = [](int count) {
        QString text;
        for (int i = 0; i < count; ++i) {
            // Either direction, in the order read.
            const QString element =
                    i % 3 == 1 ? QStringLiteral("Provided_Interface") : QStringLiteral("Required_Interface");
            text += QStringLiteral("<%1 id=\"%2\" name=\"i%3\" kind=\"Sporadic\"/>").arg(element, uuid(51 + i)).arg(i);
        }
        return text;
    };
    const auto unplaced = [](const QString &content) {
        return QStringLiteral("<Function id=\"%1\" name=\"N\" is_type=\"NO\">%2</Function>\n").arg(uuid(5), content);
    };
    const QString target = fn(1, "A", QRect(0, 0, 100, 100));

    // Along the top border from the top-left corner + 20, 20 apart, then down the right one
    // and back along the bottom; a corner is never a place.
    QTest::newRow("three, in the order read") << target << unplaced(unplacedIfaces(3)) << 5 << QSize(100, 50)
                                              << QList<QPoint> { { 20, 0 }, { 40, 0 }, { 60, 0 } };
    QTest::newRow("round the corner") << target << unplaced(unplacedIfaces(7)) << 5 << QSize(100, 50)
                                      << QList<QPoint> { { 20, 0 }, { 40, 0 }, { 60, 0 }, { 80, 0 }, { 100, 20 },
                                             { 100, 40 }, { 80, 50 } };
    // The editor's smallest box holds twelve: a larger one holds all, none on another's place.
    QTest::newRow("more than the smallest box holds")
            << target << unplaced(unplacedIfaces(14)) << 5 << QSize(120, 60)
            << QList<QPoint> { { 20, 0 }, { 40, 0 }, { 60, 0 }, { 80, 0 }, { 100, 0 }, { 120, 20 }, { 120, 40 },
                   { 100, 60 }, { 80, 60 }, { 60, 60 }, { 40, 60 }, { 20, 60 }, { 0, 40 }, { 0, 20 } };
    // One placed as on a box at the origin keeps its place; the others keep clear of it.
    QTest::newRow("beside one with a place of its own")
            << target << unplaced(unplacedIfaces(2) + pi(60, "placed", QPoint(40, 0))) << 5 << QSize(100, 50)
            << QList<QPoint> { { 20, 0 }, { 60, 0 } };
    // A copy without a layout takes the replaced box; what is new on it goes along the border
    // too, clear of the interface that keeps the replaced one's place.
    QTest::newRow("new on a copy without a layout")
            << fn(5, "N", QRect(0, 0, 100, 100), pi(60, "kept", QPoint(40, 0)))
            << unplaced(unplacedIfaces(2)
                       + QStringLiteral("<Provided_Interface id=\"%1\" name=\"kept\" kind=\"Sporadic\"/>")
                               .arg(uuid(60)))
            << 5 << QSize(100, 100) << QList<QPoint> { { 20, 0 }, { 60, 0 } };
}

void tst_FendrillCopies::unplacedInterfacesGoAlongTheBorder()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(int, functionId);
    QFETCH(QSize, boxSize);
    QFETCH(QList<QPoint>, places);

    const Run result = merge(target, source);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    const QHash<QString, QList<int>> layout = layoutOf(readAll(path(QStringLiteral("interfaceview.ui.xml"))));
    const QList<int> box = layout.value(uuid(functionId));
    QCOMPARE(box.size(), 4);
    QCOMPARE(QSize(box.at(2) - box.at(0), box.at(3) - box.at(1)), boxSize);
    for (int i = 0; i < places.size(); ++i) {
        const QList<int> point = layout.value(uuid(51 + i));
        QCOMPARE(point.size(), 2);
        QCOMPARE(QPoint(point.at(0) - box.at(0), point.at(1) - box.at(1)), places.at(i));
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
