/*
 * Reads archetype libraries from fixture files and from short byte texts and checks what the
 * reader builds. The reader returns a flat list in document order; each object is turned into one
 * line of text, and the lines are compared as a whole, followed by the warnings collected in the
 * shared error hub. The objects outlive the reader, so each test hands them to deleteParsed when
 * it is done.
 */
#include "ivfiles/archetypexmlreader.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/interfacearchetype.h"
#include "ivfiles/layerarchetype.h"
#include "ivfiles/parameterarchetype.h"

#include "entitycore/errorhub.h"

#include "parsedobjects.h"

#include <QPointer>
#include <QTest>

using readertest::deleteParsed;
using ivm::ArchetypeObject;

namespace {

// Kind, title, container, what the kind carries, then every entity attribute by name.
QString describe(const ArchetypeObject *object)
{
    // A parameter reads "ParameterArchetype 'ack' in 'set' T-Bool/OUT {direction=OUT name=ack
    // type=T-Bool}". The value the object uses and the raw attribute text both appear, so a text
    // that was not understood shows up as a difference between the two.
    QStringList parts { ArchetypeObject::typeToString(object->type()),
        QLatin1Char('\'') + object->title() + QLatin1Char('\'') };
    if (const ArchetypeObject *container = object->parentObject()) {
        parts << QStringLiteral("in '%1'").arg(container->title());
    }
    if (auto iface = qobject_cast<const ivm::InterfaceArchetype *>(object)) {
        parts << ivm::InterfaceArchetype::interfaceTypeToString(iface->getInterfaceType()) + QLatin1Char('/')
                        + ivm::InterfaceArchetype::operationKindToString(iface->getOperationKind())
                        + QStringLiteral(" layer=") + iface->getLayer();
    }
    if (auto parameter = qobject_cast<const ivm::ParameterArchetype *>(object)) {
        parts << parameter->getType() + QLatin1Char('/')
                        + ivm::ParameterArchetype::directionToString(parameter->getDirection());
    }
    QStringList attrs;
    const QHash<QString, EntityAttribute> table = object->entityAttributes();
    for (const EntityAttribute &attr : table) {
        attrs << attr.name() + QLatin1Char('=') + attr.value().toString();
    }
    // The attributes come from a hash without a fixed order, so they are sorted to make the line
    // the same on every run.
    attrs.sort();
    parts << QStringLiteral("{%1}").arg(attrs.join(QLatin1Char(' ')));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_ArchetypeXMLReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readFixture_data();
    void readFixture();
    void containersHoldWhatWasRead();
    void failedReads_data();
    void failedReads();
};

void tst_ArchetypeXMLReader::init()
{
    // The hub is shared by all reads and init runs before every single row. Otherwise the warning
    // of one row would still be there in the next.
    shared::ErrorHub::clearErrors();
}

void tst_ArchetypeXMLReader::readFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("expectedWarnings");

    // A container comes right before its contents, so both parameters of 'set' stand between it
    // and the interface 'read'. The library itself has no line, as its attributes come back
    // through metaData.
    QTest::newRow("regular library in document order")
            << "library.xml"
            << QStringList {
                   "FunctionArchetype 'Regulator' {id=kept as an attribute name=Regulator}",
                   "InterfaceArchetype 'set' in 'Regulator' PROVIDED/SPORADIC layer=default "
                   "{interfaceType=PROVIDED kind=SPORADIC layer=default name=set}",
                   "ParameterArchetype 'target' in 'set' T-Real/IN {direction=IN name=target type=T-Real}",
                   "ParameterArchetype 'ack' in 'set' T-Bool/OUT {direction=OUT name=ack type=T-Bool}",
                   "InterfaceArchetype 'read' in 'Regulator' REQUIRED/PROTECTED layer= "
                   "{interfaceType=REQUIRED kind=PROTECTED name=read}",
                   "LayerArchetype 'default' {name=default}",
                   "LayerArchetype 'bus' {name=bus}",
                   "FunctionArchetype '' {}",
               }
            << QStringList();

    // A value that is not recognised falls back to PROVIDED, CYCLIC or IN, while the attribute
    // keeps the text as written. For 'upperProtected' the two blanks after REQUIRED matter: the
    // first belongs to the value, and that is enough to make the type PROVIDED.
    QTest::newRow("enumeration values are upper-case key names only")
            << "enumeration_values.xml"
            << QStringList {
                   "FunctionArchetype 'F' {name=F}",
                   "InterfaceArchetype 'lowerKind' in 'F' PROVIDED/CYCLIC layer= "
                   "{interfaceType=required kind=cyclic name=lowerKind}",
                   "InterfaceArchetype 'lowerProtected' in 'F' PROVIDED/CYCLIC layer= {kind=protected name=lowerProtected}",
                   "InterfaceArchetype 'upperProtected' in 'F' PROVIDED/PROTECTED layer= "
                   "{interfaceType=REQUIRED  kind=PROTECTED name=upperProtected}",
                   "InterfaceArchetype 'unprotected' in 'F' REQUIRED/UNPROTECTED layer= "
                   "{interfaceType=REQUIRED kind=UNPROTECTED name=unprotected}",
                   "ParameterArchetype 'lowerOut' in 'unprotected' /IN {direction=out name=lowerOut}",
                   "ParameterArchetype 'upperOut' in 'unprotected' /OUT {direction=OUT name=upperOut}",
                   "ParameterArchetype 'scoped' in 'unprotected' /IN {direction=ParameterDirection::OUT name=scoped}",
               }
            << QStringList();

