/*
 * Checks how IVModel::clone handles a subtree in its NewIds, SameIds, NoClone and Collect modes,
 * and how loading a view replaces a reference by a copy of the object that the object requester
 * returns. Before a test or data row runs, init supplies an empty model and an empty error list.
 * The tests build objects, largely through a ViewBuilder, load them and let clone fill a list in
 * which a parent stands before its content. The labels helper turns that list into text that can
 * be compared. Copies made without a parent are either freed with deleteCopies or handed to a
 * second model.
 */
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "entitycore/errorhub.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;

namespace {

// Gives one label per object in list order, prefixed with the parent's title if there is a parent
// object: interface "call" inside B becomes "B.call", a top object A just "A". An object with an
// empty title leaves a bare prefix such as "S.".
QStringList labels(const QList<IVObject *> &objects)
{
    QStringList result;
    for (const IVObject *object : objects) {
        const IVObject *parentObj = object->parentObject();
        // Connections get a fixed word, so the expected lists don't depend on what title() returns
        // for a connection.
        const QString name = object->isConnection() ? QStringLiteral("connection") : object->title();
        result.append(parentObj ? parentObj->title() + QLatin1Char('.') + name : name);
    }
    return result;
}

// Deletes the top copies (those without parent object), and with them everything inside.
void deleteCopies(const QList<IVObject *> &copies)
{
    // The tops are gathered first and deleted afterwards. Deleting inside the loop would destroy
    // the children too, and the next parent() call would read a freed object. For the copies of A,
    // B and "call", just A is collected.
    QList<IVObject *> tops;
    for (IVObject *copy : copies) {
        if (!copy->parent()) {
            tops.append(copy);
        }
    }
    qDeleteAll(tops);
}

} // namespace

class tst_IVModelClone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void newIdsListsEachObjectBeforeItsContent();
    void sameIds();
    void collect();
    void position_data();
    void position();
    void connectionGroups();
    void groupsWithoutTheirEnds();

    void referenceExpandedFromTheRequester();
    void referenceWithoutReferencedObject();

private:
    // A holds B and C, each with one interface, joined by a connection inside A; A has a PI.
    void buildNested(ivtest::ViewBuilder &builder);

    // Must stay alive while the tests run: the path given to loadDefinitions lies in it, and
    // QTemporaryDir removes the directory when destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<IVModel> m_model;
    // Plain pointers to what buildNested made, keyed by names such as "B.call". Tests that build
    // their own objects leave it empty.
    QHash<QString, IVObject *> m_objects;
};

void tst_IVModelClone::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_IVModelClone::init()
{
    // A new model per test or data row keeps objects and an installed object requester from
    // reaching the next one.
    m_model = std::make_unique<IVModel>(IVPropertyTemplateConfig::instance());
    m_objects.clear();
    // The error list is reached through static calls and so is shared by the tests; without this,
    // a check for an empty list could fail on an earlier test's error.
    shared::ErrorHub::clearErrors();
}

// Creates the objects and fills m_objects, but leaves builder.load to the caller. The order in
// which children are created matters: the expected clone lists follow it, with B before C, then
// the interface "entry" and last the connection.
void tst_IVModelClone::buildNested(ivtest::ViewBuilder &builder)
{
    IVFunction *a = builder.function("A");
    IVFunction *b = builder.function("B", a);
    IVFunction *c = builder.function("C", a);
    IVInterface *bCall = builder.ri(b, "call");
    bCall->setEntityProperty("Korvo::InheritPI", false);
    IVInterface *cServe = builder.pi(c, "serve");
    IVInterface *aPi = builder.pi(a, "entry");
    IVConnection *connection = builder.connect(bCall, cServe, a);
    // The four numbers are left, top, right and bottom, so A is 50 wide and 30 high. The position
    // test relies on both rectangles.
    a->setCoordinates({ 10, 10, 60, 40 });
    b->setCoordinates({ 20, 20, 30, 30 });
    m_objects = { { "A", a }, { "B", b }, { "C", c }, { "B.call", bCall }, { "C.serve", cServe }, { "A.entry", aPi },
        { "connection", connection } };
}

