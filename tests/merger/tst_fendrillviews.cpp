#include "toolrun.h"

#include "filecontent.h"

#include "ivfiles/ivxmlreader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using testsupport::readAll;
using testsupport::writeFile;
using namespace toolrun;

namespace {

const QByteArray kSuccess = "Merging successful!\n";

QString viewUuid(int n)
{
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 16, QLatin1Char('0'));
}

QByteArray withRoot(const QByteArray &body, const QByteArray &rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InterfaceView version=\"1.3\"" + rootAttributes + ">\n" + body
            + "</InterfaceView>\n";
}

QByteArray coordinates(const QString &value)
{
    return "<Property name=\"Korvo::coordinates\" value=\"" + value.toUtf8() + "\"/>\n";
}

// A generated pair of views and the ids it uses; the builder keeps its counter between calls.
class ViewBuilder
{
public:
    explicit ViewBuilder(quint32 seed)
        : m_random(seed)
    {
    }

    int bounded(int limit) { return int(m_random.bounded(limit)); }
    int id() { return m_next++; }

    QByteArray iface(bool required, int id, const QString &name, int x, int y, const QString &group = QString(),
            const QString &layer = QString())
    {
        const QByteArray element = required ? "Required_Interface" : "Provided_Interface";
        QByteArray text = "<" + element + " id=\"" + viewUuid(id).toUtf8() + "\" name=\"" + name.toUtf8()
                + "\" kind=\"Sporadic\"";
        if (!group.isEmpty()) {
            text += " group_name=\"" + group.toUtf8() + "\"";
        }
        if (!layer.isEmpty()) {
            text += " layer=\"" + layer.toUtf8() + "\"";
        }
        return text + ">\n<Input_Parameter name=\"v\" type=\"T-Int\" encoding=\"NATIVE\"/>\n"
                + coordinates(QStringLiteral("%1 %2").arg(x).arg(y)) + "</" + element + ">\n";
    }

    static QByteArray function(int id, const QString &name, const QRect &rect, const QByteArray &content)
    {
        return "<Function id=\"" + viewUuid(id).toUtf8() + "\" name=\"" + name.toUtf8()
                + "\" is_type=\"NO\" language=\"C\">\n"
                + coordinates(QStringLiteral("%1 %2 %3 %4")
                                .arg(rect.left())
                                .arg(rect.top())
                                .arg(rect.right())
                                .arg(rect.bottom()))
                + content + "</Function>\n";
    }

    static QByteArray comment(int id, const QRect &rect)
    {
        return "<Comment id=\"" + viewUuid(id).toUtf8() + "\" name=\"note " + QByteArray::number(id) + "\">\n"
                + coordinates(QStringLiteral("%1 %2 %3 %4")
                                .arg(rect.left())
                                .arg(rect.top())
                                .arg(rect.right())
                                .arg(rect.bottom()))
                + "</Comment>\n";
    }

    static QByteArray connection(int id, int fromIface, const QString &from, const QString &ri, int toIface,
            const QString &to, const QString &pi, const QString &group = QString())
    {
        QByteArray text = "<Connection id=\"" + viewUuid(id).toUtf8() + "\"";
        if (!group.isEmpty()) {
            text += " group_name=\"" + group.toUtf8() + "\"";
        }
        return text + ">\n<Source iface_id=\"" + viewUuid(fromIface).toUtf8() + "\" func_name=\"" + from.toUtf8()
                + "\" ri_name=\"" + ri.toUtf8() + "\"/>\n<Target iface_id=\"" + viewUuid(toIface).toUtf8()
                + "\" func_name=\"" + to.toUtf8() + "\" pi_name=\"" + pi.toUtf8() + "\"/>\n</Connection>\n";
    }

    static QByteArray group(
            int id, const QString &name, const QString &from, const QString &to, const QByteArray &connections)
    {
        return "<ConnectionGroup id=\"" + viewUuid(id).toUtf8() + "\" name=\"" + name.toUtf8() + "\" Source=\""
                + from.toUtf8() + "\" Target=\"" + to.toUtf8() + "\">\n" + connections + "</ConnectionGroup>\n";
    }

private:
    QRandomGenerator m_random;
    int m_next = 100000; // far above the ids of top-level functions, their index plus one
};

