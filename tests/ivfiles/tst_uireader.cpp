/*
 * Checks how UIReader turns layout XML into one table of named values per entity id, and how it
 * reports input it refuses. Table-driven cases read fixture files, flatten the result into sorted
 * text lines through describe() and compare it with the expected lines, once straight from the
 * reader and once after a VEModel has taken the layout data. Other cases build the XML in memory
 * to pin where a shared stream is left after a section and which nesting depth is refused with
 * which line number. Tables read before a failure are compared as well, so keeping them is part of
 * the tested behaviour.
 */
#include "ivfiles/uireader.h"

#include "entitycore/vemodel.h"

#include <QBuffer>
#include <QObject>
#include <QTest>
#include <QXmlStreamReader>

using shared::UIReader;

namespace {

const QString kA = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kB = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
const QString kC = QStringLiteral("{33333333-3333-3333-3333-333333333333}");
// A default-constructed QUuid is the null id, the key expected for entities whose id is absent or
// malformed.
const QString kNull = QUuid().toString();

// One line per value, "id name kind=value" with kind "a" or "p", sorted.
QStringList describe(const QHash<QUuid, QHash<QString, EntityAttribute>> &data)
{
    QStringList lines;
    for (auto entity = data.cbegin(); entity != data.cend(); ++entity) {
        // An entity without values would otherwise leave no line, and a test could not tell it
        // from an entity that was never stored.
        if (entity.value().isEmpty()) {
            lines << entity.key().toString() + QStringLiteral(" (empty)");
        }
        for (auto value = entity.value().cbegin(); value != entity.value().cend(); ++value) {
            const EntityAttribute &attribute = value.value();
            QString kind = attribute.type() == EntityAttribute::Type::Property ? "p" : "a";
            // The key of the table and the name of the value agree.
            if (value.key() != attribute.name()) {
                kind = "name mismatch";
            }
            // The text form alone would hide a wrong type: an integer 2 and the string "2" print
            // alike. The "?" makes such a value, or one that is not exportable, differ from the
            // expected line.
            if (!attribute.isExportable() || attribute.value().userType() != QMetaType::QString) {
                kind += "?";
            }
            lines << QStringLiteral("%1 %2 %3=%4")
                             .arg(entity.key().toString(), attribute.name(), kind, attribute.value().toString());
        }
    }
    // QHash iterates in no defined order, so only sorted lines can be compared. The sort is case
    // sensitive, so expected lists must put capitals first: "Korvo::Pen::Style::width" comes
    // before "Korvo::Pen::color".
    lines.sort();
    return lines;
}

} // namespace

class tst_UIReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readFile_data();
    void readFile();
    void secondFileAddsAndReplaces();
    void embeddedSection();
    void refusedSectionGivesTheStreamBack();
    void depthBound_data();
    void depthBound();
    void missingFile();
};

void tst_UIReader::readFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error"); // "*" for any non-empty text

    // The property names join the enclosing elements with "::", down to "A::B::C::D::deep" for
    // four levels. secondFileAddsAndReplaces() reads this fixture too and relies on the six values
    // of kA.
    QTest::newRow("attributes, nested properties, text, comments, prefixes")
            << "basic.ui.xml" << true
            << QStringList {
                   kA + " Korvo::coordinates p=100 200 -300 400",
                   kA + " Style::Font::family p=Deja & Vu",
                   kA + " Style::Pen::color p=#ff00ff00",
                   kA + " Style::Pen::width p=2",
                   kA + " kind a=box",
                   kA + " name a=first",
                   kB + " A::B::C::D::deep p=4",
               }
            << QString();
    QTest::newRow("entity without id stored under the null id")
            << "entity_without_id.ui.xml" << true
            << QStringList { kNull + " Korvo::coordinates p=1", kNull + " name a=anonymous" } << QString();
    QTest::newRow("malformed id read as the null id")
            << "malformed_id.ui.xml" << true << QStringList { kNull + " name a=x" } << QString();
    QTest::newRow("repeated id replaces without merging")
            << "repeated_id.ui.xml" << true << QStringList { kA + " second a=2" } << QString();
    QTest::newRow("same property twice in one entity: last wins")
            << "repeated_property.ui.xml" << true << QStringList { kA + " Style::Pen::color p=blue" } << QString();
    QTest::newRow("equal names under other elements and in other entities stay apart")
            << "shared_paths.ui.xml" << true
            << QStringList {
                   kA + " Korvo::Pen::Style::width p=1",
                   kA + " Korvo::Pen::color p=green",
                   kA + " Pen a=flat",
                   kA + " Style::Pen::color p=red",
                   kB + " Style::Pen::color p=blue",
                   kB + " Style::Pen::width p=3",
               }
            << QString();
    QTest::newRow("values outside any entity dropped")
            << "outside_entity.ui.xml" << true << QStringList { kA + " (empty)" } << QString();
    QTest::newRow("entity inside entity")
            << "entity_in_entity.ui.xml" << true << QStringList { kNull + " (empty)", kB + " inner a=1" } << QString();
    // The expected error is empty although reading fails: this refusal is reported through the
    // return value alone. The refused entity still leaves an empty table under kB.
    QTest::newRow("entity inside a nested element fails, earlier tables kept")
            << "entity_in_nested_element.ui.xml" << false << QStringList { kA + " kept a=1", kB + " (empty)" }
            << QString();
    QTest::newRow("UI element inside an entity is one more nested element")
            << "ui_inside_entity.ui.xml" << true
            << QStringList { kA + " kept a=1", kB + " UI::color p=x", kC + " (empty)" } << QString();
    QTest::newRow("other root element") << "wrong_root.ui.xml" << false << QStringList()
                                        << QStringLiteral("Error parsing XML");
    // Only the presence of a message is checked here, not its wording.
    QTest::newRow("truncated document fails, earlier tables kept")
            << "truncated.ui.xml" << false << QStringList { kA + " kept a=1" } << QStringLiteral("*");
}

