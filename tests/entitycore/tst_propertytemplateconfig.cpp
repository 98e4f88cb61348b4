/*
 * Loads sets of property templates from real files in temporary folders and checks what ends up in
 * them. A config gets a system file and a seed for the custom file; init() takes the custom path,
 * reads both and merges them with the system definitions first. Tests then compare the ordered
 * names, where a null object stands for the whole set, and the messages gathered in ErrorHub.
 * ErrorHub is shared by the whole process and must be cleared between tests, while each test
 * builds its own config.
 */
#include "fifoprobe.h"
#include "filecontent.h"
#include "entitycore/errorhub.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "testdefinitions.h"
#include "testentity.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

using testsupport::TestConfig;
using testsupport::TestEntity;
using Scope = testsupport::TestScopes::Scope;

namespace {

// In the order in which a load lists them, since the tests compare whole lists and not sets. They
// come before the custom names.
const QStringList kSystemNames { "name", "kind", "is_type", "instance_of", "Korvo::coordinates" };
// The custom fixture without its repeat of "is_type" and its second "period".
const QStringList kCustomNames { "language", "period", "layer" };

// Reads the names in list order and takes no ownership of the templates.
QStringList names(const QList<shared::PropertyTemplate *> &templates)
{
    QStringList result;
    for (const shared::PropertyTemplate *t : templates) {
        result.append(t->name());
    }
    return result;
}

} // namespace

// Besides the tests, Qt Test calls two slots by their reserved names: initTestCase() once at the
// start, and init() before each test and each row of a table. This init() is not the config's
// function of the same name.
class tst_PropertyTemplateConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void missingCustomFileIsSeeded();
    void customFileProblems_data();
    void customFileProblems();
    void systemFileProblems_data();
    void systemFileProblems();
    void wideEncodings_data();
    void wideEncodings();
    void undeclaredPrefix_data();
    void undeclaredPrefix();
    void reinitReplacesTheSet();
    void lookups();
    void lookupsFollowRenames();
    void parseAttributesList();
    void initFromData();

private:
    // Paths of the fixtures, set once in initTestCase(). Tests that need to change a file work on
    // a copy in their own temporary folder, so the fixtures stay as they are.
    QString m_system;
    QString m_customSeed;
};

void tst_PropertyTemplateConfig::initTestCase()
{
    // QFINDTESTDATA gives an empty text when the file is not found. The checks below then fail
    // here, and Qt Test skips the remaining tests instead of reporting follow-up failures from
    // each.
    m_system = QFINDTESTDATA("data/system_attributes.xml");
    m_customSeed = QFINDTESTDATA("data/custom_attributes.xml");
    QVERIFY(!m_system.isEmpty());
    QVERIFY(!m_customSeed.isEmpty());
}

void tst_PropertyTemplateConfig::init()
{
    // Without this, a message left by one row would still be counted in the next, where exactly
    // one is expected.
    shared::ErrorHub::clearErrors();
}

void tst_PropertyTemplateConfig::missingCustomFileIsSeeded()
{
    // Given no custom file, in a folder that does not exist yet
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString customPath = dir.filePath(QStringLiteral("user/default_attributes.xml"));
    TestConfig config(m_system, m_customSeed);

    // When the set is loaded
    config.init(customPath);

    // Then the custom file is a copy of the built-in one
    QVERIFY(QFile::exists(customPath));
    // Compared byte for byte: the seed is copied, not parsed and written again.
    QCOMPARE(testsupport::readAll(customPath), testsupport::readAll(m_customSeed));
    QCOMPARE(config.configPath(), customPath);
    QVERIFY2(!shared::ErrorHub::hasErrors(), qPrintable(shared::ErrorHub::errorDescriptions().join('\n')));

    // and the set holds the system definitions, then the custom ones not yet defined
    const QList<shared::PropertyTemplate *> all = config.propertyTemplatesForObject(nullptr);
    QCOMPARE(names(all), kSystemNames + kCustomNames);
    for (const shared::PropertyTemplate *t : all) {
        // The flag follows the file a definition came from, so the custom ones in the same list
        // must not carry it.
        QCOMPARE(t->isSystem(), kSystemNames.contains(t->name()));
    }
    // A repeated system name keeps the system definition; a repeated custom name the first one.
    QVERIFY(config.propertyTemplateForObject(nullptr, QStringLiteral("is_type"))->label().isEmpty());
    QCOMPARE(config.propertyTemplateForObject(nullptr, QStringLiteral("period"))->label(),
            QStringLiteral("Period (in ms)"));

    // An edited custom file is kept on the next load.
    QVERIFY(testsupport::writeFile(customPath,
            "<Attrs><Attr name=\"own\"><Type><Integer defaultValue=\"3\"/></Type></Attr>"
            "<Attr name=\"name\"><Type><Integer/></Type></Attr></Attrs>"));
    config.init(customPath);
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)), kSystemNames + QStringList { "own" });
    QCOMPARE(config.propertyTemplateForObject(nullptr, QStringLiteral("own"))->defaultValue(), QVariant(3));
}