// One top-level function of a generated view: its element, and the interfaces others connect to.
struct GeneratedFunction {
    QString name;
    QByteArray element;
    int providedX = 0; // "x", provided
    int requiredX = 0; // "x", required
    int groupRequired = 0; // "c", required, in its group
    int groupProvided = 0; // "c", provided, in its group
};

// A top-level function with interfaces of one name in both directions, a group interface each
// way, nested functions named like top-level ones with a connection and a group between them,
// comments, and an interface on a layer of its own.
GeneratedFunction generatedFunction(ViewBuilder &build, int index, int count, const QString &prefix)
{
    const auto topName = [&prefix, count](int i) { return QStringLiteral("%1%2").arg(prefix).arg(i % count); };
    GeneratedFunction generated;
    generated.name = topName(index);
    const int x = index * 30000;
    generated.providedX = build.id();
    generated.requiredX = build.id();
    generated.groupRequired = build.id();
    generated.groupProvided = build.id();
    QByteArray content = build.iface(false, generated.providedX, QStringLiteral("x"), x, 2000)
            + build.iface(true, generated.requiredX, QStringLiteral("x"), x + 20000, 2000)
            + build.iface(true, generated.groupRequired, QStringLiteral("c"), x + 20000, 4000,
                    QStringLiteral("G%1").arg(index))
            + build.iface(false, generated.groupProvided, QStringLiteral("c"), x, 4000,
                    QStringLiteral("G%1").arg((index + count - 1) % count))
            + build.iface(false, build.id(), QStringLiteral("y"), x, 6000, QString(), QStringLiteral("extra"))
            + ViewBuilder::comment(build.id(), QRect(x + 500, 500, 1000, 1000));
    const int nested = build.bounded(3);
    QList<std::pair<int, int>> inner; // provided, required "x"
    QList<std::pair<int, int>> innerGroup; // provided, required "g"
    for (int n = 0; n < nested; ++n) {
        const int nx = x + 1000 + n * 9000;
        const std::pair<int, int> ids { build.id(), build.id() };
        const int groupPi = build.id();
        const int groupRi = build.id();
        innerGroup.append({ groupPi, groupRi });
        const QString group = QStringLiteral("N%1").arg(index);
        QByteArray nestedContent = build.iface(false, ids.first, QStringLiteral("x"), nx, 10000)
                + build.iface(true, ids.second, QStringLiteral("x"), nx + 8000, 10000)
                + build.iface(false, groupPi, QStringLiteral("g"), nx, 12000, n == 1 ? group : QString())
                + build.iface(true, groupRi, QStringLiteral("g"), nx + 8000, 12000, n == 0 ? group : QString());
        if (build.bounded(2) == 0) {
            nestedContent += ViewBuilder::comment(build.id(), QRect(nx + 100, 13000, 500, 500));
        }
        content +=
                ViewBuilder::function(build.id(), topName(index + n + 1), QRect(nx, 8000, 8000, 8000), nestedContent);
        inner.append(ids);
        if (n == 1) {
            const QString first = topName(index + 1);
            const QString second = topName(index + 2);
            content += ViewBuilder::connection(build.id(), inner[0].second, first, QStringLiteral("x"), inner[1].first,
                    second, QStringLiteral("x"));
            content += ViewBuilder::group(build.id(), group, first, second,
                    ViewBuilder::connection(build.id(), innerGroup[0].second, first, QStringLiteral("g"),
                            innerGroup[1].first, second, QStringLiteral("g"), group));
        }
    }
    generated.element = ViewBuilder::function(index + 1, generated.name, QRect(x, 0, 20000, 20000), content);
    return generated;
}

// The connections between neighbours: plain ones, and a group from each function to the next.
QByteArray generatedConnections(ViewBuilder &build, const QList<GeneratedFunction> &functions)
{
    QByteArray text;
    for (int i = 0; i + 1 < functions.size(); ++i) {
        const GeneratedFunction &from = functions.at(i);
        const GeneratedFunction &to = functions.at(i + 1);
        if (build.bounded(3) != 0) {
            text += ViewBuilder::connection(build.id(), from.requiredX, from.name, QStringLiteral("x"), to.providedX,
                    to.name, QStringLiteral("x"));
        }
        const QString group = QStringLiteral("G%1").arg(i);
        text += ViewBuilder::group(build.id(), group, from.name, to.name,
                ViewBuilder::connection(build.id(), from.groupRequired, from.name, QStringLiteral("c"),
                        to.groupProvided, to.name, QStringLiteral("c"), group));
    }
    return text;
}

} // namespace

