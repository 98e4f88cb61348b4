#include "toolrun.h"

#include "childprocess.h"
#include "fifoprobe.h"
#include "filecontent.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

using testsupport::readAll;
using testsupport::writeFile;
using namespace toolrun;

// The files the tool keeps beside the user's: the definitions file and the deployed templates.
class tst_FendrillDefinitions : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void templatesThatCannotBeRefreshed();
    void brokenDefinitionsFile_data();
    void brokenDefinitionsFile();
    void definitionsFileThatCannotBeCreated();
    void userFilesBesideTheDefinitionsFileKept();
    void definitionsFileEncodings_data();
    void definitionsFileEncodings();
    void attributeNamesThatDoNotReadBack_data();
    void attributeNamesThatDoNotReadBack();
    void forbiddenNamesListThatIsNoFile_data();
    void forbiddenNamesListThatIsNoFile();
};

void tst_FendrillDefinitions::templatesThatCannotBeRefreshed()
{
    // Given: a deployed root template emptied, that no run can replace any more.
    copyExamples(m_work->path());
    QCOMPARE(run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }).exitCode, 0);
    copyExamples(m_work->path());
    const QString root =
            m_work->filePath(QStringLiteral("home/.local/share/export_templates/aadl_xml/interfaceview.tmplt"));
    QVERIFY(writeFile(root, QByteArray()));
    const FileAttribute fixed(root, 'i');
    if (!fixed.isSet()) {
        QSKIP("the file system offers no immutable files here");
    }
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: a failure naming the template, and both files as they were.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains("Cannot write the export templates into "), result.err.constData());
    QVERIFY2(failureReport(result.err).contains(QFile::encodeName(root) + ": "), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
}

void tst_FendrillDefinitions::brokenDefinitionsFile_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expectedError");
    QTest::newRow("not well-formed") << false
                                     << QByteArray("<Attrs version=\"1.0\">\n<Attr name=\"x\">\n</Atr>\n</Attrs>\n")
                                     << QByteArray("default_attrinbutes.xml - line 3, column ");
    // Taken as "no definitions", it would change every interface's attributes.
    QTest::newRow("empty") << false << QByteArray() << QByteArray("default_attrinbutes.xml - the file is empty\n");
    // Nothing is readable where a folder stands.
    QTest::newRow("a folder") << true << QByteArray() << QByteArray("Can't open file: ");
}

void tst_FendrillDefinitions::brokenDefinitionsFile()
{
    QFETCH(bool, folder);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expectedError);
    copyExamples(m_work->path());
    const QString definitions = m_work->filePath(QStringLiteral("default_attrinbutes.xml"));
    if (folder) {
        QVERIFY(QDir().mkpath(definitions));
    } else {
        QVERIFY(writeFile(definitions, content));
    }
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expectedError), result.err.constData());
    QVERIFY2(failureReport(result.err).contains(QFile::encodeName(definitions)), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
    QCOMPARE(readAll(definitions), content);
}

void tst_FendrillDefinitions::definitionsFileThatCannotBeCreated()
{
    // Given: the merge of the examples where the definitions file could be created.
    const QString plain = m_work->filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(plain));
    copyExamples(plain);
    QCOMPARE(run({ plain + QStringLiteral("/target.xml"), plain + QStringLiteral("/source.xml") }).exitCode, 0);

    // When: a run whose current folder is gone, so that nothing can be created in it.
    const QString files = m_work->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(files));
    copyExamples(files);
    const testsupport::ChildResult child = testsupport::runChild(m_work->filePath(QStringLiteral("home")),
            { QStringLiteral("gone"), m_work->filePath(QStringLiteral("gone")), files + QStringLiteral("/target.xml"),
                    files + QStringLiteral("/source.xml") });

    // Then: the same merge with the built-in definitions, and a word about it.
    QVERIFY(child.started);
    QCOMPARE(child.exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(readAll(files + "/target.xml"), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(files + "/interfaceview.ui.xml"), inputs),
            maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QVERIFY2(child.err.contains(QStringLiteral("Can't create the attribute definitions file ")), qPrintable(child.err));
}