void tst_PropertyTemplateConfig::customFileProblems_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("pathTaken");
    // init()'s result: false when the file is there but cannot be read or parsed.
    QTest::addColumn<bool>("usable");
    // The custom definitions in force: none, or the built-in ones.
    QTest::addColumn<QStringList>("customNames");
    QTest::addColumn<QString>("warning");

    // "%1" is replaced by the custom path in the test body. Just the start of the message is
    // compared, as the rest is the reason given by the parser or the system.
    QTest::newRow("malformed custom file")
            << "malformed" << true << false << QStringList() << "Can't parse file: %1 - line 5, column 0: ";
    QTest::newRow("custom file with an entity expansion bomb")
            << "entity" << true << false << QStringList() << "Can't parse file: %1 - line ";
    // A well-formed file without definitions is a valid choice of the user: init() succeeds and
    // reports nothing. The empty file in the next row gives the same set but counts as a failure.
    QTest::newRow("custom file without definitions") << "none" << true << true << QStringList() << QString();
    // Read as "no definitions", it would strip every object's custom attributes.
    QTest::newRow("empty custom file") << "empty" << true << false << QStringList()
                                       << "Can't parse file: %1 - the file is empty";
    QTest::newRow("folder where the custom file should be")
            << "folder" << true << false << QStringList() << "Can't open file: %1 - ";
    // Opened, it would block until some process wrote to it.
    QTest::newRow("named pipe where the custom file should be")
            << "pipe" << true << false << QStringList() << "Can't open file: %1 - Not a regular file";
    // The link is the user's: a copy made in its place would replace it.
    QTest::newRow("link to no file where the custom file should be")
            << "dangling link" << true << false << QStringList() << "Can't open file: %1 - No such file or directory";
    // The one row in which init() does not take the new path. The built-in definitions stand in
    // for the file, and this counts as success without a message.
    QTest::newRow("custom file that cannot be created") << "uncreatable" << false << true << kCustomNames << QString();
}

