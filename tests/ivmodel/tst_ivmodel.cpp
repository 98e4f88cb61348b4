/*
 * Exercises IVModel through Qt Test: default attributes given to added objects, adding and
 * removing, root object and visibility, lookups, connection layers, shared types and languages.
 * The test methods build their own models, so nothing a model holds passes from one test to the
 * next. The one prerequisite is initTestCase, which loads the attribute definitions before the
 * models are built from the shared template configuration. The lookup test is table driven:
 * queries_data names a query, its arguments and the expected labels, buildView fills a fixed model
 * and a label map, and queries runs the matching call and turns the result back into labels.
 */
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"

#include "entitycore/vemodel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;

namespace {

// Creates an interface through the factory and hangs it under the function. That does not put it
// into a model: the caller still has to pass it to addObject or addObjects along with the
// function.
IVInterface *makeIface(IVFunctionType *function, IVInterface::InterfaceType type, const QString &name,
        IVInterface::OperationKind kind = IVInterface::OperationKind::Sporadic)
{
    IVInterface::CreationInfo info;
    info.function = function;
    info.type = type;
    info.name = name;
    info.kind = kind;
    IVInterface *iface = IVInterface::createIface(info);
    function->addChild(iface);
    return iface;
}

} // namespace

// Qt Test runs the private slots as tests, calling initTestCase first and pairing each slot with
// its _data twin where one exists. Only m_dir and m_objects outlive a single test method.
class tst_IVModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaultsOnAddedObjects_data();
    void defaultsOnAddedObjects();
    void referenceObjectWithoutRequester();
    void duplicateIdRefused();
    void removingNestedObjectClearsParent();
    void visibleObjectsNeverExposeDeletedObjects();
    void rootObjectAndVisibility();

    void queries_data();
    void queries();
    void connectionLayers();
    void sharedFunctionTypes();
    void archetypeLibraryReferences();
    void functionLanguages();

private:
    // Builds the view used by the query table; the objects are sorted, then added in one batch.
    void buildView(IVModel &model);
    // Turns objects back into the labels under which buildView stored them, so that expected
    // results can be written as plain strings.
    QStringList labels(const QList<IVObject *> &objects) const;

    // Kept as a member so that the directory with the definitions file lasts for the whole run; it
    // is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    // Label to object, without ownership. The pointers are good only while the model last filled
    // by buildView is alive.
    QHash<QString, IVObject *> m_objects;
};

// A failed check here makes Qt Test skip the remaining tests, which is wanted, since the expected
// defaults depend on these definitions.
void tst_IVModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

// Each row names a kind of object and three expectations for it after it joins a model: entries
// stored as attributes, entries stored as properties, and names that must not be set at all.
void tst_IVModel::defaultsOnAddedObjects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("provided interface") << "pi"
                                        << QVariantMap { { "kind", "Sporadic" }, { "miat", "0" }, { "wcet", "0" },
                                               { "queue_size", "1" }, { "priority", "1" }, { "stack_size", "50" },
                                               { "layer", "default" }, { "enable_multicast", false } }
                                        << QVariantMap {}
                                        << QStringList { "period", "dispatch_offset", "Korvo::InheritPI",
                                               "Korvo::Autonamed", "is_type" };
    // The kind decides which timing defaults apply: a cyclic interface gets period and
    // dispatch_offset, while miat and queue_size stay unset. The sporadic row above expects the
    // reverse.
    QTest::newRow("cyclic provided interface")
            << "cyclicPi"
            << QVariantMap { { "kind", "Cyclic" }, { "period", "1000" }, { "wcet", "0" }, { "priority", "1" },
                   { "dispatch_offset", "0" }, { "stack_size", "50" } }
            << QVariantMap {} << QStringList { "miat", "queue_size" };
    // The interface is created with kind Any, so the Sporadic expected here can only come from the
    // model adding its defaults.
    QTest::newRow("required interface") << "ri"
                                        << QVariantMap { { "kind", "Sporadic" }, { "layer", "default" },
                                               { "enable_multicast", false } }
                                        << QVariantMap { { "Korvo::InheritPI", true }, { "Korvo::Autonamed", true } }
                                        << QStringList { "miat", "wcet", "period", "priority" };
    // A function and a function type take different language attributes: language for the former,
    // type_language for the latter. The absent lists check that neither receives the other's, and
    // that a function gets no interface attribute such as kind.
    QTest::newRow("function") << "function" << QVariantMap { { "is_type", "NO" }, { "language", "SDL" } }
                              << QVariantMap {}
                              << QStringList { "type_language", "instance_of", "Style::Text::alignment", "kind" };
    QTest::newRow("function type") << "functionType" << QVariantMap { { "is_type", "YES" }, { "type_language", "SDL" } }
                                   << QVariantMap {}
                                   << QStringList { "language", "default_implementation", "instance_of" };
}