// The tool on views as people keep them: made by hand or by other tools, sharing a folder,
// merged again and again.
class tst_FendrillViews : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void unknownElementsNamed_data();
    void unknownElementsNamed();
    void missingLayoutFile();
    void replacingCopyWithoutLayout();
    void layoutFileSharedByTwoViews();
    void deepNestingRefused_data();
    void deepNestingRefused();
    void messages_data();
    void messages();
    void mergedAgainWritesTheSameFiles_data();
    void mergedAgainWritesTheSameFiles();
    void folderThatCannotBeLocked();

private:
    void writeExampleLikePair(
            const QByteArray &targetBody, const QByteArray &sourceBody, const QByteArray &targetRoot = QByteArray());
};

void tst_FendrillViews::writeExampleLikePair(
        const QByteArray &targetBody, const QByteArray &sourceBody, const QByteArray &targetRoot)
{
    QVERIFY(writeFile(path(QStringLiteral("target.xml")), withRoot(targetBody, targetRoot)));
    QVERIFY(writeFile(path(QStringLiteral("source.xml")), withRoot(sourceBody)));
}

void tst_FendrillViews::unknownElementsNamed_data()
{
    QTest::addColumn<QByteArray>("targetBody");
    QTest::addColumn<QByteArray>("expectedErr");
    const QByteArray a = ViewBuilder::function(
            1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), "<Requirement id=\"R-12\" text=\"must start\"/>\n");
    QTest::newRow("a requirement inside a function")
            << a
            << QByteArray("target.xml, line 5: the element 'Requirement' is not known here and is not written back\n");
    QTest::newRow("a block at the top level")
            << ViewBuilder::function(1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), QByteArray())
                    + "<Block name=\"b\">\n<Note/>\n</Block>\n"
            << QByteArray("target.xml, line 6: the element 'Block' is not known here and is not written back\n"
                          "target.xml, line 7: the element 'Note' is not known here and is not written back\n");
}

void tst_FendrillViews::unknownElementsNamed()
{
    QFETCH(QByteArray, targetBody);
    QFETCH(QByteArray, expectedErr);
    // Given: a target with elements the tool does not know, and a source adding a function
    writeExampleLikePair(
            targetBody, ViewBuilder::function(2, QStringLiteral("B"), QRect(0, 0, 1000, 1000), QByteArray()));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the merge is written without them, and each is named
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, kSuccess);
    QCOMPARE(result.err, expectedErr);
}

void tst_FendrillViews::missingLayoutFile()
{
    // Given: a target naming a layout file that is not there
    writeExampleLikePair(ViewBuilder::function(1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), QByteArray()),
            ViewBuilder::function(2, QStringLiteral("B"), QRect(0, 0, 1000, 1000), QByteArray()),
            " UiFile=\"interfaceview.ui.xml\"");

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, kSuccess);
    QCOMPARE(result.err, QByteArray("target.xml names the layout file interfaceview.ui.xml, which is not there\n"));
}

