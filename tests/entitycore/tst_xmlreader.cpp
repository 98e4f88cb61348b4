/*
 * Exercises an XML reader base class through a subclass that logs the tags handed to it and can
 * refuse one of them. The data-driven tests feed it byte arrays, files and devices, then compare
 * the return value, error text, tag log and metadata. Another test lets two readers share one
 * stream, and the last ones cover the static helpers that turn attributes into interface
 * parameters. The home and the library are set up once before the tests; the error hub is shared
 * by the whole process, so it is emptied before each test row.
 */
#include "entitycore/errorhub.h"
#include "entitycore/parameter.h"
#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"
#include "entitycore/xmlreader.h"
#include "testhome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

// Records every tag it is handed as "+name" / "-name"; refuses the tag named by failOn.
class RecordingReader : public shared::XmlReader
{
public:
    // The nested-section test passes "UI" here, so the same recorder can act as a reader for a
    // section of a larger document.
    explicit RecordingReader(const QString &rootName = QStringLiteral("Root"))
        : m_rootName(rootName)
    {
    }

    // The root's own opening tag is not handed over, so <Root/> leaves just "-Root" here.
    QStringList events;
    // Compared with the signed event: "+bad" refuses the opening tag of bad but would let its end
    // tag pass.
    QString failOn;
    // Also filled when an inner element has the root's name; the real root closes last and
    // overwrites it.
    QVariantMap metaDataAtRootClose;
    // Element whose whole content is handed to the nested reader.
    QString delegatedElement;
    // While this is null, delegatedElement has no effect. The nested reader must outlive the read,
    // because processTagOpen calls it in the middle of the stream.
    shared::XmlReader *nested = nullptr; // not owned
    // False both when the nested read failed and when the delegated element was never met.
    bool nestedResult = false;

protected:
    // Logs before it decides, so a refused tag is still the last entry in events.
    bool processTagOpen(QXmlStreamReader &xml) override
    {
        const QString event = QLatin1Char('+') + xml.name().toString();
        events.append(event);
        if (nested && xml.name() == delegatedElement) {
            // The nested reader consumes the stream up to and including the section's end tag, so
            // this reader's processTagClose never sees that tag. Passing its result on makes a
            // failed section stop the outer read as well; failOn is not consulted for a delegated
            // element.
            nestedResult = nested->readSection(xml);
            return nestedResult;
        }
        return event != failOn;
    }

    bool processTagClose(QXmlStreamReader &xml) override
    {
        const QString event = QLatin1Char('-') + xml.name().toString();
        events.append(event);
        if (xml.name() == m_rootName) {
            metaDataAtRootClose = metaData();
        }
        return event != failOn;
    }

    QString rootElementName() const override { return m_rootName; }

private:
    QString m_rootName;
};

// Turns a test row's map into the form addIfaceParameter takes, where the name stands both as the
// key and inside the attribute. The map's sorted order is lost in the hash, so the order of
// expected warnings cannot come from here.
QHash<QString, EntityAttribute> toAttributes(const QVariantMap &map)
{
    QHash<QString, EntityAttribute> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        result.insert(it.key(), EntityAttribute(it.key(), it.value(), EntityAttribute::Type::Attribute));
    }
    return result;
}

} // namespace

class tst_XmlReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void readBytes_data();
    void readBytes();
    void readFile_data();
    void readFile();
    void unreadableDevice();
    void nestedSectionHandedToAnotherReader();
    void attributes();
    void addIfaceParameter_data();
    void addIfaceParameter();

private:
    // A member rather than a local of initTestCase, so that the home lasts until the test object
    // is destroyed, after the last test.
    testsupport::TemporaryHome m_home;
};

void tst_XmlReader::initTestCase()
{
    // The name rules behind addIfaceParameter seed their list in the data folder, which the
    // test mode puts under the home: a home of this process's own.
    QVERIFY(m_home.isValid());
    // Has to precede initSharedLibrary(), or the library would start with the ordinary data
    // folder.
    shared::StandardPaths::setTestModeEnabled(true);
    shared::initSharedLibrary();
}

// Qt Test calls this before each data row too. addIfaceParameter compares the complete list of
// errors, so one left over from an earlier row would fail it.
void tst_XmlReader::init()
{
    shared::ErrorHub::clearErrors();
}