// Builds the object named by the row under a holder function, adds both to a model, then compares
// what the model filled in. The object is inspected after the add because that is when the
// defaults arrive.
void tst_IVModel::defaultsOnAddedObjects()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, attributes);
    QFETCH(QVariantMap, properties);
    QFETCH(QStringList, absent);

    IVModel model(IVPropertyTemplateConfig::instance());
    auto function = new IVFunction;
    function->setTitle("Holder");
    IVObject *object = nullptr;
    if (kind == "pi") {
        object = makeIface(function, IVInterface::InterfaceType::Provided, "pi");
    } else if (kind == "cyclicPi") {
        object = makeIface(function, IVInterface::InterfaceType::Provided, "pi", IVInterface::OperationKind::Cyclic);
    } else if (kind == "ri") {
        // Kind Any is the default of a required interface: nothing is stored at creation.
        // No name: a name set before the defaults would already decide "Korvo::Autonamed".
        object = makeIface(function, IVInterface::InterfaceType::Required, QString(), IVInterface::OperationKind::Any);
        // Shows that the attribute is missing before the add, so a value found later was supplied
        // by the model.
        QVERIFY(object->entityAttribute("kind").isNull());
    } else if (kind == "function") {
        object = function;
    } else {
        object = new IVFunctionType;
        object->setTitle("Type");
        function->addChild(object);
    }
    // The holder goes first so that the parent is added before its child. In the "function" row
    // the holder is itself the object under test and must not be listed twice.
    QList<IVObject *> objects { function };
    if (object != function) {
        objects.append(object);
    }
    model.addObjects(objects);
    QVERIFY(model.getObject(object->id()));

    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const EntityAttribute attr = object->entityAttribute(it.key());
        // Checks the sort of entry before its value: a default stored as a property under the
        // right name and with the right value would still be wrong.
        QVERIFY2(attr.isAttribute(), qPrintable(it.key()));
        QCOMPARE(attr.value(), it.value());
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const EntityAttribute attr = object->entityAttribute(it.key());
        QVERIFY2(attr.isProperty(), qPrintable(it.key()));
        QCOMPARE(attr.value(), it.value());
    }
    // The const view keeps the range loop from detaching the implicitly shared list.
    for (const QString &name : qAsConst(absent)) {
        QVERIFY2(object->entityAttribute(name).isNull(), qPrintable(name));
    }
}

void tst_IVModel::referenceObjectWithoutRequester()
{
    // Kept as an ordinary object, so that it is written back as a reference and not lost.
    IVModel model(IVPropertyTemplateConfig::instance());
    auto function = new IVFunction;
    function->setTitle("Remote");
    function->setEntityAttribute("reference", true);
    // The spy has to exist before the add, since it records only signals emitted after it is
    // connected.
    QSignalSpy added(&model, &shared::VEModel::objectsAdded);
    QVERIFY(model.addObject(function));
    QCOMPARE(model.getObject(function->id()), function);
    QVERIFY(function->isReference());
    QCOMPARE(added.count(), 1);
}