void tst_FendrillViews::replacingCopyWithoutLayout()
{
    // Given: a target function with its box and interfaces, and a source copy of it made without
    // any layout (no coordinates anywhere), with one interface more
    ViewBuilder build(1);
    const QByteArray target = ViewBuilder::function(1, QStringLiteral("A"), QRect(5000, 6000, 20001, 10001),
                                      build.iface(false, 11, QStringLiteral("in"), 5000, 9000)
                                              + build.iface(true, 12, QStringLiteral("out"), 25000, 9000))
            + ViewBuilder::function(2, QStringLiteral("B"), QRect(40000, 6000, 10000, 10000),
                    build.iface(false, 21, QStringLiteral("in"), 40000, 9000))
            + ViewBuilder::connection(
                    31, 12, QStringLiteral("A"), QStringLiteral("out"), 21, QStringLiteral("B"), QStringLiteral("in"))
                      .replace("</Connection>", coordinates(QStringLiteral("25000 9000 40000 9000")) + "</Connection>");
    const QByteArray copy = "<Function id=\"" + viewUuid(1).toUtf8()
            + "\" name=\"A\" is_type=\"NO\" language=\"C\">\n"
              "<Provided_Interface id=\""
            + viewUuid(11).toUtf8()
            + "\" name=\"in\" kind=\"Sporadic\"/>\n"
              "<Required_Interface id=\""
            + viewUuid(12).toUtf8()
            + "\" name=\"out\" kind=\"Sporadic\"/>\n"
              "<Provided_Interface id=\""
            + viewUuid(13).toUtf8() + "\" name=\"extra\" kind=\"Sporadic\"/>\n</Function>\n";
    QVERIFY(!copy.contains("Korvo"));
    writeExampleLikePair(target, copy);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the copy stands in the box of the function it replaces, its interfaces where they
    // were, and the connection is routed between them
    QCOMPARE(result.exitCode, 0);
    const QByteArray layout = readAll(path(QStringLiteral("interfaceview.ui.xml")));
    const auto entry = [&layout](int id) {
        const int at = layout.indexOf(viewUuid(id).toUtf8());
        if (at < 0) {
            return QByteArray();
        }
        const int start = layout.indexOf("coordinates=\"", at) + 13;
        return layout.mid(start, layout.indexOf('"', start) - start);
    };
    QCOMPARE(entry(1), QByteArray("5000 6000 25000 16000"));
    QCOMPARE(entry(11), QByteArray("5000 9000"));
    QCOMPARE(entry(12), QByteArray("25000 9000"));
    const QByteArray route = entry(31);
    QCOMPARE(route, QByteArray("25000 9000 40000 9000"));
}

void tst_FendrillViews::layoutFileSharedByTwoViews()
{
    // Given: two views in one folder that share the layout file, each with its entries in it
    ViewBuilder build(1);
    const QByteArray first = withRoot(ViewBuilder::function(1, QStringLiteral("A"), QRect(0, 0, 1000, 1000),
                                              build.iface(false, 11, QStringLiteral("in"), 0, 500)),
            " UiFile=\"interfaceview.ui.xml\"");
    QVERIFY(writeFile(path(QStringLiteral("target.xml")),
            QByteArray(first).replace(coordinates(QStringLiteral("0 0 999 999")), QByteArray())));
    const QByteArray otherEntries = "    <Entity id=\"" + viewUuid(901).toUtf8()
            + "\">\n        <Korvo coordinates=\"70000 0 90000 &quot;12000&quot;\"/>\n"
              "        <Style><Pen width=\"2\"/></Style>\n    </Entity>\n"
              "    <Entity id=\""
            + viewUuid(902).toUtf8() + "\"/>\n";
    QVERIFY(writeFile(path(QStringLiteral("interfaceview.ui.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UI version=\"1.2\">\n    <Entity id=\"" + viewUuid(1).toUtf8()
                    + "\">\n        <Korvo coordinates=\"0 0 1000 1000\"/>\n    </Entity>\n" + otherEntries
                    + "</UI>\n"));
    QVERIFY(writeFile(path(QStringLiteral("source.xml")),
            withRoot(ViewBuilder::function(2, QStringLiteral("B"), QRect(0, 0, 1000, 1000), QByteArray()))));

    // When: a source is merged into one of them
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the other view's entries are written back as they were
    QCOMPARE(result.exitCode, 0);
    const QByteArray layout = readAll(path(QStringLiteral("interfaceview.ui.xml")));
    QVERIFY2(layout.contains(otherEntries + "</UI>"), layout.constData());
    QVERIFY(layout.contains(viewUuid(2).toUtf8()));
}

void tst_FendrillViews::deepNestingRefused_data()
{
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<int>("levels");
    QTest::newRow("40,000 nested comments")
            << QByteArray("<Comment name=\"c\">\n") << QByteArray("</Comment>") << 40000;
    QTest::newRow("50,000 nested connections") << QByteArray("<Connection>\n") << QByteArray("</Connection>") << 50000;
}

void tst_FendrillViews::deepNestingRefused()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    QFETCH(int, levels);
    // Given: a target whose first function holds elements nested deeper than any view needs
    const QByteArray target = withRoot(ViewBuilder::function(
            1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), open.repeated(levels) + close.repeated(levels)));
    QVERIFY(writeFile(path(QStringLiteral("target.xml")), target));
    QVERIFY(writeFile(path(QStringLiteral("source.xml")),
            withRoot(ViewBuilder::function(2, QStringLiteral("B"), QRect(0, 0, 1000, 1000), QByteArray()))));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: refused with the line where the bound is passed, and the files are as they were
    const int bound = ivm::IVXMLReader::maxElementNesting();
    QCOMPARE(result.exitCode, 1);
    // The root on line 2, the function on line 3, its coordinates on line 4, and the element at
    // level n (the root being level 1) on line n + 2.
    QCOMPARE(result.err,
            "Failure during merging\nCannot read target.xml, line " + QByteArray::number(bound + 3)
                    + ": elements are nested deeper than " + QByteArray::number(bound)
                    + " levels\nError parsing target interface view\n");
    QCOMPARE(readAll(path(QStringLiteral("target.xml"))), target);
    QVERIFY(!QFile::exists(path(QStringLiteral("interfaceview.ui.xml"))));
}

