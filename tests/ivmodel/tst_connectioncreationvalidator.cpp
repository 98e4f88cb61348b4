/*
 * Checks which pairs of interfaces ConnectionCreationValidator accepts as the two ends of a
 * connection, and which reason it gives when it refuses. canConnect_data names functions and
 * interfaces by label. For each row canConnect builds the same view afresh, loads it into a model
 * and asks the validator once. A label that is not in the lookup tables, such as the empty one,
 * gives a null pointer, which is how rows leave arguments out. reasonKeys separately pins the
 * texts and numbering of the reasons.
 */
#include "ivmodel/connectioncreationvalidator.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "entitycore/common.h"

#include <QMetaEnum>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;

using Reason = ConnectionCreationValidator::FailReason;

class tst_ConnectionCreationValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void reasonKeys();
    void canConnect_data();
    void canConnect();

private:
    // Lives as long as the test object, so the path handed to loadDefinitions stays usable through
    // every row.
    QTemporaryDir m_dir;
};

void tst_ConnectionCreationValidator::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the other tests, so no row runs without the
    // definitions.
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_ConnectionCreationValidator::reasonKeys()
{
    // The keys are the texts by which a refusal is reported.
    const QStringList keys { "NotFail", "IsFunctionType", "MulticastDisabled", "KindDiffer", "ParamsDiffer",
        "ParentIsFunctionType", "IsCyclic", "SameParent", "SameInterface", "NoScene", "NoStartFunction",
        "CannotCreateStartIface", "NoEndFunction", "CannotCreateEndIface", "SameDirectionIfaceWrongParents",
        "ToFromNestedDifferentDirection", "DirectIfaceCreationInInstanceOfFunctionType",
        "DirectIfaceCreationInReference" };
    const QMetaEnum metaEnum = QMetaEnum::fromType<Reason>();
    // The loop below covers just the listed names. Without this count, a reason appended to the
    // enum would go unnoticed.
    QCOMPARE(metaEnum.keyCount(), keys.size());
    // The list index doubles as the enum value, so the reasons must be numbered from 0 without
    // gaps, in the order of the list: KindDiffer is index 3 and therefore value 3.
    for (int value = 0; value < keys.size(); ++value) {
        QCOMPARE(shared::typeName(static_cast<Reason>(value)), keys.at(value));
    }
}