// Tries a second object with an id already in use through three entry points. addObject reports
// the clash by returning false, while addObjectImpl and addObjects throw
// InconsistentModelException.
void tst_IVModel::duplicateIdRefused()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto first = new IVFunction;
    QVERIFY(model.addObject(first));

    // Created after the first add, so the expected count of 0 covers the refused object alone.
    QSignalSpy added(&model, &shared::VEModel::objectsAdded);
    // Lives on the stack because the model is expected to refuse it and so never becomes its
    // owner.
    IVFunction twin(nullptr, first->id());
    QVERIFY(!model.addObject(&twin));
    QCOMPARE(added.count(), 0);
    QCOMPARE(model.getObject(first->id()), first);
    QVERIFY_EXCEPTION_THROWN(model.addObjectImpl(&twin), InconsistentModelException);
    QVERIFY_EXCEPTION_THROWN(model.addObjects(QList<IVObject *> { &twin }), InconsistentModelException);
    // Still one entry after three refused attempts: a rejected object leaves no trace in the order
    // list.
    QCOMPARE(model.objectsOrder().size(), 1);
}

// Ownership after removal depends on where the object sat. A nested object loses its parent and
// passes to the caller, whereas a top-level object keeps the model as its QObject parent.
void tst_IVModel::removingNestedObjectClearsParent()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto outer = new IVFunction;
    auto inner = new IVFunction;
    outer->addChild(inner);
    IVInterface *pi = makeIface(outer, IVInterface::InterfaceType::Provided, "pi");
    model.addObjects(QList<IVObject *> { outer, inner, pi });
    // Both spies are set before the removal, because one removal must be announced twice: by the
    // former parent and by the model.
    QSignalSpy childRemoved(outer, &IVFunctionType::childRemoved);
    QSignalSpy objectRemoved(&model, &shared::VEModel::objectRemoved);

    QVERIFY(model.removeObject(inner));
    QCOMPARE(objectRemoved.count(), 1);
    QCOMPARE(childRemoved.count(), 1);
    QVERIFY(!inner->parent());
    QVERIFY(!outer->functions().contains(static_cast<IVFunction *>(inner)));
    QVERIFY(!model.getObject(inner->id()));
    // Removing an object the model no longer holds returns false, so a repeated call is harmless
    // to the caller.
    QVERIFY(!model.removeObject(inner));
    // Nobody owns it now: whoever removed it deletes it.
    delete inner;

    // The top-level case: outer keeps the model as parent, so it must not be treated as ownerless
    // like inner, and it also keeps its own interface as a child.
    QVERIFY(model.removeObject(outer));
    QCOMPARE(outer->parent(), &model);
    QVERIFY(outer->pis().contains(pi));
}

// With no root object set, the visible list follows the order of insertion. It must drop an object
// as soon as that object is removed, because the caller may delete it right away.
void tst_IVModel::visibleObjectsNeverExposeDeletedObjects()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto a = new IVFunction;
    auto b = new IVFunction;
    auto comment = new IVComment;
    model.addObjects(QList<IVObject *> { a, b, comment });
    QCOMPARE(model.visibleObjects(), QList<IVObject *>({ a, b, comment }));

    QVERIFY(model.removeObject(b));
    // Deleting before the next query is the point of the test: a list still holding b would now
    // hand out a dangling pointer. The QObject destructor also detaches b from its parent.
    delete b;
    QCOMPARE(model.visibleObjects(), QList<IVObject *>({ a, comment }));

    model.clear();
    QVERIFY(model.visibleObjects().isEmpty());
}

