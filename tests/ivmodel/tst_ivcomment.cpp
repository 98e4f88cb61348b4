/*
 * Checks small model objects without building a whole view: how comments and connection layers
 * attach to a parent, what a layer's rename emits, and what makes two archetype references equal.
 * The equality tests hold one fixed object against a second one filled from the data row. Ids are
 * tested apart from equality, since two references with the same names are equal and still have
 * different ids.
 */
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"

#include <QSignalSpy>
#include <QTest>

using namespace ivm;

// Comments, connection layers and archetype references.
class tst_IVComment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commentRegistersWithFunctionType();
    void layerRenameAnnounces_data();
    void layerRenameAnnounces();
    void archetypeLibraryReferenceEquality_data();
    void archetypeLibraryReferenceEquality();
    void archetypeReferenceEquality_data();
    void archetypeReferenceEquality();
    void referencesTakeFreshIds();
};

void tst_IVComment::commentRegistersWithFunctionType()
{
    IVFunctionType type;
    auto comment = new IVComment(&type);
    // Constructing the comment with the type as parent is enough to register it; no separate add
    // call is made.
    QCOMPARE(type.comments(), QList<IVComment *>({ comment }));
    QCOMPARE(comment->type(), IVObject::Type::Comment);

    IVModel model(nullptr);
    auto topLevel = new IVComment(&model);
    QCOMPARE(topLevel->parent(), &model);
    // The model is the QObject parent but not an IVObject, so a top-level comment reports no
    // parent object.
    QVERIFY(!topLevel->parentObject());

    // A layer does not register with its parent.
    auto layer = new IVConnectionLayerType(&type);
    // The type was passed to the constructor just as for the comment, yet it does not count the
    // layer among its children.
    QVERIFY(!type.children().contains(layer));
    QCOMPARE(IVConnectionLayerType::DefaultLayerName, QStringLiteral("default"));
}

void tst_IVComment::layerRenameAnnounces_data()
{
    // title is the one expected after the rename, and announcements is how often titleChanged must
    // fire during it.
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("announcements");

    // A rename that really changes the title emits the signal twice; the other two rows leave the
    // title alone and still emit once.
    QTest::newRow("new name") << "bus" << "bus" << 2;
    QTest::newRow("same name") << "default" << "default" << 1;
    // An empty name is not taken over, so the title stays "default", but the single signal carries
    // the empty text.
    QTest::newRow("empty name") << "" << "default" << 1;
}

void tst_IVComment::layerRenameAnnounces()
{
    QFETCH(QString, newName);
    QFETCH(QString, title);
    QFETCH(int, announcements);

    IVConnectionLayerType layer;
    // Done before the spy is attached, so the signals of this first rename are not counted.
    layer.rename("default");
    QSignalSpy titleSpy(&layer, &IVObject::titleChanged);
    layer.rename(newName);
    QCOMPARE(layer.title(), title);
    QCOMPARE(titleSpy.count(), announcements);
    // The signal carries the requested name, not the resulting title. The count is checked first,
    // so last() is not reached on an empty spy.
    QCOMPARE(titleSpy.last().first().toString(), newName);
}

void tst_IVComment::archetypeLibraryReferenceEquality_data()
{
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<QString>("otherPath");
    QTest::addColumn<bool>("equal");

    // For library references, either a matching name or a matching path suffices; the row after
    // this one shows the path alone.
    QTest::newRow("same name, other path") << "lib" << "other.xml" << true;
    QTest::newRow("other name, same path") << "other" << "lib.xml" << true;
    QTest::newRow("both differ") << "other" << "other.xml" << false;
    // The path differs too, so the name alone decides, and its comparison respects letter case.
    QTest::newRow("name in other case") << "LIB" << "other.xml" << false;
}

void tst_IVComment::archetypeLibraryReferenceEquality()
{
    QFETCH(QString, otherName);
    QFETCH(QString, otherPath);
    QFETCH(bool, equal);

    const IVArchetypeLibraryReference reference("lib", "lib.xml");
    const IVArchetypeLibraryReference other(otherName, otherPath);
    QCOMPARE(reference == other, equal);
    // Reading both values back would reveal name and path being swapped in the constructor.
    QCOMPARE(other.getLibraryName(), otherName);
    QCOMPARE(other.getLibraryPath(), otherPath);
}

void tst_IVComment::archetypeReferenceEquality_data()
{
    QTest::addColumn<QString>("otherLibrary");
    QTest::addColumn<QString>("otherFunction");
    QTest::addColumn<bool>("equal");

    // Here library and function must both match, unlike the library references, where one of two
    // is enough.
    QTest::newRow("same names") << "lib" << "fn" << true;
    QTest::newRow("other function") << "lib" << "gn" << false;
    QTest::newRow("other library") << "lib2" << "fn" << false;
}

void tst_IVComment::archetypeReferenceEquality()
{
    QFETCH(QString, otherLibrary);
    QFETCH(QString, otherFunction);
    QFETCH(bool, equal);

    // One side is filled through the constructor and the other through the setters, so both ways
    // must store the same values.
    const IVArchetypeReference reference(nullptr, "lib", "fn");
    IVArchetypeReference other(nullptr);
    other.setLibraryName(otherLibrary);
    other.setFunctionName(otherFunction);
    QCOMPARE(reference == other, equal);
}

void tst_IVComment::referencesTakeFreshIds()
{
    // Equal by the names, as the rows above show, so the ids have to play no part in the
    // comparison.
    const IVArchetypeReference first(nullptr, "lib", "fn");
    const IVArchetypeReference second(nullptr, "lib", "fn");
    QVERIFY(!first.id().isNull());
    QVERIFY(first.id() != second.id());
    // The names are plain members, neither exported nor in the attribute table.
    QVERIFY(first.entityAttributes().isEmpty());
    const IVArchetypeLibraryReference library("lib", "lib.xml");
    QVERIFY(library.id() != first.id());
    QCOMPARE(library.type(), IVObject::Type::ArchetypeLibraryReference);
}

QTEST_GUILESS_MAIN(tst_IVComment)

#include "tst_ivcomment.moc"