void tst_UIReader::readFile()
{
    QFETCH(QString, fixture);
    QFETCH(bool, ok);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);

    const QString path = QFINDTESTDATA("data/" + fixture);
    // QFINDTESTDATA gives an empty string when the fixture is not found; stopping here keeps that
    // apart from a failure of the reader.
    QVERIFY(!path.isEmpty());

    UIReader reader;
    QCOMPARE(reader.readFile(path), ok);
    // Runs for the failing rows too, which is how "earlier tables kept" is verified.
    QCOMPARE(describe(reader.data()), expected);
    // Handed over as the tool does, without full names, the model gives the same tables.
    shared::VEModel model;
    model.setExtAttributes(reader.layoutData());
    QCOMPARE(describe(model.extAttributes()), expected);
    if (error == QLatin1String("*")) {
        QVERIFY(!reader.errorString().isEmpty());
    } else {
        QCOMPARE(reader.errorString(), error);
    }
}

// One reader takes two files in a row. The tables accumulate: kA stays from the first file, kB is
// replaced as a whole, so its "A::B::C::D::deep" is gone, and kC is new, which makes three. The
// metadata follows the latest file.
void tst_UIReader::secondFileAddsAndReplaces()
{
    UIReader reader;
    QVERIFY(reader.readFile(QFINDTESTDATA("data/basic.ui.xml")));
    QCOMPARE(reader.metaData().value("version").toString(), QStringLiteral("1.2"));
    QVERIFY(reader.readFile(QFINDTESTDATA("data/second_file.ui.xml")));
    QCOMPARE(reader.metaData().value("version").toString(), QStringLiteral("1.0"));

    QCOMPARE(reader.data().size(), 3);
    QCOMPARE(reader.entityData(QUuid(kA)).size(), 6);
    QCOMPARE(describe({ { QUuid(kB), reader.entityData(QUuid(kB)) } }), QStringList { kB + " replaced a=yes" });
    QCOMPARE(describe({ { QUuid(kC), reader.entityData(QUuid(kC)) } }), QStringList { kC + " added a=yes" });
    // Asking for an id that was never read gives an empty table.
    QVERIFY(reader.entityData(QUuid::createUuid()).isEmpty());
}

void tst_UIReader::embeddedSection()
{
    // The interface-view reader hands its own stream over at an embedded "UI" element.
    const QByteArray document = "<InterfaceView><Function/><UI><Entity id=\"" + kA.toUtf8()
            + "\"><Korvo coordinates=\"5 6\"/></Entity></UI><Connection id=\"after\"/></InterfaceView>";
    QXmlStreamReader stream(document);
    while (!stream.atEnd() && !(stream.isStartElement() && stream.name() == QLatin1String("UI"))) {
        stream.readNext();
    }
    // The loop also ends when the document runs out, so this confirms that it stopped on the "UI"
    // start tag, where readSection() is called.
    QVERIFY(stream.isStartElement());

    UIReader reader;
    QVERIFY(reader.readSection(stream));
    QCOMPARE(describe(reader.data()), QStringList { kA + " Korvo::coordinates p=5 6" });

    // The outer reader goes on right after the embedded element.
    QVERIFY(stream.isEndElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("UI"));
    // readNextStartElement() returns false when it meets the end of the enclosing element first.
    // Had the section stopped early, on the end tag of "Entity", this call would meet the end of
    // "UI" and fail instead of reaching "Connection".
    QVERIFY(stream.readNextStartElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("Connection"));
}

