/*
 * Checks the interfaces of a function: their kind, parameters, title, layer, flags and position,
 * and the creation records that new interfaces are made from. Most tests build functions with the
 * ivtest helpers, add interfaces, load the functions into an IVModel and then compare what the
 * interface reports with what it stores. Loading matters because it aligns positions and
 * normalises attributes, so values are set before it and checked after it. Signal spies are
 * attached only once the set-up is done, which keeps their counts to the step under test. Records
 * are checked both as plain data and through createIface, which turns them into interfaces.
 */
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "entitycore/parameter.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QProcess>
#include <QProcessEnvironment>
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
using Direction = IVInterface::InterfaceType;

// Qt Test calls initTestCase once before the other slots and skips them all if it fails. Each
// _data slot fills the rows for the test of the same name.
class tst_IVInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void kindFromStoredText_data();
    void kindFromStoredText();
    void kindNames();
    void parameters();
    void defaultParameter();

    void alignmentAfterLoading_data();
    void alignmentAfterLoading();
    void renameCollision_data();
    void renameCollision();
    void languageNormalisation_data();
    void languageNormalisation();
    void postInitNeedsModelAndFunction();

    void createIface();
    void createIfaceStopsOnOtherTypes();
    void recordsFromInterfaces_data();
    void recordsFromInterfaces();
    void resetKind_data();
    void resetKind();
    void layers();
    void flags_data();
    void flags();
    void functionsStack();

private:
    // The directory is deleted with the test object, so it lives as long as the tests run and
    // leaves nothing behind.
    QTemporaryDir m_dir;
};

void tst_IVInterface::initTestCase()
{
    // Without a writable temporary directory the path below would be meaningless, so the run stops
    // here.
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

// An invalid QVariant stands for "attribute not set". The stored text has to match a kind name in
// exact case; otherwise the direction decides: Any for a required interface, Sporadic for a
// provided one.
void tst_IVInterface::kindFromStoredText_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<Kind>("expected");

    QTest::newRow("required, none stored") << Direction::Required << QVariant() << Kind::Any;
    QTest::newRow("provided, none stored") << Direction::Provided << QVariant() << Kind::Sporadic;
    QTest::newRow("provided, empty text") << Direction::Provided << QVariant("") << Kind::Sporadic;
    QTest::newRow("provided, Protected") << Direction::Provided << QVariant("Protected") << Kind::Protected;
    QTest::newRow("required, Cyclic") << Direction::Required << QVariant("Cyclic") << Kind::Cyclic;
    QTest::newRow("required, Unprotected") << Direction::Required << QVariant("Unprotected") << Kind::Unprotected;
    QTest::newRow("provided, lower case") << Direction::Provided << QVariant("protected") << Kind::Sporadic;
    QTest::newRow("required, upper case") << Direction::Required << QVariant("PROTECTED") << Kind::Any;
    QTest::newRow("required, unknown text") << Direction::Required << QVariant("Periodic") << Kind::Any;
}

void tst_IVInterface::kindFromStoredText()
{
    QFETCH(Direction, direction);
    QFETCH(QVariant, stored);
    QFETCH(Kind, expected);

    IVFunction function;
    IVInterface *iface = ivtest::addIface(&function, direction, "iface");
    QVERIFY(!iface->entityAttribute("kind").isValid());
    // Leaving the attribute unset differs from storing an empty value; the rows test both.
    if (stored.isValid()) {
        iface->setEntityAttribute("kind", stored);
    }
    QCOMPARE(iface->kind(), expected);
    // Reading never rewrites what is stored.
    QCOMPARE(valueOrAbsent(iface, "kind"), stored);
}

