/*
 * Tests rendering template files to a device: escaping, trimming, XML re-indenting, includes,
 * failure reports and limits on nesting. Most tests write their templates to a temporary folder,
 * render them into a QBuffer with parseFile(), then compare its result, the bytes written and the
 * errorOccurred signals. These three are checked separately because output can be correct while an
 * error is reported. The hand-written main() has a second role: started with a special argument,
 * the same program renders one template without an application object, which noApplicationObject()
 * uses through a child process.
 */
#include "templating/stringtemplate.h"

#include "filecontent.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <initializer_list>
#include <utility>

using templating::StringTemplate;
using testsupport::writeFile;

namespace {

// Takes nothing: every write fails.
class FullDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// Runs in a child process that has no application object.
int renderWithoutApplication(const QString &templatePath, const QString &outPath)
{
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly)) {
        // The exit code tells the parent what went wrong: 2 when the output file cannot be opened,
        // 1 when rendering fails, 0 on success.
        return 2;
    }
    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    const QVariantList letters { QStringLiteral("a"), QStringLiteral("b") };
    // The file is closed when the function returns, so its content is complete by the time the
    // parent sees the process end.
    return renderer->parseFile({ { QStringLiteral("v"), letters } }, templatePath, &out) ? 0 : 1;
}

} // namespace

class tst_StringTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void render_data();
    void render();
    void hostileValueKeepsAttributeIntact();
    void oneElementListHoldingObject();
    void editedTemplateSeenAtNextRendering();
    void unusableDevice();
    void noApplicationObject();
    void rootElementRequired_data();
    void rootElementRequired();
    void depthBounded_data();
    void depthBounded();
    void raisedBounds();

private:
    // Shared by the tests that use differently named templates. Tests whose files are called
    // main.tmplt create a folder of their own, so that they cannot pick up each other's files.
    QTemporaryDir m_dir;
};

using Files = QMap<QString, QByteArray>;
// Lets the type travel through QVariant in the data columns; the alias keeps the comma of the map
// type out of the macros.
Q_DECLARE_METATYPE(Files)