// The tree is Root holding Inner, with Other beside it. The connection "inside" belongs to Root,
// while "across" has no parent and runs from Other to Root's interface.
void tst_IVModel::rootObjectAndVisibility()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto root = new IVFunction;
    root->setTitle("Root");
    auto inner = new IVFunction;
    inner->setTitle("Inner");
    root->addChild(inner);
    auto other = new IVFunction;
    other->setTitle("Other");
    IVInterface *rootPi = makeIface(root, IVInterface::InterfaceType::Provided, "pi");
    IVInterface *innerPi = makeIface(inner, IVInterface::InterfaceType::Provided, "pi");
    IVInterface *otherRi = makeIface(other, IVInterface::InterfaceType::Required, "ri");
    auto inside = new IVConnection(rootPi, innerPi);
    root->addChild(inside);
    auto across = new IVConnection(otherRi, rootPi);
    QList<IVObject *> objects { root, inner, other, rootPi, innerPi, otherRi, inside, across };
    // The list was written by hand in no guaranteed order; sorting first is the same step
    // buildView takes before a batch add.
    IVObject::sortObjectList(objects);
    model.addObjects(objects);
    inner->setCoordinates({ 10, 10, 50, 50 });
    inside->setCoordinates({ 1, 2, 3, 4 });
    // Switches the exportable flag off on a nested function and a nested connection, so that the
    // checks after setRootObject can show that it switches the flag back on for both.
    inner->setAttributeExportable("Korvo::coordinates", false);
    inside->setAttributeExportable("Korvo::coordinates", false);

    QSignalSpy rootChanged(&model, &IVModel::rootObjectChanged);
    model.setRootObject(root->id());
    QCOMPARE(rootChanged.count(), 1);
    QCOMPARE(model.rootObject(), root);
    const QList<IVObject *> visible = model.visibleObjects();
    // Compared as sets, so the order is left open. "across" is missing although it ends at rootPi:
    // touching the root's interface is not enough when the connection lies outside the root.
    QCOMPARE(QSet<IVObject *>(visible.cbegin(), visible.cend()),
            QSet<IVObject *>({ root, inner, rootPi, innerPi, inside }));
    QVERIFY(inner->entityAttribute("Korvo::coordinates").isExportable());
    QVERIFY(inside->entityAttribute("Korvo::coordinates").isExportable());

    // Setting the same root again must not emit the signal, hence the count stays at 1.
    model.setRootObject(root->id());
    QCOMPARE(rootChanged.count(), 1);

    // An id that matches no object does not narrow the result: all 8 objects come back.
    const QList<IVObject *> everything = model.visibleObjects(shared::createId());
    QCOMPARE(everything.size(), objects.size());

    // Called without an id while Root is the root object, setNestedObjectsVisible shows Root's
    // hidden interface again but leaves Other, which lies outside Root, hidden.
    other->setVisible(false);
    rootPi->setVisible(false);
    model.setNestedObjectsVisible();
    QVERIFY(rootPi->isVisible());
    QVERIFY(!other->isVisible());
    // With an id, the call reaches more than one level down: innerPi belongs to Inner, which is
    // inside Root. The named object itself is left as it was, so Root stays hidden.
    innerPi->setVisible(false);
    root->setVisible(false);
    model.setNestedObjectsVisible(root->id());
    QVERIFY(innerPi->isVisible());
    QVERIFY(!root->isVisible());

    // clear() also resets the root id, yet without emitting rootObjectChanged: the count remains
    // 1. The object pointers are not used after this point.
    model.clear();
    QVERIFY(model.rootObjectId().isNull());
    QVERIFY(model.visibleObjects().isEmpty());
    QCOMPARE(rootChanged.count(), 1);
}