void tst_IVInterface::kindNames()
{
    IVFunction function;
    IVInterface *ri = ivtest::addRi(&function, "ri");
    IVInterface *pi = ivtest::addPi(&function, "pi");

    // Setting the default kind on an interface without "kind" stores nothing.
    QSignalSpy spy(ri, &IVObject::attributeChanged);
    // An interface without a stored kind already reads Any, so this is no change. Of the three
    // setKind calls here only the one to Cyclic changes something, which gives the single signal.
    QVERIFY(!ri->setKind(Kind::Any));
    QVERIFY(!ri->entityAttribute("kind").isValid());
    QVERIFY(ri->setKind(Kind::Cyclic));
    QCOMPARE(valueOrAbsent(ri, "kind"), QVariant("Cyclic"));
    QVERIFY(!ri->setKind(Kind::Cyclic));
    QCOMPARE(spy.count(), 1);

    QCOMPARE(IVInterface::kindToString(Kind::Unprotected), QString("Unprotected"));
    // A number that has no kind name gives an empty string.
    QCOMPARE(IVInterface::kindToString(static_cast<Kind>(7)), QString());
    // The second argument is the fallback for text that is not a kind name. Case counts, so
    // "protected" falls back to Cyclic.
    QCOMPARE(IVInterface::kindFromString("Protected", Kind::Cyclic), Kind::Protected);
    QCOMPARE(IVInterface::kindFromString("protected", Kind::Cyclic), Kind::Cyclic);

    using Names = QMap<Kind, QString>;
    // A provided interface offers Cyclic but not Any, a required one the reverse. These lists do
    // not limit setKind, which accepted Cyclic on the required interface above.
    QCOMPARE(pi->availableKindNames(),
            (Names { { Kind::Cyclic, "Cyclic" }, { Kind::Sporadic, "Sporadic" }, { Kind::Protected, "Protected" },
                    { Kind::Unprotected, "Unprotected" } }));
    QCOMPARE(ri->availableKindNames(),
            (Names { { Kind::Any, "Any" }, { Kind::Sporadic, "Sporadic" }, { Kind::Protected, "Protected" },
                    { Kind::Unprotected, "Unprotected" } }));
    IVInterface::CreationInfo info;
    info.type = Direction::Grouped;
    IVInterfaceGroup group(info);
    // A group offers five names, as many different ones as the two lists above have together.
    QCOMPARE(group.availableKindNames().size(), 5);
}

void tst_IVInterface::parameters()
{
    IVFunction function;
    IVInterface *pi = ivtest::addPi(&function, "pi");
    QSignalSpy spy(pi, &IVInterface::paramsChanged);

    pi->addParam(ifaceParam("a"));
    pi->addParam(ifaceParam("b"));
    // Equal to the first parameter, so it is dropped without a signal: three calls, two signals.
    pi->addParam(ifaceParam("a"));
    QCOMPARE(paramNames(pi->params()), (QStringList { "a", "b" }));
    QCOMPARE(spy.count(), 2);

    // A parameter of the same name but another type is a different parameter.
    pi->addParam(ifaceParam("a", "MyReal"));
    QCOMPARE(paramNames(pi->params()), (QStringList { "a", "b", "a" }));
    QCOMPARE(spy.count(), 3);

    // Setting the list the interface already has is no change, so the count stays at 3.
    pi->setParams(pi->params());
    QCOMPARE(spy.count(), 3);
    // The list is replaced as a whole: the MyReal variant of "a" is gone and the new order is
    // kept.
    pi->setParams({ ifaceParam("b"), ifaceParam("a") });
    QCOMPARE(paramNames(pi->params()), (QStringList { "b", "a" }));
    QCOMPARE(spy.count(), 4);
    pi->setParams({});
    QVERIFY(pi->params().isEmpty());
    QCOMPARE(spy.count(), 5);
    QVERIFY(pi->originalParams().isEmpty());
}

void tst_IVInterface::defaultParameter()
{
    IVFunction function;
    IVInterface *pi = ivtest::addPi(&function, "pi");
    // The unnamed parameter has encoding ACN and direction OUT, so it cannot be mistaken for the
    // fallback checked below, which has NATIVE and IN.
    pi->setParams({ shared::InterfaceParameter(QString(), shared::BasicParameter::Type::Other, "MyInt", "ACN",
                            shared::InterfaceParameter::OUT),
            shared::InterfaceParameter(
                    "x", shared::BasicParameter::Type::Other, "MyInt", "UPER", shared::InterfaceParameter::OUT) });

    const shared::InterfaceParameter found = pi->param("x");
    QCOMPARE(found.encoding(), QString("UPER"));
    QCOMPARE(found.paramTypeName(), QString("MyInt"));

    // Names that match nothing return a fallback parameter and not an error. This includes an
    // empty name, although an unnamed parameter is stored, and "X", since case counts.
    for (const QString &name : { QString(), QString("X"), QString("missing") }) {
        const shared::InterfaceParameter param = pi->param(name);
        QCOMPARE(param.name(), QString("IfaceParam"));
        QCOMPARE(param.paramType(), shared::BasicParameter::Type::Other);
        QCOMPARE(param.paramTypeName(), QString());
        QCOMPARE(param.encoding(), QString("NATIVE"));
        QCOMPARE(param.direction(), shared::InterfaceParameter::IN);
    }
}

