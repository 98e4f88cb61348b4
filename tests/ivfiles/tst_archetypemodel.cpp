/*
 * Pins down how archetype objects behave in memory, with no file being read. Objects keep their
 * title and other texts as entity attributes, containers list their children and become their
 * parents, and a model finds objects by id or by name and deletes what it owns when cleared. The
 * tests go from the token names and enumeration texts through single objects and containers up to
 * the whole model. Several of them deal with ownership: who deletes an object after it was
 * removed, detached or cleared.
 */
#include "ivfiles/archetypecommonprops.h"
#include "ivfiles/archetypelibrary.h"
#include "ivfiles/archetypemodel.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/interfacearchetype.h"
#include "ivfiles/layerarchetype.h"
#include "ivfiles/parameterarchetype.h"

#include "entitycore/exportableattribute.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using ivm::ArchetypeObject;
using ivm::InterfaceArchetype;
using ivm::ParameterArchetype;
using Token = ivm::meta::ArchetypeProps::Token;

// Each test builds its own objects and shares nothing with the others, so any of them can be run
// alone.
class tst_ArchetypeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vocabulary();
    void enumerationText();
    void titles();
    void titleUI_data();
    void titleUI();
    void identifierLists();
    void attributeOrder();
    void containers();
    void entryDestroyedElsewhereLeavesTheList();
    void modelLookups();
    void modelLifecycle();
    void clearDeletesWhatTheModelOwned_data();
    void clearDeletesWhatTheModelOwned();
};

void tst_ArchetypeModel::vocabulary()
{
    // A name added to the table needs this count raised. The loop then goes both ways, from token
    // to name and from name to token, so two names sharing one token would fail as well.
    QCOMPARE(ivm::meta::ArchetypeProps::TokensByName.size(), 13);
    for (auto it = ivm::meta::ArchetypeProps::TokensByName.cbegin();
            it != ivm::meta::ArchetypeProps::TokensByName.cend(); ++it) {
        QCOMPARE(ivm::meta::ArchetypeProps::token(it.value()), it.key());
        QCOMPARE(ivm::meta::ArchetypeProps::token(it.key()), it.value());
    }
    // Lookup is case-sensitive: the element name FunctionArchetype with a small first letter is
    // unknown. In the other direction Unknown and numbers outside the enumeration give an empty
    // text.
    QCOMPARE(ivm::meta::ArchetypeProps::token(QStringLiteral("functionArchetype")), Token::Unknown);
    QCOMPARE(ivm::meta::ArchetypeProps::token(Token::Unknown), QString());
    QCOMPARE(ivm::meta::ArchetypeProps::token(static_cast<Token>(99)), QString());
    QCOMPARE(int(Token::layer), 13);
    QCOMPARE(
            ArchetypeObject::typeToString(ArchetypeObject::Type::ArchetypeLibrary), QStringLiteral("ArchetypeLibrary"));
    QCOMPARE(ArchetypeObject::typeToString(static_cast<ArchetypeObject::Type>(42)), QString());
}