void tst_StringTemplate::render_data()
{
    QTest::addColumn<Files>("files"); // the rendered template is "main.tmplt"
    QTest::addColumn<QVariantHash>("context");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("output"); // what the device holds afterwards
    // Separate from "ok": a rendering can succeed and still report an error, as the row with XML
    // that is not well-formed does.
    QTest::addColumn<bool>("errorReported");

    // Holds the five characters that XML escapes, and a non-ASCII letter that must stay as it is
    // and come out as UTF-8.
    const QVariantHash special { { "v", QStringLiteral("a & b < c > 'd' \"e\" \u00e9") } };

    QTest::newRow("escaping on") << Files { { "main.tmplt", "{{ v }}" } } << special << true << false << true
                                 << QStringLiteral("a &amp; b &lt; c &gt; &#39;d&#39; &quot;e&quot; \u00e9").toUtf8()
                                 << false;
    QTest::newRow("escaping off") << Files { { "main.tmplt", "{{ v }}" } } << special << false << false << true
                                  << QStringLiteral("a & b < c > 'd' \"e\" \u00e9").toUtf8() << false;
    // White space is cut from both ends of the result even without validation; everything between
    // is kept.
    QTest::newRow("ends trimmed, validation off")
            << Files { { "main.tmplt", "\n\n   \n  <a>{{ v }}</a>  \n\n\n" } } << QVariantHash { { "v", 1 } } << true
            << false << true << QByteArray("<a>1</a>") << false;
    // Validation also reformats: a declaration is put in front, each level is indented by four
    // spaces, the blanks between elements go, and no line break follows the last tag.
    QTest::newRow("re-indented as XML")
            << Files { { "main.tmplt", "  <a x=\"1\"><b><c/></b>   <d>{{ v }}</d></a>\n" } }
            << QVariantHash { { "v", "t" } } << true << true << true
            << QByteArray("<?xml version=\"1.0\"?>\n<a x=\"1\">\n    <b>\n        <c/>\n    </b>\n    <d>t</d>\n</a>")
            << false;
    // XML that is not well-formed is reported but not held back: the trimmed text is still written
    // and the call returns true.
    QTest::newRow("not well-formed XML written as rendered")
            << Files { { "main.tmplt", "\n<a>\n<b></a>\n" } } << QVariantHash() << true << true << true
            << QByteArray("<a>\n<b></a>") << true;
    QTest::newRow("include from the template's own folder")
            << Files { { "main.tmplt", "[{% include \"part.tmplt\" %}]" }, { "part.tmplt", "included {{ v }}" } }
            << QVariantHash { { "v", 7 } } << true << false << true << QByteArray("[included 7]") << false;
    // Iterating must yield the whole text "xy" once. This is the counterpart to
    // oneElementListHoldingObject(), where a list of one object can be used like the object
    // itself.
    QTest::newRow("one-element list of text stays a list")
            << Files { { "main.tmplt", "{% for i in l %}<{{ i }}>{% endfor %}" } }
            << QVariantHash { { "l", QVariantList { "xy" } } } << false << false << true << QByteArray("<xy>") << false;
    // Longer than one piece of the encoding: the bytes are those of the whole text encoded at once.
    const QString pieceOfA(1 << 16, QLatin1Char('a'));
    // A single character that takes two UTF-16 units. With 65,535 letters before it, its first
    // half is unit 65,535, the last of a piece of 65,536, and its second half starts the next
    // piece.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The first half of a pair without its second half. It must not be held back waiting for a
    // partner that never comes, neither in mid-text nor at the end.
    const QString loneHigh(QChar(0xD83D));
    for (const auto &[name, text] : std::initializer_list<std::pair<const char *, QString>> {
                 { "long text, pair across a piece boundary", pieceOfA.left(pieceOfA.size() - 1) + pair + "b" },
                 { "long text, pair right after a piece", pieceOfA + pair },
                 { "long text, lone high surrogate at a piece end",
                         pieceOfA.left(pieceOfA.size() - 1) + loneHigh + "b" },
                 { "long text ending in a lone high surrogate", pieceOfA + pieceOfA + loneHigh } }) {
        // The expected bytes come from toUtf8() on the whole text, so whatever Qt substitutes for
        // a lone surrogate is expected from the piecewise encoding too.
        QTest::newRow(name) << Files { { "main.tmplt", "{{ v }}" } } << QVariantHash { { "v", text } } << false << false
                            << true << text.toUtf8() << false;
    }
    // The failure comes after "before " has been reached, yet the device stays empty: output is
    // all or nothing here.
    QTest::newRow("missing included template")
            << Files { { "main.tmplt", "before {% include \"absent.tmplt\" %} after" } } << QVariantHash() << true
            << false << false << QByteArray() << true;
    QTest::newRow("syntax error") << Files { { "main.tmplt", "{% for x in %}{% endfor %}" } } << QVariantHash() << true
                                  << false << false << QByteArray() << true;
    QTest::newRow("unclosed block tag") << Files { { "main.tmplt", "{% if v %}open" } } << QVariantHash() << true
                                        << false << false << QByteArray() << true;
    // Only other.tmplt is written to the folder, so the main.tmplt that render() asks for does not
    // exist.
    QTest::newRow("missing template file")
            << Files { { "other.tmplt", "x" } } << QVariantHash() << true << false << false << QByteArray() << true;
}

void tst_StringTemplate::render()
{
    QFETCH(Files, files);
    QFETCH(QVariantHash, context);
    QFETCH(bool, escape);
    QFETCH(bool, validate);
    QFETCH(bool, ok);
    QFETCH(QByteArray, output);
    QFETCH(bool, errorReported);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(writeFile(dir.filePath(it.key()), it.value()));
    }

    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    renderer->setEscapeCharacters(escape);
    renderer->setNeedValidateXMLDocument(validate);
    // The spy has to be connected before parseFile(), since it records just the signals emitted
    // after its creation.
    QSignalSpy errors(renderer.get(), &StringTemplate::errorOccurred);

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QCOMPARE(renderer->parseFile(context, dir.filePath("main.tmplt"), &buffer), ok);
    QCOMPARE(buffer.data(), output);
    // Asks whether anything was reported, not how often; exact counts are checked in other tests.
    QCOMPARE(errors.isEmpty(), !errorReported);
}