// Rectangles are left, top, right, bottom. A point outside is pulled to the nearest point of the
// border, a point inside to the nearest side. For example, {200, 110} is 10 from the top and 90 or
// more from the other sides, so y becomes 100.
void tst_IVInterface::alignmentAfterLoading_data()
{
    QTest::addColumn<QList<int>>("functionRect");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");

    const QList<int> rect { 100, 100, 300, 200 };
    QTest::newRow("left of the function") << rect << QList<int> { 50, 150 } << QList<int> { 100, 150 };
    QTest::newRow("inside, near the top") << rect << QList<int> { 200, 110 } << QList<int> { 200, 100 };
    // Both values lie outside, so both are limited, 350 to 300 and 260 to 200, and the interface
    // lands on the corner.
    QTest::newRow("below and beyond the right") << rect << QList<int> { 350, 260 } << QList<int> { 300, 200 };
    QTest::newRow("already on the border") << rect << QList<int> { 300, 130 } << QList<int> { 300, 130 };
    // Missing coordinates count as the point 0, 0, whose nearest border point is the top left
    // corner.
    QTest::newRow("no coordinates: nearest to the origin") << rect << QList<int> {} << QList<int> { 100, 100 };
    // A rectangle without width, without height or without coordinates has no usable border, so
    // the position is left as it was.
    QTest::newRow("function of width 0") << QList<int> { 100, 100, 100, 200 } << QList<int> { 50, 150 }
                                         << QList<int> { 50, 150 };
    QTest::newRow("function of height 0")
            << QList<int> { 100, 100, 300, 100 } << QList<int> { 50, 150 } << QList<int> { 50, 150 };
    QTest::newRow("function without coordinates") << QList<int> {} << QList<int> { 50, 150 } << QList<int> { 50, 150 };
}

void tst_IVInterface::alignmentAfterLoading()
{
    QFETCH(QList<int>, functionRect);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);

    // Nested, so that the geometry is kept under Korvo::coordinates whatever the root is.
    auto outer = makeFunction("Outer", { 0, 0, 1000, 1000 });
    auto function = makeFunction("Fn", functionRect);
    outer->addChild(function);
    IVInterface *pi = ivtest::addPi(function, "pi");
    // As the reader does: the geometry arrives after registration.
    pi->setCoordinates(before);
    // Setting coordinates on a registered interface does not align it. The stored point is still
    // off the border here, so the later change must come from loading.
    QCOMPARE(pi->coordinates(), before);

    IVModel model(IVPropertyTemplateConfig::instance());
    QSignalSpy spy(pi, &IVObject::coordinatesChanged);
    // Only the outer function is passed, yet the interface of the nested one is aligned too.
    ivtest::load(model, { outer });

    QCOMPARE(pi->coordinates(), after);
    QCOMPARE(spy.count(), before == after ? 0 : 1);
}

// Titles must be unique only among interfaces of the same direction on the same function. On a
// collision the renamed interface gets a generated title, here the prefix RI_ or PI_ with the
// number 2; in the other cases it gets the title asked for.
void tst_IVInterface::renameCollision_data()
{
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("required to another required's title") << "ri_b" << "ri_a" << "RI_2";
    QTest::newRow("provided to another provided's title") << "pi_b" << "pi_a" << "PI_2";
    QTest::newRow("required to a provided's title") << "ri_b" << "pi_a" << "pi_a";
    QTest::newRow("provided to a required's title") << "pi_a" << "ri_b" << "ri_b";
    QTest::newRow("to an interface title of another function") << "ri_b" << "other_ri" << "other_ri";
    QTest::newRow("to its own title") << "ri_b" << "ri_b" << "ri_b";
}

