/*
 * Exports the layout values of a small object tree to XML through the deployed layout template and
 * reads them back with UIReader to see that nothing is lost or added. The tree is built once and
 * shared by the tests, while the template files are deployed afresh before each of them. Both
 * sides of a comparison are reduced to sorted text lines, one from the objects filtered by the
 * property configuration, the other from the reader's table. Further tests cover the template
 * embedded in another one, an empty object list and a missing template.
 */
#include "testhome.h"
#include "templating/uiexporter.h"

#include "exportcountingobject.h"
#include "filecontent.h"
#include "testpropertytemplateconfig.h"

#include "ivfiles/uireader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using templating::ObjectsExporter;
using templating::UIExporter;
using testsupport::writeFile;

namespace {

const QString kBuiltInTemplates = QStringLiteral(":/defaults/templating/xml_templates");

// One line per value: its name, "a" or "p" for attribute or property, and its text; sorted.
using Values = QStringList;

// Values are compared as text, so the number 2.5 and the string "2.5" count as equal:
// Style::Pen::width gives "Style::Pen::width p=2.5". The a or p still catches an attribute that
// comes back as a property.
QString line(const EntityAttribute &attribute)
{
    return attribute.name() + (attribute.isProperty() ? " p=" : " a=") + attribute.value().toString();
}

// Builds the expected side from the live object. An attribute counts as layout only if the
// configuration has a definition for it on this object and that definition exports to the group
// "UI"; one without a definition is left out.
Values layoutValues(const shared::PropertyTemplateConfig &config, const shared::VEObject *object)
{
    Values values;
    const auto attributes = object->entityAttributes();
    for (const EntityAttribute &attribute : attributes) {
        const auto definition = config.propertyTemplateForObject(object, attribute.name());
        if (definition && definition->exportGroupName() == QLatin1String("UI")) {
            values << line(attribute);
        }
    }
    values.sort();
    return values;
}

Values readValues(const QHash<QString, EntityAttribute> &table)
{
    Values values;
    for (const EntityAttribute &attribute : table) {
        values << line(attribute);
    }
    // QHash iterates in no fixed order, so without sorting equal tables could compare as
    // different.
    values.sort();
    return values;
}

} // namespace

class tst_UIExporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void paths();
    void roundTrip();
    void embeddedInAnotherTemplate();
    void noObjects();
    void withoutLayoutTemplate();

private:
    testsupport::TemporaryHome m_home;
    QString m_dataDir;
    TestPropertyTemplateConfig m_config { kTestDefinitions };
    QObject m_objects;
    QList<shared::VEObject *> m_all; // in an order that lists children before parents
};

// Runs once, before the first init(). The data directory has to exist under the temporary home
// because templates are deployed below it.
void tst_UIExporter::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_dataDir = m_home.filePath(QStringLiteral(".local/share/QtProject/QtCreator"));
    QVERIFY(QDir().mkpath(m_dataDir));

    // A function with an interface and a nested function with its own interface, and a
    // connection; the values include some that would break a careless XML writer.
    auto function = new ExportCountingObject(&m_objects);
    auto iface = new ExportCountingObject(function);
    auto nested = new ExportCountingObject(function);
    auto nestedIface = new ExportCountingObject(nested);
    auto connection = new ExportCountingObject(&m_objects);

    function->setEntityAttribute(QStringLiteral("name"), QStringLiteral("not layout"));
    function->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1000 -2000 30000 40000"));
    function->setEntityProperty(QStringLiteral("Style::Pen::color"), QStringLiteral("#ff102030"));
    function->setEntityProperty(QStringLiteral("Style::Pen::width"), 2.5);
    // The literal &amp; must come back as those five characters, which fails if the writer skips
    // escaping or the reader unescapes twice.
    function->setEntityProperty(
            QStringLiteral("Style::Font::family"), QStringLiteral("Q\"uote' <tag> & &amp; \u00fc\u4e2d"));
    function->setEntityAttribute(QStringLiteral("zoom"), 150);
    function->setEntityProperty(QStringLiteral("Other::value"), QStringLiteral("not layout"));
    iface->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1000 1500"));
    // Combines a name of several :: levels with a value that would close its attribute and open a
    // new element if written unescaped.
    nested->setEntityProperty(QStringLiteral("A::B::C::D::deep"), QStringLiteral("\"><Entity id=\"x\"/>"));
    // An empty value checks that a property that is set but blank is told apart from one that is
    // absent.
    nested->setEntityProperty(QStringLiteral("Korvo::RootCoordinates"), QString());
    nestedIface->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1 2"));
    connection->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1 2 3 4 5 6"));
    // The same attribute holds a number on the function and a bool here, so its text is "150"
    // there and "true" here.
    connection->setEntityAttribute(QStringLiteral("zoom"), true);

    // Keep function at index 3: roundTrip() picks it by position to check that its name was not
    // exported.
    m_all = { nestedIface, iface, connection, function, nested };
}

// Runs before each test. Overwriting brings back the layout template that withoutLayoutTemplate()
// deletes, so the tests do not depend on their order.
void tst_UIExporter::init()
{
    UIExporter exporter(&m_config);
    exporter.ensureDefaultTemplatesDeployed(kBuiltInTemplates, ObjectsExporter::RolloutDefaultsPolicy::Overwrite);
}