void tst_IVModelClone::newIdsListsEachObjectBeforeItsContent()
{
    ivtest::ViewBuilder builder;
    buildNested(builder);
    builder.load(*m_model);

    QList<IVObject *> copies;
    m_model->clone(m_objects.value("A"), copies, IVModel::CloneType::NewIds, nullptr, QPointF());

    // Depth first: B is followed by its own interface before C is reached, and A's interface and
    // connection come after both functions. The copied ends thus stand before the connection that
    // joins them.
    QCOMPARE(labels(copies), (QStringList { "A", "A.B", "B.call", "A.C", "C.serve", "A.entry", "A.connection" }));
    for (IVObject *copy : qAsConst(copies)) {
        QVERIFY(!m_objects.values().contains(copy));
        // Finding nothing under the copy's id shows two things: the id is new, and clone did not
        // add the copy to the model it was called on.
        QVERIFY(!m_model->getObject(copy->id()));
    }
    auto aCopy = qobject_cast<IVFunction *>(copies.first());
    QCOMPARE(aCopy->functions().size(), 2);
    QCOMPARE(aCopy->connections().size(), 1);

    // The interface copies mirror what they copy.
    auto callCopy = qobject_cast<IVInterface *>(copies.at(2));
    QCOMPARE(callCopy->cloneOf(), m_objects.value("B.call"));

    // The copied connection was resolved: its copy names the living ends, with their own ids.
    auto connectionCopy = qobject_cast<IVConnection *>(copies.last());
    QVERIFY(connectionCopy->needPostponedInit());
    const IVConnection::EndPointInfo start = connectionCopy->delayedStart();
    const IVConnection::EndPointInfo finish = connectionCopy->delayedEnd();
    QCOMPARE(
            QStringList({ start.m_functionName, start.m_interfaceName, finish.m_functionName, finish.m_interfaceName }),
            (QStringList { "B", "call", "C", "serve" }));
    QCOMPARE(start.m_ifaceDirection, IVInterface::InterfaceType::Required);
    QCOMPARE(start.m_interfaceId, m_objects.value("B.call")->id());
    QCOMPARE(finish.m_interfaceId, m_objects.value("C.serve")->id());

    // The copies were made with a null parent and added to no model, so the test has to free them.
    deleteCopies(copies);
}

void tst_IVModelClone::sameIds()
{
    ivtest::ViewBuilder builder;
    buildNested(builder);
    builder.load(*m_model);

    // Ids the model holds: nothing is copied.
    QList<IVObject *> copies;
    m_model->clone(m_objects.value("A"), copies, IVModel::CloneType::SameIds, nullptr, QPointF());
    QVERIFY(copies.isEmpty());
    // The two calls share the list that is already known to be empty, so the single check after
    // them covers both NoClone and a null object.
    m_model->clone(m_objects.value("A"), copies, IVModel::CloneType::NoClone, nullptr, QPointF());
    m_model->clone(nullptr, copies, IVModel::CloneType::NewIds, nullptr, QPointF());
    QVERIFY(copies.isEmpty());

    // Into another model: the same ids.
    IVModel other(IVPropertyTemplateConfig::instance());
    // B is cloned by a model that doesn't hold its ids, although B itself lives in m_model. What
    // decides between copying and skipping is the model that clone is called on.
    other.clone(m_objects.value("B"), copies, IVModel::CloneType::SameIds, nullptr, QPointF());
    QCOMPARE(labels(copies), (QStringList { "B", "B.call" }));
    QCOMPARE(copies.at(0)->id(), m_objects.value("B")->id());
    QCOMPARE(copies.at(1)->id(), m_objects.value("B.call")->id());
    other.addObjects(copies);
    // Both copies were accepted under the ids they share with the originals, since this model had
    // nothing registered under them.
    QCOMPARE(other.objectsOrder().size(), 2);
}

// Collect lists the originals themselves, so the list must not be passed to deleteCopies. The test
// compares pointers and then verifies that neither the children of the type nor the model's object
// count changed.
void tst_IVModelClone::collect()
{
    ivtest::ViewBuilder builder;
    IVFunctionType *type = builder.functionType("T");
    IVFunction *inner = builder.function("Inner", type);
    IVInterface *pi = builder.pi(type, "pi");
    IVInterface *innerPi = builder.pi(inner, "deep");
    auto note = new IVComment(type);
    note->setTitle("note");
    builder.add(note);
    builder.load(*m_model);
    const int objectCount = m_model->objectsOrder().size();

    QList<IVObject *> collected;
    m_model->clone(type, collected, IVModel::CloneType::Collect, nullptr, QPointF());
    // The order follows nesting, not creation: innerPi was created after pi but comes before it,
    // because it belongs to inner.
    QCOMPARE(collected, (QList<IVObject *> { type, inner, innerPi, pi, note }));
    QCOMPARE(type->children().size(), 3);
    QCOMPARE(m_model->objectsOrder().size(), objectCount);
}

void tst_IVModelClone::position_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QList<int>>("topRect");

    // A default QPointF is the null point, which clone takes as "leave the coordinates alone"
    // rather than as a move to the origin.
    QTest::newRow("kept") << QPointF() << QList<int> { 10, 10, 60, 40 };
    // The size is kept while the top left corner moves: width 60 - 10 = 50 and height 40 - 10 =
    // 30, so the right edge becomes 100 + 50 = 150 and the bottom 50 + 30 = 80.
    QTest::newRow("moved") << QPointF(100, 50) << QList<int> { 100, 50, 150, 80 };
}