void tst_IVInterface::renameCollision()
{
    QFETCH(QString, renamed);
    QFETCH(QString, newName);
    QFETCH(QString, expected);

    auto function = makeFunction("Fn", { 100, 100, 300, 200 });
    QHash<QString, IVInterface *> ifaces;
    for (const QString &name : QStringList { "ri_a", "ri_b" }) {
        // Inheriting required interfaces have name rules of their own; these do not inherit.
        IVInterface *ri = ivtest::addRi(function, name);
        ri->setEntityProperty("Korvo::InheritPI", false);
        ifaces.insert(name, ri);
    }
    for (const QString &name : QStringList { "pi_a", "pi_b" }) {
        ifaces.insert(name, ivtest::addPi(function, name));
    }
    // This function is in the same model, so the row with its title shows that uniqueness is
    // judged per function and not per model.
    auto other = makeFunction("Other", { 400, 100, 600, 200 });
    ivtest::addRi(other, "other_ri");
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::load(model, { function, other });

    IVInterface *iface = ifaces.value(renamed);
    QSignalSpy spy(iface, &IVObject::titleChanged);
    iface->setTitle(newName);
    QCOMPARE(iface->title(), expected);
    // A collision also emits one signal: listeners see the generated title and never the rejected
    // one. Setting the same title emits none.
    QCOMPARE(spy.count(), expected == renamed ? 0 : 1);
    // The interface whose title was asked for keeps it.
    if (IVInterface *holder = ifaces.value(newName); holder && holder != iface) {
        // The map holds only the interfaces of the first function, so this check is passed over
        // for "other_ri" and when an interface is given its own title.
        QCOMPARE(holder->title(), newName);
    }
}

// An invalid QVariant means that the attribute is absent. An interface counts as simulink when the
// language is exactly QGenC or its own mark is true; it then gets the type Full if it has none.
// The full interface reference survives only with a simulink interface whose type is not Full.
void tst_IVInterface::languageNormalisation_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("onFunctionType");
    QTest::addColumn<QVariant>("isSimulink");
    QTest::addColumn<QVariant>("simulinkType");
    QTest::addColumn<QVariant>("expectedIsSimulink");
    QTest::addColumn<QVariant>("expectedType");
    QTest::addColumn<bool>("refKept");

    QTest::newRow("QGenC without type") << "QGenC" << false << QVariant() << QVariant() << QVariant(true)
                                        << QVariant("Full") << false;
    QTest::newRow("QGenC with type Full")
            << "QGenC" << false << QVariant() << QVariant("Full") << QVariant(true) << QVariant("Full") << false;
    QTest::newRow("QGenC with another type keeps the reference")
            << "QGenC" << false << QVariant() << QVariant("Partial") << QVariant(true) << QVariant("Partial") << true;
    QTest::newRow("QGenC in another case is not QGenC")
            << "qgenc" << false << QVariant() << QVariant() << QVariant() << QVariant() << false;
    QTest::newRow("C, marked simulink, without type")
            << "C" << false << QVariant(true) << QVariant() << QVariant(true) << QVariant("Full") << false;
    // The mark is stored as text and still counts as true, and normalisation leaves it as text and
    // does not turn it into a boolean.
    QTest::newRow("C, marked simulink, another type") << "C" << false << QVariant("true") << QVariant("Partial")
                                                      << QVariant("true") << QVariant("Partial") << true;
    // The type alone does not keep the reference. The interface is not simulink, so the reference
    // goes while the type and the mark stay.
    QTest::newRow("C, not simulink, another type drops the reference")
            << "C" << false << QVariant(false) << QVariant("Partial") << QVariant(false) << QVariant("Partial")
            << false;
    QTest::newRow("C, nothing marked") << "C" << false << QVariant() << QVariant() << QVariant() << QVariant() << false;
    // Interfaces of a plain function type are passed over: nothing is added, and the reference
    // stays although no type is stored.
    QTest::newRow("on a function type nothing changes")
            << "QGenC" << true << QVariant() << QVariant() << QVariant() << QVariant() << true;
}

