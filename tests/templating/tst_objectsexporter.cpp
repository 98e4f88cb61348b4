/*
 * Tests how an exporter deploys its default templates into the user's data folder, groups objects
 * for rendering and renders them through a template. TestExporter supplies the hooks the base
 * class asks for: an object's value is its name, its group comes from an attribute, and the
 * default template path is chosen by each test. Deployment tests compare folders on disk before
 * and after a call, while collection and rendering tests work in memory. initTestCase() must
 * succeed first, since the deployment tests write below the temporary home it prepares.
 */
#include "testhome.h"
#include "templating/objectsexporter.h"

#include "exportcountingobject.h"
#include "filecontent.h"

#include "entitycore/standardpaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using templating::ObjectsExporter;
using Policy = templating::ObjectsExporter::RolloutDefaultsPolicy;
using testsupport::readAll;
using testsupport::writeFile;

namespace {

// Lists objects by name under the group that their "group" attribute names.
class TestExporter : public ObjectsExporter
{
public:
    explicit TestExporter(const QString &defaultTemplate)
        : m_defaultTemplate(defaultTemplate)
    {
    }

    // Returning the plain name turns each collected group into a list of strings, which the tests
    // can compare directly.
    QVariant createFrom(const shared::VEObject *object) const override { return object->objectName(); }
    QString groupName(const shared::VEObject *object) const override
    {
        return object->entityAttributeValue(QStringLiteral("group")).toString();
    }
    QString defaultTemplatePath() const override { return m_defaultTemplate; }

private:
    QString m_defaultTemplate;
};

// With a parent, the new object is deleted along with it; without one, the caller owns it. The
// parent also matters to collectObjects(), which leaves out an object whose parent is listed too.
ExportCountingObject *makeObject(const QString &name, const QString &group, QObject *parent = nullptr)
{
    auto object = new ExportCountingObject(parent);
    object->setObjectName(name);
    object->setEntityAttribute(QStringLiteral("group"), group);
    return object;
}

} // namespace

class tst_ObjectsExporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void templatesFolder();
    void deployment_data();
    void deployment();
    void deploymentFromMissingFolder();
    void redeploymentLeavesEqualTemplatesAlone();
    void failedDeploymentIsReported();
    void collectObjects_data();
    void collectObjects();
    void exportData();

private:
    testsupport::TemporaryHome m_home;
    QString m_dataDir;
};

void tst_ObjectsExporter::initTestCase()
{
    // The data folder lives under the home folder when it exists; keep it inside the test.
    QVERIFY(m_home.isValid());
    m_dataDir = m_home.filePath(QStringLiteral(".local/share/QtProject/QtCreator"));
    QVERIFY(QDir().mkpath(m_dataDir));
    // A precondition for the other tests: if the data folder resolved elsewhere, deployment would
    // write outside the temporary home.
    QCOMPARE(shared::StandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation), m_dataDir);
}

void tst_ObjectsExporter::templatesFolder()
{
    QCOMPARE(ObjectsExporter::templateFileExtension(), QStringLiteral("tmplt"));
    QCOMPARE(ObjectsExporter::templatesPath(), m_dataDir + QStringLiteral("/export_templates"));
}

void tst_ObjectsExporter::deployment_data()
{
    QTest::addColumn<QString>("folder"); // of the exporter's default template
    QTest::addColumn<Policy>("policy");
    QTest::addColumn<bool>("editedCopyReplaced");

    QTest::newRow("overwrite") << "aadl_xml" << Policy::Overwrite << true;
    QTest::newRow("keep existing") << "aadl_xml" << Policy::KeepExisting << false;
    // The target is the folder of the exporter's default template, so a different folder name must
    // receive the same files.
    QTest::newRow("another exporter's folder") << "elsewhere" << Policy::Overwrite << true;
}

void tst_ObjectsExporter::deployment()
{
    QFETCH(QString, folder);
    QFETCH(Policy, policy);
    QFETCH(bool, editedCopyReplaced);

    QTemporaryDir source;
    QVERIFY(writeFile(source.filePath("style.tmplt"), "built-in style"));
    QVERIFY(writeFile(source.filePath("root.tmplt"), "built-in root"));
    QVERIFY(writeFile(source.filePath("parts/part.tmplt"), "built-in part"));

    // Given a deployed folder with an edited copy and a file of the user's own...
    const QString target = ObjectsExporter::templatesPath() + '/' + folder;
    // Two rows use the same folder, so what the earlier one deployed has to go first. For a folder
    // that does not exist yet, removeRecursively() still returns true.
    QVERIFY(QDir(target).removeRecursively());
    QVERIFY(writeFile(target + "/style.tmplt", "edited style"));
    QVERIFY(writeFile(target + "/mine.tmplt", "user's own"));

    // ...when the templates are deployed...
    TestExporter exporter(target + "/default.tmplt");
    exporter.ensureDefaultTemplatesDeployed(source.path(), policy);

    // ...then the edited copy follows the policy, missing files arrive, the user's file stays.
    QCOMPARE(readAll(target + "/style.tmplt"),
            editedCopyReplaced ? QByteArray("built-in style") : QByteArray("edited style"));
    QCOMPARE(readAll(target + "/root.tmplt"), QByteArray("built-in root"));
    // Deployment descends into subfolders and creates them in the target, as parts/ did not exist
    // there.
    QCOMPARE(readAll(target + "/parts/part.tmplt"), QByteArray("built-in part"));
    QCOMPARE(readAll(target + "/mine.tmplt"), QByteArray("user's own"));
}