void tst_FendrillDefinitions::userFilesBesideTheDefinitionsFileKept()
{
    // Given: the definitions file as a run creates it, and a working folder without one, where
    // the user keeps a copy of it aside and a file holds the start of its bytes, as a run killed
    // long ago would leave it.
    const QString first = m_work->filePath(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(first));
    copyExamples(first);
    QCOMPARE(run({ first + QStringLiteral("/target.xml"), first + QStringLiteral("/source.xml") }).exitCode, 0);
    const QByteArray created = readAll(m_work->filePath(QStringLiteral("default_attrinbutes.xml")));
    QVERIFY(created.size() > 10);
    QVERIFY(QFile::remove(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))));
    const QString backup = m_work->filePath(QStringLiteral("default_attrinbutes.xml.backup"));
    const QByteArray own = "<Attrs version=\"1.0\">\n<Attr name=\"reviewer\" type=\"String\"/>\n</Attrs>\n";
    QVERIFY(writeFile(backup, own));
    const QString leftover = m_work->filePath(QStringLiteral("default_attrinbutes.xml.Ab12Cd"));
    QVERIFY(writeFile(leftover, created.left(created.size() / 2)));
    for (const QString &path : { backup, leftover }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    // When: the tool runs there.
    copyExamples(m_work->path());
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: both stay, as nothing tells a killed run's copy from the user's.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readAll(backup), own);
    QCOMPARE(readAll(leftover), created.left(created.size() / 2));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))), created);
}

void tst_FendrillDefinitions::definitionsFileEncodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-16 with CRLF line ends") << "UTF-16";
    QTest::newRow("Latin-1") << "ISO-8859-1";
}

void tst_FendrillDefinitions::definitionsFileEncodings()
{
    QFETCH(QString, encoding);
    // Given: definitions whose default language holds a character beyond ASCII, and the merge
    // of a view without languages where the file is in UTF-8.
    const QString first = m_work->filePath(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(first));
    copyExamples(first);
    QCOMPARE(run({ first + QStringLiteral("/target.xml"), first + QStringLiteral("/source.xml") }).exitCode, 0);
    const QString definitions = QString::fromUtf8(readAll(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))))
                                        .replace(QStringLiteral("defaultValue=\"SDL\""),
                                                QStringLiteral("defaultValue=\"L%1\"").arg(QChar(0xe9)))
                                        .replace(QStringLiteral("<Entry value=\"SDL\""),
                                                QStringLiteral("<Entry value=\"L%1\"").arg(QChar(0xe9)));
    QVERIFY(definitions.contains(QChar(0xe9)));
    const QByteArray target =
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000001}\" "
            "name=\"P\" is_type=\"NO\"/>\n</InterfaceView>\n";
    const QByteArray source =
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000002}\" "
            "name=\"N\" is_type=\"NO\"/>\n</InterfaceView>\n";
    QString merged[2];
    for (int i = 0; i < 2; ++i) {
        const QString folder = m_work->filePath(i == 0 ? QStringLiteral("utf8") : QStringLiteral("other"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/target.xml"), target));
        QVERIFY(writeFile(folder + QStringLiteral("/source.xml"), source));
        QByteArray bytes = definitions.toUtf8();
        if (i == 1 && encoding == QLatin1String("UTF-16")) {
            const QString text =
                    QString(definitions)
                            .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""))
                            .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            bytes = QByteArray("\xff\xfe");
            for (const QChar c : text) {
                bytes += char(c.unicode() & 0xff);
                bytes += char(c.unicode() >> 8);
            }
        } else if (i == 1) {
            bytes = QString(definitions)
                            .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"ISO-8859-1\""))
                            .toLatin1();
        }
        QVERIFY(writeFile(folder + QStringLiteral("/default_attrinbutes.xml"), bytes));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_work->filePath(QStringLiteral("home")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(kTool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        QVERIFY(process.waitForFinished(-1));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        merged[i] = QString::fromUtf8(readAll(folder + QStringLiteral("/target.xml")));
    }

    // Then: the file is read in its own encoding, as the same definitions.
    QVERIFY(merged[0].contains(QStringLiteral("language=\"L%1\"").arg(QChar(0xe9))));
    QCOMPARE(merged[1], merged[0]);
}