void tst_IVInterface::languageNormalisation()
{
    QFETCH(QString, language);
    QFETCH(bool, onFunctionType);
    QFETCH(QVariant, isSimulink);
    QFETCH(QVariant, simulinkType);
    QFETCH(QVariant, expectedIsSimulink);
    QFETCH(QVariant, expectedType);
    QFETCH(bool, refKept);

    IVFunctionType *function = onFunctionType ? new IVFunctionType : makeFunction("Fn");
    function->setTitle("Fn");
    function->setEntityAttribute("language", language);
    IVInterface *pi = ivtest::addPi(function, "pi");
    if (isSimulink.isValid()) {
        pi->setEntityAttribute("is_simulink_interface", isSimulink);
    }
    if (simulinkType.isValid()) {
        pi->setEntityAttribute("simulink_interface_type", simulinkType);
    }
    // Stored in each row, so that its absence after loading can only mean that normalisation
    // removed it.
    pi->setEntityAttribute("simulink_full_interface_ref", "ref");

    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::load(model, { function });

    QCOMPARE(valueOrAbsent(pi, "is_simulink_interface"), expectedIsSimulink);
    QCOMPARE(valueOrAbsent(pi, "simulink_interface_type"), expectedType);
    QCOMPARE(valueOrAbsent(pi, "simulink_full_interface_ref"), refKept ? QVariant("ref") : QVariant());
}

void tst_IVInterface::postInitNeedsModelAndFunction()
{
    auto function = makeFunction("Fn");
    IVInterface *pi = ivtest::addPi(function, "pi");
    // The function was not loaded into a model, so there is nothing to initialise against and the
    // call reports false.
    QVERIFY(!pi->postInit());

    IVInterfaceProvided loose;
    IVModel model(IVPropertyTemplateConfig::instance());
    // The opposite case: a model but no function. The call fails as well and leaves the title
    // empty, with no generated name.
    loose.setModel(&model);
    QVERIFY(!loose.postInit());
    QVERIFY(loose.title().isEmpty());
    // The function never went into a model and has no parent, so the test has to delete it.
    delete function;
}

void tst_IVInterface::createIface()
{
    // Layers live in a model of their own, which the main model refers to through
    // setConnectionLayersModel.
    IVModel layers(IVPropertyTemplateConfig::instance());
    auto layer = new IVConnectionLayerType;
    layer->setTitle("fast");
    layers.addObjects(QList<IVObject *> { layer });
    IVModel model(IVPropertyTemplateConfig::instance());
    model.setConnectionLayersModel(&layers);
    auto function = makeFunction("Fn", { 100, 100, 300, 200 });
    ivtest::load(model, { function });

    // The arguments go by position: model, function, position, type, id, parameters, kind, layer
    // and name. The invalid id asks for a new one, which the check for a non-null id below
    // confirms.
    const IVInterface::CreationInfo record(&model, function, QPointF(5, 5), Direction::Required, shared::InvalidId,
            { ifaceParam("a") }, Kind::Protected, layer, "ri");
    IVInterface *ri = IVInterface::createIface(record);
    QVERIFY(qobject_cast<IVInterfaceRequired *>(ri));
    QCOMPARE(ri->parent(), function);
    QCOMPARE(ri->function(), function);
    QVERIFY(!ri->id().isNull());
    QCOMPARE(ri->title(), QString("ri"));
    QCOMPARE(ri->kind(), Kind::Protected);
    QCOMPARE(ri->layerName(), QString("fast"));
    QCOMPARE(paramNames(ri->params()), QStringList { "a" });
    // The position is the creating party's; registration is the caller's.
    QVERIFY(ri->coordinates().isEmpty());
    QVERIFY(function->ris().isEmpty());

    // A record with only the type filled in has no function, so the interface has no parent and
    // the caller must own it, hence the unique_ptr. Its layer name falls back to "default".
    IVInterface::CreationInfo plain;
    plain.type = Direction::Provided;
    std::unique_ptr<IVInterface> pi(IVInterface::createIface(plain));
    QVERIFY(qobject_cast<IVInterfaceProvided *>(pi.get()));
    QCOMPARE(pi->parent(), nullptr);
    QCOMPARE(pi->layerName(), QString("default"));
    QCOMPARE(pi->direction(), Direction::Provided);

    // Records travel in variants under their registered name.
    const QVariantList list = record.toVarList();
    // The whole record travels as one list entry, not as one entry per field.
    QCOMPARE(list.size(), 1);
    // The type must be registered under exactly this qualified name; a shorter one would not give
    // the same type id.
    QCOMPARE(QMetaType::type("ivm::IVInterface::CreationInfo"), list.first().userType());
    QCOMPARE(list.first().value<IVInterface::CreationInfo>().name, QString("ri"));
}