void tst_UIReader::refusedSectionGivesTheStreamBack()
{
    // An "Entity" inside a nested element fails the section part-way; the outer reader must
    // still get its stream back on the section's own end tag.
    const QByteArray document = "<InterfaceView><UI><A><B><Entity id=\"" + kA.toUtf8() + "\"/></B><C/></A><Entity id=\""
            + kB.toUtf8() + "\"/></UI><Connection/></InterfaceView>";
    QXmlStreamReader stream(document);
    while (!stream.atEnd() && !(stream.isStartElement() && stream.name() == QLatin1String("UI"))) {
        stream.readNext();
    }

    UIReader reader;
    QVERIFY(!reader.readSection(stream));
    // The entity that caused the refusal has an empty table, while kB, which follows it in the
    // same section, is absent: after the failure the rest is passed over without being stored.
    QCOMPARE(describe(reader.data()), QStringList { kA + " (empty)" });
    QVERIFY(stream.isEndElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("UI"));
    QVERIFY(stream.readNextStartElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("Connection"));
}

void tst_UIReader::depthBound_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("withAttributes");
    QTest::addColumn<bool>("ok");

    QTest::addColumn<QString>("error");

    const QString entryBound = QStringLiteral("Layout entries are nested deeper than %1 levels at line %2")
                                       .arg(UIReader::maxNestingLevel())
                                       .arg(UIReader::maxNestingLevel() + 3);
    QTest::newRow("at the bound") << UIReader::maxNestingLevel() << true << true << QString();
    // Without attributes there is no value to store, so this row shows that the depth of the
    // elements alone is enough for a refusal.
    QTest::newRow("one level deeper") << UIReader::maxNestingLevel() + 1 << false << false << entryBound;
    // The full name of a value this deep holds every name above it, so the bound stays; the
    // elements are refused before the reading, whose handlers would take the stack.
    QTest::newRow("20,000 levels, each with an attribute")
            << 20000 << true << false
            << QStringLiteral("Cannot read line %1: elements are nested deeper than %2 levels")
                       .arg(UIReader::maxNestingLevel() + 101)
                       .arg(UIReader::maxNestingLevel() + 100);
}

void tst_UIReader::depthBound()
{
    QFETCH(int, levels);
    QFETCH(bool, withAttributes);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    // One element per line inside one "Entity", which starts on line 2.
    QByteArray document = "<UI>\n<Entity id=\"" + kA.toUtf8() + "\">\n";
    for (int level = 0; level < levels; ++level) {
        // The line break after each start tag is what ties the depth to the reported line; the end
        // tags further down can share a line because they open nothing.
        document += withAttributes ? "<e a=\"1\">\n" : "<e>\n";
    }
    for (int level = 0; level < levels; ++level) {
        document += "</e>";
    }
    document += "</Entity></UI>\n";

    UIReader reader;
    QCOMPARE(reader.read(document), ok);
    if (ok) {
        // Each level adds one value with its own full name, such as "e::a", "e::e::a" and
        // "e::e::e::a" for three levels. Fewer entries than levels would mean that names collided
        // or values were lost.
        QCOMPARE(reader.entityData(QUuid(kA)).size(), levels);
    } else {
        QCOMPARE(reader.errorString(), error);
    }
}

void tst_UIReader::missingFile()
{
    UIReader reader;
    const QString path = QStringLiteral("/nonexistent/folder/interfaceview.ui.xml");
    QVERIFY(!reader.readFile(path));
    // Only the start of the message is compared, which leaves room for further text after the
    // path.
    QVERIFY(reader.errorString().startsWith(QStringLiteral("Can't open file ") + path));
    QVERIFY(reader.data().isEmpty());
    QCOMPARE(UIReader::filePathAttributeName(), QStringLiteral("UiFile"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_UIReader)

#include "tst_uireader.moc"