void tst_PropertyTemplateConfig::customFileProblems()
{
    QFETCH(QString, setup);
    QFETCH(bool, pathTaken);
    QFETCH(bool, usable);
    QFETCH(QStringList, customNames);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString customPath = dir.filePath(QStringLiteral("custom.xml"));
    // Declared out here so that the probe lives until the end of the test and can be asked after
    // the load whether the pipe was opened.
    std::unique_ptr<testsupport::FifoProbe> pipe;
    if (setup == QLatin1String("malformed")) {
        QVERIFY(QFile::copy(QFINDTESTDATA("data/malformed_attributes.xml"), customPath));
    } else if (setup == QLatin1String("entity")) {
        QVERIFY(QFile::copy(QFINDTESTDATA("data/entity_expansion_attributes.xml"), customPath));
    } else if (setup == QLatin1String("none")) {
        QVERIFY(testsupport::writeFile(customPath, "<Attrs version=\"1.0\"/>\n"));
    } else if (setup == QLatin1String("empty")) {
        QVERIFY(testsupport::writeFile(customPath, QByteArray()));
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("custom.xml")));
    } else if (setup == QLatin1String("pipe")) {
        pipe = std::make_unique<testsupport::FifoProbe>(customPath);
        QVERIFY(pipe->isMade());
    } else if (setup == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing/custom.xml")), customPath));
    } else {
        // A plain file stands where the custom file's folder should be.
        QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral("blocker")), "x"));
        // The path leads through a plain file, so neither its folder nor the file can be created.
        customPath = dir.filePath(QStringLiteral("blocker/custom.xml"));
    }

    // Given a set loaded before with a good custom file
    TestConfig config(m_system, m_customSeed);
    const QString previousPath = dir.filePath(QStringLiteral("previous.xml"));
    QVERIFY(config.init(previousPath));
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)), kSystemNames + kCustomNames);
    // The count of messages further down must cover the second load alone.
    shared::ErrorHub::clearErrors();

    // When the custom file cannot be used, the system definitions are still loaded
    QCOMPARE(config.init(customPath), usable);
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)), kSystemNames + customNames);
    // An unusable file still becomes the config's path as long as something stands there; the
    // earlier path is kept just when the new file cannot be created.
    QCOMPARE(config.configPath(), pathTaken ? customPath : previousPath);
    if (pipe) {
        QVERIFY(!pipe->wasOpened());
    }
    if (setup == QLatin1String("dangling link")) {
        // The link still points to its missing target, so no seed copy was put in its place.
        QCOMPARE(QFileInfo(customPath).symLinkTarget(), dir.filePath(QStringLiteral("missing/custom.xml")));
    }

    if (warning.isEmpty()) {
        QVERIFY2(!shared::ErrorHub::hasErrors(), qPrintable(shared::ErrorHub::errorDescriptions().join('\n')));
    } else {
        // the reason is a warning, as the attribute-definition editor shows it
        const QList<shared::ErrorItem> &errors = shared::ErrorHub::errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().type, shared::ErrorItem::Warning);
        QVERIFY2(
                errors.first().description.startsWith(warning.arg(customPath)), qPrintable(errors.first().description));
        // The path is part of the description; the separate file name stays empty and the line
        // stays at -1, even when the text itself names a line.
        QVERIFY(errors.first().fileName.isEmpty());
        QCOMPARE(errors.first().line, -1);
    }
}

void tst_PropertyTemplateConfig::systemFileProblems_data()
{
    QTest::addColumn<QString>("systemFile");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");

    // Line and column read -1 and the reason is empty because the parser had nothing to report.
    // The next row gives the same text for a file that parses but defines nothing: for the system
    // file both are errors, whereas a custom file may be without definitions.
    QTest::newRow("empty system file") << QFINDTESTDATA("data/empty_attributes.xml") << int(shared::ErrorItem::Error)
                                       << "Can't load system attributes: -1:-1 => ";
    QTest::newRow("system file without definitions")
            << QFINDTESTDATA("data/no_definitions.xml") << int(shared::ErrorItem::Error)
            << "Can't load system attributes: -1:-1 => ";
    QTest::newRow("malformed system file")
            << QFINDTESTDATA("data/malformed_attributes.xml") << int(shared::ErrorItem::Error)
            << "Can't load system attributes: 5:0 => Premature end of document.";
    // A system file that cannot be opened is a warning, unlike one that opens but gives no
    // definitions, which is an error.
    QTest::newRow("missing system file") << "/nonexistent/system.xml" << int(shared::ErrorItem::Warning)
                                         << "Can't open file: /nonexistent/system.xml - ";
}