void tst_StringTemplate::hostileValueKeepsAttributeIntact()
{
    // A name or value with quotes must not end the attribute and corrupt the file.
    const QString hostile = QStringLiteral("x\" evil=\"1\" y='2' <z/> &amp;");
    // The value goes between double quotes once and between single quotes once, so both kinds of
    // quote have to be escaped.
    QVERIFY(writeFile(m_dir.filePath("attr.tmplt"), "<e a=\"{{ v }}\" b='{{ v }}'/>"));

    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    renderer->setNeedValidateXMLDocument(true);
    QSignalSpy errors(renderer.get(), &StringTemplate::errorOccurred);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(renderer->parseFile({ { "v", hostile } }, m_dir.filePath("attr.tmplt"), &buffer));
    QVERIFY(errors.isEmpty());

    QXmlStreamReader reader(buffer.data());
    QVERIFY(reader.readNextStartElement());
    const QXmlStreamAttributes attributes = reader.attributes();
    // An unescaped quote would end the attribute early and let the value add "evil" or "y" to the
    // element, or break it altogether.
    QCOMPARE(attributes.size(), 2);
    // The XML reader undoes the escaping, so equality means that the value survived the round
    // trip. The "&amp;" in it tests the ampersand: if it were passed through unescaped, it would
    // be read back as a bare "&".
    QCOMPARE(attributes.value("a").toString(), hostile);
    QCOMPARE(attributes.value("b").toString(), hostile);
}

void tst_StringTemplate::oneElementListHoldingObject()
{
    QObject object;
    object.setObjectName(QStringLiteral("theObject"));
    QVERIFY(writeFile(m_dir.filePath("obj.tmplt"), "{{ o.objectName }}|{{ o|length }}"));

    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The list holds a bare pointer to the object on the stack, which stays alive until after the
    // rendering.
    const QVariantList list { QVariant::fromValue<QObject *>(&object) };
    QVERIFY(renderer->parseFile({ { "o", list } }, m_dir.filePath("obj.tmplt"), &buffer));
    // The property is found through the one-element list, while the length filter gives nothing
    // after the bar. The template therefore sees the object and not a list of length 1.
    QCOMPARE(buffer.data(), QByteArray("theObject|"));
}

void tst_StringTemplate::editedTemplateSeenAtNextRendering()
{
    const QString path = m_dir.filePath("edited.tmplt");
    const QString part = m_dir.filePath("edited_part.tmplt");
    QVERIFY(writeFile(path, "first {% include \"edited_part.tmplt\" %}"));
    QVERIFY(writeFile(part, "A"));

    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    QBuffer first;
    QVERIFY(first.open(QIODevice::WriteOnly));
    QVERIFY(renderer->parseFile({}, path, &first));
    QCOMPARE(first.data(), QByteArray("first A"));

    // Given both files edited on disk, when the same renderer renders again...
    QVERIFY(writeFile(path, "second {% include \"edited_part.tmplt\" %}"));
    QVERIFY(writeFile(part, "B"));
    QBuffer second;
    QVERIFY(second.open(QIODevice::WriteOnly));
    QVERIFY(renderer->parseFile({}, path, &second));
    // ...then the edits show.
    QCOMPARE(second.data(), QByteArray("second B"));
}

void tst_StringTemplate::unusableDevice()
{
    const QString path = m_dir.filePath("plain.tmplt");
    QVERIFY(writeFile(path, "text"));
    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    QSignalSpy errors(renderer.get(), &StringTemplate::errorOccurred);

    // The buffer works directly on this array, so any write would be visible in it.
    QByteArray content("untouched");
    QBuffer readOnly(&content);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QVERIFY(!renderer->parseFile({}, path, &readOnly));
    QCOMPARE(content, QByteArray("untouched"));
    // The spy is never cleared in this test, so the counts add up: each unusable device brings
    // exactly one more report.
    QCOMPARE(errors.size(), 1);

    // Never opened, so it is not writable either.
    QBuffer closed;
    QVERIFY(!renderer->parseFile({}, path, &closed));
    QCOMPARE(errors.size(), 2);

    FullDevice full;
    // Opening succeeds because the base QIODevice merely records the mode. The device passes as
    // writable, and the failure appears at the write itself.
    QVERIFY(full.open(QIODevice::WriteOnly));
    QVERIFY(!renderer->parseFile({}, path, &full));
    QCOMPARE(errors.size(), 3);

    // Nothing to render into or from: refused without a report.
    QBuffer open;
    QVERIFY(open.open(QIODevice::WriteOnly));
    QVERIFY(!renderer->parseFile({}, path, nullptr));
    QVERIFY(!renderer->parseFile({}, QString(), &open));
    // Still 3: a null device and an empty template path return false but emit no signal.
    QCOMPARE(errors.size(), 3);
    QVERIFY(open.data().isEmpty());
}