void tst_UIExporter::paths()
{
    UIExporter exporter(&m_config);
    const QString expected = m_dataDir + QStringLiteral("/export_templates/aadl_xml/style.tmplt");
    QCOMPARE(exporter.defaultTemplatePath(), expected);
    QCOMPARE(exporter.groupName(m_all.first()), QStringLiteral("Entities"));

    // The shipped layout template is what deployment puts there.
    QFile deployed(expected);
    QFile shipped(kBuiltInTemplates + QStringLiteral("/style.tmplt"));
    QVERIFY(deployed.open(QIODevice::ReadOnly));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(deployed.readAll(), shipped.readAll());
}

void tst_UIExporter::roundTrip()
{
    // Given the objects' layout values exported through the shipped layout template...
    UIExporter exporter(&m_config);
    const QString path = QDir(m_home.path()).filePath(QStringLiteral("interfaceview.ui.xml"));
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QVERIFY(exporter.exportData(exporter.collectObjects(m_all), QString(), &out));
    // QSaveFile puts the content under its final name only on commit, so the reader has to wait
    // for this.
    QVERIFY(out.commit());

    // ...when the layout file is read back...
    shared::UIReader reader;
    QVERIFY2(reader.readFile(path), qPrintable(reader.errorString()));

    // ...then every object has its layout values back under their names, and nothing else.
    QCOMPARE(reader.data().size(), m_all.size());
    for (const shared::VEObject *object : qAsConst(m_all)) {
        QCOMPARE(readValues(reader.entityData(object->id())), layoutValues(m_config, object));
    }
    // Checked separately because a configuration that put name into the "UI" group would change
    // both sides of the comparison above alike.
    QVERIFY(!reader.entityData(m_all.at(3)->id()).contains(QStringLiteral("name")));
}

void tst_UIExporter::embeddedInAnotherTemplate()
{
    // A root template of the same folder may embed the layout data; the names that the
    // layout template uses internally must not clash with the includer's.
    UIExporter exporter(&m_config);
    const QString folder = QFileInfo(exporter.defaultTemplatePath()).absolutePath();
    // The loop variable uiNode is the includer's own name. With the one function "f" the output
    // starts with <InterfaceView><F n="f"/>, followed by the layout data and <After/>.
    QVERIFY(writeFile(folder + QStringLiteral("/embedding.tmplt"),
            "<InterfaceView>{% for uiNode in Functions %}<F n=\"{{ uiNode }}\"/>{% endfor %}"
            "{% include \"style.tmplt\" %}<After/></InterfaceView>"));

    QHash<QString, QVariant> content = exporter.collectObjects(m_all);
    content.insert(QStringLiteral("Functions"), QVariantList { QStringLiteral("f") });
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(exporter.exportData(content, folder + QStringLiteral("/embedding.tmplt"), &buffer));

    QXmlStreamReader stream(buffer.data());
    QVERIFY(stream.readNextStartElement());
    // The first call enters InterfaceView, the second its child F.
    QVERIFY(stream.readNextStartElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("F"));
    // Moves to the end of F; otherwise the next call would meet that end tag and return false
    // instead of reaching UI.
    stream.skipCurrentElement();
    QVERIFY(stream.readNextStartElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("UI"));

    shared::UIReader reader;
    // The stream already stands on the UI start tag. The section reader must stop at the matching
    // end tag, which the step to After below confirms.
    QVERIFY(reader.readSection(stream));
    QCOMPARE(reader.data().size(), m_all.size());
    for (const shared::VEObject *object : qAsConst(m_all)) {
        QCOMPARE(readValues(reader.entityData(object->id())), layoutValues(m_config, object));
    }
    QVERIFY(stream.readNextStartElement());
    QCOMPARE(stream.name().toString(), QStringLiteral("After"));
}

void tst_UIExporter::noObjects()
{
    UIExporter exporter(&m_config);
    QBuffer buffer;
    // Opened for both directions because the same buffer is read back after the export.
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QVERIFY(exporter.exportData(exporter.collectObjects(QList<shared::VEObject *>()), QString(), &buffer));
    // Writing leaves the position at the end, where the reader would find no data.
    buffer.seek(0);
    shared::UIReader reader;
    QVERIFY2(reader.read(&buffer), qPrintable(reader.errorString()));
    QVERIFY(reader.data().isEmpty());
}

// A failed export must report false, log a warning and leave an existing target file as it was.
void tst_UIExporter::withoutLayoutTemplate()
{
    UIExporter exporter(&m_config);
    QVERIFY(QFile::remove(exporter.defaultTemplatePath()));

    const QString path = QDir(m_home.path()).filePath(QStringLiteral("kept.ui.xml"));
    QVERIFY(writeFile(path, "previous"));
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    // Has to be registered before the export; the test also fails if no matching warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("style.tmplt"));
    QVERIFY(!exporter.exportData(exporter.collectObjects(m_all), QString(), &out));
    // Drops the temporary output, so the file that already has the final name is not replaced.
    out.cancelWriting();

    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("previous"));
}

QTEST_GUILESS_MAIN(tst_UIExporter)

#include "tst_uiexporter.moc"