void tst_FendrillDefinitions::attributeNamesThatDoNotReadBack_data()
{
    QTest::addColumn<QString>("name");
    // "UI": a property of the layout group, held by the source's function; "": an attribute
    // that every function takes by default, written into the view.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QByteArray>("refusal"); // empty: written, and read back by the next run

    const auto notAName = [](const char *definition, const char *part) -> QByteArray {
        return QByteArray("The attribute definition '") + definition + "' cannot be written: '" + part
                + "' is not an XML name\n";
    };
    // The layout file nests the parts of the name as elements and writes the last as attribute.
    QTest::newRow("layout: a space") << "my attr" << "UI" << notAName("my attr", "my attr");
    QTest::newRow("layout: an empty part") << "A::::b" << "UI" << notAName("A::::b", "");
    QTest::newRow("layout: an empty last part") << "A::" << "UI" << notAName("A::", "");
    QTest::newRow("layout: a prefix") << "a:b" << "UI" << notAName("a:b", "a:b");
    QTest::newRow("layout: a namespace declaration") << "Style::xmlns" << "UI" << notAName("Style::xmlns", "xmlns");
    QTest::newRow("layout: xml in capitals") << "XMLNote::text" << "UI" << notAName("XMLNote::text", "XMLNote");
    QTest::newRow("layout: the entity's id")
            << "id" << "UI"
            << QByteArray("The attribute definition 'id' cannot be written: its element has an attribute "
                          "'id' of its own\n");
    // Read as the start of another entry, it would lose what the object's entry held before it.
    QTest::newRow("layout: an element the reader takes for an entry")
            << "Entity::x" << "UI"
            << QByteArray("The attribute definition 'Entity::x' cannot be written: the layout file reads 'Entity' as "
                          "the start of an object's entry\n");
    QTest::newRow("layout: letters beyond ASCII") << u8"Review::Größe" << "UI" << QByteArray();
    QTest::newRow("layout: id below the entity") << "Review::id" << "UI" << QByteArray();
    // The view writes the name whole.
    QTest::newRow("view: a space") << "my attr" << "" << notAName("my attr", "my attr");
    QTest::newRow("view: parts") << "A::b" << "" << notAName("A::b", "A::b");
    QTest::newRow("view: a namespace declaration") << "xmlns" << "" << notAName("xmlns", "xmlns");
    QTest::newRow("view: the object's id")
            << "id" << ""
            << QByteArray("The attribute definition 'id' cannot be written: its element has an attribute "
                          "'id' of its own\n");
    QTest::newRow("view: a plain name") << "reviewer" << "" << QByteArray();
}