// Alpha holds Inner and LocalType, and Inner holds Deep; Beta and the type Pump are top level. c1
// runs from Alpha to Beta and c2 back, both without a parent. c3 leads from Alpha's interface into
// Inner, and c4 joins two interfaces of Alpha; both belong to Alpha. The expected lists in
// queries_data rest on this layout and on the order below, so a change here means rechecking them.
void tst_IVModel::buildView(IVModel &model)
{
    // Runs once per data row, each with a new model; without this, the map would start with
    // pointers from the previous row.
    m_objects.clear();
    // The title doubles as the map key, so titles must be unique here: a second insert under the
    // same key would replace the first object.
    auto function = [this](const QString &name, IVFunctionType *parent, bool isType) {
        IVFunctionType *fn = isType ? new IVFunctionType : new IVFunction;
        fn->setTitle(name);
        if (parent) {
            parent->addChild(fn);
        }
        m_objects.insert(name, fn);
        return fn;
    };
    // The key carries the owner's title, as in "Alpha.serve", which keeps it apart from
    // "Beta.serve" although both interfaces are named "serve".
    auto iface = [this](IVFunctionType *fn, IVInterface::InterfaceType type, const QString &name) {
        IVInterface *created = makeIface(fn, type, name);
        m_objects.insert(fn->title() + "." + name, created);
        return created;
    };
    // The label is only a map key and is not given to the connection itself, so lookups by name
    // cannot use it.
    auto connect = [this](const QString &label, IVInterface *source, IVInterface *target, IVFunctionType *parent) {
        auto connection = new IVConnection(source, target);
        if (parent) {
            parent->addChild(connection);
        }
        m_objects.insert(label, connection);
    };

    const auto provided = IVInterface::InterfaceType::Provided;
    const auto required = IVInterface::InterfaceType::Required;
    IVFunctionType *alpha = function("Alpha", nullptr, false);
    IVFunctionType *beta = function("Beta", nullptr, false);
    IVFunctionType *pump = function("Pump", nullptr, true);
    IVFunctionType *inner = function("Inner", alpha, false);
    function("LocalType", alpha, true);
    function("Deep", inner, false);
    IVInterface *alphaServe = iface(alpha, provided, "serve");
    IVInterface *alphaCall = iface(alpha, required, "call");
    IVInterface *alphaSame = iface(alpha, required, "same");
    IVInterface *betaServe = iface(beta, provided, "serve");
    IVInterface *betaAsk = iface(beta, required, "ask");
    iface(pump, provided, "tick");
    IVInterface *innerDeep = iface(static_cast<IVFunctionType *>(inner), provided, "deep");
    connect("c1", alphaCall, betaServe, nullptr);
    connect("c2", betaAsk, alphaServe, nullptr);
    connect("c3", alphaServe, innerDeep, alpha);
    connect("c4", alphaSame, alphaServe, alpha);
    auto note = new IVComment;
    note->setTitle("note");
    m_objects.insert("note", note);

    // The order in which a reader hands them over, before the sort.
    QList<IVObject *> objects;
    // Has to list all 18 labels stored above, since an object left out never reaches the model and
    // a misspelled label yields a null pointer. Children stand before parents and connections
    // before their ends, so the batch depends on the sort. The relative order still matters: c2
    // before c1 and c4 before c3 show up in the expected results.
    for (const char *label : { "c4", "c2", "Inner.deep", "Deep", "note", "c3", "Beta.ask", "Pump.tick", "LocalType",
                 "Alpha.same", "Inner", "c1", "Beta.serve", "Alpha.call", "Alpha.serve", "Pump", "Beta", "Alpha" }) {
        objects.append(m_objects.value(label));
    }
    IVObject::sortObjectList(objects);
    model.addObjects(objects);
}

// Looks each object up by value in the map. Null and unmapped objects get a marker text instead of
// being skipped, so that they show up in a failed comparison.
QStringList tst_IVModel::labels(const QList<IVObject *> &objects) const
{
    QStringList result;
    for (IVObject *object : objects) {
        result.append(object ? m_objects.key(object, "<unknown>") : QString("<null>"));
    }
    return result;
}

