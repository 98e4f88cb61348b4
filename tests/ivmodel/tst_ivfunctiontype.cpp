/*
 * Checks how a function type keeps its children, context parameters and instances. Children enter
 * through addChild, which files each one in the general list and, for supported kinds, in a list
 * of its own kind; removeChild and the destruction of a child take them out again. The tests watch
 * the resulting lists, the childAdded and childRemoved signals and the warnings collected in
 * shared::ErrorHub. That hub is shared by the whole process, so it is emptied before each test.
 * Some tests use an IVFunction in place of an IVFunctionType, since it inherits the same child
 * handling.
 */
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"

#include "entitycore/errorhub.h"

#include <QSignalSpy>
#include <QTest>

using namespace ivm;

namespace {

// The interface gets the function as its parent but is not in the function's lists yet. Callers
// must still pass it to addChild, which is why addChild returns true for it later.
IVInterface *makeIface(IVFunctionType *function, IVInterface::InterfaceType type, const QString &name)
{
    IVInterface::CreationInfo info;
    info.function = function;
    info.type = type;
    info.name = name;
    return IVInterface::createIface(info);
}

// Type and type name are fixed, so two parameters made here differ only in name or value. The
// context parameter test relies on this when it compares parameters.
shared::ContextParameter param(const QString &name, const QVariant &value)
{
    return shared::ContextParameter(name, shared::BasicParameter::Type::Other, "MyInt", value);
}

} // namespace

// Qt Test runs the private slots as tests, except init and the slots ending in _data. A _data slot
// fills the table for the test of the same name, which then runs once per row, with init called
// before each run.
class tst_IVFunctionType : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void constructionMarksTypes();
    void childrenGoToTheirLists();
    void secondRegistrationChangesNothing();
    void unsupportedChildrenAreReported_data();
    void unsupportedChildrenAreReported();
    void removeChild();
    void destroyedChildLeavesTheLists();
    void interfacesAreAlignedToTheBorder_data();
    void interfacesAreAlignedToTheBorder();
    void interfaceSearch();
    void nestedChildren();
    void contextParameters();
    void instances();
};

void tst_IVFunctionType::init()
{
    // Tests below compare the exact number of collected errors, so a warning left by an earlier
    // test or data row would make them fail.
    shared::ErrorHub::clearErrors();
}

void tst_IVFunctionType::constructionMarksTypes()
{
    IVFunctionType type;
    IVFunction function;
    QCOMPARE(type.entityAttributeValue("is_type"), QVariant("YES"));
    QVERIFY(function.entityAttribute("is_type").isNull());
    QVERIFY(!type.id().isNull());
    QVERIFY(type.id() != function.id());
    // An id passed to the constructor is kept; without one, as above, the object makes its own
    // non-null id.
    const shared::Id id = shared::createId();
    QCOMPARE(IVFunctionType(nullptr, id).id(), id);
}

void tst_IVFunctionType::childrenGoToTheirLists()
{
    IVFunction function;
    QSignalSpy added(&function, &IVFunctionType::childAdded);

    auto nestedType = new IVFunctionType;
    auto nestedFn = new IVFunction;
    IVInterface *pi = makeIface(&function, IVInterface::InterfaceType::Provided, "pi");
    IVInterface *ri = makeIface(&function, IVInterface::InterfaceType::Required, "ri");
    // A null model is enough here: the record only has to name the function that becomes the
    // parent.
    auto group = new IVInterfaceGroup(IVInterface::CreationInfo(nullptr, &function));
    auto comment = new IVComment;
    auto connection = new IVConnection(pi, ri);
    // The two end groups are created without a parent because they are not children of the
    // function and must not show up in its lists.
    auto sourceGroup = new IVInterfaceGroup;
    auto targetGroup = new IVInterfaceGroup;
    auto connectionGroup = new IVConnectionGroup("cg", sourceGroup, targetGroup, {});
    auto reference = new IVArchetypeReference(nullptr, "lib", "fn");

    // The order matters: children() is compared with this list as a whole, so it has to return the
    // children in the order they were added.
    const QList<IVObject *> children { nestedType, nestedFn, pi, ri, group, comment, connection, connectionGroup,
        reference };
    for (IVObject *child : children) {
        QVERIFY(function.addChild(child));
        QCOMPARE(child->parentObject(), &function);
    }
    // The connection group becomes the owner of its two ends, so they are deleted together with it
    // when the function goes out of scope.
    sourceGroup->setParent(connectionGroup);
    targetGroup->setParent(connectionGroup);

    QCOMPARE(function.children(), children);
    // An IVFunction is also an IVFunctionType, but nestedFn must appear in functions() only. A
    // filing step that tested for the base type first would put it in this list.
    QCOMPARE(function.functionTypes(), QList<IVFunctionType *>({ nestedType }));
    QCOMPARE(function.functions(), QList<IVFunction *>({ nestedFn }));
    QCOMPARE(function.pis(), QList<IVInterface *>({ pi }));
    QCOMPARE(function.ris(), QList<IVInterface *>({ ri }));
    QCOMPARE(function.interfaceGroups(), QList<IVInterfaceGroup *>({ group }));
    QCOMPARE(function.comments(), QList<IVComment *>({ comment }));
    // A connection group is a connection, but listed with the groups only.
    QCOMPARE(function.connections(), QList<IVConnection *>({ connection }));
    QCOMPARE(function.connectionGroups(), QList<IVConnectionGroup *>({ connectionGroup }));
    QCOMPARE(function.archetypeReferences(), QList<IVArchetypeReference *>({ reference }));
    // interfaces() leaves the interface group out, while allInterfaces() returns provided,
    // required and then grouped ones.
    QCOMPARE(function.interfaces(), QList<IVInterface *>({ pi, ri }));
    QCOMPARE(function.allInterfaces(), QList<IVInterface *>({ pi, ri, group }));

    QCOMPARE(added.count(), children.size());
    // The signal carries the id of the new child, not a pointer to it.
    QCOMPARE(added.last().first().value<shared::Id>(), reference->id());
    QVERIFY(!shared::ErrorHub::hasErrors());

    // Setting this list replaces only the list by kind. The reference stays a child of the
    // function, so the two lists can differ afterwards.
    function.setArchetypeReferences({});
    QVERIFY(function.archetypeReferences().isEmpty());
    QVERIFY(function.children().contains(reference));
}

