/*
 * Builds small views in memory and checks the chains that IVInterfaceChain finds over the
 * connections of a loaded IVModel: their order, their end points and the functions linked through
 * them. A test creates functions and interfaces with a ViewBuilder, connects them and loads the
 * builder into a model; only then are the connections there for the walks to follow. Chains are
 * compared by interface pointer, in the ring test by title. The attribute definitions have to be
 * loaded first, which initTestCase does once for the whole run.
 */
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacechain.h"
#include "ivmodel/ivmodel.h"
#include "entitycore/errorhub.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ivm;

namespace {

using Chain = QList<const IVInterface *>;

// Reduces each chain to its interface pointers, so that QCOMPARE checks identity and order. Two
// interfaces with equal titles still count as different.
QList<Chain> interfacesOf(const QList<IVInterfaceChain> &chains)
{
    QList<Chain> result;
    for (const IVInterfaceChain &chain : chains) {
        result.append(chain.interfaces());
    }
    return result;
}

// RIs that keep their own names, so that chains can be told by title.
IVInterface *ownRi(ivtest::ViewBuilder &builder, IVFunctionType *function, const QString &name)
{
    IVInterface *ri = builder.ri(function, name);
    ri->setEntityProperty("Korvo::InheritPI", false);
    return ri;
}

} // namespace

class tst_IVInterfaceChain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void emptyChain();
    void interfaceWithoutConnections();
    void branchesInTheOrderOfTheConnections();
    void delegationThroughNestedFunctions();
    void linkedFunctions();
    void cyclesEndAtTheRepeat_data();
    void cyclesEndAtTheRepeat();

private:
    // Lives as long as the test object, so the definitions file stays available to every test and
    // the directory is removed at the end.
    QTemporaryDir m_dir;
};

void tst_IVInterfaceChain::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so none of them runs without
    // definitions.
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_IVInterfaceChain::emptyChain()
{
    // A chain without interfaces has no first or last element to read, so its end points must come
    // out as empty values. For a null argument build() returns no chain at all, not one empty
    // chain.
    const IVInterfaceChain chain;
    QCOMPARE(chain.sourceEndPointName(), QString());
    QCOMPARE(chain.targetEndPointName(), QString());
    QVERIFY(chain.sourceEndPointPath().isEmpty());
    QVERIFY(chain.targetEndPointPath().isEmpty());
    QVERIFY(IVInterfaceChain::build(nullptr).isEmpty());
    QVERIFY(IVInterfaceChain::linkedFunctions(nullptr).isEmpty());
}

void tst_IVInterfaceChain::interfaceWithoutConnections()
{
    ivtest::ViewBuilder builder;
    IVFunction *outer = builder.function("Outer");
    IVFunction *inner = builder.function("Inner", outer);
    IVInterface *lonely = builder.pi(inner, "lonely");
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);

    const QList<IVInterfaceChain> chains = IVInterfaceChain::build(lonely);
    // An interface without connections still gives one chain, which holds just itself. It is then
    // source and target at once, hence the same name at both ends.
    QCOMPARE(interfacesOf(chains), QList<Chain> { Chain { lonely } });
    QCOMPARE(chains.first().sourceEndPointName(), QString("lonely"));
    QCOMPARE(chains.first().targetEndPointName(), QString("lonely"));
    // A path runs from the outermost function down to the interface, which comes last.
    QCOMPARE(chains.first().targetEndPointPath(), (QStringList { "Outer", "Inner", "lonely" }));
}

void tst_IVInterfaceChain::branchesInTheOrderOfTheConnections()
{
    // Given an RI A connected to PIs B and C of two functions
    ivtest::ViewBuilder builder;
    IVFunction *f1 = builder.function("F1");
    IVFunction *f2 = builder.function("F2");
    IVFunction *f3 = builder.function("F3");
    IVInterface *a = ownRi(builder, f1, "a");
    // The interface gets two targets below, so multicast is switched on before the connections are
    // made and loaded.
    a->setEntityAttribute("enable_multicast", true);
    IVInterface *b = builder.pi(f2, "b");
    IVInterface *c = builder.pi(f3, "c");
    builder.connect(a, b);
    builder.connect(a, c);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);

    // Then A has one chain per branch, B only the one through it
    QCOMPARE(interfacesOf(IVInterfaceChain::build(a)), (QList<Chain> { Chain { a, b }, Chain { a, c } }));
    // Walking back from b reaches a, but the walk does not turn there into a's other branch: c is
    // on no path through b.
    QCOMPARE(interfacesOf(IVInterfaceChain::build(b)), (QList<Chain> { Chain { a, b } }));
    QCOMPARE(IVInterfaceChain::build(c).first().sourceEndPointPath(), (QStringList { "F1", "a" }));
}

