/*
 * Checks how one interface takes over the values of another, follows its changes and gives the
 * values back. Two relations are covered: the clone link, which loading creates between the
 * interfaces of a function type and those of the same title on its instance, and plain mirroring,
 * which cloneInternals() starts and restoreInternals() ends. Most tests load a prepared view,
 * change the origin and read the other interface, with signal spies showing what was announced.
 * Several tests combine both relations, because a clone may also inherit from a connected
 * interface.
 */
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "entitycore/errorhub.h"

#include "entitycore/parameter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;
using ivtest::valueOrAbsent;
using ivtest::makeFunction;
using ivtest::ifaceParam;
using ivtest::paramNames;
using Kind = IVInterface::OperationKind;

namespace {

// Takes the first argument of each recorded emission, which for attributeChanged is the
// attribute's name. Order and repeats are kept, so comparing the whole list also detects a signal
// that was sent twice.
QStringList signalNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy) {
        names.append(arguments.first().toString());
    }
    return names;
}

} // namespace

class tst_IVInterfaceClone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void instanceInterfacesAreClones_data();
    void instanceInterfacesAreClones();
    void changesReachTheClone_data();
    void changesReachTheClone();
    void cloneAnswersToItsDerivedNameOnly();
    void destroyingTheOrigin();
    void destroyingTheClone();
    void cloneOfATitleTakenOnTheInstance();
    void instanceInterfaceMirroringASecondOrigin();
    void instanceInterfaceInheritingAfterLoading();
    void multicastRequiredInterfaceAfterLoading();

    void mirroringAndRestoring();
    void kindSignals_data();
    void kindSignals();
    void nameWhileMirroring_data();
    void nameWhileMirroring();
    void inheritSwitch_data();
    void inheritSwitch();
    void cloneRegistry();

private:
    // Plain pointers into the view that was built; the struct owns nothing. After a test deletes
    // one of the objects, its pointer here must not be used any more.
    struct View {
        IVFunctionType *type = nullptr;
        IVFunction *instance = nullptr;
        IVInterface *typeStart = nullptr;
        IVInterface *typeLog = nullptr;
        IVInterface *start = nullptr;
        IVInterface *log = nullptr;
        IVInterface *extra = nullptr;
    };
    // A function type with a provided and a required interface, and an instance of it that has
    // interfaces of the same titles and one of its own; with sharedType the type comes from
    // another document.
    View buildInstanceView(IVModel &model, bool sharedType = false, const QList<IVObject *> &more = {});

    QTemporaryDir m_dir;
};

void tst_IVInterfaceClone::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

tst_IVInterfaceClone::View tst_IVInterfaceClone::buildInstanceView(
        IVModel &model, bool sharedType, const QList<IVObject *> &more)
{
    View view;
    view.type = new IVFunctionType;
    view.type->setTitle("Pump_Type");
    view.type->setCoordinates({ 10, 10, 210, 110 });
    view.typeStart = ivtest::addPi(view.type, "start", { 10, 50 });
    // Kind, parameters and an extra attribute are set differently here and on the instance's
    // interface below (Cyclic, a, typeOnly against Protected, b, funcOnly), so a test can tell
    // from the value whose it is.
    view.typeStart->setKind(Kind::Cyclic);
    view.typeStart->setParams({ ifaceParam("a") });
    view.typeStart->setEntityAttribute("typeOnly", "t");
    view.typeLog = ivtest::addRi(view.type, "log", { 210, 50 });
    // As the layout data of a file marks a required interface named after what it inherits.
    view.typeLog->setEntityProperty("Korvo::Autonamed", true);
    view.typeLog->setEntityAttribute("enable_multicast", true);

    view.instance = makeFunction("Pump", { 300, 10, 500, 110 });
    // The link is given by the type's title only; loading turns it into the pointer that
    // instanceOf() returns.
    view.instance->setEntityAttribute("instance_of", "Pump_Type");
    view.start = ivtest::addPi(view.instance, "start", { 300, 50 });
    view.start->setKind(Kind::Protected);
    view.start->setParams({ ifaceParam("b") });
    view.start->setEntityAttribute("funcOnly", "f");
    view.log = ivtest::addRi(view.instance, "log", { 500, 50 });
    view.log->setEntityProperty("Korvo::Autonamed", true);
    view.log->setEntityAttribute("enable_multicast", false);
    // The type has no interface of this title, so this one stays unlinked and keeps the default
    // kind.
    view.extra = ivtest::addPi(view.instance, "extra", { 400, 10 });

    if (sharedType) {
        IVFunctionType *type = view.type;
        // Has to be set before the load, which looks the type up. The lambda captures the pointer
        // by value, as it outlives this function's locals. The type is not among the loaded
        // objects, so the caller has to delete it.
        model.setSharedTypeRequester([type]() { return QList<IVFunctionType *> { type }; });
        ivtest::load(model, QList<IVObject *> { view.instance } + more);
    } else {
        // The instance is passed before its type, so the link must not depend on the type coming
        // first.
        ivtest::load(model, QList<IVObject *> { view.instance, view.type } + more);
    }
    return view;
}