void tst_ArchetypeModel::enumerationText()
{
    using Direction = ParameterArchetype::ParameterDirection;
    using Kind = InterfaceArchetype::OperationKind;
    using IfaceType = InterfaceArchetype::InterfaceType;
    // The second argument is returned when the text is not recognised. The failing cases pass a
    // fallback that differs from what a laxer match would give: "out" with IN would come back as
    // OUT if case were ignored.
    QCOMPARE(ParameterArchetype::directionFromString("OUT", Direction::IN), Direction::OUT);
    QCOMPARE(ParameterArchetype::directionFromString("out", Direction::IN), Direction::IN);
    QCOMPARE(ParameterArchetype::directionFromString("in", Direction::OUT), Direction::OUT);
    QCOMPARE(ParameterArchetype::directionFromString(" OUT", Direction::IN), Direction::IN);
    QCOMPARE(ParameterArchetype::directionFromString(QString(), Direction::OUT), Direction::OUT);
    QCOMPARE(InterfaceArchetype::interfaceTypeFromString("REQUIRED", IfaceType::PROVIDED), IfaceType::REQUIRED);
    QCOMPARE(InterfaceArchetype::interfaceTypeFromString("REQUIRED", IfaceType::REQUIRED), IfaceType::REQUIRED);
    QCOMPARE(InterfaceArchetype::interfaceTypeFromString("Provided", IfaceType::REQUIRED), IfaceType::REQUIRED);
    QCOMPARE(InterfaceArchetype::operationKindFromString("UNPROTECTED", Kind::CYCLIC), Kind::UNPROTECTED);
    // The scoped spelling is refused too; only the bare key name counts.
    QCOMPARE(InterfaceArchetype::operationKindFromString("OperationKind::SPORADIC", Kind::CYCLIC), Kind::CYCLIC);
    QCOMPARE(InterfaceArchetype::operationKindToString(Kind::PROTECTED), QStringLiteral("PROTECTED"));
    QCOMPARE(InterfaceArchetype::interfaceTypeToString(static_cast<IfaceType>(7)), QString());
    QCOMPARE(ParameterArchetype::directionToString(Direction::OUT), QStringLiteral("OUT"));
    // Numbered apart from the interface-view enumerations.
    QCOMPARE(int(IfaceType::PROVIDED), 0);
    QCOMPARE(int(Kind::CYCLIC), 0);
}

void tst_ArchetypeModel::titles()
{
    // Without a title the name attribute does not exist at all. After resetTitle below it does
    // exist, but is empty; title() is empty in both cases, so only the attribute table tells them
    // apart.
    ivm::FunctionArchetype untitled;
    QVERIFY(!untitled.entityAttributes().contains("name"));
    QVERIFY(untitled.title().isEmpty());

    ivm::FunctionArchetype function(QStringLiteral("Regulator"));
    // The spies have to be connected before the first setTitle, or the count of zero further down
    // would prove nothing.
    QSignalSpy changes(&function, &shared::VEObject::attributeChanged);
    QSignalSpy titleChanges(&function, &ArchetypeObject::titleChanged);
    // The result says whether the title changed. The same title and an empty one are both refused
    // and send no signal, so resetTitle is the way to empty a title.
    QVERIFY(!function.setTitle(QStringLiteral("Regulator")));
    QVERIFY(!function.setTitle(QString()));
    QCOMPARE(changes.count(), 0);
    QVERIFY(function.setTitle(QStringLiteral("Governor")));
    QCOMPARE(changes.count(), 1);
    // The first argument of attributeChanged is the name of the attribute, and a title is stored
    // under "name".
    QCOMPARE(changes.first().first().toString(), QStringLiteral("name"));
    QCOMPARE(titleChanges.count(), 1);
    QCOMPARE(function.title(), QStringLiteral("Governor"));

    function.resetTitle();
    QVERIFY(function.entityAttributes().contains("name"));
    QVERIFY(function.title().isEmpty());

    // The type and layer texts are stored even when empty; archetypes have no geometry.
    ParameterArchetype parameter(QStringLiteral("p"));
    QVERIFY(parameter.entityAttributes().contains("type"));
    InterfaceArchetype iface(QStringLiteral("i"));
    QVERIFY(iface.entityAttributes().contains("layer"));
    iface.setCoordinates({ 1, 2, 3, 4 });
    QVERIFY(iface.coordinates().isEmpty());
}

void tst_ArchetypeModel::titleUI_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    // Hyphen, underscore and dot each become one blank.
    QTest::newRow("separators one for one") << "a-b_c.d" << "a b c d";
    QTest::newRow("blanks and digits kept") << "x 1_2" << "x 1 2";
    QTest::newRow("letters outside ASCII kept") << QString::fromUtf8("Größe-Ω") << QString::fromUtf8("Größe Ω");
    // Neighbouring separators are not merged, so the two underscores give two blanks.
    QTest::newRow("double separators") << "a__b" << "a  b";
}

void tst_ArchetypeModel::titleUI()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    ivm::LayerArchetype layer(title);
    QCOMPARE(layer.titleUI(), shown);
    // Since each character is replaced by exactly one other, the shown text is as long as the
    // title: "a__b" stays at four characters.
    QCOMPARE(layer.titleUI().size(), title.size());
}