void tst_FendrillViews::messages_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expectedErr");
    const QByteArray b = withRoot(ViewBuilder::function(2, QStringLiteral("B"), QRect(0, 0, 1000, 1000), QByteArray()));
    QTest::newRow("an XML syntax error")
            << QByteArray("<InterfaceView version=\"1.3\">\n<Function id=\"x\" name=\"A\">\n</Comment>\n"
                          "</InterfaceView>\n")
            << b << 1
            << QByteArray("Failure during merging\nCannot read target.xml, line 3, column 10: Opening and ending tag "
                          "mismatch.\nError parsing target interface view\n");
    QTest::newRow("an empty target") << QByteArray() << b << 1
                                     << QByteArray("Failure during merging\nError parsing XML: target.xml, the file is "
                                                   "empty\nError parsing target interface view\n");
    QTest::newRow("a source of another kind")
            << withRoot(ViewBuilder::function(1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), QByteArray()))
            << QByteArray("<UI version=\"1.2\"/>\n") << 1
            << QByteArray("Failure during merging\nError parsing XML: source.xml\n");
    QTest::newRow("a missing source") << withRoot(
            ViewBuilder::function(1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), QByteArray()))
                                      << QByteArray("-") << 1
                                      << QByteArray("Failure during merging\nInput file does not exist: source.xml\n");
    // A top-level copy of a nested function takes it out of its parent.
    QTest::newRow("a nested function copied to the top level")
            << withRoot(ViewBuilder::function(1, QStringLiteral("Outer"), QRect(0, 0, 10000, 10000),
                       ViewBuilder::function(3, QStringLiteral("Inner"), QRect(1000, 1000, 2000, 2000), QByteArray())))
            << withRoot(ViewBuilder::function(3, QStringLiteral("Inner"), QRect(1000, 1000, 2000, 2000), QByteArray()))
            << 0 << QByteArray("Function Inner moves from Outer to the top level\n");
}

void tst_FendrillViews::messages()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, source);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expectedErr);
    QVERIFY(writeFile(path(QStringLiteral("target.xml")), target));
    if (source != "-") {
        QVERIFY(writeFile(path(QStringLiteral("source.xml")), source));
    }

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Only the user's lines, each once: no developers' log, no function signatures
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, expectedErr);
    if (exitCode != 0) {
        QCOMPARE(readAll(path(QStringLiteral("target.xml"))), target);
    }
}

void tst_FendrillViews::mergedAgainWritesTheSameFiles_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("functions");
    QTest::newRow("the examples") << 0u << 0;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QTest::addRow("seed %u, 3 to 8 functions", seed) << seed << 0;
    }
    QTest::newRow("seed 100, 300 functions (some 5,000 objects)") << 100u << 300;
}