void tst_ObjectsExporter::deploymentFromMissingFolder()
{
    const QString target = ObjectsExporter::templatesPath() + "/untouched";
    QVERIFY(writeFile(target + "/style.tmplt", "edited style"));
    TestExporter exporter(target + "/style.tmplt");
    // Even under Overwrite, a source folder that does not exist changes nothing: the target keeps
    // its single file with the edited text.
    exporter.ensureDefaultTemplatesDeployed(QStringLiteral(":/no/such/folder"), Policy::Overwrite);
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList { "style.tmplt" });
    QCOMPARE(readAll(target + "/style.tmplt"), QByteArray("edited style"));
}

void tst_ObjectsExporter::redeploymentLeavesEqualTemplatesAlone()
{
    QTemporaryDir source;
    QVERIFY(writeFile(source.filePath("style.tmplt"), "built-in style"));
    QVERIFY(writeFile(source.filePath("root.tmplt"), "built-in root"));
    const QString target = ObjectsExporter::templatesPath() + "/redeployed";
    QVERIFY(QDir(target).removeRecursively());
    TestExporter exporter(target + "/root.tmplt");
    QVERIFY(exporter.ensureDefaultTemplatesDeployed(source.path(), Policy::Overwrite));

    // Given one deployed template as it was deployed, with the user's permissions, and one edited
    const QByteArray style = QFile::encodeName(target + "/style.tmplt");
    // Sets a known mode, so that a later change of permissions would show in the comparison below.
    QCOMPARE(::chmod(style.constData(), 0644), 0);
    struct stat before;
    QCOMPARE(::stat(style.constData(), &before), 0);
    // The counterpart to style.tmplt: its replacement proves that the second deployment did work
    // and did not just skip the folder.
    QVERIFY(writeFile(target + "/root.tmplt", "edited root"));

    // When the templates are deployed again
    QVERIFY(exporter.ensureDefaultTemplatesDeployed(source.path(), Policy::Overwrite));

    // Then the equal one is the same file as before, the other is replaced, nothing else is there
    struct stat after;
    QCOMPARE(::stat(style.constData(), &after), 0);
    // Replacing a file by a newly created one would normally give it another inode, even with
    // equal content. The same inode and the same mode together show that the equal template was
    // left alone.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & 0777, mode_t(0644));
    QCOMPARE(readAll(target + "/root.tmplt"), QByteArray("built-in root"));
    // Hidden and system entries are included so that a temporary file left behind by the
    // deployment would be noticed. QDir sorts by name by default, hence root before style.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList({ "root.tmplt", "style.tmplt" }));
    QVERIFY(exporter.failedDeployments().isEmpty());
}

void tst_ObjectsExporter::failedDeploymentIsReported()
{
    QTemporaryDir source;
    QVERIFY(writeFile(source.filePath("style.tmplt"), "built-in style"));
    QVERIFY(writeFile(source.filePath("root.tmplt"), "built-in root"));
    const QString target = ObjectsExporter::templatesPath() + "/blocked";
    QVERIFY(QDir(target).removeRecursively());
    // mkpath() makes style.tmplt itself a directory, so no file can be put at that path.
    QVERIFY(QDir().mkpath(target + "/style.tmplt"));

    // A folder stands where a template should go: that one fails, the others are deployed.
    TestExporter exporter(target + "/root.tmplt");
    QVERIFY(!exporter.ensureDefaultTemplatesDeployed(source.path(), Policy::Overwrite));
    QCOMPARE(exporter.failedDeployments().size(), 1);
    // Each failure is a pair: the target path first, then a text with the reason, which must not
    // be empty.
    QCOMPARE(exporter.failedDeployments().first().first, target + "/style.tmplt");
    QVERIFY(!exporter.failedDeployments().first().second.isEmpty());
    // Overwrite applies to files: the folder in the way is still there after the failed attempt.
    QVERIFY(QFileInfo(target + "/style.tmplt").isDir());
    QCOMPARE(readAll(target + "/root.tmplt"), QByteArray("built-in root"));
}

using Groups = QMap<QString, QStringList>;
// Needed to carry the type through QVariant in test data. The alias is needed too: the comma in
// QMap<QString, QStringList> would split it into two macro arguments, here and in QFETCH.
Q_DECLARE_METATYPE(Groups)