void tst_IVInterfaceClone::instanceInterfacesAreClones_data()
{
    QTest::addColumn<bool>("sharedType");

    QTest::newRow("type in the same view") << false;
    QTest::newRow("type shared by another document") << true;
}

void tst_IVInterfaceClone::instanceInterfacesAreClones()
{
    QFETCH(bool, sharedType);

    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model, sharedType);
    // Deletes the shared type, which was not loaded into the model. For a type in the same view
    // the pointer is null and nothing is deleted here. Being declared after the model, it is
    // destroyed before it.
    std::unique_ptr<IVFunctionType> ownedType(sharedType ? view.type : nullptr);

    QCOMPARE(view.instance->instanceOf(), view.type);
    QCOMPARE(view.start->cloneOf(), view.typeStart);
    QCOMPARE(view.log->cloneOf(), view.typeLog);
    QVERIFY(view.start->isClone());
    QVERIFY(!view.extra->isClone());
    QVERIFY(view.typeStart->isCloned());
    // live() turns the registered entries into plain pointers for the comparison; an entry whose
    // interface is gone shows as null.
    QCOMPARE(ivtest::live(view.typeStart->clones()), QList<IVInterface *> { view.start });
    QCOMPARE(ivtest::live(view.typeLog->clones()), QList<IVInterface *> { view.log });

    // The clone carries its origin's values, but stands where it stood.
    QCOMPARE(view.start->title(), QString("start"));
    QCOMPARE(view.start->kind(), Kind::Cyclic);
    QCOMPARE(paramNames(view.start->params()), QStringList { "a" });
    QCOMPARE(valueOrAbsent(view.start, "typeOnly"), QVariant("t"));
    // The origin's values replace the clone's own ones and are not merged with them: an attribute
    // that only the instance had is no longer visible.
    QCOMPARE(valueOrAbsent(view.start, "funcOnly"), QVariant());
    QCOMPARE(view.start->coordinates(), (QList<int> { 300, 50 }));
    QCOMPARE(view.log->title(), QString("log"));
    QCOMPARE(view.log->coordinates(), (QList<int> { 500, 50 }));
    QVERIFY(view.log->isMulticastEnabled());
    QCOMPARE(view.extra->kind(), Kind::Sporadic);
}

void tst_IVInterfaceClone::changesReachTheClone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("kind") << "kind" << QVariant("Unprotected") << "kind" << QVariant("Unprotected");
    QTest::newRow("rename") << "name" << QVariant("begin") << "name" << QVariant("begin");
    QTest::newRow("value outside the vocabulary") << "typeOnly" << QVariant("t2") << "typeOnly" << QVariant("t2");
    // An invalid value stands for removal: the test then calls removeEntityAttribute() instead of
    // the setter.
    QTest::newRow("removed value") << "typeOnly" << QVariant() << "typeOnly" << QVariant();
    QTest::newRow("coordinates stay the clone's")
            << "Korvo::coordinates" << QVariant("3000 9000") << "Korvo::coordinates" << QVariant("30000 5000");
}

void tst_IVInterfaceClone::changesReachTheClone()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, checked);
    QFETCH(QVariant, expected);

    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);
    // Read before the origin changes, because the signal is expected only if the value really
    // becomes another one. In the coordinates row it is "30000 5000" before and after, which is
    // the clone's own position of 300, 50 in hundredths.
    const QVariant before = valueOrAbsent(view.start, checked);
    QSignalSpy spy(view.start, &IVObject::attributeChanged);

    // The clone follows through a direct connection: it has the change when the setter returns.
    if (value.isValid()) {
        view.typeStart->setEntityAttribute(name, value);
    } else {
        view.typeStart->removeEntityAttribute(name);
    }
    QCOMPARE(valueOrAbsent(view.start, checked), expected);
    // Reflection triggered by the origin announces what it stores (a dropped value goes silently).
    QCOMPARE(signalNames(spy).contains(checked), before != expected && expected.isValid());

    // Parameters are not attributes and travel separately. The list is replaced as a whole: a
    // becomes c, d.
    view.typeStart->setParams({ ifaceParam("c"), ifaceParam("d") });
    QCOMPARE(paramNames(view.start->params()), (QStringList { "c", "d" }));
}