// Rows that fail before the root is accepted share one error text and leave events and metadata
// empty. Rows that fail later keep the metadata, because the root's attributes were read by then.
void tst_XmlReader::readBytes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QVariantMap>("metaData");

    const QVariantMap defaultMeta { { "version", "1.0" } };
    const QString parseError = QStringLiteral("Error parsing XML");

    QTest::newRow("empty root, version defaulted") << QByteArray("<?xml version=\"1.0\"?>\n<Root/>") << QString()
                                                   << true << QString() << QStringList { "-Root" } << defaultMeta;
    // Attributes are stored under their local name, so x:name becomes "name". The namespace
    // declaration itself gives no entry, which leaves three.
    QTest::newRow("root attributes kept, version given")
            << QByteArray("<Root version=\"2.5\" x:name=\"a\" xmlns:x=\"urn:x\" count=\"3\"></Root>") << QString()
            << true << QString() << QStringList { "-Root" }
            << QVariantMap { { "version", "2.5" }, { "name", "a" }, { "count", "3" } };
    QTest::newRow("children handed over, text and comments skipped")
            << QByteArray("<Root><a>text<!-- c --><b/></a><?pi x?><c/></Root>") << QString() << true << QString()
            << QStringList { "+a", "+b", "-b", "-a", "+c", "-c", "-Root" } << defaultMeta;
    // The end of the read goes by depth, not by name: the inner Root is logged like any other
    // element, and b after it is still read.
    QTest::newRow("nested element named like the root does not end the read")
            << QByteArray("<Root><Root><a/></Root><b/></Root>") << QString() << true << QString()
            << QStringList { "+Root", "+a", "-a", "-Root", "+b", "-b", "-Root" } << defaultMeta;
    // The tail is not well-formed, so success shows that nothing past the root's end tag is
    // parsed.
    QTest::newRow("garbage after the root is not read")
            << QByteArray("<Root><a/></Root><<garbage") << QString() << true << QString()
            << QStringList { "+a", "-a", "-Root" } << defaultMeta;

    // The first element decides; a matching Root further in does not help.
    QTest::newRow("wrong root") << QByteArray("<Other><Root/></Other>") << QString() << false << parseError
                                << QStringList() << QVariantMap();
    QTest::newRow("root name in other letter case")
            << QByteArray("<root/>") << QString() << false << parseError << QStringList() << QVariantMap();
    // After the XML declaration the reader expects the root at once, and even a comment there
    // counts as a parse error.
    QTest::newRow("comment before the root") << QByteArray("<?xml version=\"1.0\"?>\n<!-- note -->\n<Root/>")
                                             << QString() << false << parseError << QStringList() << QVariantMap();
    // The read ends at the DTD, so the root and its entity reference are not reached.
    QTest::newRow("DTD before the root") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
            "<Root>&e;</Root>") << QString()
                                         << false << parseError << QStringList() << QVariantMap();
    QTest::newRow("empty bytes") << QByteArray() << QString() << false << parseError << QStringList() << QVariantMap();
    // This text and the one for mismatched tags are QXmlStreamReader's own messages, unlike the
    // reader's "Error parsing XML" above.
    QTest::newRow("truncated inside the root")
            << QByteArray("<Root><a>") << QString() << false << QStringLiteral("Premature end of document.")
            << QStringList { "+a" } << defaultMeta;
    QTest::newRow("mismatched end tag") << QByteArray("<Root><a></b></Root>") << QString() << false
                                        << QStringLiteral("Opening and ending tag mismatch.") << QStringList { "+a" }
                                        << defaultMeta;
    QTest::newRow("start handler refuses: read stops, error text untouched")
            << QByteArray("<Root><a/><bad/><c/></Root>") << QStringLiteral("+bad") << false << QString()
            << QStringList { "+a", "-a", "+bad" } << defaultMeta;
    QTest::newRow("end handler refuses the root's end tag")
            << QByteArray("<Root><a/></Root>") << QStringLiteral("-Root") << false << QString()
            << QStringList { "+a", "-a", "-Root" } << defaultMeta;
}

void tst_XmlReader::readBytes()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, failOn);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QFETCH(QStringList, events);
    QFETCH(QVariantMap, metaData);

    RecordingReader reader;
    reader.failOn = failOn;
    QCOMPARE(reader.read(document), result);
    QCOMPARE(reader.errorString(), error);
    QCOMPARE(reader.events, events);
    QCOMPARE(reader.metaData(), metaData);
    // Bytes have no path; file() is set by readFile, as the file test checks.
    QVERIFY(reader.file().isEmpty());
    // Rows that stop before the root's end tag never take the snapshot, and the row with an inner
    // Root logs "-Root" twice; both kinds are left out.
    if (events.endsWith(QStringLiteral("-Root")) && events.count(QStringLiteral("-Root")) == 1) {
        // The handler of the root's end tag already sees the root's attributes.
        QCOMPARE(reader.metaDataAtRootClose, metaData);
    }
}