void tst_ObjectsExporter::collectObjects_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<Groups>("expected");

    // I1 is missing from the result because its parent F is listed and exports it. C has no listed
    // parent and forms its own group.
    QTest::newRow("function, its interface and a connection")
            << QStringList { "F", "I1", "C" } << Groups { { "Functions", { "F" } }, { "Connections", { "C" } } };
    // The parent comes later in the list and I1 is still left out, so the check has to look at the
    // whole list, not just at the objects already passed.
    QTest::newRow("child listed before its parent") << QStringList { "I1", "F" } << Groups { { "Functions", { "F" } } };
    // N is a child of F, but F is not listed, so N appears itself. N and G keep their input order
    // although C stands between them.
    QTest::newRow("nested function without its parent, input order kept")
            << QStringList { "N", "C", "G" } << Groups { { "Functions", { "N", "G" } }, { "Connections", { "C" } } };
    // Only the direct parent counts: NI's parent N is not listed, so NI appears although its
    // grandparent F is there.
    QTest::newRow("object whose parent is absent but grandparent listed")
            << QStringList { "F", "NI" } << Groups { { "Functions", { "F" } }, { "Interfaces", { "NI" } } };
    // An empty group name is a key like any other; the object is not dropped.
    QTest::newRow("empty group name") << QStringList { "X" } << Groups { { "", { "X" } } };
    QTest::newRow("nothing listed") << QStringList() << Groups();
}

void tst_ObjectsExporter::collectObjects()
{
    QFETCH(QStringList, listed);
    QFETCH(Groups, expected);

    // F (function) holds I1 (interface) and N (function), N holds NI (interface);
    // C (connection), G (function) and X (no group) stand alone.
    QObject owner;
    QHash<QString, ExportCountingObject *> objects;
    objects["F"] = makeObject("F", "Functions", &owner);
    objects["I1"] = makeObject("I1", "Interfaces", objects["F"]);
    objects["N"] = makeObject("N", "Functions", objects["F"]);
    objects["NI"] = makeObject("NI", "Interfaces", objects["N"]);
    objects["C"] = makeObject("C", "Connections", &owner);
    objects["G"] = makeObject("G", "Functions", &owner);
    objects["X"] = makeObject("X", QString(), &owner);

    QList<shared::VEObject *> list;
    for (const QString &name : listed) {
        list << objects.value(name);
    }

    TestExporter exporter { QString() };
    const QHash<QString, QVariant> groups = exporter.collectObjects(list);

    Groups actual;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // The type is checked before the conversion because toStringList() also accepts a single
        // string and would hide a group that is not a list.
        QCOMPARE(it.value().userType(), int(QMetaType::QVariantList));
        // Moves the groups from an unordered hash into the type of the expected value, while each
        // list keeps its order.
        actual[it.key()] = it.value().toStringList();
    }
    QCOMPARE(actual, expected);

    // Every listed object gets its export hook, also those exported through their parent.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        // For the row listing F and NI, these two count one call each and the other five none, N
        // included, although it sits between them.
        QCOMPARE(it.value()->exportHookCalls, listed.contains(it.key()) ? 1 : 0);
    }
}

void tst_ObjectsExporter::exportData()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("default.tmplt"), "default {{ Functions|length }}"));
    QVERIFY(writeFile(dir.filePath("given.tmplt"), "given {% for f in Functions %}{{ f }};{% endfor %}"));
    QVERIFY(writeFile(dir.filePath("broken.tmplt"), "start {% include \"absent.tmplt\" %}"));

    TestExporter exporter(dir.filePath("default.tmplt"));
    const QHash<QString, QVariant> content { { "Functions", QVariantList { "a", "b" } } };

    QBuffer byDefault;
    QVERIFY(byDefault.open(QIODevice::WriteOnly));
    // An empty template path selects the exporter's default template; the list of two names makes
    // its length filter print 2.
    QVERIFY(exporter.exportData(content, QString(), &byDefault));
    QCOMPARE(byDefault.data(), QByteArray("default 2"));

    QBuffer given;
    QVERIFY(given.open(QIODevice::WriteOnly));
    // A path that is given takes precedence over the default template.
    QVERIFY(exporter.exportData(content, dir.filePath("given.tmplt"), &given));
    QCOMPARE(given.data(), QByteArray("given a;b;"));

    // A null device is refused with false.
    QVERIFY(!exporter.exportData(content, QString(), nullptr));

    // One ignoreMessage() call covers one message, and the test fails if an expected message does
    // not come. The failed include is expected to warn twice, so both calls are needed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("absent.tmplt"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("absent.tmplt"));
    QBuffer broken;
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(!exporter.exportData(content, dir.filePath("broken.tmplt"), &broken));
    // The text before the failing include was renderable, yet none of it may reach the device.
    QVERIFY(broken.data().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ObjectsExporter)

#include "tst_objectsexporter.moc"