void tst_IVInterfaceClone::cloneAnswersToItsDerivedNameOnly()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);
    QSignalSpy spy(view.start, &IVObject::titleChanged);

    // The call returns true although the title stays as it is, so for a clone the return value
    // does not show that the name was taken.
    QVERIFY(view.start->setTitle("renamed"));
    QCOMPARE(view.start->title(), QString("start"));
    QCOMPARE(spy.count(), 0);

    // The origin's name travels on.
    view.typeStart->setTitle("begin");
    QCOMPARE(view.start->title(), QString("begin"));
    // One rename of the origin must be announced once, not once per step of the reflection.
    QCOMPARE(spy.count(), 1);
}

void tst_IVInterfaceClone::destroyingTheOrigin()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    // removeObject() takes the interface out of the model but does not destroy it, so the test
    // deletes it afterwards. In this order the model never holds a deleted object.
    model.removeObject(view.typeStart);
    delete view.typeStart;

    // The clone link reads empty; the mirrored values stay.
    QCOMPARE(view.start->cloneOf(), nullptr);
    QVERIFY(!view.start->isClone());
    // Losing the origin is not a restore: the kind stays Cyclic and does not go back to the
    // Protected that the instance's interface was built with.
    QCOMPARE(view.start->kind(), Kind::Cyclic);
    QCOMPARE(valueOrAbsent(view.start, "typeOnly"), QVariant("t"));
    QCOMPARE(view.start->coordinates(), (QList<int> { 300, 50 }));

    // No longer a clone: the interface takes a name of its own.
    QVERIFY(view.start->setTitle("renamed"));
    QCOMPARE(view.start->title(), QString("renamed"));
}

void tst_IVInterfaceClone::destroyingTheClone()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    model.removeObject(view.log);
    delete view.log;

    // The clone's destruction clears its entry at the origin, so no forgetClone() call is needed.
    // This differs from an interface registered without a clone origin, see cloneRegistry().
    QVERIFY(view.typeLog->clones().isEmpty());
    QVERIFY(!view.typeLog->isCloned());
    // The origin no longer reaches anything that is gone.
    view.typeLog->setTitle("journal");
    QCOMPARE(view.typeLog->title(), QString("journal"));
}

void tst_IVInterfaceClone::cloneOfATitleTakenOnTheInstance()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    IVInterface *second =
            IVInterface::createIface(IVInterface::CreationInfo::cloneIface(view.typeStart, view.instance));
    // Adds a second clone of the same origin to a function in which the title "start" is already
    // taken.
    view.instance->addChild(second);

    QCOMPARE(second->cloneOf(), view.typeStart);
    // The taken title is prefixed with that of the origin's function: "Pump_Type", an underscore
    // and "start". The earlier clone keeps the plain name.
    QCOMPARE(second->title(), QString("Pump_Type_start"));
    QCOMPARE(view.start->title(), QString("start"));
    // Clones are listed in the order of their registration, the one made on loading first.
    QCOMPARE(ivtest::live(view.typeStart->clones()), (QList<IVInterface *> { view.start, second }));
    QCOMPARE(second->kind(), Kind::Cyclic);
}

void tst_IVInterfaceClone::instanceInterfaceMirroringASecondOrigin()
{
    // An instance's required interface that also inherits from a provided interface (as a
    // connection makes it do) must not lose its name: a clone answers to its derived name only.
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);
    auto sink = makeFunction("Sink", { 600, 10, 800, 110 });
    IVInterface *sinkPi = ivtest::addPi(sink, "log_sink", { 600, 50 });
    sinkPi->setKind(Kind::Protected);
    ivtest::load(model, { sink });

    view.log->cloneInternals(sinkPi);
    // The interface is marked as autonamed and would otherwise become "log_sink". The kind, in
    // contrast, does come from the provided interface.
    QCOMPARE(view.log->title(), QString("log"));
    QCOMPARE(view.log->kind(), Kind::Protected);

    // Ends only the mirroring of the provided interface; the clone link to the type's interface
    // has to survive it.
    view.log->restoreInternals(sinkPi);
    QCOMPARE(view.log->title(), QString("log"));
    QCOMPARE(view.log->cloneOf(), view.typeLog);

    // Still following its clone origin.
    view.typeLog->setTitle("journal");
    QCOMPARE(view.log->title(), QString("journal"));
}