void tst_ConnectionCreationValidator::canConnect_data()
{
    // An empty label in any of the four text columns stands for a null argument.
    QTest::addColumn<QString>("sourceFunction");
    QTest::addColumn<QString>("targetFunction");
    QTest::addColumn<QString>("sourceIface");
    QTest::addColumn<QString>("targetIface");
    QTest::addColumn<Reason>("reason");

    // Kinds and parameters
    QTest::newRow("kinds differ, switch off") << "A" << "B" << "A.off" << "B.prot" << Reason::KindDiffer;
    // A.on and A.off are both Sporadic and differ just in the inherit switch, so together with the
    // row above this isolates the effect of the switch.
    QTest::newRow("kinds differ, switch on") << "A" << "B" << "A.on" << "B.prot" << Reason::NotFail;
    // The switch is off, yet a Protected PI is refused and an Any PI is accepted: Any matches the
    // Sporadic kind of A.off.
    QTest::newRow("kinds differ, Any on the other side") << "A" << "B" << "A.off" << "B.any" << Reason::NotFail;
    QTest::newRow("equal kinds and parameters") << "A" << "B" << "A.off" << "B.spor" << Reason::NotFail;
    // A.offXY has x, y and B.yx has y, x. Parameters are compared by position, not as a set.
    QTest::newRow("same parameters in another order") << "A" << "B" << "A.offXY" << "B.yx" << Reason::ParamsDiffer;
    QTest::newRow("switch on, no connection yet, other parameters")
            << "A" << "B" << "A.onXY" << "B.spor" << Reason::NotFail;
    // A.onMulti already inherits from a PI without parameters, so the switch no longer excuses the
    // difference to C.x, which has one. Its multicast is enabled, which keeps MulticastDisabled
    // from being the answer.
    QTest::newRow("switch on, connected, other parameters")
            << "A" << "C" << "A.onMulti" << "C.x" << Reason::ParamsDiffer;
    // The RI is recognised although it comes second. Its parameters differ from those of C.x as
    // well, but the multicast refusal is the one reported.
    QTest::newRow("switch on, connected without multicast, given as target")
            << "C" << "A" << "C.x" << "A.onConn" << Reason::MulticastDisabled;

    // Multicast of the source
    QTest::newRow("source without multicast already a source")
            << "A" << "C" << "A.offConn" << "C.spor" << Reason::MulticastDisabled;
    // Same situation as the row above except for enable_multicast, which permits a second
    // connection from one RI.
    QTest::newRow("source with multicast already a source")
            << "A" << "C" << "A.offMulti" << "C.spor" << Reason::NotFail;

    // Placement
    QTest::newRow("interface of a function type as target")
            << "A" << "" << "A.on" << "T.pi" << Reason::ParentIsFunctionType;
    // The source function stays empty because canConnect takes IVFunction pointers, while T is
    // built as a function type.
    QTest::newRow("interface of a function type as source")
            << "" << "B" << "T.pi" << "B.spor" << Reason::ParentIsFunctionType;
    // The switch of A.on does not help here: a Cyclic PI cannot be called from a sibling function.
    QTest::newRow("cyclic between siblings") << "A" << "B" << "A.on" << "B.cyc" << Reason::IsCyclic;
    QTest::newRow("cyclic between a function and its nested function")
            << "P" << "N" << "P.tick" << "N.tick" << Reason::NotFail;
    // An RI and a PI that would otherwise fit are refused because A owns both.
    QTest::newRow("both ends on one function") << "A" << "A" << "A.on" << "A.pi" << Reason::SameParent;
    // The missing target function is taken from the interface, which gives A again, so the parents
    // are found equal before the interfaces are compared.
    QTest::newRow("one interface at both ends, function known") << "A" << "" << "A.on" << "A.on" << Reason::SameParent;
    // The given functions A and B differ, so the parent comparison passes and the identical
    // interfaces are caught by a check of their own.
    QTest::newRow("one interface at both ends, other functions given")
            << "A" << "B" << "A.on" << "A.on" << Reason::SameInterface;

    // Missing arguments
    QTest::newRow("functions taken from the interfaces") << "" << "" << "A.off" << "B.prot" << Reason::KindDiffer;
    // With one end known, just the rules that concern that end can refuse. A.on has no connection
    // yet, so nothing speaks against it.
    QTest::newRow("no target interface") << "A" << "" << "A.on" << "" << Reason::NotFail;
    // The multicast rule needs the source alone, so it applies before a target has been chosen.
    QTest::newRow("no target interface, source already a source")
            << "A" << "" << "A.offConn" << "" << Reason::MulticastDisabled;
    QTest::newRow("nothing given") << "" << "" << "" << "" << Reason::NotFail;
    QTest::newRow("cyclic, functions missing, siblings") << "" << "" << "A.on" << "B.cyc" << Reason::IsCyclic;
    // Whether a Cyclic interface is allowed depends on how the two functions are nested, which
    // cannot be judged from one end.
    QTest::newRow("cyclic, other end missing") << "" << "" << "B.cyc" << "" << Reason::NotFail;
}

