/*
 * Checks the XML that IVXMLWriter produces from a model through its deployed templates. Most tests
 * build objects with a ViewBuilder, load them into a model, flatten that with inOrder() and export
 * to a buffer or a file, then compare the text or parse it again. The tests share one temporary
 * home with the template folder in it, and two of them delete a template there. This works because
 * each test makes its own writer, which deploys the built-in templates again, so a template has to
 * be removed after the writer is made.
 */
#include "templating/ivxmlwriter.h"

#include "filecontent.h"

#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"

#include "entitycore/errorhub.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace ivm;
using Context = QHash<QString, QVariant>;

using testsupport::readAll;
using testsupport::writeFile;

namespace {

// The sequence comes from objectsOrder(), with objects() used only to look up each id. The tests
// that expect elements in insertion order depend on this.
QList<shared::VEObject *> inOrder(const IVModel &model)
{
    QList<shared::VEObject *> objects;
    for (const shared::Id &id : model.objectsOrder()) {
        objects.append(model.objects().value(id));
    }
    return objects;
}

// Reads to the end and returns an empty string for well-formed text. The loop also ends on a
// syntax error, because atEnd() turns true then. Only the syntax is checked, not which elements
// are present.
QString xmlError(const QByteArray &text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return reader.hasError() ? reader.errorString() : QString();
}

} // namespace

// Qt Test runs the slots in the order of declaration. deployment() comes first because it wants a
// home in which no writer has been made yet.
class tst_IVXMLWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void deployment();
    void rootTemplate_data();
    void rootTemplate();
    void writtenElements();
    void listTemplates_data();
    void listTemplates();
    void hostileValues();
    void charactersXmlCannotCarry();
    void failedRenderingKeepsTheFile();
    void missingFolder();
    void sameModelTwiceSameBytes();

private:
    QTemporaryDir m_home;
    // Path of the deployed templates without a trailing slash, set once in initTestCase().
    QString m_templates;
};

void tst_IVXMLWriter::initTestCase()
{
    QVERIFY(m_home.isValid());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("definitions")));
    // The data folder (export templates) under this home, not under the definitions' one.
    testsupport::useHomeFolder(m_home.path());
    shared::StandardPaths::setTestModeEnabled(false);
    // Spelled out from the home folder instead of being asked from the writer, so that
    // deployment() compares the writer's paths with an independent value.
    const QString dataDir = QDir::home().filePath(QStringLiteral(".local/share/QtProject/QtCreator"));
    QVERIFY(QDir().mkpath(dataDir));
    m_templates = dataDir + QStringLiteral("/export_templates/aadl_xml");
}

void tst_IVXMLWriter::init()
{
    // The error list is shared by the whole process. missingFolder() expects exactly one entry, so
    // errors left by an earlier test would break it.
    shared::ErrorHub::clearErrors();
}

void tst_IVXMLWriter::deployment()
{
    // Given: a fresh home. When: a writer is made. Then: every built-in template is there.
    IVXMLWriter writer;
    QCOMPARE(writer.defaultTemplatePath(), m_templates + QStringLiteral("/interfaceview.tmplt"));
    QCOMPARE(IVXMLWriter::templatePath(QStringLiteral("function")), m_templates + QStringLiteral("/function.tmplt"));
    const QStringList builtIn = QDir(QStringLiteral(":/defaults/templating/xml_templates")).entryList(QDir::Files);
    // A lower bound, so that an empty or unreadable resource folder cannot let the loop below pass
    // without checking anything.
    QVERIFY(builtIn.size() >= 16);
    for (const QString &name : builtIn) {
        QVERIFY2(QFile::exists(m_templates + QLatin1Char('/') + name), qPrintable(name));
    }

    // An edited built-in template comes back with the next writer; a file of the user stays.
    const QString root = writer.defaultTemplatePath();
    // Has to be read before the file is overwritten, as it is the reference for what the second
    // writer restores.
    const QByteArray original = readAll(root);
    QVERIFY(writeFile(root, "edited"));
    QVERIFY(writeFile(m_templates + QStringLiteral("/mine.tmplt"), "mine"));
    IVXMLWriter second;
    QCOMPARE(readAll(root), original);
    QCOMPARE(readAll(m_templates + QStringLiteral("/mine.tmplt")), QByteArray("mine"));
}