void tst_StringTemplate::noApplicationObject()
{
    // The command-line tool renders without an application object; nothing may reach its stderr.
    const QString path = m_dir.filePath("noapp.tmplt");
    const QString out = m_dir.filePath("noapp.out");
    QVERIFY(writeFile(path, "{% for c in v %}{{ c }}{% endfor %}{% include \"noapp_part.tmplt\" %}"));
    QVERIFY(writeFile(m_dir.filePath("noapp_part.tmplt"), "!"));

    QProcess child;
    // Starts this same test program again; main() recognises the first argument and renders
    // instead of running the tests.
    child.start(QCoreApplication::applicationFilePath(), { "--render-without-application", path, out });
    // Waits up to 60 seconds. A child that hangs fails the test here instead of blocking it for
    // good.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Checked before the exit code, so that a failing child's message is what the test log shows.
    QCOMPARE(child.readAllStandardError(), QByteArray());
    QCOMPARE(child.exitCode(), 0);

    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    // The loop prints "a" and "b" and the include adds "!", so both work without an application
    // object.
    QCOMPARE(result.readAll(), QByteArray("ab!"));
}

int main(int argc, char **argv)
{
    // Has to come before the QCoreApplication below is constructed, or the child would have an
    // application object after all. Four arguments are the program name, the flag and the two
    // paths.
    if (argc == 4 && qstrcmp(argv[1], "--render-without-application") == 0) {
        return renderWithoutApplication(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    tst_StringTemplate test;
    // The QTEST_MAIN macros do this themselves; a hand-written main() needs it for test data to be
    // found relative to the source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

void tst_StringTemplate::rootElementRequired_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("white space only") << QByteArray("\n  \n") << false;
    QTest::newRow("text only") << QByteArray("no markup") << false;
    // The comment contains something shaped like a tag, so a plain search for "<" and a name would
    // wrongly accept this text.
    QTest::newRow("declaration and comment only")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- <Looks/> like an element -->") << false;
    // A document type names the root element but does not supply one.
    QTest::newRow("document type only") << QByteArray("<!DOCTYPE InterfaceView>") << false;
    QTest::newRow("element") << QByteArray("<InterfaceView/>") << true;
    QTest::newRow("declaration, comment, then element")
            << QByteArray("<?xml version=\"1.0\"?><!-- c --><InterfaceView version=\"1.3\"></InterfaceView>") << true;
}

void tst_StringTemplate::rootElementRequired()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("main.tmplt"), text));

    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    // Off unless requested: other tests here render plain text without an element and succeed.
    renderer->setRequireRootElement(true);
    QSignalSpy errors(renderer.get(), &StringTemplate::errorOccurred);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));

    // Without an element nothing is written, and the template is named.
    QCOMPARE(renderer->parseFile({}, dir.filePath("main.tmplt"), &buffer), ok);
    // On success the text is written trimmed but otherwise unchanged; a root element being present
    // does not cause re-indenting.
    QCOMPARE(buffer.data(), ok ? text.trimmed() : QByteArray());
    QCOMPARE(errors.size(), ok ? 0 : 1);
    if (!ok) {
        // The first argument of the first signal is the message, which has to contain the full
        // path of the template.
        QVERIFY(errors.first().first().toString().contains(dir.filePath("main.tmplt")));
    }
}

namespace {

// For depth 2 this gives "{% if v %}{% if v %}x{% endif %}{% endif %}". The "x" occurs once, at
// the innermost place, so callers can use replace("x", ...) to put something else there.
QByteArray nestedIfs(int depth)
{
    return QByteArray("{% if v %}").repeated(depth) + "x" + QByteArray("{% endif %}").repeated(depth);
}

// main.tmplt includes level1.tmplt, which includes level2.tmplt, and so on: levels includes.
Files includeChain(int levels)
{
    Files files;
    // Writes levels + 1 files, since the last one holds the text instead of an include. For 2:
    // main.tmplt includes level1.tmplt, that includes level2.tmplt, and level2.tmplt is "end".
    for (int level = 0; level <= levels; ++level) {
        const QByteArray name = level == 0 ? QByteArray("main.tmplt") : "level" + QByteArray::number(level) + ".tmplt";
        files.insert(QString::fromLatin1(name),
                level == levels ? QByteArray("end")
                                : "{% include \"level" + QByteArray::number(level + 1) + ".tmplt\" %}");
    }
    return files;
}

} // namespace