void tst_IVModelClone::position()
{
    QFETCH(QPointF, position);
    QFETCH(QList<int>, topRect);

    ivtest::ViewBuilder builder;
    buildNested(builder);
    builder.load(*m_model);

    // Becomes the QObject parent of the top copy and destroys the copies when it goes out of
    // scope, so deleteCopies must not be called here.
    IVFunction holder;
    holder.setTitle("Holder");
    QList<IVObject *> copies;
    m_model->clone(m_objects.value("A"), copies, IVModel::CloneType::NewIds, &holder, position);

    QCOMPARE(copies.first()->coordinates(), topRect);
    // Just the top object is moved; B's copy keeps its numbers in both rows.
    QCOMPARE(copies.at(1)->coordinates(), (QList<int> { 20, 20, 30, 30 }));
    // The top copy is registered with the given parent.
    QCOMPARE(holder.functions(), QList<IVFunction *> { qobject_cast<IVFunction *>(copies.first()) });
    QCOMPARE(copies.first()->parent(), &holder);
}

void tst_IVModelClone::connectionGroups()
{
    // Given P holding S and T, a connection group between them and two grouped connections,
    // built as the reader does (the connections are registered with P as well)
    ivtest::ViewBuilder builder;
    IVFunction *p = builder.function("P");
    IVFunction *s = builder.function("S", p);
    IVFunction *t = builder.function("T", p);
    IVInterface *r1 = builder.ri(s, "r1");
    r1->setEntityProperty("Korvo::InheritPI", false);
    r1->setEntityAttribute("enable_multicast", true);
    IVInterface *p1 = builder.pi(t, "p1");
    IVInterface *p2 = builder.pi(t, "p2");
    IVInterfaceGroup *onS = builder.interfaceGroup(s, "bundle", { r1 });
    IVInterfaceGroup *onT = builder.interfaceGroup(t, "bundle", { p1, p2 });
    auto group = new IVConnectionGroup("bundle", onS, onT, {}, p);
    p->addChild(group);
    builder.add(group);
    // r1 is the source of both connections. The one to p1 is added first, and the index checks on
    // the copied group depend on that order.
    for (IVInterface *target : { p1, p2 }) {
        IVConnection *connection = builder.connect(r1, target, p);
        connection->setGroupName("bundle");
        group->addGroupedConnection(connection);
    }
    builder.load(*m_model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    QCOMPARE(p->connections().size(), 2);

    // When P is copied
    QList<IVObject *> copies;
    m_model->clone(p, copies, IVModel::CloneType::NewIds, nullptr, QPointF());

    // Then each grouped connection is copied once and grouped in the copied group
    QCOMPARE(labels(copies),
            (QStringList { "P", "P.S", "S.r1", "S.", "P.T", "T.p1", "T.p2", "T.", "P.bundle", "bundle.connection",
                    "bundle.connection" }));
    auto groupCopy = qobject_cast<IVConnectionGroup *>(copies.at(8));
    QCOMPARE(groupCopy->groupedConnections().size(), 2);
    QCOMPARE(groupCopy->groupedConnections().at(0).data(), copies.at(9));
    QCOMPARE(groupCopy->groupedConnections().at(1).data(), copies.at(10));
    QCOMPARE(copies.at(9)->parent(), groupCopy);
    QCOMPARE(groupCopy->sourceInterfaceGroup(), copies.at(3));
    QCOMPARE(groupCopy->targetInterfaceGroup(), copies.at(7));
    const QList<QPointer<IVInterface>> targetMembers = groupCopy->groupedTargetInterfaces();
    QCOMPARE(targetMembers.size(), 2);
    QCOMPARE(targetMembers.at(0).data(), copies.at(5));
    QCOMPARE(targetMembers.at(1).data(), copies.at(6));
    QCOMPARE(copies.at(5)->groupName(), QString("bundle"));

    // And the copies load into another model with their connections resolved and grouped
    IVModel other(IVPropertyTemplateConfig::instance());
    // Sorting rearranges the list in place, so checks by index have to come before this line; the
    // ones after it go through groupCopy.
    IVObject::sortObjectList(copies);
    other.addObjects(copies);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    QCOMPARE(groupCopy->groupedConnections().size(), 2);
    // The copied connection has found its ends in the other model and no longer waits for them.
    QVERIFY(!groupCopy->groupedConnections().at(0)->needPostponedInit());
}

// Clones a group and a grouped connection whose ends are not cloned with them. The group yields
// nothing, while the connection is copied without a parent and keeps its group name.
void tst_IVModelClone::groupsWithoutTheirEnds()
{
    IVFunction s;
    s.setTitle("S");
    IVFunction t;
    t.setTitle("T");
    ivtest::ViewBuilder builder;
    auto onS = new IVInterfaceGroup(IVInterface::CreationInfo());
    s.addChild(onS);
    auto onT = new IVInterfaceGroup(IVInterface::CreationInfo());
    t.addChild(onT);
    // The group and the connection are declared after s and t, so they are destroyed before the
    // functions whose interfaces they use.
    IVConnectionGroup group("bundle", onS, onT, {});
    IVConnection connection(builder.ri(&s, "r"), builder.pi(&t, "p"));
    connection.setGroupName("bundle");

    // The interface group copies are not in the list: no group copy, the connection alone
    QList<IVObject *> copies;
    m_model->clone(&group, copies, IVModel::CloneType::NewIds, nullptr, QPointF());
    QVERIFY(copies.isEmpty());
    m_model->clone(&connection, copies, IVModel::CloneType::NewIds, nullptr, QPointF());
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first()->parent(), nullptr);
    QCOMPARE(copies.first()->groupName(), QString("bundle"));
    deleteCopies(copies);
}