void tst_IVXMLWriter::rootTemplate_data()
{
    QTest::addColumn<Context>("context");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no keys") << Context() << "<InterfaceView version=\"1.3\">\n</InterfaceView>";
    QTest::newRow("layout file named") << Context {
        { QStringLiteral("UiFile"), QStringLiteral("interfaceview.ui.xml") }
    } << "<InterfaceView version=\"1.3\" UiFile=\"interfaceview.ui.xml\">\n</InterfaceView>";
    // The keys are given out of order, and a hash would not keep their order anyway, so the
    // attribute order in the expected text can only come from the template. Keys and attributes
    // differ in name: Asn1FileName with "a" becomes asn1file="a". The empty Functions list adds no
    // element.
    QTest::newRow("every root key, in the file's order")
            << Context { { QStringLiteral("reviewsURL"), QStringLiteral("r") },
                   { QStringLiteral("UiFile"), QStringLiteral("u") },
                   { QStringLiteral("ProjectName"), QStringLiteral("p") },
                   { QStringLiteral("requirementsURL"), QStringLiteral("q") },
                   { QStringLiteral("Asn1FileName"), QStringLiteral("a") },
                   { QStringLiteral("MscFileName"), QStringLiteral("m") },
                   { QStringLiteral("creatorHash"), QStringLiteral("c") },
                   { QStringLiteral("modifierHash"), QStringLiteral("h") },
                   { QStringLiteral("Functions"), QVariantList() } }
            << "<InterfaceView version=\"1.3\" projectName=\"p\" asn1file=\"a\" mscfile=\"m\" UiFile=\"u\" "
               "creatorHash=\"c\" modifierHash=\"h\" requirementsURL=\"q\" reviewsURL=\"r\">\n</InterfaceView>";
}

void tst_IVXMLWriter::rootTemplate()
{
    QFETCH(Context, context);
    QFETCH(QString, expected);
    IVXMLWriter writer;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The empty template path selects the default root template, whose version is 1.3 in the
    // expected texts.
    QVERIFY(writer.exportData(context, QString(), &out));
    QCOMPARE(QString::fromUtf8(out.data()), expected);

    // The embedding root with a layout file named needs no layout template.
    QFile::remove(m_templates + QStringLiteral("/style.tmplt"));
    QBuffer ui;
    ui.open(QIODevice::WriteOnly);
    QVERIFY(writer.exportData({ { QStringLiteral("UiFile"), QStringLiteral("x") } },
            IVXMLWriter::templatePath(QStringLiteral("interfaceview.ui")), &ui));
    // This root has version 1.2, and the layout file name given in the context does not appear in
    // the output.
    QCOMPARE(ui.data(), QByteArray("<InterfaceView version=\"1.2\">\n</InterfaceView>"));
}