void tst_IVInterfaceClone::instanceInterfaceInheritingAfterLoading()
{
    // Given a file in which an instance's required interface is connected to a provided one
    auto sink = makeFunction("Sink", { 600, 10, 800, 110 });
    IVInterface *sinkPi = ivtest::addPi(sink, "log_sink", { 600, 50 });
    sinkPi->setKind(Kind::Protected);
    // The connection starts without interfaces. Each end is described by function name, interface
    // name and direction, and is resolved to an interface when the model loads.
    auto connection = new IVConnection(nullptr, nullptr);
    IVConnection::EndPointInfo start;
    start.m_functionName = "Pump";
    start.m_interfaceName = "log";
    start.m_ifaceDirection = IVInterface::InterfaceType::Required;
    connection->setDelayedStart(start);
    IVConnection::EndPointInfo end;
    end.m_functionName = "Sink";
    end.m_interfaceName = "log_sink";
    end.m_ifaceDirection = IVInterface::InterfaceType::Provided;
    connection->setDelayedEnd(end);

    // When it is loaded
    IVModel model(IVPropertyTemplateConfig::instance());
    // Instance, type, sink and connection arrive in one load, so the clone link and the
    // inheritance through the connection are both set up there, without the explicit
    // cloneInternals() call of the test before.
    const View view = buildInstanceView(model, false, { sink, connection });

    // Then the interface inherits, and still has the name its clone origin gives it.
    QCOMPARE(connection->sourceInterface(), view.log);
    QCOMPARE(view.log->cloneOf(), view.typeLog);
    QCOMPARE(view.log->title(), QString("log"));
    // Protected comes from the sink's interface: for the kind, the connected provided interface
    // wins over the clone origin, while the name still comes from the origin.
    QCOMPARE(view.log->kind(), Kind::Protected);
    view.typeLog->setTitle("journal");
    QCOMPARE(view.log->title(), QString("journal"));
}

void tst_IVInterfaceClone::multicastRequiredInterfaceAfterLoading()
{
    // Given a file in which a multicast required interface calls two provided interfaces that
    // have multicast off
    ivtest::ViewBuilder builder;
    // All three interfaces have the title "notify", so inheriting the name from either provided
    // interface changes nothing and the test is about multicast alone.
    IVInterface *notify = builder.ri(builder.function("Caller"), "notify");
    notify->setEntityAttribute("enable_multicast", true);
    IVInterface *first = builder.pi(builder.function("First"), "notify");
    IVInterface *second = builder.pi(builder.function("Second"), "notify");
    IVConnection *toFirst = builder.connect(notify, first);
    IVConnection *toSecond = builder.connect(notify, second);
    // ErrorHub is shared by all tests of the run. Emptying it here makes the check after the load
    // speak for this load only.
    shared::ErrorHub::clearErrors();

    // When it is loaded
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);

    // Then the interface inherits from both and both connections stay, with multicast still on.
    QVERIFY(!first->isMulticastEnabled());
    QVERIFY(qobject_cast<IVInterfaceRequired *>(notify)->isInheritPI());
    QCOMPARE(toFirst->targetInterface(), first);
    QCOMPARE(toSecond->targetInterface(), second);
    QCOMPARE(model.getConnectionsForIface(notify->id()).size(), 2);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    QCOMPARE(valueOrAbsent(notify, "enable_multicast"), QVariant(true));
    // The original value is what a restore would give back. Both have to be true, or multicast
    // would be lost when the inheritance ends.
    QCOMPARE(notify->originalAttributeValue("enable_multicast"), QVariant(true));

    // A later change of a prototype leaves it on.
    first->setKind(Kind::Protected);
    // Shows that the change did arrive, so the multicast check after it is made on an interface
    // that has just been updated from a prototype with multicast off.
    QCOMPARE(notify->kind(), Kind::Protected);
    QVERIFY(notify->isMulticastEnabled());
}