    // Warnings are compared in full, numbers included, so moving elements around in the fixture
    // can change the expected text.
    QTest::newRow("elements out of place build nothing")
            << "misplaced_elements.xml"
            << QStringList {
                   "FunctionArchetype 'F' {name=F}",
                   "InterfaceArchetype 'i' in 'F' PROVIDED/CYCLIC layer= {name=i}",
                   "ParameterArchetype 'p1' in 'i' /IN {name=p1}",
                   "LayerArchetype 'layer' {name=layer}",
                   "FunctionArchetype 'last' {name=last}",
               }
            << QStringList { "The 'Property' is unknown/unexpected here: 14@24 StartElement" };

    // The base reader ends a read only at the root's own end tag, so nothing after a nested
    // library is lost.
    QTest::newRow("nested library: one warning, the rest still read")
            << "nested_library.xml"
            << QStringList {
                   "FunctionArchetype 'before' {name=before}",
                   "FunctionArchetype 'inside' {name=inside}",
                   "FunctionArchetype 'after' {name=after}",
               }
            << QStringList { "The 'ArchetypeLibrary' is unknown/unexpected here: 4@22 StartElement" };
}

void tst_ArchetypeXMLReader::readFixture()
{
    QFETCH(QString, file);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, expectedWarnings);

    const QString path = QFINDTESTDATA(QStringLiteral("data/archetypes/") + file);
    // The path is empty when the fixture cannot be found, so that case fails here and not as a
    // read error.
    QVERIFY(!path.isEmpty());
    ivm::ArchetypeXMLReader reader;
    QVERIFY2(reader.readFile(path), qPrintable(reader.errorString()));
    const QList<ArchetypeObject *> parsed = reader.parsedObjects();
    QStringList lines;
    for (const ArchetypeObject *object : parsed) {
        lines << describe(object);
    }
    // The lines are joined into one text, so a missing, additional or misplaced object makes the
    // comparison fail, not just a wrong one.
    QCOMPARE(lines.join(QLatin1Char('\n')), objects.join(QLatin1Char('\n')));
    QCOMPARE(shared::ErrorHub::errorDescriptions(), expectedWarnings);
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        QCOMPARE(item.type, shared::ErrorItem::Warning);
        // The line field stays at -1 for these warnings; the only position given is the one inside
        // the description.
        QCOMPARE(item.line, -1);
    }
    deleteParsed(parsed);
}

void tst_ArchetypeXMLReader::containersHoldWhatWasRead()
{
    // Declared outside the block so that the pointers are still at hand after the reader is gone.
    QList<ArchetypeObject *> parsed;
    {
        ivm::ArchetypeXMLReader reader;
        QVERIFY(reader.readFile(QFINDTESTDATA("data/archetypes/library.xml")));
        QCOMPARE(reader.metaData().value("name").toString(), QStringLiteral("Control"));
        QCOMPARE(reader.metaData().value("version").toString(), QStringLiteral("2.0"));
        parsed = reader.parsedObjects();
    }
    // Destroying the reader deleted nothing.
    auto regulator = qobject_cast<ivm::FunctionArchetype *>(parsed.at(0));
    QVERIFY(regulator);
    QCOMPARE(regulator->getInterfaces(),
            (QList<ivm::InterfaceArchetype *> { qobject_cast<ivm::InterfaceArchetype *>(parsed.at(1)),
                    qobject_cast<ivm::InterfaceArchetype *>(parsed.at(4)) }));
    const QList<ivm::ParameterArchetype *> params = regulator->getInterfaces().first()->getParameters();
    QCOMPARE(params.size(), 2);
    QCOMPARE(params.at(0), parsed.at(2));
    QCOMPARE(params.at(1), parsed.at(3));
    QVERIFY(regulator->getInterfaces().last()->getParameters().isEmpty());
    // A layer belongs to no function and has no parent, so deleteParsed must delete it by itself,
    // while the interfaces and parameters go with the function.
    QVERIFY(!parsed.at(5)->parent());
    deleteParsed(parsed);
}

void tst_ArchetypeXMLReader::failedReads_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("objectsBefore");

    // With the wrong root element nothing is built, not even from the function archetype inside,
    // which would be valid in a library.
    QTest::newRow("other root") << QByteArray("<InterfaceView><FunctionArchetype/></InterfaceView>")
                                << "Error parsing XML" << 0;
    // The function and the interface are complete objects by the time the wrong end tag is met,
    // which makes two.
    QTest::newRow("malformed XML keeps what was built")
            << QByteArray("<ArchetypeLibrary><FunctionArchetype name=\"a\"><InterfaceArchetype></FunctionArchetype>")
            << "Opening and ending tag mismatch." << 2;
}

void tst_ArchetypeXMLReader::failedReads()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    QFETCH(int, objectsBefore);

    ivm::ArchetypeXMLReader reader;
    QVERIFY(!reader.read(document));
    QCOMPARE(reader.errorString(), error);
    QCOMPARE(reader.parsedObjects().size(), objectsBefore);
    // A failed read still hands over what it had built, so these objects need deleting just as
    // after a successful one.
    deleteParsed(reader.parsedObjects());

    // A second reader is used so that the error text left by the first cannot pass for this one.
    ivm::ArchetypeXMLReader missing;
    QVERIFY(!missing.readFile(QStringLiteral("/nonexistent/library.xml")));
    // Only the beginning of the message is compared; whatever follows the path is left open.
    QVERIFY(missing.errorString().startsWith(QStringLiteral("Can't open file /nonexistent/library.xml")));
}

QTEST_GUILESS_MAIN(tst_ArchetypeXMLReader)

#include "tst_archetypexmlreader.moc"