void tst_ArchetypeModel::identifierLists()
{
    ivm::LayerArchetype layer(QStringLiteral("l"));
    QSignalSpy changes(&layer, &shared::VEObject::attributeChanged);
    // There was no list before, so setting an empty one changes nothing and sends no signal.
    layer.setRequirementIDs({});
    QCOMPARE(changes.count(), 0);
    // An empty identifier between two others is kept. The three entries are stored as "a,,c" and
    // come back as three.
    layer.setRequirementIDs({ "a", "", "c" });
    QCOMPARE(layer.entityAttributeValue<QString>("requirement_ids"), QStringLiteral("a,,c"));
    QCOMPARE(layer.requirementIDs(), (QStringList { "a", "", "c" }));
    // An empty list takes the attribute away instead of leaving an empty text behind.
    layer.setRequirementIDs({});
    QVERIFY(!layer.entityAttributes().contains("requirement_ids"));
    QVERIFY(layer.requirementIDs().isEmpty());

    layer.setReviewIDs({ "r1", "r2" });
    QCOMPARE(layer.entityAttributeValue<QString>("review_ids"), QStringLiteral("r1,r2"));
    QCOMPARE(layer.reviewIDs(), (QStringList { "r1", "r2" }));
}

void tst_ArchetypeModel::attributeOrder()
{
    InterfaceArchetype iface(QStringLiteral("i"));
    iface.setEntityAttribute(QStringLiteral("kind"), QStringLiteral("CYCLIC"));
    iface.setEntityAttribute(QStringLiteral("zzz"), QStringLiteral("other"));
    // Properties are kept apart from attributes, so this one must not turn up in the names below
    // and is counted by properties() instead.
    iface.setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1"));
    QStringList names;
    for (const QVariant &value : iface.attributes()) {
        names << value.value<shared::ExportableAttribute>().name();
    }
    // Known names come in a fixed order and "zzz", which is not one of them, comes last. The layer
    // is listed although the test never sets it, because the constructor stores it.
    QCOMPARE(names, (QStringList { "name", "kind", "layer", "zzz" }));
    QCOMPARE(iface.properties().size(), 1);

    QHash<QString, EntityAttribute> table;
    for (const QString &name : QStringList { "name", "value", "kind", "type", "layer", "requirement_ids", "review_ids",
                 "interfaceType", "direction" }) {
        // All values are the same, so the order that comes out can depend on nothing but the
        // names.
        table.insert(name, EntityAttribute(name, QStringLiteral("x"), EntityAttribute::Type::Attribute));
    }
    QStringList stored;
    for (const EntityAttribute &attr : iface.sortedAttributesValues(table)) {
        stored << attr.name();
    }
    // Here the known names run the opposite way to attributes(): "name" is the last of the seven,
    // where the list above starts with it.
    QCOMPARE(stored.mid(0, 7),
            (QStringList { "review_ids", "requirement_ids", "layer", "type", "kind", "value", "name" }));
    // The two names outside the fixed order follow from position 7 on. They come out of a hash,
    // which promises no order, and are therefore compared as a set.
    QCOMPARE(QSet<QString>(stored.begin() + 7, stored.end()), (QSet<QString> { "interfaceType", "direction" }));
}