void tst_IVInterfaceClone::mirroringAndRestoring()
{
    // Given an interface that mirrors another one outside any function type
    auto source = makeFunction("Source", { 100, 100, 300, 200 });
    IVInterface *origin = ivtest::addPi(source, "origin_pi", { 100, 150 });
    origin->setKind(Kind::Protected);
    origin->setParams({ ifaceParam("x") });
    origin->setEntityAttribute("c", "1");
    auto target = makeFunction("Target", { 400, 100, 600, 200 });
    IVInterface *mirror = ivtest::addPi(target, "own_pi", { 400, 150 });
    // With the flag off the interface keeps its own name while mirroring; without it, the title
    // would become "origin_pi".
    mirror->setEntityProperty("Korvo::Autonamed", false);
    mirror->setParams({ ifaceParam("y") });
    mirror->setEntityAttribute("required_system_element", "YES");
    mirror->setEntityAttribute("mine", "m");
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::load(model, { source, target });
    QVERIFY(mirror->storedKindDiffers());

    // When it begins to mirror
    mirror->cloneInternals(origin);

    // Then it carries the origin's values, its own name, position and system flag
    QCOMPARE(mirror->title(), QString("own_pi"));
    QCOMPARE(mirror->kind(), Kind::Protected);
    QCOMPARE(paramNames(mirror->params()), QStringList { "x" });
    QCOMPARE(valueOrAbsent(mirror, "c"), QVariant("1"));
    QCOMPARE(valueOrAbsent(mirror, "mine"), QVariant());
    QCOMPARE(valueOrAbsent(mirror, "required_system_element"), QVariant("YES"));
    QCOMPARE(mirror->coordinates(), (QList<int> { 400, 150 }));
    QVERIFY(!mirror->isAutoNamed());
    // The hidden values are kept aside as originals while the interface mirrors;
    // restoreInternals() brings them back from there.
    QCOMPARE(mirror->originalAttributeValue("mine"), QVariant("m"));
    QCOMPARE(paramNames(mirror->originalParams()), QStringList { "y" });
    // Mirroring alone creates no clone link, so cloneOf() and the naming rule for clones do not
    // apply here.
    QVERIFY(!mirror->isClone());

    // Later changes arrive without another cloneInternals() call, for attributes and for
    // parameters, but not for the position.
    origin->setEntityAttribute("c", "2");
    QCOMPARE(valueOrAbsent(mirror, "c"), QVariant("2"));
    origin->setParams({ ifaceParam("z") });
    QCOMPARE(paramNames(mirror->params()), QStringList { "z" });
    origin->setCoordinates({ 100, 170 });
    QCOMPARE(mirror->coordinates(), (QList<int> { 400, 150 }));

    // When it stops, after it was moved
    mirror->setCoordinates({ 400, 180 });
    mirror->restoreInternals(origin);

    // Then its own state is back, at its present position, and the origin no longer reaches it.
    QCOMPARE(mirror->title(), QString("own_pi"));
    QCOMPARE(mirror->kind(), Kind::Sporadic);
    QCOMPARE(paramNames(mirror->params()), QStringList { "y" });
    QCOMPARE(valueOrAbsent(mirror, "mine"), QVariant("m"));
    QCOMPARE(valueOrAbsent(mirror, "c"), QVariant());
    // The position is the one value not taken back to its earlier state: the interface was at 150,
    // was moved to 180 while mirroring, and stays there.
    QCOMPARE(mirror->coordinates(), (QList<int> { 400, 180 }));
    // The originals are dropped once they are restored, so that a later mirroring cannot pick up
    // outdated ones.
    QCOMPARE(mirror->originalAttributeValue("mine"), QVariant());
    QCOMPARE(mirror->originalAttributeValue("name"), QVariant());
    QVERIFY(mirror->originalParams().isEmpty());

    // These changes have to stay without effect: restoring also cuts the connection through which
    // the origin was followed.
    origin->setEntityAttribute("c", "3");
    origin->setParams({ ifaceParam("w") });
    QCOMPARE(valueOrAbsent(mirror, "c"), QVariant());
    QCOMPARE(paramNames(mirror->params()), QStringList { "y" });
}