void tst_IVFunctionType::secondRegistrationChangesNothing()
{
    IVFunctionType type;
    auto comment = new IVComment(&type); // registers itself
    // The spy is attached after the comment registered itself, so it counts only what the calls
    // below emit.
    QSignalSpy added(&type, &IVFunctionType::childAdded);

    // False means that nothing was added: the comment is already listed, and null is ignored.
    // Neither case emits childAdded.
    QVERIFY(!type.addChild(comment));
    QVERIFY(!type.addChild(nullptr));
    QCOMPARE(type.children().size(), 1);
    QCOMPARE(type.comments().size(), 1);
    QCOMPARE(added.count(), 0);
}

void tst_IVFunctionType::unsupportedChildrenAreReported_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("connection layer") << "ConnectionLayer";
    QTest::newRow("archetype library reference") << "ArchetypeLibraryReference";
}

void tst_IVFunctionType::unsupportedChildrenAreReported()
{
    QFETCH(QString, kind);

    IVFunctionType type;
    IVObject *child = nullptr;
    if (kind == "ConnectionLayer") {
        child = new IVConnectionLayerType;
    } else {
        child = new IVArchetypeLibraryReference("lib", "path");
    }
    QSignalSpy added(&type, &IVFunctionType::childAdded);
    QSignalSpy removed(&type, &IVFunctionType::childRemoved);

    QVERIFY(!type.addChild(child));
    QCOMPARE(added.count(), 0);
    QCOMPARE(shared::ErrorHub::errors().size(), 1);
    const shared::ErrorItem added1 = shared::ErrorHub::errors().first();
    QCOMPARE(added1.type, shared::ErrorItem::Warning);
    QCOMPARE(added1.description, QStringLiteral("attempt to reg unsupported Function child: %1").arg(kind));
    QCOMPARE(added1.line, -1);
    // The registration is not undone.
    QVERIFY(type.children().contains(child));
    QCOMPARE(child->parentObject(), &type);

    // False does not mean that the child stayed. As the checks below show, it leaves the children
    // and loses its parent, but a second warning is collected and childRemoved is not emitted.
    QVERIFY(!type.removeChild(child));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(shared::ErrorHub::errors().size(), 2);
    QCOMPARE(shared::ErrorHub::errors().last().description,
            QStringLiteral("attempt to unreg unsupported Function child: %1").arg(kind));
    QVERIFY(!type.children().contains(child));
    QVERIFY(!child->parent());
    // The child has no parent any more, so nothing else would delete it.
    delete child;
}

void tst_IVFunctionType::removeChild()
{
    IVFunction function;
    IVInterface *pi = makeIface(&function, IVInterface::InterfaceType::Provided, "pi");
    QVERIFY(function.addChild(pi));
    QSignalSpy removed(&function, &IVFunctionType::childRemoved);

    QVERIFY(function.removeChild(pi));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().value<shared::Id>(), pi->id());
    QVERIFY(function.pis().isEmpty());
    QVERIFY(function.children().isEmpty());
    // The caller owns it now.
    QVERIFY(!pi->parent());
    std::unique_ptr<IVInterface> owned(pi);

    QObject otherOwner;
    auto stranger = new IVComment(&otherOwner);
    // An object that belongs to someone else is refused and keeps its parent; otherOwner deletes
    // it at the end of the scope.
    QVERIFY(!function.removeChild(stranger));
    QVERIFY(!function.removeChild(nullptr));
    QCOMPARE(stranger->parent(), &otherOwner);
    QCOMPARE(removed.count(), 1);
}

