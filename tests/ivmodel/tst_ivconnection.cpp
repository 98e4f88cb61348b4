/*
 * Follows connections from the end descriptions in a view to resolved interfaces, and on to the
 * inheritance between an RI and its PI. Most tests build a view with ViewBuilder, load it into an
 * IVModel and then look at the interfaces, the connection and the warnings gathered by ErrorHub.
 * Resolution happens during loading, so everything that should influence it is set up before load.
 * Tests for ordering, reading and printing construct connections directly, without a model.
 * ErrorHub is shared by the whole process, which is why init clears it.
 */
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "entitycore/errorhub.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;

namespace {

using Direction = IVInterface::InterfaceType;
using EndPoint = IVConnection::EndPointInfo;

// The ids of the fixture's interfaces are fixed, so that rows can name them.
const shared::Id kCallId = QUuid("{00000000-0000-4000-8000-00000000000a}");
const shared::Id kServeId = QUuid("{00000000-0000-4000-8000-00000000000b}");
const shared::Id kAskId = QUuid("{00000000-0000-4000-8000-00000000000c}");
const shared::Id kTypedId = QUuid("{00000000-0000-4000-8000-00000000000d}");

// Keeps the resolution rows short. Without an id, the end has to be found by its names.
EndPoint end(const QString &function, const QString &iface, Direction direction, const shared::Id &id = {})
{
    return ivtest::ViewBuilder::end(function, iface, direction, id);
}

} // namespace

// Lets the type travel in a QVariant, as addColumn and QFETCH require. It has to stand at global
// scope and before the first use in a data table.
Q_DECLARE_METATYPE(ivm::IVConnection::EndPointInfo)

class tst_IVConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before every data row, not just once per test function.
    void init();

    void endPointReadiness_data();
    void endPointReadiness();
    void endOrdering_data();
    void endOrdering();

    void resolution_data();
    void resolution();

    void inheritanceAfterLoading();
    void switchingOnAfterLoadingInherits();
    void destroyingConnectionEndsInheritance();
    void destroyingConnectionKeepsInstanceMirroring();
    void oneDirectionConnectionDoesNotInherit();

    void readOperations_data();
    void readOperations();
    void layer();
    void debugOutput();

private:
    // Alpha(call, serve) with Inner(out) nested; Beta(serve, guarded, ask); My_Pump(do_it);
    // Gamma(strict, switch off); function type Holder(typed).
    void buildFixture(ivtest::ViewBuilder &builder);

    QTemporaryDir m_dir;
    // Interfaces of the current row by "Function.interface" label. The label keeps the name from
    // building time, even after inheritance has changed the title.
    QHash<QString, IVInterface *> m_ifaces;
};

void tst_IVConnection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_IVConnection::init()
{
    // The resolution rows compare the complete warning list, so a warning left from an earlier row
    // would make them fail.
    shared::ErrorHub::clearErrors();
    m_ifaces.clear();
}

void tst_IVConnection::endPointReadiness_data()
{
    // An end is ready with both names or with an id; one name alone does not identify an
    // interface.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("iface");
    QTest::addColumn<bool>("withId");
    QTest::addColumn<bool>("ready");

    QTest::newRow("both names") << "Fn" << "pi" << false << true;
    QTest::newRow("id only") << "" << "" << true << true;
    QTest::newRow("function name only") << "Fn" << "" << false << false;
    QTest::newRow("interface name only") << "" << "pi" << false << false;
    QTest::newRow("nothing") << "" << "" << false << false;
}

void tst_IVConnection::endPointReadiness()
{
    QFETCH(QString, function);
    QFETCH(QString, iface);
    QFETCH(bool, withId);
    QFETCH(bool, ready);

    // The id is freshly created and belongs to no interface: readiness asks whether an id is
    // there, not whether it can be found.
    QCOMPARE(end(function, iface, Direction::Provided, withId ? shared::createId() : shared::Id()).isReady(), ready);
}