void tst_PropertyTemplateConfig::systemFileProblems()
{
    QFETCH(QString, systemFile);
    QFETCH(int, kind);
    QFETCH(QString, description);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestConfig config(systemFile, m_customSeed);
    // The custom path does not exist yet, so the seed is copied there and supplies the definitions
    // that follow.
    config.init(dir.filePath(QStringLiteral("custom.xml")));

    // The custom definitions are still merged, "is_type" now among them.
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)),
            QStringList({ "language", "is_type", "period", "layer" }));
    for (const shared::PropertyTemplate *t : config.propertyTemplatesForObject(nullptr)) {
        QVERIFY(!t->isSystem());
    }

    const QList<shared::ErrorItem> &errors = shared::ErrorHub::errors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(int(errors.first().type), kind);
    QVERIFY2(errors.first().description.startsWith(description), qPrintable(errors.first().description));
    // Errors are compared in full. The warning ends in the system's own reason, so for it the
    // start has to do.
    if (kind == shared::ErrorItem::Error) {
        QCOMPARE(errors.first().description, description);
    }
    QCOMPARE(errors.first().line, -1);
}

void tst_PropertyTemplateConfig::wideEncodings_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE");
    QTest::newRow("UTF-32LE") << QByteArray("UTF-32LE");
    QTest::newRow("UTF-32BE") << QByteArray("UTF-32BE");
}

// Both files saved with a byte-order mark in a wide encoding, as editors on other systems save
// "Unicode": the same set as from UTF-8, and nothing reported.
void tst_PropertyTemplateConfig::wideEncodings()
{
    QFETCH(QByteArray, encoding);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto convert = [&](const QString &from, const QString &to) {
        // With this flag the codec writes no byte-order mark of its own. The mark is put in front
        // of the text instead, so each encoding gets exactly one.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = QChar(QChar::ByteOrderMark) + QString::fromUtf8(testsupport::readAll(from));
        return testsupport::writeFile(
                to, QTextCodec::codecForName(encoding)->fromUnicode(text.constData(), text.size(), &state));
    };
    const QString system = dir.filePath(QStringLiteral("system.xml"));
    const QString custom = dir.filePath(QStringLiteral("custom.xml"));
    QVERIFY(convert(m_system, system));
    QVERIFY(convert(m_customSeed, custom));

    // The custom file is already there, so the seed is not used and both files read are in the
    // wide encoding.
    TestConfig config(system, m_customSeed);
    config.init(custom);
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)), kSystemNames + kCustomNames);
    // Comparing the list with an empty one, instead of asking for its size, makes a failure print
    // the messages.
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
}

void tst_PropertyTemplateConfig::undeclaredPrefix_data()
{
    QTest::addColumn<bool>("asSystemFile");
    QTest::addColumn<QStringList>("expected");

    const QStringList prefixed { "hinted", "plain" };
    // As the system file it is followed by the seeded custom names, "is_type" included, since no
    // system definition hides it now. As the custom file it replaces the seed, so just its own two
    // names follow the system ones.
    QTest::newRow("system file") << true << prefixed + QStringList({ "language", "is_type", "period", "layer" });
    QTest::newRow("custom file") << false << kSystemNames + prefixed;
}

// An attribute with a prefix that no namespace declares is an ordinary attribute.
void tst_PropertyTemplateConfig::undeclaredPrefix()
{
    QFETCH(bool, asSystemFile);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString prefixed = QFINDTESTDATA("data/prefixed_attributes.xml");
    const QString customPath = dir.filePath(QStringLiteral("custom.xml"));
    // Copied before init(), which would otherwise find no file and put the seed there.
    if (!asSystemFile) {
        QVERIFY(QFile::copy(prefixed, customPath));
    }
    TestConfig config(asSystemFile ? prefixed : m_system, m_customSeed);
    config.init(customPath);

    QVERIFY2(!shared::ErrorHub::hasErrors(), qPrintable(shared::ErrorHub::errorDescriptions().join('\n')));
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)), expected);
    QCOMPARE(config.propertyTemplateForObject(nullptr, QStringLiteral("hinted"))->isSystem(), asSystemFile);
}