void tst_IVInterface::createIfaceStopsOnOtherTypes()
{
    // The stop ends the process: run it in a child copy of this test.
    if (qEnvironmentVariableIsSet("IV_CREATE_GROUPED_IFACE")) {
        IVInterface::CreationInfo info;
        info.type = Direction::Grouped;
        IVInterface::createIface(info);
        // Reached only if createIface returns. The child then ends normally with exit code 0, and
        // the parent's check of the exit status fails.
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable tells the child to take the branch above. Without it the child would start a
    // child of its own, and so on.
    env.insert("IV_CREATE_GROUPED_IFACE", "1");
    child.setProcessEnvironment(env);
    // The test library logs the message on standard output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument limits the child to this one test function.
    child.start(QCoreApplication::applicationFilePath(), { "createIfaceStopsOnOtherTypes" });
    QVERIFY(child.waitForFinished(30000));
    // A fatal message may end the process as a crash or with an error code, so either is accepted.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    // The text shows that the child stopped for the expected reason and not because of some other
    // failure.
    QVERIFY2(child.readAll().contains("Unsupported interface type"), "fatal message missing");
}

// Expected names of records made by fromIface. A name already used on the target gets the title of
// the source function and an underscore in front: "ri_x" from Src becomes "Src_ri_x".
void tst_IVInterface::recordsFromInterfaces_data()
{
    QTest::addColumn<Direction>("sourceDirection");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("takenOnTarget");
    QTest::addColumn<Direction>("takenDirection");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("required name free") << Direction::Required << "ri_x" << QString() << Direction::Required << "ri_x";
    QTest::newRow("required name taken by a required")
            << Direction::Required << "ri_x" << "ri_x" << Direction::Required << "Src_ri_x";
    // A required name collides only with another required interface, so it is kept here. The next
    // row shows that a provided name does collide with a required one.
    QTest::newRow("required name taken by a provided")
            << Direction::Required << "ri_x" << "ri_x" << Direction::Provided << "ri_x";
    QTest::newRow("provided name taken by a required")
            << Direction::Provided << "x" << "x" << Direction::Required << "Src_x";
    // A generated name such as RI_1 is not carried over to the other function; the record leaves
    // the name empty.
    QTest::newRow("automatic name is cleared")
            << Direction::Required << "RI_1" << QString() << Direction::Required << QString();
}

void tst_IVInterface::recordsFromInterfaces()
{
    QFETCH(Direction, sourceDirection);
    QFETCH(QString, sourceName);
    QFETCH(QString, takenOnTarget);
    QFETCH(Direction, takenDirection);
    QFETCH(QString, expectedName);

    IVModel model(IVPropertyTemplateConfig::instance());
    auto source = makeFunction("Src", { 100, 100, 300, 200 });
    IVInterface *iface = ivtest::addIface(source, sourceDirection, sourceName);
    iface->setKind(Kind::Protected);
    iface->setParams({ ifaceParam("a") });
    auto target = makeFunction("Dst", { 400, 100, 600, 200 });
    if (!takenOnTarget.isEmpty()) {
        ivtest::addIface(target, takenDirection, takenOnTarget);
    }
    // Source and target sit in different models, so the checks can tell that a record takes its
    // model from the target function and not from the source interface.
    IVModel otherModel(IVPropertyTemplateConfig::instance());
    ivtest::load(model, { source });
    ivtest::load(otherModel, { target });

    // Makes a record for a new interface: type, kind and parameters are copied, the id is not, and
    // no interface is named for cloning.
    const IVInterface::CreationInfo copy = IVInterface::CreationInfo::fromIface(iface, target);
    QCOMPARE(copy.name, expectedName);
    QCOMPARE(copy.function, target);
    QCOMPARE(copy.model, &otherModel);
    QCOMPARE(copy.type, sourceDirection);
    QCOMPARE(copy.kind, Kind::Protected);
    QCOMPARE(paramNames(copy.parameters), QStringList { "a" });
    QCOMPARE(copy.policy, IVInterface::CreationInfo::Policy::Init);
    QCOMPARE(copy.toBeCloned, nullptr);
    QVERIFY(copy.id != iface->id());

    const IVInterface::CreationInfo clone = IVInterface::CreationInfo::cloneIface(iface, target);
    // Unlike the copy, a clone keeps the source name even when it is taken on the target or was
    // generated. It also points back to the interface to be cloned.
    QCOMPARE(clone.name, sourceName);
    QCOMPARE(clone.function, target);
    QCOMPARE(clone.model, &otherModel);
    QCOMPARE(clone.policy, IVInterface::CreationInfo::Policy::Clone);
    QCOMPARE(clone.toBeCloned, iface);

    // Without a target the record stays with the function and model of the source, and the name is
    // not adjusted.
    const IVInterface::CreationInfo init =
            IVInterface::CreationInfo::initFromIface(iface, IVInterface::CreationInfo::Policy::Init);
    QCOMPARE(init.function, source);
    QCOMPARE(init.model, &model);
    QCOMPARE(init.name, sourceName);
    QCOMPARE(init.toBeCloned, nullptr);

    // A null interface gives a default record with a valid id. The requested Clone policy is
    // replaced by Init, since there is nothing to clone.
    const IVInterface::CreationInfo none =
            IVInterface::CreationInfo::initFromIface(nullptr, IVInterface::CreationInfo::Policy::Clone);
    QCOMPARE(none.policy, IVInterface::CreationInfo::Policy::Init);
    QCOMPARE(none.kind, Kind::Sporadic);
    QCOMPARE(none.type, Direction::Required);
    QVERIFY(!none.id.isNull());
    QCOMPARE(none.function, nullptr);
}

// A required record goes to Any whatever its kind was. Provided and grouped records change only
// when the kind is Any, which becomes Sporadic; an explicit kind such as Cyclic stays.
void tst_IVInterface::resetKind_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Kind>("expected");

    QTest::newRow("required, sporadic") << Direction::Required << Kind::Sporadic << Kind::Any;
    QTest::newRow("required, protected") << Direction::Required << Kind::Protected << Kind::Any;
    QTest::newRow("provided, any") << Direction::Provided << Kind::Any << Kind::Sporadic;
    QTest::newRow("provided, cyclic") << Direction::Provided << Kind::Cyclic << Kind::Cyclic;
    QTest::newRow("grouped, any") << Direction::Grouped << Kind::Any << Kind::Sporadic;
}