void tst_IVConnection::endOrdering_data()
{
    // first and second are the constructor arguments in the given order, and source is the one
    // that must come out as the calling side.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("source");

    // Between an RI and a PI, the RI is the source whatever the order of the arguments.
    QTest::newRow("pi, ri") << "B.pi" << "A.ri" << "A.ri";
    QTest::newRow("ri, pi") << "A.ri" << "B.pi" << "A.ri";
    // A call enters from outside, so between two PIs the outer one is the source and the nested
    // one the target.
    QTest::newRow("outer pi, nested pi") << "A.pi" << "N.pi" << "A.pi";
    QTest::newRow("nested pi, outer pi") << "N.pi" << "A.pi" << "A.pi";
    // A call leaves from inside, so between two RIs the nested one is the source, the reverse of
    // the PI case.
    QTest::newRow("nested ri, outer ri") << "N.ri" << "A.ri" << "N.ri";
    QTest::newRow("outer ri, nested ri") << "A.ri" << "N.ri" << "N.ri";
    // Neither function is nested in the other, and unlike two unrelated PIs, which keep their
    // order, the pair is swapped.
    QTest::newRow("two ris of one function: the second is the source") << "A.ri" << "A.ri2" << "A.ri2";
    QTest::newRow("two pis of unrelated functions keep their order") << "B.pi" << "A.pi" << "B.pi";
    QTest::newRow("pi and interface group keep their order") << "B.pi" << "A.group" << "B.pi";
}

void tst_IVConnection::endOrdering()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, source);

    IVFunction a;
    a.setTitle("A");
    IVFunction b;
    b.setTitle("B");
    ivtest::ViewBuilder builder;
    IVFunction *n = builder.function("N", &a);
    QHash<QString, IVInterface *> ifaces {
        { "A.ri", builder.ri(&a, "ri") },
        { "A.ri2", builder.ri(&a, "ri2") },
        { "A.pi", builder.pi(&a, "pi") },
        { "B.pi", builder.pi(&b, "pi") },
        { "N.pi", builder.pi(n, "pi") },
        { "N.ri", builder.ri(n, "ri") },
    };
    // The group is created without the builder, so it has to be added to its function by hand.
    auto group = new IVInterfaceGroup(IVInterface::CreationInfo(nullptr, &a, {}, Direction::Grouped));
    a.addChild(group);
    ifaces.insert("A.group", group);

    IVConnection connection(ifaces.value(first), ifaces.value(second));
    QCOMPARE(connection.sourceInterface(), ifaces.value(source));
    // The target is whichever argument is not the source. For B.pi, A.ri the source is A.ri, which
    // is not first, so B.pi is expected here.
    QCOMPARE(connection.targetInterface(), ifaces.value(source == first ? second : first));

    // setData orders the same way.
    IVConnection later(nullptr, nullptr);
    // The connection starts without ends, so the result comes from setData alone.
    later.setData(ifaces.value(first), ifaces.value(second));
    QCOMPARE(later.sourceInterface(), ifaces.value(source));
}

void tst_IVConnection::buildFixture(ivtest::ViewBuilder &builder)
{
    IVFunction *alpha = builder.function("Alpha");
    IVFunction *beta = builder.function("Beta");
    IVFunction *pump = builder.function("My_Pump");
    IVFunction *gamma = builder.function("Gamma");
    IVFunctionType *holder = builder.functionType("Holder");
    // Nested in Alpha, so that a delegation from an inner RI to Alpha's RI can be tested.
    IVFunction *inner = builder.function("Inner", alpha);

    // The interfaces with fixed ids can be addressed in rows that give no name or a wrong one.
    m_ifaces.insert("Alpha.call", builder.ri(alpha, "call", QString(), {}, kCallId));
    m_ifaces.insert("Alpha.serve", builder.pi(alpha, "serve"));
    m_ifaces.insert("Inner.out", builder.ri(inner, "out"));
    m_ifaces.insert("Beta.serve", builder.pi(beta, "serve", QString(), {}, kServeId));
    m_ifaces.insert("Beta.guarded", builder.pi(beta, "guarded", "Protected"));
    m_ifaces.insert("Beta.ask", builder.ri(beta, "ask", QString(), {}, kAskId));
    // Stored with underscores, while a row asks for "My Pump" and "do it" to show that names are
    // encoded before the comparison.
    m_ifaces.insert("My_Pump.do_it", builder.pi(pump, "do_it"));
    // Belongs to a function type, so it exists and has an id but cannot serve as an end of a
    // connection.
    m_ifaces.insert("Holder.typed", builder.pi(holder, "typed", QString(), {}, kTypedId));
    IVInterface *strict = builder.ri(gamma, "strict");
    // With the switch off the kinds must match, which makes the pair with the Protected
    // Beta.guarded one that the validator refuses.
    strict->setEntityProperty("Korvo::InheritPI", false);
    m_ifaces.insert("Gamma.strict", strict);
}