// The meaning of args depends on the query and is decoded in queries(). Expected lists are
// compared in order; for availableTypes and nestedNames, the result is sorted by title first.
void tst_IVModel::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("object by name, any case")
            << "objectByName" << QStringList { "alpha", "insensitive" } << QStringList { "Alpha" };
    QTest::newRow("object by name, exact case")
            << "objectByName" << QStringList { "alpha", "sensitive" } << QStringList {};
    QTest::newRow("object by empty name") << "objectByName" << QStringList { "", "insensitive" } << QStringList {};
    QTest::newRow("function by name of a type") << "functionByName" << QStringList { "Pump" } << QStringList {};
    QTest::newRow("function type by name") << "functionTypeByName" << QStringList { "Pump" } << QStringList { "Pump" };
    QTest::newRow("function type by name of a function")
            << "functionTypeByName" << QStringList { "Alpha" } << QStringList {};
    // Lookup by id is looser than by name: Alpha is a function, and since functions derive from
    // IVFunctionType, the id finds it, while the row above gets nothing for its name.
    QTest::newRow("function type by id of a function")
            << "functionTypeById" << QStringList { "Alpha" } << QStringList { "Alpha" };
    QTest::newRow("interface by name and parent")
            << "ifaceByName" << QStringList { "SERVE", "provided", "Beta" } << QStringList { "Beta.serve" };
    // "First" is the first in order of insertion: the sorted order of the batch.
    QTest::newRow("interface by name, any parent")
            << "ifaceByName" << QStringList { "serve", "provided", "" } << QStringList { "Beta.serve" };
    QTest::newRow("interface by name, other direction")
            << "ifaceByName" << QStringList { "serve", "required", "" } << QStringList {};
    QTest::newRow("interfaces by name") << "ifacesByName" << QStringList { "serve" }
                                        << QStringList { "Beta.serve", "Alpha.serve" };
    // Arguments are interface name, source function and target function. c1 matches through its
    // target end, Beta.serve, as its source interface is named "call". c2 also touches a "serve"
    // but runs the other way.
    QTest::newRow("connection by names") << "connectionByNames" << QStringList { "serve", "Alpha", "Beta" }
                                         << QStringList { "c1" };
    // Both ends count: Alpha.serve is the target of c2 and c4 and the source of c3. The order is
    // that of the sorted batch, in which the parentless c2 and c1 precede Alpha's c4 and c3.
    QTest::newRow("connections of an interface")
            << "connectionsForIface" << QStringList { "Alpha.serve" } << QStringList { "c2", "c4", "c3" };
    QTest::newRow("first connection of an interface")
            << "connectionForIface" << QStringList { "Beta.ask" } << QStringList { "c2" };
    // Only connections touching the interface itself are expected: c2 and c4 meet c3 at
    // Alpha.serve but are not followed.
    QTest::newRow("related connections") << "relatedConnections" << QStringList { "Inner.deep" }
                                         << QStringList { "c3" };
    QTest::newRow("connections of a function")
            << "connectionsForFunction" << QStringList { "Alpha" } << QStringList { "c2", "c1", "c4", "c3" };
    // Direction is ignored, so c1 and c2 both match. c4 matches too, because each of its ends lies
    // on one of the two functions, even though both are on Alpha. c3 is left out since it ends on
    // Inner.
    QTest::newRow("connections between two functions")
            << "between" << QStringList { "Alpha", "Beta" } << QStringList { "c2", "c1", "c4" };
    QTest::newRow("connections within one function")
            << "between" << QStringList { "Alpha", "Alpha" } << QStringList { "c4" };
    // Types are gathered from the enclosing levels: Deep sees LocalType, which sits in Alpha two
    // levels up, and the top-level Pump. Beta, outside Alpha, sees Pump only.
    QTest::newRow("types available deep inside")
            << "availableTypes" << QStringList { "Deep" } << QStringList { "LocalType", "Pump" };
    QTest::newRow("types available beside") << "availableTypes" << QStringList { "Beta" } << QStringList { "Pump" };
    // The starting function is not part of this result, whereas the nested names in the next row
    // include Alpha itself. Function types count as nested in both.
    QTest::newRow("nested functions") << "nestedFunctions" << QStringList { "Alpha" }
                                      << QStringList { "LocalType", "Inner", "Deep" };
    QTest::newRow("nested function names")
            << "nestedNames" << QStringList { "Alpha" } << QStringList { "Alpha", "Deep", "Inner", "LocalType" };
    QTest::newRow("all function names") << "nestedNames" << QStringList {}
                                        << QStringList { "Alpha", "Beta", "Deep", "Inner", "LocalType", "Pump" };
}