// Apart from missing.xml, each entry named here must be one that readFile creates.
void tst_XmlReader::readFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("result");

    QTest::newRow("existing file") << QStringLiteral("doc.xml") << true;
    QTest::newRow("missing file") << QStringLiteral("missing.xml") << false;
    QTest::newRow("folder where the file should be") << QStringLiteral("folder.xml") << false;
    QTest::newRow("link to the file") << QStringLiteral("link.xml") << true;
    // Opening one would wait for a writer.
    QTest::newRow("named pipe where the file should be") << QStringLiteral("pipe.xml") << false;
}

void tst_XmlReader::readFile()
{
    QFETCH(QString, entry);
    QFETCH(bool, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile doc(dir.filePath(QStringLiteral("doc.xml")));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.write("<Root version=\"3\"><a/></Root>\n");
    // Closed before reading, as written data may still sit in the QFile buffer.
    doc.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    // The target is relative, so it is resolved from the folder of the link and not from the
    // working directory.
    QVERIFY(QFile::link(QStringLiteral("doc.xml"), dir.filePath(QStringLiteral("link.xml"))));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.xml"))).constData(), 0600), 0);

    const QString path = dir.filePath(entry);
    RecordingReader reader;
    QCOMPARE(reader.readFile(path), result);
    // The path is remembered even when opening fails.
    QCOMPARE(reader.file(), path);
    if (result) {
        QCOMPARE(reader.events, QStringList({ "+a", "-a", "-Root" }));
        QCOMPARE(reader.metaData().value(QStringLiteral("version")).toString(), QStringLiteral("3"));
        QVERIFY(reader.errorString().isEmpty());
    } else {
        QVERIFY(reader.events.isEmpty());
        // Just the prefix is compared; what follows depends on the kind of failure and on the
        // system.
        QVERIFY2(reader.errorString().startsWith(QStringLiteral("Can't open file %1: ").arg(path)),
                qPrintable(reader.errorString()));
    }
}

void tst_XmlReader::unreadableDevice()
{
    const QString expected = QStringLiteral("Can't read device");

    RecordingReader reader;
    // The cast selects the device overload; a bare nullptr could also convert to a QByteArray.
    QVERIFY(!reader.read(static_cast<QIODevice *>(nullptr)));
    QCOMPARE(reader.errorString(), expected);

    QByteArray bytes("<Root/>");
    QBuffer closed(&bytes);
    // Each case has its own reader, so an error text kept from the case before cannot make it
    // pass.
    RecordingReader closedReader;
    QVERIFY(!closedReader.read(&closed));
    QCOMPARE(closedReader.errorString(), expected);

    QBuffer writeOnly(&bytes);
    // Unlike a QFile, a QBuffer opened write-only is not truncated, so bytes still holds <Root/>
    // for the readable case below.
    QVERIFY(writeOnly.open(QIODevice::WriteOnly));
    RecordingReader writeOnlyReader;
    QVERIFY(!writeOnlyReader.read(&writeOnly));
    QCOMPARE(writeOnlyReader.errorString(), expected);

    // A readable device is read and left open.
    QBuffer readable(&bytes);
    QVERIFY(readable.open(QIODevice::ReadOnly));
    RecordingReader readableReader;
    QVERIFY(readableReader.read(&readable));
    QVERIFY(readable.isOpen());
}

void tst_XmlReader::nestedSectionHandedToAnotherReader()
{
    // Given a document whose "UI" element is read by a second reader from the same stream
    RecordingReader nested(QStringLiteral("UI"));
    RecordingReader outer;
    outer.nested = &nested;
    outer.delegatedElement = QStringLiteral("UI");

    const QByteArray document("<Root version=\"2\"><a/><UI kind=\"layout\"><Root/><e/></UI><b/></Root>trailing<");
    // When the outer reader reads it
    QVERIFY(outer.read(document));

    // Then the nested reader got the section with its own metadata, and the outer one goes on
    // after the section and still ends at its own root's end tag
    QVERIFY(outer.nestedResult);
    // There is "-UI" but no "+UI": the outer reader had already taken the opening tag when it
    // handed the stream over. The inner Root is an ordinary element to this reader.
    QCOMPARE(nested.events, QStringList({ "+Root", "-Root", "+e", "-e", "-UI" }));
    // Version is the default 1.0 and not the outer root's 2, so the two readers do not share
    // metadata.
    QCOMPARE(nested.metaData(), QVariantMap({ { "version", "1.0" }, { "kind", "layout" } }));
    // The counterpart: "+UI" without "-UI", and nothing from inside the section.
    QCOMPARE(outer.events, QStringList({ "+a", "-a", "+UI", "+b", "-b", "-Root" }));
    QCOMPARE(outer.metaData().value(QStringLiteral("version")).toString(), QStringLiteral("2"));
}

void tst_XmlReader::attributes()
{
    QXmlStreamReader xml(QByteArray("<e xmlns:p=\"urn:p\" p:name=\"Fn1\" count=\"3\" empty=\"\"/>"));
    // Moves the reader onto the element; before that, xml.attributes() would be empty.
    QVERIFY(xml.readNextStartElement());

    const QHash<QString, EntityAttribute> attrs = shared::XmlReader::attributes(xml.attributes());
    // Three and not four, since xmlns:p is a namespace declaration and not an attribute.
    QCOMPARE(attrs.size(), 3);
    QCOMPARE(attrs.value(QStringLiteral("name")),
            EntityAttribute("name", QStringLiteral("Fn1"), EntityAttribute::Type::Attribute));
    const EntityAttribute count = attrs.value(QStringLiteral("count"));
    // Values stay text; "3" is not turned into a number.
    QCOMPARE(count.value().userType(), int(QMetaType::QString));
    QCOMPARE(count.value().toString(), QStringLiteral("3"));
    QVERIFY(count.isAttribute());
    QVERIFY(count.isExportable());
    // A null and an empty QString compare equal, so this holds for either form of the empty value.
    QCOMPARE(attrs.value(QStringLiteral("empty")).value(), QVariant(QString()));
}

// Enum values travel through the table as int and are cast back in the test.
void tst_XmlReader::addIfaceParameter_data()
{
    QTest::addColumn<QVariantMap>("attrs");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("warnings");

    const int in = int(shared::InterfaceParameter::Direction::IN);
    const int out = int(shared::InterfaceParameter::Direction::OUT);
    const int other = int(shared::BasicParameter::Type::Other);

    QTest::newRow("no attributes gives the defaults")
            << QVariantMap() << out << "IfaceParam" << QString() << other << "NATIVE" << QStringList();
    QTest::newRow("name, type and encoding")
            << QVariantMap { { "name", "speed" }, { "type", "MyInt" }, { "encoding", "UPER" } } << in << "speed"
            << "MyInt" << other << "UPER" << QStringList();
    // The kind follows from the type name alone; MyInt in the row above stays Other.
    QTest::newRow("type Timer sets the kind")
            << QVariantMap { { "name", "t" }, { "type", "Timer" } } << in << "t" << "Timer"
            << int(shared::BasicParameter::Type::Timer) << "NATIVE" << QStringList();
    // Kept as read, so that a file is written back as it was; whoever reads it warns.
    QTest::newRow("a name the rules refuse is kept as read")
            << QVariantMap { { "name", "1st" }, { "type", "T" } } << out << "1st" << "T" << other << "NATIVE"
            << QStringList();
    // Keys are matched with their letter case, so "Name" does not replace the value of "name" and
    // the result is still "p".
    QTest::newRow("unknown and wrongly cased keys warn, one each")
            << QVariantMap { { "name", "p" }, { "Name", "q" }, { "unit", "ms" } } << in << "p" << QString() << other
            << "NATIVE"
            << QStringList { "Interface Parameter - unknown attribute: Name",
                   "Interface Parameter - unknown attribute: unit" };
}

void tst_XmlReader::addIfaceParameter()
{
    QFETCH(QVariantMap, attrs);
    QFETCH(int, direction);
    QFETCH(QString, name);
    QFETCH(QString, typeName);
    QFETCH(int, kind);
    QFETCH(QString, encoding);
    QFETCH(QStringList, warnings);

    const shared::InterfaceParameter param = shared::XmlReader::addIfaceParameter(
            toAttributes(attrs), static_cast<shared::InterfaceParameter::Direction>(direction));
    QCOMPARE(param.name(), name);
    QCOMPARE(param.paramTypeName(), typeName);
    QCOMPARE(int(param.paramType()), kind);
    QCOMPARE(param.encoding(), encoding);
    QCOMPARE(int(param.direction()), direction);

    // The whole list is compared, so rows with no expected warnings also prove that none was
    // raised.
    QCOMPARE(shared::ErrorHub::errorDescriptions(), warnings);
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        QCOMPARE(item.type, shared::ErrorItem::Warning);
        // Attributes carry no position in a file, and the warnings report line -1.
        QCOMPARE(item.line, -1);
    }
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_XmlReader)

#include "tst_xmlreader.moc"