void tst_IVConnection::resolution_data()
{
    // start and finish are the ends in reading order; source and target are the labels expected
    // after ordering, empty where the connection is dropped.
    QTest::addColumn<EndPoint>("start");
    QTest::addColumn<EndPoint>("finish");
    QTest::addColumn<bool>("callInherits");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("warnings");

    const auto ri = Direction::Required;
    const auto pi = Direction::Provided;
    // Closes the warning list of every refused row, after the warnings that name the cause.
    const QString failed = "Postponed Connection initialization failed";

    QTest::newRow("names as read") << end("Alpha", "call", ri) << end("Beta", "serve", pi) << false << "Alpha.call"
                                   << "Beta.serve" << QStringList();
    // Names are matched without regard to letter case, for functions here and for interfaces in
    // the next row.
    QTest::newRow("function names in another case") << end("alpha", "call", ri) << end("BETA", "serve", pi) << false
                                                    << "Alpha.call" << "Beta.serve" << QStringList();
    QTest::newRow("interface name in another case") << end("Alpha", "CALL", ri) << end("Beta", "Serve", pi) << false
                                                    << "Alpha.call" << "Beta.serve" << QStringList();
    QTest::newRow("encoded function and interface names") << end("Alpha", "call", ri) << end("My Pump", "do it", pi)
                                                          << false << "Alpha.call" << "My_Pump.do_it" << QStringList();
    // Reading order does not matter: the resolved connection still starts at the RI.
    QTest::newRow("provided side read first") << end("Beta", "serve", pi) << end("Alpha", "call", ri) << false
                                              << "Alpha.call" << "Beta.serve" << QStringList();
    QTest::newRow("interface ids only") << end("", "", ri, kCallId) << end("", "", pi, kServeId) << false
                                        << "Alpha.call" << "Beta.serve" << QStringList();
    // The name "nothing" matches no interface, but the id does and takes precedence.
    QTest::newRow("id before a wrong name") << end("Alpha", "nothing", ri, kCallId) << end("Beta", "serve", pi) << false
                                            << "Alpha.call" << "Beta.serve" << QStringList();
    // Function names are unique per level only: the id names the end wherever it stands.
    QTest::newRow("id of another function's interface: that interface")
            << end("Alpha", "call", ri, kAskId) << end("Alpha", "serve", pi) << false << "Beta.ask" << "Alpha.serve"
            << QStringList();
    // When this connection is resolved, Alpha.call already bears the title "serve", so the end
    // named "call" must be found by the name it had before inheriting.
    QTest::newRow("name before inheritance") << end("Inner", "out", ri) << end("Alpha", "call", ri) << true
                                             << "Inner.out" << "Alpha.call" << QStringList();

    // An end that is not ready is reported as missing, without any search for its function or
    // interface.
    QTest::newRow("source not ready") << end("Alpha", "", ri) << end("Beta", "serve", pi) << false << "" << ""
                                      << QStringList { "Connection removed - Source missing", failed };
    // An interface name without its function is not enough, although Beta does have an interface
    // of that name.
    QTest::newRow("target not ready") << end("Alpha", "call", ri) << end("", "serve", pi) << false << "" << ""
                                      << QStringList { "Connection removed - Target missing", failed };
    QTest::newRow("function type named") << end("Alpha", "call", ri) << end("Holder", "typed", pi) << false << ""
                                         << ""
                                         << QStringList { "Connection removed - Unable to find Fn/FnType Holder",
                                                failed };
    // The id does lead to an interface, but its owner is a function type, so the refusal is the
    // same as when Holder is named.
    QTest::newRow("id of a function type's interface")
            << end("Alpha", "call", ri) << end("", "", pi, kTypedId) << false << "" << ""
            << QStringList { "Connection removed - Unable to find Fn/FnType Holder", failed };
    // Nobody does not exist, so the first end yields a function and an interface warning. Beta
    // exists, so the second yields just the interface warning.
    QTest::newRow("nothing found at either end")
            << end("Nobody", "nothing", ri) << end("Beta", "missing", pi) << false << "" << ""
            << QStringList { "Connection removed - Unable to find Fn/FnType Nobody",
                   "Connection removed - Unable to find interface nothing",
                   "Connection removed - Unable to find interface missing", failed };
    // Beta.ask exists but is an RI, while the row looks for a PI of that name.
    QTest::newRow("interface of the wrong direction")
            << end("Alpha", "call", ri) << end("Beta", "ask", pi) << false << "" << ""
            << QStringList { "Connection removed - Unable to find interface ask", failed };
    // Both ends are found here. The refusal comes from the validator, whose reason key ends the
    // warning.
    QTest::newRow("pair refused by the rules")
            << end("Gamma", "strict", ri) << end("Beta", "guarded", pi) << false << "" << ""
            << QStringList { "Connection 'Gamma'.'strict' -> 'Beta'.'guarded' removed - Reason: KindDiffer", failed };
}