// Builds a new view for the row, picks the model call by the query text and reduces its result to
// labels, so that one comparison at the end serves all queries.
void tst_IVModel::queries()
{
    QFETCH(QString, query);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);

    IVModel model(IVPropertyTemplateConfig::instance());
    buildView(model);
    auto object = [this](const QString &label) { return m_objects.value(label); };
    // A null result becomes an empty list, which lets "not found" be written as an empty expected
    // list rather than as the "<null>" marker.
    auto asList = [](auto *single) { return single ? QList<IVObject *> { single } : QList<IVObject *> {}; };
    // Copies a list of a derived pointer type into a list of IVObject pointers, because the two
    // list types do not convert into each other.
    auto toObjects = [](const auto &list) {
        QList<IVObject *> result;
        for (auto *item : list) {
            result.append(item);
        }
        return result;
    };

    QStringList actual;
    if (query == "objectByName") {
        const auto cs = args.at(1) == "sensitive" ? Qt::CaseSensitive : Qt::CaseInsensitive;
        actual = labels(asList(model.getObjectByName(args.at(0), IVObject::Type::Unknown, cs)));
    } else if (query == "functionByName") {
        actual = labels(asList(model.getFunction(args.at(0), Qt::CaseSensitive)));
    } else if (query == "functionTypeByName") {
        actual = labels(asList(model.getFunctionType(args.at(0), Qt::CaseSensitive)));
    } else if (query == "functionTypeById") {
        actual = labels(asList(model.getFunctionType(object(args.at(0))->id())));
    } else if (query == "ifaceByName") {
        const auto direction =
                args.at(1) == "provided" ? IVInterface::InterfaceType::Provided : IVInterface::InterfaceType::Required;
        // An empty label is not in the map, so the cast gives null, and a null parent stands for
        // "any parent" in the search.
        const auto parent = qobject_cast<IVFunctionType *>(object(args.at(2)));
        actual = labels(asList(model.getIfaceByName(args.at(0), direction, parent, Qt::CaseInsensitive)));
    } else if (query == "ifacesByName") {
        actual = labels(toObjects(model.getIfacesByName(args.at(0), Qt::CaseSensitive)));
    } else if (query == "connectionByNames") {
        actual = labels(asList(model.getConnection(args.at(0), args.at(1), args.at(2), Qt::CaseSensitive)));
    } else if (query == "connectionsForIface") {
        actual = labels(toObjects(model.getConnectionsForIface(object(args.at(0))->id())));
    } else if (query == "connectionForIface") {
        actual = labels(asList(model.getConnectionForIface(object(args.at(0))->id())));
    } else if (query == "relatedConnections") {
        actual = labels(toObjects(model.getRelatedConnections(qobject_cast<IVInterface *>(object(args.at(0))))));
    } else if (query == "connectionsForFunction") {
        actual = labels(toObjects(model.getConnectionsForFunction(object(args.at(0))->id())));
    } else if (query == "between") {
        actual = labels(
                toObjects(model.getConnectionsBetweenFunctions(object(args.at(0))->id(), object(args.at(1))->id())));
    } else if (query == "availableTypes") {
        const QHash<QString, IVFunctionType *> types =
                model.getAvailableFunctionTypes(qobject_cast<IVFunction *>(object(args.at(0))));
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            QCOMPARE(it.value()->title(), it.key());
            actual.append(it.key());
        }
        // The hash is iterated in no fixed order, so the names must be sorted before they can be
        // compared.
        actual.sort();
    } else if (query == "nestedFunctions") {
        actual = labels(toObjects(nestedFunctions(qobject_cast<IVFunctionType *>(object(args.at(0))))));
    } else if (query == "nestedNames") {
        const QSet<QString> names = model.nestedFunctionNames(
                args.isEmpty() ? nullptr : qobject_cast<IVFunctionType *>(object(args.at(0))));
        actual = QStringList(names.cbegin(), names.cend());
        actual.sort();
    } else {
        // Without this branch a misspelled query would leave the result empty and pass any row
        // that expects nothing.
        QFAIL("unknown query");
    }
    QCOMPARE(actual, expected);
}