void tst_IVInterface::resetKind()
{
    QFETCH(Direction, direction);
    QFETCH(Kind, kind);
    QFETCH(Kind, expected);

    // The reset works on the record alone, so no interface or model is needed, and Grouped can be
    // tested although createIface does not accept it.
    IVInterface::CreationInfo info;
    info.type = direction;
    info.kind = kind;
    info.resetKind();
    QCOMPARE(info.kind, expected);
}

void tst_IVInterface::layers()
{
    IVModel layers(IVPropertyTemplateConfig::instance());
    auto fast = new IVConnectionLayerType;
    fast->setTitle("fast");
    layers.addObjects(QList<IVObject *> { fast });

    auto function = makeFunction("Fn", { 100, 100, 300, 200 });
    IVInterface *pi = ivtest::addPi(function, "pi");
    // The name has a default even when no layer object can be found; the pointer stays null until
    // a layers model is set and holds a layer of that name.
    QCOMPARE(pi->layerName(), QString("default"));
    QCOMPARE(pi->layer(), nullptr);

    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::load(model, { function });
    // Being in a model is not enough: this model has no layers model yet.
    QCOMPARE(pi->layer(), nullptr);
    model.setConnectionLayersModel(&layers);

    // The layer name is announced once more, also when it did not change.
    QSignalSpy spy(pi, &IVObject::attributeChanged);
    pi->setLayerName("fast");
    // One signal comes from the changed attribute and one from the extra announcement. Setting the
    // same name again brings only the announcement, so the count goes to 3.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(pi->layer(), fast);
    pi->setLayerName("fast");
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.last().first().toString(), QString("layer"));
    // An unknown name is not an error; the lookup just finds no layer.
    pi->setLayerName("missing");
    QCOMPARE(pi->layer(), nullptr);
}