void tst_PropertyTemplateConfig::reinitReplacesTheSet()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString systemPath = dir.filePath(QStringLiteral("system.xml"));
    QVERIFY(QFile::copy(m_system, systemPath));
    TestConfig config(systemPath, m_customSeed);
    const QString customPath = dir.filePath(QStringLiteral("custom.xml"));
    config.init(customPath);
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)), kSystemNames + kCustomNames);

    // The system file is read again on every load.
    QFile::remove(systemPath);
    QVERIFY(testsupport::writeFile(systemPath, "<Attrs><Attr name=\"only\"><Type><String/></Type></Attr></Attrs>"));
    // Same config and same custom path: the custom file made by the first load is read again.
    // "is_type" now shows up among its names because the new system file no longer defines it.
    config.init(customPath);
    QCOMPARE(names(config.propertyTemplatesForObject(nullptr)),
            QStringList({ "only", "language", "is_type", "period", "layer" }));
    QVERIFY(config.propertyTemplateForObject(nullptr, QStringLiteral("only"))->isSystem());
}

void tst_PropertyTemplateConfig::lookups()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestConfig config(m_system, m_customSeed);

    // An empty set finds nothing.
    TestEntity function(Scope::Function);
    // Before init() the config holds no definitions, and lookups must cope with that: the list is
    // empty and the test for a name is false.
    QVERIFY(config.propertyTemplatesForObject(nullptr).isEmpty());
    QVERIFY(!config.hasPropertyTemplateForObject(&function, QStringLiteral("name")));

    config.init(dir.filePath(QStringLiteral("custom.xml")));

    // Scopes decide, attribute validators do not: "instance_of" and "language" are listed for a
    // function type as well.
    function.setEntityAttribute(QStringLiteral("is_type"), QStringLiteral("YES"));
    QCOMPARE(names(config.propertyTemplatesForObject(&function)),
            QStringList({ "name", "is_type", "instance_of", "Korvo::coordinates", "language" }));
    TestEntity iface(Scope::Provided_Interface);
    QCOMPARE(names(config.propertyTemplatesForObject(&iface)),
            QStringList({ "name", "kind", "Korvo::coordinates", "period", "layer" }));
    // An object of scope None matches no limited definition, which leaves the ones that apply
    // everywhere.
    TestEntity other(Scope::None);
    QCOMPARE(names(config.propertyTemplatesForObject(&other)), QStringList({ "name", "Korvo::coordinates" }));

    // A null object skips the scope check, so "kind" is found. For the function object the same
    // name is refused because of its scope, and the pointer form of the lookup gives null.
    QVERIFY(config.hasPropertyTemplateForObject(nullptr, QStringLiteral("kind")));
    QVERIFY(!config.hasPropertyTemplateForObject(&function, QStringLiteral("kind")));
    QVERIFY(config.propertyTemplateForObject(&function, QStringLiteral("kind")) == nullptr);
    // Names are matched with their letter case.
    QVERIFY(!config.hasPropertyTemplateForObject(&iface, QStringLiteral("Kind")));
    shared::PropertyTemplate *kind = config.propertyTemplateForObject(&iface, QStringLiteral("kind"));
    QVERIFY(kind);
    QCOMPARE(kind->defaultValue(), QVariant(QStringLiteral("Sporadic")));
}