void tst_StringTemplate::depthBounded_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("error");

    // Each of these overflowed the stack and ended the process.
    QTest::newRow("template including itself")
            << Files { { "main.tmplt", "a\nb {% include \"main.tmplt\" %}" } } << QByteArray()
            << "Template main.tmplt includes or nests too deeply at line 2";
    QTest::newRow("templates including each other")
            << Files { { "main.tmplt", "{% include \"a.tmplt\" %}" },
                   { "a.tmplt", "A\n{% if v %}{% include \"b.tmplt\" %}{% endif %}" },
                   { "b.tmplt", "B\n\n{% include \"a.tmplt\" %}" } }
            << QByteArray() << "Template b.tmplt includes or nests too deeply at line 3";
    // Extending a template is bounded as including one is.
    QTest::newRow("template extending itself")
            << Files { { "main.tmplt", "{% extends \"main.tmplt\" %}" } } << QByteArray()
            << "Template main.tmplt includes or nests too deeply at line 1";
    QTest::newRow("20,000 nested blocks") << Files { { "main.tmplt", "top\n" + nestedIfs(20000) } } << QByteArray()
                                          << "Template main.tmplt includes or nests too deeply at line 2";
    // One more than the 1,000 that a row below still renders.
    QTest::newRow("1,001 nested blocks") << Files { { "main.tmplt", nestedIfs(1001) } } << QByteArray()
                                         << "Template main.tmplt includes or nests too deeply at line 1";
    // Blocks are counted across includes: 600 in main.tmplt and 600 in the included file make
    // 1,200, though each file alone would pass.
    QTest::newRow("600 nested blocks in each of two templates")
            << Files { { "main.tmplt", nestedIfs(600).replace("x", "{% include \"inner.tmplt\" %}") },
                   { "inner.tmplt", nestedIfs(600) } }
            << QByteArray() << "Template main.tmplt includes or nests too deeply at line 1";
    // Operators within a single tag nest as well, so they count towards the same bound although
    // there is just one block.
    QTest::newRow("100,000 nots in one tag")
            << Files { { "main.tmplt", "a\n{% if " + QByteArray("not ").repeated(100000) + "v %}x{% endif %}" } }
            << QByteArray() << "Template main.tmplt includes or nests too deeply at line 2";
    QTest::newRow("100,000 ands in one tag")
            << Files { { "main.tmplt", "{% if v" + QByteArray(" and v").repeated(100000) + " %}x{% endif %}" } }
            << QByteArray() << "Template main.tmplt includes or nests too deeply at line 1";
    // 300 times "not not " makes 600 operators. Together with the 600 blocks around them they pass
    // 1,000, while neither part would do so alone.
    QTest::newRow("600 nots in a tag inside 600 blocks") << Files {
        { "main.tmplt",
                nestedIfs(600).replace("x", "{% if " + QByteArray("not not ").repeated(300) + "v %}y{% endif %}") }
    } << QByteArray() << "Template main.tmplt includes or nests too deeply at line 1";
    // The engine ends a comment or value at the line's end: blocks after such a start are parsed.
    QTest::newRow("1,001 nested blocks after a comment over two lines")
            << Files { { "main.tmplt", "{# a\n" + nestedIfs(1001) + "#}" } } << QByteArray()
            << "Template main.tmplt includes or nests too deeply at line 2";
    QTest::newRow("1,001 nested blocks after a value never closed")
            << Files { { "main.tmplt", "{{ a\n" + nestedIfs(1001) } } << QByteArray()
            << "Template main.tmplt includes or nests too deeply at line 2";
    // The chain needs 33 includes, and the last of them stands in level32.tmplt, which is
    // therefore the file named.
    QTest::newRow("33 includes deep") << includeChain(33) << QByteArray()
                                      << "Template level32.tmplt includes or nests too deeply at line 1";

    // What the bounds allow renders as before; blocks inside comments do not count.
    QTest::newRow("32 includes deep") << includeChain(32) << QByteArray("end") << QString();
    // Read in the file's own encoding, as the template editor writes it.
    QTest::newRow("ISO-8859-1 template") << Files { { "main.tmplt", "caf\xE9 {% include \"a.tmplt\" %}" },
        { "a.tmplt", "\xE0" } } << QByteArray("caf\xC3\xA9 \xC3\xA0")
                                         << QString();
    QTest::newRow("1,000 nested blocks") << Files { { "main.tmplt", nestedIfs(1000) } } << QByteArray("x") << QString();
    // The two conditions hold 998 operators each. They follow one another and do not nest, so
    // their sum of 1,996 is no reason to refuse them. An even number of nots leaves v true, which
    // gives the "a".
    QTest::newRow("long conditions within the bound") << Files { { "main.tmplt",
            "{% if " + QByteArray("not not ").repeated(499) + "v %}a{% endif %}{% if v"
                    + QByteArray(" and v").repeated(998) + " %}b{% endif %}" } }
                                                      << QByteArray("ab") << QString();
    // The list has 100 entries and each causes two includes, 200 in all, but never more than two
    // deep. The bound applies to depth and not to the total.
    QTest::newRow("included at many places, never deep")
            << Files { { "main.tmplt", "{% for i in list %}{% include \"a.tmplt\" %}{% endfor %}" },
                   { "a.tmplt", "{% include \"b.tmplt\" %}" }, { "b.tmplt", "b" } }
            << QByteArray("b").repeated(100) << QString();
    // 1,500 blocks would be refused if they counted, but the engine skips what is inside a comment
    // block.
    QTest::newRow("nested blocks in a comment")
            << Files { { "main.tmplt", "{% comment %}" + nestedIfs(1500) + "{% endcomment %}ok" } } << QByteArray("ok")
            << QString();
}