void tst_IVConnection::resolution()
{
    QFETCH(EndPoint, start);
    QFETCH(EndPoint, finish);
    QFETCH(bool, callInherits);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, warnings);

    // Given a view as the reader hands it over, with one connection to resolve
    ivtest::ViewBuilder builder;
    buildFixture(builder);
    if (callInherits) {
        // Resolved first (top level), this renames Alpha.call after Beta.serve.
        builder.connect(m_ifaces.value("Alpha.call"), m_ifaces.value("Beta.serve"));
    }
    // A delegation from Inner lies inside Alpha, so it resolves after the top-level connections.
    IVFunctionType *parent = start.m_functionName == "Inner" ? m_ifaces.value("Alpha.call")->function() : nullptr;
    // The connection holds nothing but the two end descriptions until the model resolves them.
    IVConnection *connection = builder.pending(start, finish, parent);
    // Becomes null when the connection is deleted, so the check after loading never touches a dead
    // object.
    const QPointer<IVConnection> guard(connection);

    // When it is loaded
    IVModel model(IVPropertyTemplateConfig::instance());
    // value(0) gives an empty text for an empty list, so rows without warnings pass safely. Just
    // the pair refused by the rules prints to the log.
    if (warnings.value(0).contains("Reason")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't connect Gamma.strict->Beta.guarded - "));
        // Four more lines follow the first message. Each expected message must really appear, or
        // Qt Test fails the row.
        for (int i = 0; i < 4; ++i) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(ivm::)?IV(Function|Interface)"));
        }
    }
    builder.load(model);

    // Then it is resolved with the calling side as source, or dropped with the warnings in order
    QCOMPARE(shared::ErrorHub::errorDescriptions(), warnings);
    if (warnings.isEmpty()) {
        QVERIFY(guard);
        // The connection must be the same object that was handed in, registered under its id, not
        // a replacement.
        QCOMPARE(model.getConnection(connection->id()), connection);
        QCOMPARE(connection->sourceInterface(), m_ifaces.value(source));
        QCOMPARE(connection->targetInterface(), m_ifaces.value(target));
        // Once the interfaces are set, the end descriptions are emptied, so the connection cannot
        // be resolved a second time from stale names.
        QVERIFY(!connection->delayedStart().isReady());
        QVERIFY(!connection->delayedEnd().isReady());
    } else {
        // A refused connection is not just left out of the model but deleted.
        QVERIFY(!guard);
    }
}

