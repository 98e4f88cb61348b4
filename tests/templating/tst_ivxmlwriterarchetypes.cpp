/*
 * Checks that exporting an interface view writes its XML file, and that handing over an archetype
 * model adds warnings to ErrorHub without failing the export. Each data row loads a library into
 * an ArchetypeModel and a view into an IVModel, gathers the view's objects in model order and
 * passes them to the writer. ErrorHub is state shared between the rows: init() empties it before
 * each one, and the test sets its current file around the export so that the reports carry the
 * written path.
 */
#include "templating/ivxmlwriter.h"

#include "ivtestsupport.h"

#include "ivfiles/archetypelibrary.h"
#include "ivfiles/archetypemodel.h"
#include "ivfiles/archetypexmlreader.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivmodel.h"

#include "entitycore/errorhub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;

class tst_IVXMLWriterArchetypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void writesAndReports_data();
    void writesAndReports();

private:
    QTemporaryDir m_scratch; // definitions and the process's home

    // One library per file, titled by the root's "name", as an editor would load it.
    bool loadLibrary(const QString &path, ArchetypeModel &model);
    bool loadView(const QString &path, IVModel &model);
};

void tst_IVXMLWriterArchetypes::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    ivtest::loadDefinitions(m_scratch.path());
}

void tst_IVXMLWriterArchetypes::init()
{
    // Qt Test calls this before every data row. Without it, warnings from the first row would
    // still be listed when the second expects none.
    shared::ErrorHub::clearErrors();
}

bool tst_IVXMLWriterArchetypes::loadLibrary(const QString &path, ArchetypeModel &model)
{
    ArchetypeXMLReader reader;
    if (!reader.readFile(path)) {
        return false;
    }
    auto library = new ArchetypeLibrary(reader.metaData().value(QStringLiteral("name")).toString());
    for (ArchetypeObject *object : reader.parsedObjects()) {
        if (auto function = qobject_cast<FunctionArchetype *>(object)) {
            // Functions go to the library. Other objects that have a parent are left alone,
            // because a QObject parent deletes its children; those without one are deleted here.
            library->addFunction(function);
        } else if (!object->parent()) {
            delete object;
        }
    }
    return model.addObject(library);
}

bool tst_IVXMLWriterArchetypes::loadView(const QString &path, IVModel &model)
{
    IVXMLReader reader;
    if (!reader.readFile(path)) {
        return false;
    }
    QList<IVObject *> objects = reader.parsedObjects();
    IVObject::sortObjectList(objects);
    model.addObjects(objects);
    return true;
}

void tst_IVXMLWriterArchetypes::writesAndReports_data()
{
    QTest::addColumn<bool>("withArchetypes");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("with an archetype model")
            << true << QStringList { "The archetype interface Regulator::read is not implemented in function Pump" };
    // Same view and library as above, but the writer gets a null archetype model, so the missing
    // interface goes unreported.
    QTest::newRow("without one no check runs") << false << QStringList();
}

void tst_IVXMLWriterArchetypes::writesAndReports()
{
    QFETCH(bool, withArchetypes);
    QFETCH(QStringList, warnings);

    // Given a view whose function follows a library's archetype in part
    ArchetypeModel archetypes;
    QVERIFY(loadLibrary(QFINDTESTDATA("../ivfiles/data/archetypes/library.xml"), archetypes));
    IVModel model(IVPropertyTemplateConfig::instance());
    QVERIFY(loadView(QFINDTESTDATA("../ivfiles/data/archetypes/view_following_regulator.xml"), model));
    QList<shared::VEObject *> objects;
    for (const shared::Id &id : model.objectsOrder()) {
        objects.append(model.getObject(id));
    }

    // When it is written with (or without) the archetype model
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.xml"));
    // Must come before the export: the file name checked on each reported item below is this path.
    shared::ErrorHub::setCurrentFile(path);
    IVXMLWriter writer;
    const bool written = writer.exportObjectsSilently(objects, path, withArchetypes ? &archetypes : nullptr);
    shared::ErrorHub::clearCurrentFile();

    // Then the file is written regardless, and each missing interface is one warning
    QVERIFY(written);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<Function"));
    QStringList reported;
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        reported << item.description;
        QCOMPARE(item.type, shared::ErrorItem::Warning);
        // The warning concerns the model, not a place in a text file, so -1 is expected as its
        // line.
        QCOMPARE(item.line, -1);
        QCOMPARE(item.fileName, path);
    }
    // Compares count, order and wording. When no warning is expected the loop above runs zero
    // times and two empty lists are compared.
    QCOMPARE(reported, warnings);
}

QTEST_GUILESS_MAIN(tst_IVXMLWriterArchetypes)

#include "tst_ivxmlwriterarchetypes.moc"