void tst_ConnectionCreationValidator::canConnect()
{
    QFETCH(QString, sourceFunction);
    QFETCH(QString, targetFunction);
    QFETCH(QString, sourceIface);
    QFETCH(QString, targetIface);
    QFETCH(Reason, reason);

    // The parameters carry nothing but names, so xy and yx differ in order alone.
    const QList<shared::InterfaceParameter> x { shared::InterfaceParameter("x") };
    const QList<shared::InterfaceParameter> xy { shared::InterfaceParameter("x"), shared::InterfaceParameter("y") };
    const QList<shared::InterfaceParameter> yx { shared::InterfaceParameter("y"), shared::InterfaceParameter("x") };

    ivtest::ViewBuilder builder;
    QHash<QString, IVFunctionType *> functions {
        { "A", builder.function("A") },
        { "B", builder.function("B") },
        { "C", builder.function("C") },
        { "P", builder.function("P") },
        { "T", builder.functionType("T") },
    };
    // Added after the table because N is nested in P, which has to exist first.
    functions.insert("N", builder.function("N", functions.value("P")));
    // Every RI built here sits on A and is Sporadic, so rows that use them differ just in switch,
    // multicast and parameters.
    auto ri = [&](const QString &name, bool inherit, bool multicast, const QList<shared::InterfaceParameter> &params) {
        IVInterface *iface = builder.ri(functions.value("A"), name, "Sporadic", params);
        iface->setEntityProperty("Korvo::InheritPI", inherit);
        iface->setEntityAttribute("enable_multicast", multicast);
        return iface;
    };
    // The part of a label before the dot is the owning function. Looking up an unknown label gives
    // a null pointer.
    const QHash<QString, IVInterface *> ifaces {
        { "A.on", ri("on", true, false, {}) },
        { "A.off", ri("off", false, false, {}) },
        { "A.offXY", ri("offXY", false, false, xy) },
        { "A.onXY", ri("onXY", true, false, xy) },
        { "A.onMulti", ri("onMulti", true, true, {}) },
        { "A.onConn", ri("onConn", true, false, {}) },
        { "A.offConn", ri("offConn", false, false, {}) },
        { "A.offMulti", ri("offMulti", false, true, {}) },
        { "A.pi", builder.pi(functions.value("A"), "pi") },
        { "B.prot", builder.pi(functions.value("B"), "prot", "Protected") },
        { "B.any", builder.pi(functions.value("B"), "any", "Any") },
        { "B.spor", builder.pi(functions.value("B"), "spor") },
        { "B.yx", builder.pi(functions.value("B"), "yx", "Sporadic", yx) },
        { "B.cyc", builder.pi(functions.value("B"), "cyc", "Cyclic") },
        { "C.spor", builder.pi(functions.value("C"), "spor") },
        { "C.x", builder.pi(functions.value("C"), "x", "Sporadic", x) },
        { "P.tick", builder.pi(functions.value("P"), "tick", "Cyclic") },
        { "N.tick", builder.pi(functions.value("N"), "tick", "Cyclic") },
        { "T.pi", builder.pi(functions.value("T"), "pi") },
    };
    // These three must already be sources when the rows ask about a second connection; A.on,
    // A.off, A.offXY and A.onXY stay unconnected on purpose.
    for (const char *label : { "A.onConn", "A.offConn", "A.offMulti" }) {
        builder.connect(ifaces.value(label), ifaces.value("B.spor"));
    }
    // The multicast RI keeps its own switch while it inherits from this PI.
    IVInterface *multicastPi = builder.pi(functions.value("B"), "multi");
    multicastPi->setEntityAttribute("enable_multicast", true);
    builder.connect(ifaces.value("A.onMulti"), multicastPi);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    // Had loading dropped one of the three connections, the rows about existing sources would test
    // a view that does not exist.
    QCOMPARE(model.getConnectionsForIface(ifaces.value("B.spor")->id()).size(), 3);
    QVERIFY(ifaces.value("A.onMulti")->isMulticastEnabled());

    // The reason is compared directly, so a refusal for a different cause than the expected one
    // fails as well.
    QCOMPARE(ConnectionCreationValidator::canConnect(qobject_cast<IVFunction *>(functions.value(sourceFunction)),
                     qobject_cast<IVFunction *>(functions.value(targetFunction)), ifaces.value(sourceIface),
                     ifaces.value(targetIface)),
            reason);
}

QTEST_GUILESS_MAIN(tst_ConnectionCreationValidator)

#include "tst_connectioncreationvalidator.moc"