void tst_FendrillDefinitions::attributeNamesThatDoNotReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QByteArray, refusal);

    // Given: a definition of that name, and a function of the source that holds a value of it
    const bool layout = !group.isEmpty();
    const QString definition = layout
            ? QStringLiteral("<Attr name=\"%1\" type=\"property\" export=\"UI\"><Type><String/></Type>"
                             "<Scopes><Function/></Scopes></Attr>")
                      .arg(name)
            : QStringLiteral("<Attr name=\"%1\"><Type><String defaultValue=\"x\"/></Type>"
                             "<Scopes><Function/></Scopes></Attr>")
                      .arg(name);
    QVERIFY(testsupport::writeText(m_work->filePath(QStringLiteral("default_attrinbutes.xml")),
            QStringLiteral("<Attrs version=\"1.0\">\n%1\n</Attrs>\n").arg(definition)));
    const QString property = layout ? QStringLiteral("<Property name=\"%1\" value=\"7\"/>").arg(name) : QString();
    QVERIFY(testsupport::writeText(m_work->filePath(QStringLiteral("source.xml")),
            QStringLiteral("<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000002}\" "
                           "name=\"B\" is_type=\"NO\">%1</Function>\n</InterfaceView>\n")
                    .arg(property)));
    const QByteArray target =
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000001}\" "
            "name=\"A\" is_type=\"NO\"/>\n</InterfaceView>\n";
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("target.xml")), target));
    const QStringList before = QDir(m_work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    if (refusal.isEmpty()) {
        // Then: the value is written where its definition says, and the next run reads it back
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        const QString written = QString::fromUtf8(readAll(
                m_work->filePath(layout ? QStringLiteral("interfaceview.ui.xml") : QStringLiteral("target.xml"))));
        const QString lastPart = name.split(QStringLiteral("::")).last();
        QVERIFY2(written.contains(QStringLiteral(" %1=\"%2\"").arg(lastPart, layout ? "7" : "x")), qPrintable(written));
        const Run again = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        QVERIFY2(again.exitCode == 0, again.err.constData());
        return;
    }
    // Then: a refusal naming the definition and the part, and nothing written
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).startsWith("Failure during merging\n" + refusal), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("target.xml"))), target);
    QCOMPARE(QDir(m_work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_FendrillDefinitions::forbiddenNamesListThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    // Opened, it would hold the run until some process wrote to it.
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
}

void tst_FendrillDefinitions::forbiddenNamesListThatIsNoFile()
{
    QFETCH(QString, kind);
    // Given: the name rules' list in the data folder, which is no file, and a function to merge
    // whose interface has a parameter, whose name the rules judge
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("target.xml")),
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000001}\" name=\"A\" "
            "is_type=\"NO\"/>\n</InterfaceView>\n"));
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("source.xml")),
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000002}\" name=\"B\" "
            "is_type=\"NO\"><Provided_Interface id=\"{00000000-0000-0000-0000-000000000021}\" name=\"p\" "
            "kind=\"Sporadic\"><Input_Parameter name=\"value\" type=\"T-Int\" encoding=\"NATIVE\"/>"
            "</Provided_Interface></Function>\n</InterfaceView>\n"));
    const QString dataFolder = m_work->filePath(QStringLiteral("home/.local/share"));
    QVERIFY(QDir().mkpath(dataFolder));
    const QString list = dataFolder + QStringLiteral("/forbidden_names.txt");
    std::unique_ptr<testsupport::FifoProbe> pipe;
    if (kind == QLatin1String("pipe")) {
        pipe = std::make_unique<testsupport::FifoProbe>(list);
        QVERIFY(pipe->isMade());
    } else {
        QVERIFY(QDir().mkpath(list));
    }

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the merge with the built-in list, which the run says after its result; the pipe
    // never opened
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QCOMPARE(result.out, QByteArray("Merging successful!\n"));
    QCOMPARE(result.err,
            "The forbidden-names list " + QFile::encodeName(list)
                    + " is not a readable file: the built-in list is used\n");
    if (pipe) {
        QVERIFY(!pipe->wasOpened());
    }
}

// The child case: a run whose current folder is removed before the tool starts. Arguments:
// "gone", the folder, the target and the source.
static int runChildCase(const QStringList &args)
{
    if (args.value(0) != QLatin1String("gone") || !QDir().mkpath(args.value(1)) || !QDir::setCurrent(args.value(1))
            || !QDir().rmdir(args.value(1))) {
        return 2;
    }
    return execTool(args.value(2), args.value(3));
}

int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_FendrillDefinitions>(argc, argv, runChildCase);
}

#include "tst_fendrilldefinitions.moc"