void tst_IVInterfaceChain::delegationThroughNestedFunctions()
{
    // Given Inner.n -> Outer.r -> Other.p -> Deep.q, Inner nested in Outer, Deep in Other
    ivtest::ViewBuilder builder;
    IVFunction *outer = builder.function("Outer");
    IVFunction *inner = builder.function("Inner", outer);
    IVFunction *other = builder.function("Other");
    IVFunction *deep = builder.function("Deep", other);
    IVInterface *n = ownRi(builder, inner, "n");
    IVInterface *r = ownRi(builder, outer, "r");
    IVInterface *p = builder.pi(other, "p");
    IVInterface *q = builder.pi(deep, "q");
    // Two of them given in the other direction; the connections order the ends themselves.
    builder.connect(n, r, outer);
    // A connection between a nested function and its parent passes that parent to connect(), while
    // this one between two root functions passes none.
    builder.connect(p, r);
    builder.connect(q, p, other);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());

    // Then every interface on the path has the one end-to-end chain
    const QList<Chain> expected { Chain { n, r, p, q } };
    // From n the walk only goes forward, from q only back, and from r and p both ways. The parts
    // must join to the same chain wherever the walk starts.
    for (const IVInterface *iface : { n, r, p, q }) {
        QCOMPARE(interfacesOf(IVInterfaceChain::build(iface)), expected);
    }
    const IVInterfaceChain chain = IVInterfaceChain::build(r).first();
    QCOMPARE(chain.sourceEndPointPath(), (QStringList { "Outer", "Inner", "n" }));
    QCOMPARE(chain.targetEndPointPath(), (QStringList { "Other", "Deep", "q" }));

    // The chunks on their own, without the interface they start from
    QCOMPARE(
            interfacesOf(IVInterfaceChain::getPreviousChunk(IVInterfaceChain(), p)), (QList<Chain> { Chain { n, r } }));
    // The previous chunk above is n, r and not r, n: although found by walking back, it is in
    // source-to-target order. Put in front of p, with q behind, it gives the full chain n, r, p,
    // q.
    QCOMPARE(interfacesOf(IVInterfaceChain::getNextChunk(IVInterfaceChain(), p)), QList<Chain> { Chain { q } });
}

void tst_IVInterfaceChain::linkedFunctions()
{
    ivtest::ViewBuilder builder;
    IVFunction *outer = builder.function("Outer");
    IVFunction *inner = builder.function("Inner", outer);
    // Has no interfaces, so it can be listed for Outer through nesting alone.
    builder.functionType("LocalT", outer);
    IVFunction *other = builder.function("Other");
    IVFunction *deep = builder.function("Deep", other);
    IVFunction *alone = builder.function("Alone");
    IVFunction *single = builder.function("Single", alone);
    IVInterface *n = ownRi(builder, inner, "n");
    IVInterface *r = ownRi(builder, outer, "r");
    IVInterface *p = builder.pi(other, "p");
    IVInterface *q = builder.pi(deep, "q");
    // The one-element chain of this interface ends in Outer itself, which must not put Outer into
    // its own result.
    builder.pi(outer, "lonely");
    builder.connect(n, r, outer);
    builder.connect(r, p);
    builder.connect(p, q, other);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);

    // Far ends of the chains and the nested functions and types, sorted, each once, never itself
    QCOMPARE(IVInterfaceChain::linkedFunctions(outer),
            (QList<QStringList> { { "Other", "Deep" }, { "Outer", "Inner" }, { "Outer", "LocalT" } }));
    // The chain n, r, p, q ends in Inner and Deep. Deep is also nested in Other, so it is found
    // twice and listed once. Outer is only passed on the way and is no far end, so it is missing.
    QCOMPARE(IVInterfaceChain::linkedFunctions(other),
            (QList<QStringList> { { "Other", "Deep" }, { "Outer", "Inner" } }));
    QCOMPARE(IVInterfaceChain::linkedFunctions(alone), (QList<QStringList> { { "Alone", "Single" } }));
    // Nesting counts downwards only: Alone lists Single, but Single does not list its parent.
    QVERIFY(IVInterfaceChain::linkedFunctions(single).isEmpty());
}

void tst_IVInterfaceChain::cyclesEndAtTheRepeat_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("chainOfA");

    // Each chunk stops before the interface it would enter a second time.
    QTest::newRow("a <-> b") << 2 << QStringList { "b", "a", "b" };
    // Back from a the walk finds c, then b; forward it finds b, then c; both stop before a. Joined
    // around a this is b, c, a, b, c, so an interface can stand in a chain twice, once in each
    // chunk.
    QTest::newRow("a -> b -> c -> a") << 3 << QStringList { "b", "c", "a", "b", "c" };
}

void tst_IVInterfaceChain::cyclesEndAtTheRepeat()
{
    QFETCH(int, length);
    QFETCH(QStringList, chainOfA);

    // Given PIs of sibling functions joined in a ring, as a file can hold them
    ivtest::ViewBuilder builder;
    QList<IVInterface *> ring;
    for (int i = 0; i < length; ++i) {
        // For i = 0, 1, 2 this gives interfaces a, b, c in functions A, B, C, the titles that the
        // expected chains use.
        const QString name(QChar('a' + i));
        ring.append(builder.pi(builder.function(name.toUpper()), name));
    }
    for (int i = 0; i < length; ++i) {
        // The modulo closes the ring: with length 3 the connections are 0 to 1, 1 to 2 and 2 to 0.
        // With length 2 they are two opposite connections between the same interfaces.
        builder.connect(ring.at(i), ring.at((i + 1) % length));
    }
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QVERIFY(shared::ErrorHub::errorDescriptions().isEmpty());
    // One connection leaves a and one enters it. If loading had dropped either, the path would be
    // open and the test would no longer exercise a cycle.
    QCOMPARE(model.getConnectionsForIface(ring.first()->id()).size(), 2);

    // Then the walks end
    const QList<IVInterfaceChain> chains = IVInterfaceChain::build(ring.first());
    QCOMPARE(chains.size(), 1);
    QStringList titles;
    for (const IVInterface *iface : chains.first().interfaces()) {
        titles.append(iface->title());
    }
    QCOMPARE(titles, chainOfA);
    // With two functions both ends of the chain lie in B, which counts once; with three they lie
    // in B and C.
    QCOMPARE(IVInterfaceChain::linkedFunctions(ring.first()->function()).size(), length - 1);
}

QTEST_GUILESS_MAIN(tst_IVInterfaceChain)

#include "tst_ivinterfacechain.moc"