void tst_IVConnection::inheritanceAfterLoading()
{
    // The parameter has a type as well as a name, so that the comparison after loading covers more
    // than the name.
    const QList<shared::InterfaceParameter> piParams { shared::InterfaceParameter(
            "value", shared::BasicParameter::Other, "T-Int") };
    ivtest::ViewBuilder builder;
    IVFunction *alpha = builder.function("Alpha");
    IVFunction *beta = builder.function("Beta");
    // Title, kind and parameters all differ from those of the PI, so each takeover and each
    // restoration can be seen.
    IVInterface *call = builder.ri(alpha, "call", "Sporadic");
    IVInterface *serve = builder.pi(beta, "serve", "Protected", piParams);
    builder.connect(call, serve);
    auto ri = qobject_cast<IVInterfaceRequired *>(call);
    QVERIFY(ri);

    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());

    // After loading the RI mirrors its PI
    QVERIFY(ri->hasPrototype(qobject_cast<IVInterfaceProvided *>(serve)));
    QCOMPARE(call->title(), QString("serve"));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Protected);
    QCOMPARE(call->params(), piParams);
    // While the RI shows the title of the PI, its own name is kept aside for the restoration.
    QCOMPARE(call->originalAttributeValue("name").toString(), QString("call"));

    // A rename of the PI reaches the RI before the setter returns
    QVERIFY(serve->setTitle("serveMore"));
    QCOMPARE(call->title(), QString("serveMore"));

    // Switching the inheritance off restores the RI, switch included
    call->setEntityProperty("Korvo::InheritPI", false);
    QVERIFY(!ri->hasPrototypePi());
    QCOMPARE(call->title(), QString("call"));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Sporadic);
    QVERIFY(call->params().isEmpty());
    QVERIFY(!ri->isInheritPI());
    // The saved name is dropped once it has been restored, so the next switch-on starts from the
    // RI's own state.
    QVERIFY(!call->originalAttributeValue("name").isValid());

    // The restored RI no longer follows the PI
    QVERIFY(serve->setTitle("serveAgain"));
    QCOMPARE(call->title(), QString("call"));

    // Switching it on again inherits again
    call->setEntityProperty("Korvo::InheritPI", true);
    QVERIFY(ri->hasPrototype(qobject_cast<IVInterfaceProvided *>(serve)));
    // The RI takes the current title "serveAgain", although that rename happened while it was not
    // listening.
    QCOMPARE(call->title(), QString("serveAgain"));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Protected);
}

void tst_IVConnection::switchingOnAfterLoadingInherits()
{
    // Given an RI loaded with its switch off, connected to a PI
    ivtest::ViewBuilder builder;
    IVInterface *call = builder.ri(builder.function("Alpha"), "call");
    // Set before loading, so the RI must not inherit while the connection is resolved.
    call->setEntityProperty("Korvo::InheritPI", false);
    // A strict RI needs a matching kind, and Any fits it, so the connection survives loading and
    // the switch has a PI to inherit from later.
    IVInterface *serve = builder.pi(builder.function("Beta"), "serve", "Any");
    builder.connect(call, serve);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    QCOMPARE(call->title(), QString("call"));

    // When the switch is turned on, the RI inherits from the PI; off again, it is its own
    call->setEntityProperty("Korvo::InheritPI", true);
    QVERIFY(qobject_cast<IVInterfaceRequired *>(call)->hasPrototype(qobject_cast<IVInterfaceProvided *>(serve)));
    QCOMPARE(call->title(), QString("serve"));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Any);
    call->setEntityProperty("Korvo::InheritPI", false);
    QCOMPARE(call->title(), QString("call"));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Sporadic);
}

void tst_IVConnection::destroyingConnectionEndsInheritance()
{
    ivtest::ViewBuilder builder;
    IVFunction *alpha = builder.function("Alpha");
    IVFunction *beta = builder.function("Beta");
    IVInterface *call = builder.ri(alpha, "call");
    IVInterface *serve = builder.pi(beta, "serve", "Protected");
    IVConnection *connection = builder.connect(call, serve);

    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QCOMPARE(call->title(), QString("serve"));

    // Taking the connection out of the model does not delete it; the test does that itself.
    QVERIFY(model.removeObject(connection));
    // Removed but alive: the inheritance holds until the connection goes.
    QCOMPARE(call->title(), QString("serve"));
    // Deleting the connection is what releases the RI and restores its own title and kind.
    delete connection;
    QCOMPARE(call->title(), QString("call"));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Sporadic);
    QVERIFY(!qobject_cast<IVInterfaceRequired *>(call)->hasPrototypePi());
}