void tst_IVFunctionType::destroyedChildLeavesTheLists()
{
    // Given a connection registered with its function and then taken over by a connection group,
    // as a grouped connection is read from a file
    IVFunction function;
    IVInterfaceGroup source;
    IVInterfaceGroup target;
    auto group = new IVConnectionGroup("bundle", &source, &target, {}, &function);
    // Unlike IVComment, a connection group or a connection that is given its parent in the
    // constructor is not registered by that alone, so addChild returns true for both.
    QVERIFY(function.addChild(group));
    auto connection = new IVConnection(nullptr, nullptr, &function);
    QVERIFY(function.addChild(connection));
    // The group becomes the QObject parent while the function goes on listing the connection. The
    // function therefore has to notice the deletion of an object it no longer owns.
    group->addGroupedConnection(connection);
    QCOMPARE(connection->parent(), group);
    auto comment = new IVComment(&function);
    QSignalSpy removed(&function, &IVFunctionType::childRemoved);

    // When its new owner deletes it (as the batch add does when its ends cannot be resolved)
    delete connection;
    delete comment;

    // Then the function no longer lists it, and reports no removal
    QVERIFY(function.connections().isEmpty());
    QVERIFY(function.comments().isEmpty());
    QCOMPARE(function.children(), QList<IVObject *>({ group }));
    QCOMPARE(function.connectionGroups(), QList<IVConnectionGroup *>({ group }));
    QCOMPARE(removed.count(), 0);
}

void tst_IVFunctionType::interfacesAreAlignedToTheBorder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("position");
    QTest::addColumn<QList<int>>("aligned");

    // Function rectangle: left 100, top 100, right 300, bottom 200.
    QTest::newRow("required, near the left side") << "ri" << QList<int> { 110, 150 } << QList<int> { 100, 150 };
    // The point lies 60 below the bottom at 200, so only y changes, from 260 to 200; x is within
    // the width and stays.
    QTest::newRow("provided, outside below") << "pi" << QList<int> { 200, 260 } << QList<int> { 200, 200 };
    // The right side is 10 away and the top 20, so the nearer right side wins and x becomes 300.
    QTest::newRow("group, near the right side") << "group" << QList<int> { 290, 120 } << QList<int> { 300, 120 };
    QTest::newRow("already on the top side") << "pi" << QList<int> { 150, 100 } << QList<int> { 150, 100 };
}

void tst_IVFunctionType::interfacesAreAlignedToTheBorder()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, position);
    QFETCH(QList<int>, aligned);

    IVFunction function;
    function.setCoordinates({ 100, 100, 300, 200 });
    IVInterface *iface = nullptr;
    if (kind == "group") {
        iface = new IVInterfaceGroup(IVInterface::CreationInfo(nullptr, &function));
    } else {
        iface = makeIface(&function,
                kind == "ri" ? IVInterface::InterfaceType::Required : IVInterface::InterfaceType::Provided, "x");
    }
    // The position must be set before addChild, because registration is the step that moves the
    // interface to the border.
    iface->setCoordinates(position);
    // Attached after the first setCoordinates, so the count is that of the alignment alone: one
    // for a moved interface, none for one already on the border.
    QSignalSpy moved(iface, &IVObject::coordinatesChanged);

    QVERIFY(function.addChild(iface));
    QCOMPARE(iface->coordinates(), aligned);
    QCOMPARE(moved.count(), position == aligned ? 0 : 1);
}

void tst_IVFunctionType::interfaceSearch()
{
    IVFunction function;
    // The required interface is added before the provided one of the same name, so finding pi
    // below cannot be a result of the order of adding.
    IVInterface *ri = makeIface(&function, IVInterface::InterfaceType::Required, "same");
    IVInterface *pi = makeIface(&function, IVInterface::InterfaceType::Provided, "same");
    IVInterface *lower = makeIface(&function, IVInterface::InterfaceType::Required, "pi_a");
    auto group = new IVInterfaceGroup(IVInterface::CreationInfo(nullptr, &function));
    group->setGroupName("grouped");
    for (IVObject *child : QList<IVObject *> { ri, pi, lower, group }) {
        function.addChild(child);
    }

    // Provided interfaces are searched first.
    QCOMPARE(function.getInterfaceByName("same", Qt::CaseSensitive), pi);
    QCOMPARE(function.getInterfaceByName("PI_A", Qt::CaseInsensitive), lower);
    QVERIFY(!function.getInterfaceByName("PI_A", Qt::CaseSensitive));
    QVERIFY(function.hasInterface("pi_a", Qt::CaseSensitive));
    // Interface groups are not found by their group name, and an empty name matches nothing.
    QVERIFY(!function.hasInterface("grouped", Qt::CaseInsensitive));
    QVERIFY(!function.hasInterface("", Qt::CaseInsensitive));
}