void tst_ArchetypeModel::containers()
{
    ivm::ArchetypeLibrary library(QStringLiteral("Lib"));
    auto function = new ivm::FunctionArchetype(QStringLiteral("F"));
    library.addFunction(function);
    // A null pointer is ignored; the list of names further down still holds only "F".
    library.addFunction(nullptr);
    QCOMPARE(function->parent(), &library);
    QCOMPARE(function->parentObject(), &library);
    auto iface = new InterfaceArchetype(QStringLiteral("i"));
    function->addInterface(iface);
    auto parameter = new ParameterArchetype(QStringLiteral("p"));

    // Given the same parameter added twice
    iface->addParameter(parameter);
    // Adding does not look for duplicates, so the list has two entries for one object, and a
    // single removal has to clear them both.
    iface->addParameter(parameter);
    QCOMPARE(iface->getParameters().size(), 2);
    // When it is removed once
    iface->removeParameter(parameter);
    // Then both entries are gone and the caller owns it
    QVERIFY(iface->getParameters().isEmpty());
    QVERIFY(!parameter->parent());
    // Removal left the parameter without a parent, so nothing else would delete it.
    delete parameter;

    QCOMPARE(library.getFunctionByName(QStringLiteral("F")), function);
    QCOMPARE(library.getFunctionByName(QStringLiteral("f")), nullptr);
    QCOMPARE(library.getFunctionsNames(), QStringList { "F" });

    // Detaching deletes nothing.
    QPointer<ivm::FunctionArchetype> guard(function);
    // The call empties the list of functions and clears their parent, but leaves the objects
    // alive. The guard would turn null if the function had been deleted, which makes the check
    // possible without touching freed memory.
    QVERIFY(library.aboutToBeRemoved());
    QVERIFY(library.getFunctions().isEmpty());
    QVERIFY(guard);
    QVERIFY(!function->parent());
    QVERIFY(function->aboutToBeRemoved());
    QVERIFY(!iface->parent());
    // After both detachments neither object has a parent, so the test has to delete each of them
    // itself.
    delete iface;
    delete function;
}

void tst_ArchetypeModel::entryDestroyedElsewhereLeavesTheList()
{
    ivm::FunctionArchetype function(QStringLiteral("F"));
    auto first = new InterfaceArchetype(QStringLiteral("a"));
    auto second = new InterfaceArchetype(QStringLiteral("b"));
    function.addInterface(first);
    function.addInterface(second);
    // The object is deleted directly, without removeInterface. The function has to drop the entry
    // by itself, or its list would keep a pointer to freed memory.
    delete first;
    QCOMPARE(function.getInterfaces(), QList<InterfaceArchetype *> { second });
}

void tst_ArchetypeModel::modelLookups()
{
    ivm::ArchetypeModel model;
    auto control = new ivm::ArchetypeLibrary(QStringLiteral("Control"));
    auto function = new ivm::FunctionArchetype(QStringLiteral("Control"));
    auto other = new ivm::ArchetypeLibrary(QStringLiteral("Control"));
    auto untitled = new ivm::ArchetypeLibrary();
    control->addFunction(new ivm::FunctionArchetype(QStringLiteral("Regulator")));
    other->addFunction(new ivm::FunctionArchetype(QStringLiteral("Sensor")));
    untitled->addFunction(new ivm::FunctionArchetype(QStringLiteral("Hidden")));
    // Three objects share the title "Control" and the function goes in first. The order matters
    // below: where several objects match, the lookup returns the one that was added first.
    QVERIFY(model.addObject(function));
    QVERIFY(model.addObject(control));
    QVERIFY(model.addObject(other));
    QVERIFY(model.addObject(untitled));
    QCOMPARE(control->parent(), &model);
    QCOMPARE(control->model(), &model);

    using Type = ArchetypeObject::Type;
    QCOMPARE(model.getObjectByName("control", Type::ArchetypeLibrary, Qt::CaseInsensitive), control);
    QCOMPARE(model.getObjectByName("control", Type::ArchetypeLibrary, Qt::CaseSensitive), nullptr);
    QCOMPARE(model.getObjectByName("Control", Type::FunctionArchetype, Qt::CaseSensitive), function);
    // Type Unknown puts no limit on the type, so the function is found ahead of both libraries.
    QCOMPARE(model.getObjectByName("Control", Type::Unknown, Qt::CaseSensitive), function);
    // An empty name finds nothing, even though the untitled library is in the model.
    QCOMPARE(model.getObjectByName(QString(), Type::Unknown, Qt::CaseSensitive), nullptr);

    // The names are listed in the order of adding, with the duplicate and the empty one left in.
    QCOMPARE(model.getLibrariesNames(), (QStringList { "Control", "Control", QString() }));
    // The functions of both libraries called "Control" are joined into one list, in the order in
    // which the libraries were added.
    QCOMPARE(model.getFunctionsNamesByLibraryName("Control"), (QStringList { "Regulator", "Sensor" }));
    QCOMPARE(model.getFunctionsNamesByLibraryName("control"), QStringList());
    // The untitled library cannot be asked for by its empty name, so its function "Hidden" is
    // never listed.
    QCOMPARE(model.getFunctionsNamesByLibraryName(QString()), QStringList());

    // An added object without a title gets a null one.
    QVERIFY(untitled->entityAttributes().contains("name"));
    QVERIFY(untitled->title().isEmpty());
    QCOMPARE(model.getObject(control->id()), control);
    QCOMPARE(model.getObject(shared::createId()), nullptr);
}