void tst_IVInterfaceClone::kindSignals_data()
{
    QTest::addColumn<Kind>("originKind");
    QTest::addColumn<QStringList>("onMirroring");
    QTest::addColumn<QStringList>("onRestoring");

    // The mirror's own kind is the default Sporadic, so a Protected origin changes it on the way
    // in and again on the way back, with one signal each. An origin that is Sporadic too changes
    // nothing.
    QTest::newRow("kinds differ") << Kind::Protected << QStringList { "kind" } << QStringList { "kind" };
    QTest::newRow("kinds equal") << Kind::Sporadic << QStringList {} << QStringList {};
}

void tst_IVInterfaceClone::kindSignals()
{
    QFETCH(Kind, originKind);
    QFETCH(QStringList, onMirroring);
    QFETCH(QStringList, onRestoring);

    auto source = makeFunction("Source", { 100, 100, 300, 200 });
    IVInterface *origin = ivtest::addPi(source, "origin_pi", { 100, 150 });
    origin->setKind(originKind);
    origin->setParams({ ifaceParam("x") });
    auto target = makeFunction("Target", { 400, 100, 600, 200 });
    IVInterface *mirror = ivtest::addPi(target, "own_pi", { 400, 150 });
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::load(model, { source, target });

    // Storing the whole table is silent but for a changed kind.
    QSignalSpy changed(mirror, &IVObject::attributeChanged);
    QSignalSpy titles(mirror, &IVObject::titleChanged);
    QSignalSpy params(mirror, &IVInterface::paramsChanged);
    mirror->cloneInternals(origin);
    // The title does change, as no flag keeps the own name, yet titleChanged stays silent, as
    // checked below. Code that shows the title cannot rely on that signal when mirroring starts or
    // ends.
    QCOMPARE(mirror->title(), QString("origin_pi"));
    QCOMPARE(signalNames(changed), onMirroring);
    QCOMPARE(titles.count(), 0);
    QCOMPARE(params.count(), 0);

    // Cleared so that the signals of restoring are counted apart from those of mirroring.
    changed.clear();
    mirror->restoreInternals(origin);
    QCOMPARE(mirror->title(), QString("own_pi"));
    QCOMPARE(signalNames(changed), onRestoring);
    QCOMPARE(titles.count(), 0);
    QCOMPARE(params.count(), 0);
}

void tst_IVInterfaceClone::nameWhileMirroring_data()
{
    QTest::addColumn<QVariant>("autonamed");
    QTest::addColumn<bool>("originInFunctionType");
    QTest::addColumn<QString>("expected");

    QTest::newRow("own name kept when not automatic") << QVariant(false) << false << "own_pi";
    QTest::newRow("automatic name follows the origin") << QVariant(true) << false << "origin_pi";
    // An invalid value means that the flag is not set at all, which differs from a stored false.
    QTest::newRow("no flag counts as automatic") << QVariant() << false << "origin_pi";
    // The flag is false as in the first row; only the place of the origin differs, and that
    // decides.
    QTest::newRow("origin in a function type names it always") << QVariant(false) << true << "origin_pi";
}

void tst_IVInterfaceClone::nameWhileMirroring()
{
    QFETCH(QVariant, autonamed);
    QFETCH(bool, originInFunctionType);
    QFETCH(QString, expected);

    // Both variants are handled through the IVFunctionType pointer. Title and coordinates are then
    // set for either, since the plain type starts without them.
    IVFunctionType *source = originInFunctionType ? new IVFunctionType : makeFunction("Source", {});
    source->setTitle("Source");
    source->setCoordinates({ 100, 100, 300, 200 });
    IVInterface *origin = ivtest::addPi(source, "origin_pi", { 100, 150 });
    auto target = makeFunction("Target", { 400, 100, 600, 200 });
    IVInterface *mirror = ivtest::addPi(target, "own_pi", { 400, 150 });
    // Occupies the title that the origin is given later, to force a clash within the target
    // function.
    ivtest::addPi(target, "other_pi", { 400, 170 });
    if (autonamed.isValid()) {
        mirror->setEntityProperty("Korvo::Autonamed", autonamed);
    }

    mirror->cloneInternals(origin);
    QCOMPARE(mirror->title(), expected);
    QCOMPARE(mirror->isAutoNamed(), !autonamed.isValid() || autonamed.toBool());
    // Mirroring leaves the stored flag alone: a missing one stays missing, even though
    // isAutoNamed() reports true for it.
    QCOMPARE(mirror->entityAttribute("Korvo::Autonamed").value(), autonamed);

    // A title that another interface of the function already has is prefixed by the origin's
    // function.
    origin->setTitle("other_pi");
    // A mirror that follows the origin becomes "Source_other_pi", as "other_pi" is taken in
    // Target. One that keeps its own name is not touched by the rename.
    QCOMPARE(mirror->title(), expected == "own_pi" ? QString("own_pi") : QString("Source_other_pi"));

    mirror->restoreInternals(origin);
    QCOMPARE(mirror->title(), QString("own_pi"));
    // No model was given these functions, so the test deletes them itself, after the mirroring
    // between their interfaces has ended.
    delete source;
    delete target;
}