void tst_IVFunctionType::nestedChildren()
{
    IVFunctionType withComment;
    // The comment registers itself with its parent, so no addChild is needed, and the parent owns
    // it.
    new IVComment(&withComment);
    QVERIFY(withComment.hasNestedChildren());

    IVFunctionType withInterfaces;
    IVInterface *ri = makeIface(&withInterfaces, IVInterface::InterfaceType::Required, "ri");
    IVInterface *pi = makeIface(&withInterfaces, IVInterface::InterfaceType::Provided, "pi");
    withInterfaces.addChild(ri);
    withInterfaces.addChild(pi);
    withInterfaces.addChild(new IVConnection(ri, pi));
    // Interfaces and the connections between them do not count as nested children; a comment or a
    // function does.
    QVERIFY(!withInterfaces.hasNestedChildren());
    withInterfaces.addChild(new IVFunction);
    QVERIFY(withInterfaces.hasNestedChildren());
}

void tst_IVFunctionType::contextParameters()
{
    IVFunctionType type;
    QSignalSpy changed(&type, &IVFunctionType::contextParamsChanged);

    type.addContextParam(param("p", 5));
    // An equal parameter is dropped without a signal, so the size and the signal count both stay
    // at 1.
    type.addContextParam(param("p", 5));
    QCOMPARE(type.contextParams().size(), 1);
    QCOMPARE(changed.count(), 1);

    // Same name, other value: a second parameter.
    type.addContextParam(param("p", 6));
    QCOMPARE(type.contextParams().size(), 2);
    // With values 5 and 6 stored under one name, the lookup returns the one added first.
    QCOMPARE(type.contextParam("p").defaultValue(), QVariant(5));
    QCOMPARE(changed.count(), 2);

    // A parameter without a name is stored and announced, which makes the third signal, but a
    // lookup with an empty name does not return it.
    type.addContextParam(param(QString(), 1));
    QVERIFY(type.contextParam(QString()).isNull());
    QVERIFY(type.contextParam("missing").isNull());
    // The parameter returned for an unknown name still has a type, Timer. Callers have to test
    // isNull() and not the type.
    QCOMPARE(type.contextParam("missing").paramType(), shared::BasicParameter::Type::Timer);
    QCOMPARE(changed.count(), 3);

    // Removal compares the whole parameter, so only the one with value 5 goes and the one with
    // value 6 stays. The second call finds nothing and emits nothing.
    QVERIFY(type.removeContextParam(param("p", 5)));
    QVERIFY(!type.removeContextParam(param("p", 5)));
    QCOMPARE(changed.count(), 4);

    const QList<shared::ContextParameter> current = type.contextParams();
    // Setting an equal list is no change and emits nothing.
    type.setContextParams(current);
    QCOMPARE(changed.count(), 4);
    type.setContextParams({ param("q", 1) });
    QCOMPARE(changed.count(), 5);

    type.clearContextParams();
    // The list is already empty, so only the first clear emits: the count goes from 5 to 6, not to
    // 7.
    type.clearContextParams();
    QVERIFY(type.contextParams().isEmpty());
    QCOMPARE(changed.count(), 6);
}

void tst_IVFunctionType::instances()
{
    IVFunctionType type;
    auto first = new IVFunction;
    IVFunction second;

    type.rememberInstance(first);
    // Repeated and null instances are ignored, so the size stays at 1.
    type.rememberInstance(first);
    type.rememberInstance(nullptr);
    QCOMPARE(type.instances().size(), 1);

    // A destroyed instance stays as a null entry.
    delete first;
    QCOMPARE(type.instances().size(), 1);
    QVERIFY(type.instances().first().isNull());
    type.rememberInstance(&second);
    QCOMPARE(type.instances().size(), 2);
    QCOMPARE(type.instances().last().data(), &second);

    // Forgetting null does not remove the entry that became null when its instance was deleted.
    // After second is forgotten, that entry is the one left.
    type.forgetInstance(nullptr);
    QCOMPARE(type.instances().size(), 2);
    type.forgetInstance(&second);
    QCOMPARE(type.instances().size(), 1);
}

// The main function creates no GUI application, so the test runs without a display. The class is
// declared in a source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_IVFunctionType)

#include "tst_ivfunctiontype.moc"