// Each row stores at most one attribute and gives the expected reading of all three flags. Without
// stored values the first two read false and autonamed reads true.
void tst_IVInterface::flags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("multicast");
    QTest::addColumn<bool>("requiredSystemElement");
    QTest::addColumn<bool>("autonamed");

    QTest::newRow("nothing stored") << QString() << QVariant() << false << false << true;
    QTest::newRow("multicast true") << "enable_multicast" << QVariant(true) << true << false << true;
    QTest::newRow("multicast as text") << "enable_multicast" << QVariant("true") << true << false << true;
    QTest::newRow("multicast false") << "enable_multicast" << QVariant(false) << false << false << true;
    // This flag is a text comparison with exactly "YES". Lower case does not match, nor does a
    // boolean true, whereas the multicast flag accepts both a boolean and the text "true".
    QTest::newRow("system element YES") << "required_system_element" << QVariant("YES") << false << true << true;
    QTest::newRow("system element yes") << "required_system_element" << QVariant("yes") << false << false << true;
    QTest::newRow("system element as boolean") << "required_system_element" << QVariant(true) << false << false << true;
    QTest::newRow("autonamed false") << "Korvo::Autonamed" << QVariant(false) << false << false << false;
    QTest::newRow("autonamed as text") << "Korvo::Autonamed" << QVariant("true") << false << false << true;
    // A text is a value, also when null: it reads false.
    QTest::newRow("autonamed null text") << "Korvo::Autonamed" << QVariant(QString()) << false << false << false;
    QTest::newRow("autonamed empty text") << "Korvo::Autonamed" << QVariant("") << false << false << false;
}

void tst_IVInterface::flags()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, multicast);
    QFETCH(bool, requiredSystemElement);
    QFETCH(bool, autonamed);

    IVFunction function;
    IVInterface *ri = ivtest::addRi(&function, "ri");
    // Naming it marked it as named by hand; start from nothing stored.
    ri->removeEntityAttribute("Korvo::Autonamed");
    if (!name.isEmpty()) {
        ri->setEntityAttribute(name, value);
    }
    // All three flags are read for each row, which also shows that one attribute does not affect
    // the other two.
    QCOMPARE(ri->isMulticastEnabled(), multicast);
    QCOMPARE(ri->isRequiredSystemElement(), requiredSystemElement);
    QCOMPARE(ri->isAutoNamed(), autonamed);
}

void tst_IVInterface::functionsStack()
{
    IVFunctionType type;
    type.setTitle("Type");
    auto outer = makeFunction("Outer");
    // The chain is type, outer, inner, so the stack has to stop at a parent that is a function
    // type but not a function.
    type.addChild(outer);
    auto inner = makeFunction("Inner");
    outer->addChild(inner);
    IVInterface *pi = ivtest::addPi(inner, "pi");
    IVInterface *typePi = ivtest::addPi(&type, "typePi");

    // Innermost function first, then outwards.
    QCOMPARE(pi->functionsStack(), (QList<IVFunction *> { inner, outer }));
    // The owner of this interface is a function type, so the stack is empty although function()
    // returns that owner. An empty stack therefore does not mean that the interface has no owner.
    QVERIFY(typePi->functionsStack().isEmpty());
    QCOMPARE(typePi->function(), &type);
}

QTEST_GUILESS_MAIN(tst_IVInterface)

#include "tst_ivinterface.moc"