void tst_IVXMLWriter::writtenElements()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunction *outer = builder.function(QStringLiteral("Outer"));
    IVFunction *inner = builder.function(QStringLiteral("Inner"), outer);
    IVFunctionType *type = builder.functionType(QStringLiteral("Kind"), outer);
    // Made as "out" with a parameter x, but expected below as "in" without a parameter and with
    // Korvo::InheritPI set: once connected, the required interface follows the provided one.
    IVInterface *ri = builder.ri(inner, QStringLiteral("out"), QStringLiteral("Sporadic"),
            { shared::InterfaceParameter(QStringLiteral("x"), shared::BasicParameter::Other, QStringLiteral("T-Int"),
                    QStringLiteral("NATIVE"), shared::InterfaceParameter::OUT) });
    IVInterface *pi = builder.pi(outer, QStringLiteral("in"));
    // Runs from the inner function's required interface to the provided interface of the function
    // around it, so the connection is written inside Outer and not at the top level.
    IVConnection *nested = builder.connect(ri, pi, outer);
    // The same empty attribute is set on a connection and on a function. The connection drops it,
    // whereas the function is expected to write remark="".
    nested->setEntityAttribute(QStringLiteral("remark"), QString());
    inner->setEntityAttribute(QStringLiteral("remark"), QString());
    inner->addContextParam(shared::ContextParameter(QStringLiteral("tick")));
    auto reference = new IVArchetypeReference(inner, QStringLiteral("Lib"), QStringLiteral("Fn"));
    // The child link places the reference inside Inner, while the call after it hands the object
    // to the builder for loading.
    inner->addChild(reference);
    builder.add(reference);
    IVFunction *ref = builder.function(QStringLiteral("Ref"));
    // With this attribute set, only the id and reference="true" are written; neither the name nor
    // the interface "hidden" may appear in the text.
    ref->setEntityAttribute(QStringLiteral("reference"), true);
    builder.pi(ref, QStringLiteral("hidden"));
    Q_UNUSED(type)
    builder.load(model);

    IVXMLWriter writer;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(writer.exportObjects(inOrder(model), &out));

    // Nested types before nested functions, a timer without value, a connection without its
    // empty attribute, an empty line before an archetype reference, a reference written alone.
    const auto id = [](const shared::VEObject *object) { return object->id().toString(QUuid::WithBraces); };
    // Shared by both interfaces. It continues an open start tag right after the name, hence the
    // leading space, and closes that tag at the end.
    const QString iface =
            QStringLiteral(" kind=\"Sporadic\" enable_multicast=\"false\" layer=\"default\" miat=\"0\" priority=\"1\" "
                           "queue_size=\"1\" stack_size=\"50\" wcet=\"0\">\n");
    // Used twice, for Inner and for Outer. In both it follows the function's other contents,
    // except that Inner's archetype reference comes after it.
    const QString impl = QStringLiteral("    <Implementations>\n        <Implementation name=\"default\" "
                                        "language=\"SDL\"/>\n    </Implementations>\n");
    // The comparison is exact, including indentation and line breaks, so a change of whitespace in
    // a template fails here too. Only the ids vary from run to run, and they are taken from the
    // objects.
    const QString expected = QStringLiteral("<InterfaceView version=\"1.3\">\n") + "<Function id=\"" + id(outer)
            + "\" name=\"Outer\" is_type=\"NO\" language=\"SDL\" default_implementation=\"default\">\n"
            + "<Provided_Interface id=\"" + id(pi) + "\" name=\"in\"" + iface + "</Provided_Interface>\n"
            + "<Function id=\"" + id(type) + "\" name=\"Kind\" is_type=\"YES\" type_language=\"SDL\">\n</Function>\n"
            + "<Function id=\"" + id(inner)
            + "\" name=\"Inner\" is_type=\"NO\" language=\"SDL\" default_implementation=\"default\" remark=\"\">\n"
            + "    <ContextParameter name=\"tick\" type=\"Timer\" value=\"\"/>\n" + "<Required_Interface id=\"" + id(ri)
            + "\" name=\"in\"" + iface + "    <Property name=\"Korvo::InheritPI\" value=\"true\"/>\n"
            + "    <Property name=\"Korvo::Autonamed\" value=\"true\"/>\n</Required_Interface>\n" + impl
            + "\n<ArchetypeReference archetype_library=\"Lib\" archetype_function=\"Fn\"/>\n</Function>\n"
            + "<Connection id=\"" + id(nested) + "\">\n" + "    <Source iface_id=\"" + id(ri)
            + "\" func_name=\"Inner\" ri_name=\"in\" />\n" + "    <Target iface_id=\"" + id(pi)
            + "\" func_name=\"Outer\" pi_name=\"in\" />\n</Connection>\n" + impl + "</Function>\n" + "<Function id=\""
            + id(ref) + "\" reference=\"true\" />\n</InterfaceView>";
    QCOMPARE(QString::fromUtf8(out.data()), expected);
}

void tst_IVXMLWriter::listTemplates_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("interfacesAlone");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("children");

    // The template name doubles as the name of the data row.
    const auto row = [](const char *name, bool alone, const char *root, const QStringList &children) {
        QTest::newRow(name) << QString::fromLatin1(name) << alone << QString::fromLatin1(root) << children;
    };
    // One entry each for S, T and U. Their interfaces are nested inside them and do not count as
    // children of the root.
    row("functions", false, "Functions", { "Function", "Function", "Function" });
    // Follows the order of the exported list: p1 is provided, r1 and r2 are required.
    row("interfaces", true, "Interfaces", { "Provided_Interface", "Required_Interface", "Required_Interface" });
    // The model holds two connections, r2 to p1 and r1 to p1. The second belongs to the group, so
    // only one is expected here.
    row("connections", false, "Connections", { "Connection" });
    row("connectiongroups", false, "ConnectionGroups", { "ConnectionGroup" });
    row("comments", false, "Comments", { "Comment" });
    // Two entries, because a layer with is_visible set to false is written like a visible one.
    row("layers", false, "Layers", { "Layer", "Layer" });
    row("archetypeLibraryReferences", false, "ArchetypeLibraryReferences", { "ArchetypeLibraryReference" });
}