// Layer types are resolved through a separate model attached with setConnectionLayersModel, even
// when the view model holds a layer of the same name.
void tst_IVModel::connectionLayers()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto ownLayer = new IVConnectionLayerType;
    ownLayer->rename("default");
    model.addObject(ownLayer);
    // Layers are looked up in the layers model only.
    QVERIFY(!model.getConnectionLayerByName("default"));

    IVModel layers(IVPropertyTemplateConfig::instance());
    auto layer = new IVConnectionLayerType;
    layer->rename("default");
    layers.addObject(layer);
    model.setConnectionLayersModel(&layers);
    QCOMPARE(model.getConnectionLayersModel(), &layers);
    QCOMPARE(model.getConnectionLayerByName("default"), layer);
    // The lookup by name is case sensitive.
    QVERIFY(!model.getConnectionLayerByName("Default"));

    auto function = new IVFunction;
    IVInterface *pi = makeIface(function, IVInterface::InterfaceType::Provided, "pi");
    model.addObjects(QList<IVObject *> { function, pi });
    // The interface was not given a layer here: joining the model sets its layer attribute to
    // "default", and that name leads to the object in the layers model.
    QCOMPARE(pi->layer(), layer);
    QCOMPARE(model.modelType(), conversion::ModelType::InterfaceView);
}

// Shared types come from a callback supplied by the owner of the model. With no callback set, the
// lookup returns null.
void tst_IVModel::sharedFunctionTypes()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    QVERIFY(!model.getSharedFunctionType("Shared", Qt::CaseSensitive));

    // Stack objects that never join the model; the callback hands out their addresses, so it is
    // replaced by an empty one before they go out of scope.
    IVFunctionType sharedType;
    sharedType.setTitle("Shared");
    IVFunction notAType;
    notAType.setTitle("Plain");
    // notAType fits in this list because a function is also an IVFunctionType. Searching for
    // "Plain" must still fail, so the lookup has to tell real types from functions.
    model.setSharedTypeRequester([&]() { return QList<IVFunctionType *> { &notAType, &sharedType }; });
    QCOMPARE(model.getSharedFunctionType("shared", Qt::CaseInsensitive), &sharedType);
    QVERIFY(!model.getSharedFunctionType("Plain", Qt::CaseSensitive));

    auto local = new IVFunctionType;
    local->setTitle("Shared");
    auto function = new IVFunction;
    model.addObjects(QList<IVObject *> { local, function });
    // A shared type replaces a local one of the same title.
    QCOMPARE(model.getAvailableFunctionTypes(function).value("Shared"), &sharedType);

    // The local type reappears once the callback is gone, which shows that the shared one hid it
    // only in the query result and did not replace it in the model.
    model.setSharedTypeRequester({});
    QCOMPARE(model.getAvailableFunctionTypes(function).value("Shared"), local);
}

void tst_IVModel::archetypeLibraryReferences()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto first = new IVArchetypeLibraryReference("one", "one.xml");
    model.addObject(first);
    QCOMPARE(model.getArchetypeLibraryReferences(), QList<IVArchetypeLibraryReference *>({ first }));

    auto second = new IVArchetypeLibraryReference("two", "two.xml");
    // The setter replaces the whole set instead of appending, so the reference added earlier must
    // vanish from the list.
    model.setArchetypeLibraryReferences({ second });
    QCOMPARE(model.getArchetypeLibraryReferences(), QList<IVArchetypeLibraryReference *>({ second }));
    // Removed, not deleted.
    QCOMPARE(first->parent(), &model);
}

// The languages come from the template configuration passed to the model. The available list is
// compared in order, so reordering it counts as a change.
void tst_IVModel::functionLanguages()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    QCOMPARE(model.defaultFunctionLanguage(), QStringLiteral("SDL"));
    QCOMPARE(model.availableFunctionLanguages(),
            QStringList({ "Ada", "CPP", "C", "GUI", "SDL", "Simulink", "QGenC", "Blackbox_Device", "VHDL",
                    "Pseudo function" }));
    // A model may be built without a configuration; the default language is then empty.
    IVModel bare(nullptr);
    QVERIFY(bare.defaultFunctionLanguage().isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_GUILESS_MAIN(tst_IVModel)

#include "tst_ivmodel.moc"