void tst_FendrillViews::mergedAgainWritesTheSameFiles()
{
    QFETCH(quint32, seed);
    QFETCH(int, functions);
    if (seed == 0) {
        copyExamples();
    } else {
        // Given: a generated target, and a source of unchanged copies of a random subset of its
        // top-level functions (everything nested in them included), an edited copy of one, and
        // new functions with a group between them and connections to copied and kept functions
        ViewBuilder build(seed);
        const int count = functions > 0 ? functions : 3 + build.bounded(6);
        QList<GeneratedFunction> all;
        for (int i = 0; i < count; ++i) {
            all.append(generatedFunction(build, i, count, QStringLiteral("F")));
        }
        QByteArray targetBody;
        for (const GeneratedFunction &function : qAsConst(all)) {
            targetBody += function.element;
        }
        targetBody += generatedConnections(build, all) + ViewBuilder::comment(build.id(), QRect(0, 30000, 5000, 2000))
                + "<Layer name=\"default\"/>\n<Layer name=\"extra\"/>\n";
        QByteArray sourceBody;
        QList<GeneratedFunction> copied;
        for (int i = 0; i < count; ++i) {
            if (build.bounded(2) == 0) {
                QByteArray element = all.at(i).element;
                if (copied.isEmpty()) {
                    element.replace("name=\"y\"", "name=\"y2\"");
                }
                sourceBody += element;
                copied.append(all.at(i));
            }
        }
        QList<GeneratedFunction> added;
        // Three apart: a new function's nested ones are named like the next top-level ones.
        for (int n = 0; n < 2; ++n) {
            added.append(generatedFunction(build, count + 10 + 3 * n, count + 20, QStringLiteral("New")));
            sourceBody += added.last().element;
        }
        sourceBody += generatedConnections(build, added);
        const GeneratedFunction &anyTarget = all.at(build.bounded(count));
        sourceBody += ViewBuilder::connection(build.id(), added.first().requiredX, added.first().name,
                QStringLiteral("x"), anyTarget.providedX, anyTarget.name, QStringLiteral("x"));
        sourceBody += "<Layer name=\"extra\"/>\n";
        writeExampleLikePair(targetBody, sourceBody);
    }
    const QString target = path(QStringLiteral("target.xml"));
    const QString layout = path(QStringLiteral("interfaceview.ui.xml"));
    const QStringList arguments { QStringLiteral("target.xml"), QStringLiteral("source.xml") };

    // When: the source is merged, and merged again into the result
    const Run first = run(arguments);
    QVERIFY2(first.exitCode == 0, first.err.constData());
    const QByteArray view = readAll(target);
    const QByteArray layoutText = readAll(layout);
    const Run second = run(arguments);

    // Then: the second run writes the files of the first, byte for byte
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(readAll(target), view);
    QCOMPARE(readAll(layout), layoutText);
}

void tst_FendrillViews::folderThatCannotBeLocked()
{
    // Given: a folder on a file system that refuses locks
    writeExampleLikePair(ViewBuilder::function(1, QStringLiteral("A"), QRect(0, 0, 1000, 1000), QByteArray()),
            ViewBuilder::function(2, QStringLiteral("B"), QRect(0, 0, 1000, 1000), QByteArray()));
    QProcess process;
    QProcessEnvironment env = toolEnvironment(path(QStringLiteral("home")));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FLOCK_REFUSAL_PATH));
    // The sanitizers' runtime would refuse to come after the preloaded library.
    const QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
            (asanOptions.isEmpty() ? QString() : asanOptions + QLatin1Char(':'))
                    + QStringLiteral("verify_asan_link_order=0"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_work->path());

    // When: the tool merges there
    process.start(kTool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QVERIFY(process.waitForFinished(-1));

    // Then: the merge is written, and the user learns that runs there are not kept apart
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), kSuccess);
    QCOMPARE(process.readAllStandardError(),
            "The folder " + QFile::encodeName(QDir(m_work->path()).canonicalPath())
                    + " cannot be locked: runs into it at the same time are not kept apart\n");
    QVERIFY(readAll(path(QStringLiteral("target.xml"))).contains("name=\"B\""));
}

QTEST_GUILESS_MAIN(tst_FendrillViews)

#include "tst_fendrillviews.moc"