void tst_IVXMLWriter::listTemplates()
{
    QFETCH(QString, templateName);
    QFETCH(bool, interfacesAlone);
    QFETCH(QString, root);
    QFETCH(QStringList, children);

    // Given: one top-level object or more of every kind, a grouped connection among them.
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunction *s = builder.function(QStringLiteral("S"));
    IVFunction *t = builder.function(QStringLiteral("T"));
    builder.function(QStringLiteral("U"));
    IVInterface *r1 = builder.ri(s, QStringLiteral("r1"));
    IVInterface *r2 = builder.ri(s, QStringLiteral("r2"));
    IVInterface *p1 = builder.pi(t, QStringLiteral("p1"));
    builder.connect(r2, p1);
    // A connection group joins two interface groups, so one is needed on each side before the
    // group itself can be made.
    IVInterfaceGroup *onS = builder.interfaceGroup(s, QStringLiteral("bundle"), { r1 });
    IVInterfaceGroup *onT = builder.interfaceGroup(t, QStringLiteral("bundle"), { p1 });
    auto group = new IVConnectionGroup(QStringLiteral("bundle"), onS, onT, {});
    builder.add(group);
    IVConnection *grouped = builder.connect(r1, p1);
    // The connection is tied to its group twice, by the group's name in this attribute and by the
    // call after it.
    grouped->setEntityAttribute(QStringLiteral("group_name"), QStringLiteral("bundle"));
    group->addGroupedConnection(grouped);
    auto comment = new IVComment;
    comment->setEntityAttribute(QStringLiteral("name"), QStringLiteral("note"));
    builder.add(comment);
    builder.load(model);
    // The layers and the library reference are never loaded into the model, so this object owns
    // them and deletes them when the test ends.
    QObject owner;
    auto shown = new IVConnectionLayerType(&owner);
    shown->rename(QStringLiteral("shown"));
    auto hidden = new IVConnectionLayerType(&owner);
    hidden->rename(QStringLiteral("hidden"));
    hidden->setEntityAttribute(QStringLiteral("is_visible"), false);
    auto library = new IVArchetypeLibraryReference(QStringLiteral("Lib"), QStringLiteral("lib.xml"), &owner);

    QList<shared::VEObject *> objects;
    if (interfacesAlone) {
        // Interfaces whose function is not exported with them.
        objects = { p1, r1, r2 };
    } else {
        objects = inOrder(model);
        // Appended by hand because they are not part of the model and inOrder() cannot return
        // them.
        objects << shown << hidden << library;
    }

    // When: the list template renders them. Then: its root holds one element per item.
    IVXMLWriter writer;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(writer.exportObjects(objects, &out, nullptr, IVXMLWriter::templatePath(templateName)));
    // Checked before the elements are counted, since readNextStartElement() returns false on a
    // syntax error just as it does at the end of the list.
    QCOMPARE(xmlError(out.data()), QString());
    QXmlStreamReader reader(out.data());
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), root);
    QStringList written;
    while (reader.readNextStartElement()) {
        written.append(reader.name().toString());
        // Jumps to the matching end tag, so the loop sees direct children only. Without it the
        // walk would descend into each element.
        reader.skipCurrentElement();
    }
    QCOMPARE(written, children);
}