void tst_StringTemplate::depthBounded()
{
    QFETCH(Files, files);
    QFETCH(QByteArray, output);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(writeFile(dir.filePath(it.key()), it.value()));
    }
    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    QSignalSpy errors(renderer.get(), &StringTemplate::errorOccurred);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The fill gives a list of 100 entries. The value "v" is true so that the nested conditions
    // are entered, down to the innermost text.
    const QVariantHash context { { QStringLiteral("v"), true },
        { QStringLiteral("list"), QVariantList().toVector().fill(1, 100).toList() } };

    // Twice: a refusal must not stay behind for the next rendering of a good template.
    for (int round = 0; round < 2; ++round) {
        buffer.buffer().clear();
        // Emptying the array does not move the device's position. Without the seek, the next
        // output would start at the old offset, behind a gap.
        buffer.seek(0);
        // Each round has to bring its own single report, so the count starts again at zero.
        errors.clear();
        QCOMPARE(renderer->parseFile(context, dir.filePath("main.tmplt"), &buffer), error.isEmpty());
        QCOMPARE(buffer.data(), output);
        QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) {
            QCOMPARE(errors.first().first().toString(), error);
        }
    }
    // The same renderer and path, now with a harmless template: what an earlier refusal recorded
    // must not affect it.
    QVERIFY(writeFile(dir.filePath("main.tmplt"), "fine"));
    buffer.buffer().clear();
    buffer.seek(0);
    QVERIFY(renderer->parseFile(context, dir.filePath("main.tmplt"), &buffer));
    QCOMPARE(buffer.data(), QByteArray("fine"));
}

// Renderers of deeply nested model data raise the bounds; a template past them is still refused.
void tst_StringTemplate::raisedBounds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Files files = includeChain(40);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(writeFile(dir.filePath(it.key()), it.value()));
    }
    std::unique_ptr<StringTemplate> renderer(StringTemplate::create());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // Qt Test fails the test if this warning does not appear, so the line also checks which file
    // the default bound of 32 stops at.
    QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("level32.tmplt includes or nests too deeply")));
    QVERIFY(!renderer->parseFile({}, dir.filePath("main.tmplt"), &buffer));

    // The chain needs exactly 40 includes, so this is the smallest first bound that lets it
    // through. It takes effect on a renderer that has already refused the template.
    renderer->setNestingBounds(40, 1000);
    QVERIFY(renderer->parseFile({}, dir.filePath("main.tmplt"), &buffer));
    // Also shows that the refused attempt wrote nothing to this buffer, which is reused without
    // being cleared.
    QCOMPARE(buffer.data(), QByteArray("end"));

    // Closes the chain into a loop: the last file now includes the first, which would be the 41st
    // include. The raised bound stops it just as the default one did, only later.
    QVERIFY(writeFile(dir.filePath("level40.tmplt"), "{% include \"main.tmplt\" %}"));
    QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("level40.tmplt includes or nests too deeply")));
    QVERIFY(!renderer->parseFile({}, dir.filePath("main.tmplt"), &buffer));
}

#include "tst_stringtemplate.moc"