void tst_ArchetypeModel::modelLifecycle()
{
    ivm::ArchetypeModel model;
    QSignalSpy rootChanges(&model, &ivm::ArchetypeModel::rootObjectChanged);
    auto library = new ivm::ArchetypeLibrary(QStringLiteral("Lib"));
    QVERIFY(model.addObject(library));
    // The function is only given the library as its parent and never passed to addObject, yet it
    // reports the same model.
    auto child = new ivm::FunctionArchetype(QStringLiteral("F"), library);
    QCOMPARE(child->model(), &model);

    model.setRootObject(library->id());
    // Setting the same root again is no change and sends no second signal.
    model.setRootObject(library->id());
    QCOMPARE(rootChanges.count(), 1);
    QCOMPARE(model.rootObject(), library);
    QVERIFY(library->isRootObject());
    QVERIFY(!child->isRootObject());

    // Clearing also resets the root, which accounts for the second signal. The library and its
    // child are deleted here, so neither pointer may be used afterwards.
    model.clear();
    QVERIFY(model.rootObjectId().isNull());
    QCOMPARE(model.rootObject(), nullptr);
    QVERIFY(model.isEmpty());
    QCOMPARE(rootChanges.count(), 2);
}

void tst_ArchetypeModel::clearDeletesWhatTheModelOwned_data()
{
    QTest::addColumn<bool>("everyObjectAdded");
    // In the second row the function, the interface and the parameter are known to the model and
    // also belong to a parent inside it. Clearing must still delete each of them only once,
    // although the library takes its children with it.
    QTest::newRow("only the library added") << false;
    QTest::newRow("every object added, library first") << true;
}

void tst_ArchetypeModel::clearDeletesWhatTheModelOwned()
{
    QFETCH(bool, everyObjectAdded);

    // Given a library with a function, an interface and a parameter in a model
    ivm::ArchetypeModel model;
    auto library = new ivm::ArchetypeLibrary(QStringLiteral("Lib"));
    auto function = new ivm::FunctionArchetype(QStringLiteral("F"));
    auto iface = new InterfaceArchetype(QStringLiteral("i"));
    auto parameter = new ParameterArchetype(QStringLiteral("p"));
    library->addFunction(function);
    function->addInterface(iface);
    iface->addParameter(parameter);
    QVERIFY(model.addObject(library));
    if (everyObjectAdded) {
        QVERIFY(model.addObject(function));
        QVERIFY(model.addObject(iface));
        QVERIFY(model.addObject(parameter));
    }
    // And an archetype that belongs to someone else
    QObject owner;
    auto foreign = new ivm::FunctionArchetype(QStringLiteral("Foreign"), &owner);
    QVERIFY(model.addObject(foreign));

    // When the model is cleared
    const QList<QPointer<ArchetypeObject>> owned { library, function, iface, parameter };
    model.clear();

    // Then what it owned through the library is gone with it, and nothing else
    for (const QPointer<ArchetypeObject> &object : owned) {
        QVERIFY(!object);
    }
    // Adding an object that already has a parent leaves that parent in place, so clearing the
    // model spares this one and its owner deletes it at the end of the test. A parentless object,
    // by contrast, becomes a child of the model.
    QCOMPARE(foreign->parent(), &owner);
}

QTEST_GUILESS_MAIN(tst_ArchetypeModel)

#include "tst_archetypemodel.moc"