void tst_IVXMLWriter::hostileValues()
{
    // Given: names and values that a careless writer would break the file with.
    const QString hostile = QStringLiteral("a\"b'c<d>e&f&amp;g \u00fc\u4e2d");
    const QString multiLine = QStringLiteral("first\nsecond\r\n\tthird");
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunction *fn = builder.function(QStringLiteral("F"));
    fn->setEntityAttribute(QStringLiteral("remark"), hostile);
    // The hostile text serves as the property's name here and the text of several lines as its
    // value, so both places are covered.
    fn->setEntityProperty(hostile, multiLine);
    auto comment = new IVComment;
    comment->setEntityAttribute(QStringLiteral("name"), QString(multiLine + hostile));
    builder.add(comment);
    builder.load(model);

    const QString path = m_home.filePath(QStringLiteral("hostile.xml"));
    IVXMLWriter writer;
    QVERIFY(writer.exportObjectsSilently(inOrder(model), path));
    const QByteArray written = readAll(path);
    QCOMPARE(xmlError(written), QString());
    // An XML parser turns a raw line break inside an attribute into a space. The break survives
    // reading only if it is written as a character reference.
    QVERIFY(written.contains("&#10;"));

    // Then: the values read back unchanged, line breaks included.
    QStringList values;
    QXmlStreamReader reader(written);
    // readNextStartElement() returns false at every closing tag, not just at the end of the file.
    // The atEnd() test keeps the walk going, so that it also reaches elements that follow a closed
    // one.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (reader.isStartElement()) {
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                values.append(attribute.value().toString());
            }
        }
        if (!reader.isStartElement()) {
            reader.readNext();
        }
    }
    // The text contains a literal "&amp;" next to a plain "&". Both must come back as they were,
    // which fails if an ampersand is left unescaped or escaped twice.
    QVERIFY(values.contains(hostile));
    QVERIFY(values.contains(multiLine));
    QVERIFY(values.contains(QString(multiLine + hostile)));
}

void tst_IVXMLWriter::charactersXmlCannotCarry()
{
    // Given: a comment pasted with control characters, which XML has no way to write, not
    // even as character references.
    const QString pasted = QStringLiteral("a\u0001b\u000bc\u000cd\u001fe\uffff f\u007fg\U0001F600");
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    auto comment = new IVComment;
    comment->setEntityAttribute(QStringLiteral("name"), pasted);
    builder.add(comment);
    builder.load(model);

    // When: it is saved. Then: the file can still be read, each such character marked by the
    // replacement character and everything else kept.
    const QString path = m_home.filePath(QStringLiteral("pasted.xml"));
    IVXMLWriter writer;
    QVERIFY(writer.exportObjectsSilently(inOrder(model), path));
    const QByteArray written = readAll(path);
    QCOMPARE(xmlError(written), QString());
    QXmlStreamReader reader(written);
    QVERIFY(reader.readNextStartElement());
    // The first start element is the root and the second its first child, which is the comment, as
    // the model holds nothing else.
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name(), QStringLiteral("Comment"));
    QCOMPARE(reader.attributes().value(QStringLiteral("name")).toString(),
            QStringLiteral("a\ufffdb\ufffdc\ufffdd\ufffde\ufffd f\u007fg\U0001F600"));
}

void tst_IVXMLWriter::failedRenderingKeepsTheFile()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    builder.function(QStringLiteral("F"));
    builder.load(model);
    const QString path = m_home.filePath(QStringLiteral("kept.xml"));
    // Gives the target a known content, so that a truncated, partly written or deleted file would
    // be noticed.
    QVERIFY(writeFile(path, "previous content"));

    // A deployed fragment that is missing makes the rendering fail half-way.
    IVXMLWriter writer;
    // The model contains a function, so the rendering needs this fragment. It is deleted after the
    // writer is made, as the writer would otherwise put it back.
    QVERIFY(QFile::remove(IVXMLWriter::templatePath(QStringLiteral("function"))));
    QSignalSpy exported(&writer, &IVXMLWriter::exported);
    QVERIFY(!writer.exportObjectsSilently(inOrder(model), path));
    // The old content survives only if the target is left alone until the rendering has succeeded.
    QCOMPARE(readAll(path), QByteArray("previous content"));
    // The signal belongs to finished exports; here the failure shows in the return value and in
    // the error list.
    QVERIFY(exported.isEmpty());
    QVERIFY(!shared::ErrorHub::errors().isEmpty());
    QCOMPARE(shared::ErrorHub::errors().first().type, shared::ErrorItem::Error);

    // An empty path is refused quietly.
    shared::ErrorHub::clearErrors();
    // Also returns false, but adds no error. The list is cleared first because the failed export
    // above has left entries in it.
    QVERIFY(!writer.exportObjectsSilently(inOrder(model), QString()));
    QVERIFY(shared::ErrorHub::errors().isEmpty());
}