void tst_PropertyTemplateConfig::lookupsFollowRenames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestConfig config(m_system, m_customSeed);
    config.init(dir.filePath(QStringLiteral("custom.xml")));
    TestEntity iface(Scope::Provided_Interface);
    // Both pointers lead into the config's own set, so changes made through them are changes to
    // the definitions being looked up. The config keeps ownership.
    shared::PropertyTemplate *kind = config.propertyTemplateForObject(&iface, QStringLiteral("kind"));
    shared::PropertyTemplate *period = config.propertyTemplateForObject(&iface, QStringLiteral("period"));
    QVERIFY(kind);
    QVERIFY(period);

    // A definition renamed in place (as the attribute editor does) answers to its new name only.
    kind->setName(QStringLiteral("mode"));
    QVERIFY(config.propertyTemplateForObject(&iface, QStringLiteral("kind")) == nullptr);
    QCOMPARE(config.propertyTemplateForObject(&iface, QStringLiteral("mode")), kind);

    // Two of one name: the earlier in the list wins, whichever was renamed last.
    period->setName(QStringLiteral("mode"));
    QCOMPARE(config.propertyTemplateForObject(&iface, QStringLiteral("mode")), kind);
    // Giving the name back leaves "period" as the one "mode". A lookup that remembered earlier
    // answers would still return the other definition here.
    kind->setName(QStringLiteral("kind"));
    QCOMPARE(config.propertyTemplateForObject(&iface, QStringLiteral("mode")), period);
    QCOMPARE(config.propertyTemplateForObject(&iface, QStringLiteral("kind")), kind);
    QVERIFY(!config.hasPropertyTemplateForObject(&iface, QStringLiteral("period")));

    // Read again from a definition of another name.
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<Attr name=\"rate\"><Type><Integer/></Type></Attr>")));
    // The template is refilled in place and keeps its position in the set, but now answers to
    // "rate". The new definition names no scopes, so the interface object still finds it.
    period->initFromXml(document.documentElement());
    QCOMPARE(config.propertyTemplateForObject(&iface, QStringLiteral("rate")), period);
    QVERIFY(!config.hasPropertyTemplateForObject(&iface, QStringLiteral("mode")));

    // A new set is looked up afresh.
    config.initFromData(QStringLiteral("<Attrs><Attr name=\"mode\"><Type><String/></Type></Attr></Attrs>"));
    shared::PropertyTemplate *mode = config.propertyTemplateForObject(&iface, QStringLiteral("mode"));
    QVERIFY(mode);
    QCOMPARE(config.propertyTemplatesForObject(nullptr).constFirst(), mode);
    QVERIFY(config.propertyTemplateForObject(&iface, QStringLiteral("kind")) == nullptr);
}

void tst_PropertyTemplateConfig::parseAttributesList()
{
    // init() is not called: parsing a text does not need a loaded set.
    TestConfig config(m_system, m_customSeed);

    // Whatever the document element; other children and refused elements are skipped.
    const QList<shared::PropertyTemplate *> parsed = config.parseAttributesList(
            QStringLiteral("<Definitions><Attr name=\"a\"><Type><String/></Type></Attr><Other name=\"b\"/>"
                           "<Attr label=\"no name\"/><attr name=\"c\"/><Attr name=\"d\"/></Definitions>"));
    QCOMPARE(names(parsed), QStringList({ "a", "d" }));
    // The templates returned here belong to the caller, unlike those from the lookups.
    qDeleteAll(parsed);

    QString message;
    int line = -1;
    int column = -1;
    const QList<shared::PropertyTemplate *> broken = config.parseAttributesList(
            QStringLiteral("<Attrs>\n<Attr name=\"a\">\n</Attrs>"), &message, &line, &column);
    QVERIFY(broken.isEmpty());
    QCOMPARE(line, 3);
    QVERIFY(column > 0);
    QVERIFY(!message.isEmpty());
    // The out-parameters are optional.
    QVERIFY(config.parseAttributesList(QStringLiteral("<Attrs")).isEmpty());
}

void tst_PropertyTemplateConfig::initFromData()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestConfig config(m_system, m_customSeed);
    const QString customPath = dir.filePath(QStringLiteral("custom.xml"));
    config.init(customPath);

    // The text becomes the whole set: neither system nor earlier custom definitions remain. "kind"
    // is also a system name, but this one does not count as a system definition, and the config's
    // path stays as init() left it.
    config.initFromData(QStringLiteral("<Attrs><Attr name=\"kind\"><Type><String/></Type></Attr></Attrs>"));
    const QList<shared::PropertyTemplate *> all = config.propertyTemplatesForObject(nullptr);
    QCOMPARE(names(all), QStringList({ "kind" }));
    QVERIFY(!all.first()->isSystem());
    QCOMPARE(config.configPath(), customPath);

    // Broken text empties the set instead of keeping the previous one. Unlike init(), this reports
    // nothing to ErrorHub.
    config.initFromData(QStringLiteral("<Attrs"));
    QVERIFY(config.propertyTemplatesForObject(nullptr).isEmpty());
    QVERIFY(!shared::ErrorHub::hasErrors());
}

// No display is needed, since the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(tst_PropertyTemplateConfig)

#include "tst_propertytemplateconfig.moc"