void tst_IVInterfaceClone::inheritSwitch_data()
{
    QTest::addColumn<bool>("mirrorRequired");
    QTest::addColumn<bool>("originRequired");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("multicastExpected");

    // The own values survive only in this combination of directions: inheriting from a provided
    // interface must not switch off or overwrite the settings of the required one.
    QTest::newRow("required mirroring a provided keeps its own") << true << false << QVariant(false) << QVariant(false);
    QTest::newRow("required mirroring a required takes the origin's")
            << true << true << QVariant(true) << QVariant(true);
    QTest::newRow("provided mirroring a provided takes the origin's")
            << false << false << QVariant(true) << QVariant(true);
}

void tst_IVInterfaceClone::inheritSwitch()
{
    QFETCH(bool, mirrorRequired);
    QFETCH(bool, originRequired);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, multicastExpected);

    using Direction = IVInterface::InterfaceType;
    auto source = makeFunction("Source", { 100, 100, 300, 200 });
    IVInterface *origin = ivtest::addIface(source, originRequired ? Direction::Required : Direction::Provided, "o");
    // Both switches are on at the origin and off at the mirror, so the result shows directly which
    // side it came from.
    origin->setEntityProperty("Korvo::InheritPI", true);
    origin->setEntityAttribute("enable_multicast", true);
    auto target = makeFunction("Target", { 400, 100, 600, 200 });
    IVInterface *mirror = ivtest::addIface(target, mirrorRequired ? Direction::Required : Direction::Provided, "m");
    mirror->setEntityProperty("Korvo::InheritPI", false);
    mirror->setEntityAttribute("enable_multicast", false);

    mirror->cloneInternals(origin);
    QCOMPARE(valueOrAbsent(mirror, "Korvo::InheritPI"), expected);
    QCOMPARE(valueOrAbsent(mirror, "enable_multicast"), multicastExpected);
    delete source;
    delete target;
}

void tst_IVInterfaceClone::cloneRegistry()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    // A second registration neither reflects again nor adds an entry.
    view.start->setEntityAttribute("typeOnly", "local");
    // The value "local" serves as a marker: if registering reflected the origin again, it would be
    // overwritten with "t". The link is then also repeated from the clone's side.
    view.typeStart->rememberClone(view.start);
    view.start->setCloneOrigin(view.typeStart);
    QCOMPARE(valueOrAbsent(view.start, "typeOnly"), QVariant("local"));
    QCOMPARE(ivtest::live(view.typeStart->clones()), QList<IVInterface *> { view.start });

    // An interface registered without a clone origin leaves a dead entry when it goes, which
    // still counts until forgetClone(nullptr) drops it.
    auto stray = ivtest::addPi(view.instance, "stray");
    // Only the origin learns of this interface; its own clone origin stays unset, so its
    // destruction does not clear the entry.
    view.typeStart->rememberClone(stray);
    QCOMPARE(ivtest::live(view.typeStart->clones()), (QList<IVInterface *> { view.start, stray }));
    // Taken out of its parent before it is deleted, so that the instance keeps no pointer to it.
    view.instance->removeChild(stray);
    delete stray;
    // The entry of the deleted interface reads as null and does not dangle, but it still takes a
    // place in the list.
    QCOMPARE(ivtest::live(view.typeStart->clones()), (QList<IVInterface *> { view.start, nullptr }));
    view.typeStart->forgetClone(nullptr);
    QCOMPARE(ivtest::live(view.typeStart->clones()), QList<IVInterface *> { view.start });
    QVERIFY(view.typeStart->isCloned());
    // A null pointer is not registered. Since size() would count a dead entry as well, 1 shows
    // that none was added.
    view.typeStart->rememberClone(nullptr);
    QCOMPARE(view.typeStart->clones().size(), 1);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_IVInterfaceClone)

#include "tst_ivinterfaceclone.moc"