void tst_IVConnection::destroyingConnectionKeepsInstanceMirroring()
{
    // Given an instance of T whose RI mirrors T's RI, which does not inherit, connected to a PI
    ivtest::ViewBuilder builder;
    IVFunctionType *type = builder.functionType("T");
    IVInterface *typeCall = builder.ri(type, "call", "Protected");
    // The instance's RI takes this setting over along with the rest, so the connection to the PI
    // must not start an inheritance of its own.
    typeCall->setEntityProperty("Korvo::InheritPI", false);
    IVFunction *instance = builder.function("I");
    // Names the type by its title; the binding to T is in place after loading.
    instance->setEntityAttribute("instance_of", "T");
    IVInterface *call = builder.ri(instance, "call");
    // Any fits whatever kind the instance's RI takes from T, so the rules do not refuse the pair.
    IVInterface *serve = builder.pi(builder.function("B"), "serve", "Any");
    IVConnection *connection = builder.connect(call, serve);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    QCOMPARE(call->cloneOf(), typeCall);
    // Shows that the mirroring works before the connection goes; otherwise the checks after the
    // deletion would prove little.
    QVERIFY(typeCall->setKind(IVInterface::OperationKind::Sporadic));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Sporadic);

    // When the connection goes, the RI, which never inherited from the PI, mirrors T as before
    delete connection;
    QCOMPARE(call->kind(), IVInterface::OperationKind::Sporadic);
    // A new kind is needed here: an RI cut off from T would still show the old Sporadic and pass
    // the check above.
    QVERIFY(typeCall->setKind(IVInterface::OperationKind::Unprotected));
    QCOMPARE(call->kind(), IVInterface::OperationKind::Unprotected);
    // Its saved state waits for the end of the instance binding.
    QVERIFY(call->originalAttributeValue("kind").isValid());
}

void tst_IVConnection::oneDirectionConnectionDoesNotInherit()
{
    // A nested RI delegating to its parent's RI mirrors nothing.
    ivtest::ViewBuilder builder;
    IVFunction *alpha = builder.function("Alpha");
    IVFunction *inner = builder.function("Inner", alpha);
    IVInterface *out = builder.ri(inner, "out");
    // Protected on purpose: had the nested RI inherited, its kind would no longer be Sporadic.
    IVInterface *call = builder.ri(alpha, "call", "Protected");
    // The connection is placed inside Alpha, where a delegation from one of its nested functions
    // belongs.
    builder.connect(out, call, alpha);

    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    QCOMPARE(out->title(), QString("out"));
    QCOMPARE(out->kind(), IVInterface::OperationKind::Sporadic);
    QVERIFY(!qobject_cast<IVInterfaceRequired *>(out)->hasPrototypePi());
}

void tst_IVConnection::readOperations_data()
{
    // The labels are the constructor arguments, an empty one meaning null; functions holds the
    // expected source and target function names.
    QTest::addColumn<QString>("sourceLabel");
    QTest::addColumn<QString>("targetLabel");
    QTest::addColumn<IVConnection::ConnectionType>("type");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("functions");

    using Type = IVConnection::ConnectionType;
    // The connection takes its name from the target, here "pi".
    QTest::newRow("ri to pi") << "A.ri" << "B.pi" << Type::RequiredToProvided << false << "pi"
                              << QStringList { "A", "B" };
    QTest::newRow("outer pi to nested pi")
            << "B.pi" << "N.pi" << Type::ProvidedToProvided << false << "pi" << QStringList { "B", "N" };
    QTest::newRow("nested ri to outer ri")
            << "N.ri" << "B.ri" << Type::RequiredToRequired << false << "ri" << QStringList { "N", "B" };
    // One Protected end is enough to make the connection protected.
    QTest::newRow("protected end") << "A.ri" << "B.guarded" << Type::RequiredToProvided << true << "guarded"
                                   << QStringList { "A", "B" };
    // Without a target the name falls back to that of the source, and the type is Invalid as soon
    // as one end is missing.
    QTest::newRow("target missing: names of the source")
            << "A.ri" << "" << Type::Invalid << false << "ri" << QStringList { "A", "" };
    QTest::newRow("both missing") << "" << "" << Type::Invalid << false << "" << QStringList { "", "" };
}