void tst_IVModelClone::referenceExpandedFromTheRequester()
{
    // Given a library with function L (a PI, a nested function)
    IVModel library(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder libraryBuilder;
    IVFunction *l = libraryBuilder.function("L");
    IVInterface *lPi = libraryBuilder.pi(l, "serve");
    IVFunction *lInner = libraryBuilder.function("LInner", l);
    libraryBuilder.load(library);

    // and a view whose function F holds a reference to L, with stale content of its own
    ivtest::ViewBuilder builder;
    IVFunction *f = builder.function("F");
    // Takes the id of L: this is the key under which the requester finds the library object during
    // loading.
    auto reference = new IVFunction(f, l->id());
    reference->setEntityAttribute("name", "L");
    reference->setEntityAttribute("reference", "true");
    f->addChild(reference);
    builder.add(reference);
    builder.add(builder.pi(reference, "serve", QString(), {}, lPi->id()));
    // The layout entry is also keyed by L's id. Its values are a hundred times the expected
    // coordinates: "500 500 5000 5000" is read as 5, 5, 50, 50.
    m_model->setExtAttributes({ { l->id(),
            { { "Korvo::coordinates",
                    EntityAttribute(
                            "Korvo::coordinates", "500 500 5000 5000", EntityAttribute::Type::Property) } } } });
    // Has to be set before load, which is when references are expanded. The lambda borrows library
    // by reference, so it may be called only while library exists.
    m_model->setObjectRequester([&library](const QUuid &id) { return library.getObject(id); });

    // When it is loaded
    builder.load(*m_model);

    // Then F holds a copy of L under L's ids, marked as reference, placed by the view's layout
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    auto copy = qobject_cast<IVFunction *>(m_model->getObject(l->id()));
    QVERIFY(copy && copy != l && copy != reference);
    QCOMPARE(f->functions(), QList<IVFunction *> { copy });
    QCOMPARE(copy->parentObject(), f);
    QVERIFY(copy->isReference());
    QCOMPARE(copy->coordinates(), (QList<int> { 5, 5, 50, 50 }));
    IVObject *piCopy = m_model->getObject(lPi->id());
    QVERIFY(piCopy && piCopy != lPi);
    QCOMPARE(piCopy->parentObject(), copy);
    QVERIFY(piCopy->isReference());
    QVERIFY(m_model->getObject(lInner->id()));
    // The four are F and the copies of L, its interface and LInner. LInner was not in the view, so
    // its presence shows that the content comes from the library.
    QCOMPARE(m_model->objectsOrder().size(), 4);
    // The reference itself was never added and is no longer registered.
    QVERIFY(!f->children().contains(reference));
}

void tst_IVModelClone::referenceWithoutReferencedObject()
{
    ivtest::ViewBuilder builder;
    IVFunction *f = builder.function("F");
    IVFunction *reference = builder.function("Gone", f);
    reference->setEntityAttribute("reference", "true");
    IVInterface *pi = builder.pi(reference, "serve");
    // Answers every request with null, so the reference can't be expanded and load has to keep
    // both it and its interface.
    m_model->setObjectRequester([](const QUuid &) { return nullptr; });

    builder.load(*m_model);

    // Nothing to expand: kept as an ordinary object, so that it is written back as a reference.
    QCOMPARE(m_model->getObject(reference->id()), reference);
    QCOMPARE(m_model->getObject(pi->id()), pi);
    QCOMPARE(f->functions(), QList<IVFunction *> { reference });
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_IVModelClone)

#include "tst_ivmodelclone.moc"