void tst_IVXMLWriter::missingFolder()
{
    IVXMLWriter writer;
    const QString path = m_home.filePath(QStringLiteral("no/such/folder/out.xml"));
    // The log line carries the error text as it stands, not as a quoted string.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Can't open device for writing: [^\"]+$")));
    // An empty object list is enough, since the export already fails when the file is opened. The
    // warning announced above must really arrive, otherwise Qt Test fails the test.
    QVERIFY(!writer.exportObjectsSilently({}, path));
    QCOMPARE(shared::ErrorHub::errors().size(), 1);
    QCOMPARE(shared::ErrorHub::errors().first().type, shared::ErrorItem::Error);
    QVERIFY(!shared::ErrorHub::errors().first().description.isEmpty());
    // The failed export must not leave a file behind, nor create the folders on the way to it.
    QVERIFY(!QFile::exists(path));
}

void tst_IVXMLWriter::sameModelTwiceSameBytes()
{
    // Given: many top-level objects of every group, a connection group among them.
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    QList<IVFunction *> functions;
    // With twenty functions, an order taken from a hash would hardly match the insertion order by
    // chance. Each gets one provided and one required interface for the chain of connections
    // below.
    for (int i = 0; i < 20; ++i) {
        IVFunction *fn = builder.function(QStringLiteral("F%1").arg(i));
        builder.pi(fn, QStringLiteral("p"));
        builder.ri(fn, QStringLiteral("r"));
        functions.append(fn);
    }
    IVFunction *s = builder.function(QStringLiteral("S"));
    IVFunction *t = builder.function(QStringLiteral("T"));
    IVInterface *r1 = builder.ri(s, QStringLiteral("r1"));
    IVInterface *p1 = builder.pi(t, QStringLiteral("p1"));
    IVInterfaceGroup *onS = builder.interfaceGroup(s, QStringLiteral("bundle"), { r1 });
    IVInterfaceGroup *onT = builder.interfaceGroup(t, QStringLiteral("bundle"), { p1 });
    auto group = new IVConnectionGroup(QStringLiteral("bundle"), onS, onT, {});
    builder.add(group);
    IVConnection *grouped = builder.connect(r1, p1);
    grouped->setEntityAttribute(QStringLiteral("group_name"), QStringLiteral("bundle"));
    group->addGroupedConnection(grouped);
    // Links each function to the next, from F0 to F1 up to F18 to F19, which makes 19 connections.
    // Testing i + 1 keeps the second index inside the list.
    for (int i = 0; i + 1 < functions.size(); ++i) {
        builder.connect(functions.at(i)->ris().first(), functions.at(i + 1)->pis().first());
    }
    for (int i = 0; i < 5; ++i) {
        auto comment = new IVComment;
        comment->setEntityAttribute(QStringLiteral("name"), QStringLiteral("note %1").arg(i));
        builder.add(comment);
    }
    builder.load(model);

    const QString first = m_home.filePath(QStringLiteral("first.xml"));
    const QString second = m_home.filePath(QStringLiteral("second.xml"));
    IVXMLWriter writer;
    QVERIFY(writer.exportObjectsSilently(inOrder(model), first));
    // The list is built anew from the model, so the order delivered by inOrder() has to be
    // repeatable as well as the rendering.
    QVERIFY(writer.exportObjectsSilently(inOrder(model), second));
    const QByteArray text = readAll(first);
    QCOMPARE(readAll(second), text);

    // Top-level elements in insertion order; the grouped connection only inside its group.
    int last = -1;
    for (IVFunction *fn : qAsConst(functions)) {
        const int at = text.indexOf(fn->id().toString(QUuid::WithBraces).toLatin1());
        // A missing id gives -1, which also fails for the first function because last starts at
        // -1. Otherwise each id has to appear further on in the text than the one before.
        QVERIFY(at > last);
        last = at;
    }
    // Exactly one occurrence: the grouped connection is neither lost nor written a second time
    // among the plain connections.
    QCOMPARE(text.count(grouped->id().toString(QUuid::WithBraces).toLatin1()), 1);
    const int groupAt = text.indexOf("<ConnectionGroup");
    QVERIFY(groupAt > 0);
    // Together with the single occurrence, this shows that the connection was not written before
    // the group begins.
    QVERIFY(text.indexOf(grouped->id().toString(QUuid::WithBraces).toLatin1()) > groupAt);
}

// Only a core application is created, as the tests use no windows.
QTEST_GUILESS_MAIN(tst_IVXMLWriter)

#include "tst_ivxmlwriter.moc"