void tst_IVConnection::readOperations()
{
    QFETCH(QString, sourceLabel);
    QFETCH(QString, targetLabel);
    QFETCH(IVConnection::ConnectionType, type);
    QFETCH(bool, isProtected);
    QFETCH(QString, name);
    QFETCH(QStringList, functions);

    IVFunction a;
    a.setTitle("A");
    IVFunction b;
    b.setTitle("B");
    ivtest::ViewBuilder builder;
    IVFunction *n = builder.function("N", &b);
    const QHash<QString, IVInterface *> ifaces {
        { "A.ri", builder.ri(&a, "ri") },
        { "B.pi", builder.pi(&b, "pi") },
        { "B.ri", builder.ri(&b, "ri") },
        { "B.guarded", builder.pi(&b, "guarded", "Protected") },
        { "N.pi", builder.pi(n, "pi") },
        { "N.ri", builder.ri(n, "ri") },
    };

    IVConnection connection(ifaces.value(sourceLabel), ifaces.value(targetLabel));
    QCOMPARE(connection.connectionType(), type);
    QCOMPARE(connection.isProtected(), isProtected);
    QCOMPARE(connection.name(), name);
    QCOMPARE(QStringList({ connection.sourceName(), connection.targetName() }), functions);
    // Postponed initialization is needed exactly when at least one end is null.
    QCOMPARE(connection.needPostponedInit(), sourceLabel.isEmpty() || targetLabel.isEmpty());
}

void tst_IVConnection::layer()
{
    // Holds the layers and nothing else. It is declared before the model that refers to it, so it
    // is destroyed after it.
    IVModel layers(IVPropertyTemplateConfig::instance());
    auto defaultLayer = new IVConnectionLayerType;
    defaultLayer->rename(IVConnectionLayerType::DefaultLayerName);
    auto radio = new IVConnectionLayerType;
    radio->rename("radio");
    // The connection looks its layer up by name among these objects, so both must be there before
    // it is asked.
    layers.addObjects(QList<IVObject *> { defaultLayer, radio });

    ivtest::ViewBuilder builder;
    IVFunction *alpha = builder.function("Alpha");
    IVFunction *beta = builder.function("Beta");
    IVInterface *call = builder.ri(alpha, "call");
    IVInterface *serve = builder.pi(beta, "serve");
    IVConnection *connection = builder.connect(call, serve);

    // Outside a model there is no layer.
    QCOMPARE(connection->layer(), nullptr);

    IVModel model(IVPropertyTemplateConfig::instance());
    // Set before loading, so the model knows its layers by the time the connection is asked for
    // one.
    model.setConnectionLayersModel(&layers);
    builder.load(model);
    QCOMPARE(connection->layer(), defaultLayer);

    // Just the PI is changed. The RI follows by inheritance, so both ends agree on "radio".
    serve->setLayerName("radio");
    // The RI mirrors the PI's layer as well.
    QCOMPARE(call->layerName(), QString("radio"));
    QCOMPARE(connection->layer(), radio);

    // The RI goes back to its own layer while the PI stays on "radio".
    call->setEntityProperty("Korvo::InheritPI", false);
    // The ends disagree: the model's default layer.
    QCOMPARE(call->layerName(), IVConnectionLayerType::DefaultLayerName);
    QCOMPARE(connection->layer(), defaultLayer);
}

void tst_IVConnection::debugOutput()
{
    IVFunction a;
    a.setTitle("A");
    IVFunction b;
    b.setTitle("B");
    ivtest::ViewBuilder builder;
    // The PI is passed first, yet the expected text starts with A.ri, because printing uses the
    // ordered ends.
    IVConnection connection(builder.pi(&b, "pi"), builder.ri(&a, "ri"));
    // Without ends the names are empty, which leaves ".->." in the output.
    IVConnection unresolved(nullptr, nullptr);

    QString text;
    QDebug debug(&text);
    // The trailing 1 makes the spacing visible: a connection that left automatic spaces off would
    // run into it.
    debug << connection << unresolved << 1;
    // The stream's spacing comes back after each connection.
    QCOMPARE(text, QString("\"A.ri->B.pi\" \".->.\" 1 "));
}

QTEST_GUILESS_MAIN(tst_IVConnection)

#include "tst_ivconnection.moc"
