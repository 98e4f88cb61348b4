#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;

namespace {

IVInterfaceRequired *asRi(IVInterface *iface)
{
    return qobject_cast<IVInterfaceRequired *>(iface);
}

IVInterfaceProvided *asPi(IVInterface *iface)
{
    return qobject_cast<IVInterfaceProvided *>(iface);
}

} // namespace

class tst_IVInterfaceRequired : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void setPrototypeNeedsTheSwitch();
    void samePrototypeTwiceReflectsAgain();
    void prototypesAreGuarded();
    void removedPrototypeIsNoLongerFollowed();
    void removedLastPrototypeGivesWayToTheOneLeft();

    void collectedLabelsOfTwoPrototypesWithOneTitle();
    void labelsShownOnlyUnderTheOwnAutomaticName();
    void repeatedLabelsAreNumbered_data();
    void repeatedLabelsAreNumbered();
    void labelsOfPrototypesSharedWithOtherRis();

    void switchSignalsAroundTheStore();
    void emptyNameTakesTheFirstPrototypesTitle();
    void userChosenNameSurvivesTheInheritance_data();
    void userChosenNameSurvivesTheInheritance();
    void ownNameAndFlagComeBack();
    void derivedNameMarksAutomaticallyNamed();
    void derivedNameTakenOnTheFunction();
    void refusedNamesJudgedOnlyWhenGivenAnew_data();
    void refusedNamesJudgedOnlyWhenGivenAnew();
    void cloneOfRiRepeatsTheSwitch();

private:
    // Function A with RI "RI_1" (switch on); functions B and C with a PI each.
    struct Fixture {
        IVFunction a;
        IVFunction b;
        IVFunction c;
        IVInterfaceRequired *ri = nullptr;
        IVInterfaceProvided *onB = nullptr;
        IVInterfaceProvided *onC = nullptr;
    };
    void setUp(Fixture &f, const QString &piTitleB, const QString &piTitleC);

    QTemporaryDir m_dir;
};

void tst_IVInterfaceRequired::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_IVInterfaceRequired::setUp(Fixture &f, const QString &piTitleB, const QString &piTitleC)
{
    f.a.setTitle("A");
    f.b.setTitle("B");
    f.c.setTitle("C");
    ivtest::ViewBuilder builder;
    f.ri = asRi(builder.ri(&f.a, "RI_1"));
    f.ri->setEntityProperty("Korvo::InheritPI", true);
    f.onB = asPi(builder.pi(&f.b, piTitleB, "Protected"));
    f.onC = asPi(builder.pi(&f.c, piTitleC, "Cyclic"));
}

void tst_IVInterfaceRequired::setPrototypeNeedsTheSwitch()
{
    Fixture f;
    setUp(f, "x", "y");
    f.ri->setEntityProperty("Korvo::InheritPI", false);
    QSignalSpy labels(f.ri, &IVInterfaceRequired::inheritedLabelsChanged);

    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(nullptr);

    QCOMPARE(labels.count(), 0);
    QVERIFY(!f.ri->hasPrototypePi());
    QCOMPARE(f.ri->title(), QString("RI_1"));
    // With the switch off the label is the title, whatever the prototypes.
    QCOMPARE(f.ri->ifaceLabelList(), QStringList { "RI_1" });
}

void tst_IVInterfaceRequired::samePrototypeTwiceReflectsAgain()
{
    Fixture f;
    setUp(f, "x", "y");
    QSignalSpy labels(f.ri, &IVInterfaceRequired::inheritedLabelsChanged);

    f.ri->setPrototype(f.onB);
    QCOMPARE(f.ri->title(), QString("x"));
    QCOMPARE(f.ri->kind(), IVInterface::OperationKind::Protected);
    QVERIFY(f.ri->setKind(IVInterface::OperationKind::Sporadic));

    f.ri->setPrototype(f.onB);
    QVERIFY(f.ri->hasPrototype(f.onB));
    QCOMPARE(f.ri->kind(), IVInterface::OperationKind::Protected);
    QCOMPARE(labels.count(), 2);

    f.ri->unsetPrototype(f.onB);
    // One entry only: the first unset leaves the RI on its own again.
    QVERIFY(!f.ri->hasPrototypePi());
    QCOMPARE(f.ri->title(), QString("RI_1"));
    QCOMPARE(f.ri->kind(), IVInterface::OperationKind::Sporadic);
    QCOMPARE(labels.count(), 3);
}

void tst_IVInterfaceRequired::prototypesAreGuarded()
{
    Fixture f;
    setUp(f, "x", "y");
    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(f.onC);

    delete f.onB;
    QVERIFY(f.ri->hasPrototypePi());
    QCOMPARE(f.ri->collectInheritedLabels(), QStringList { "y" });

    delete f.onC;
    QVERIFY(!f.ri->hasPrototypePi());
    QVERIFY(f.ri->collectInheritedLabels().isEmpty());
    QCOMPARE(f.ri->ifaceLabelList().size(), 1);
}

void tst_IVInterfaceRequired::removedPrototypeIsNoLongerFollowed()
{
    Fixture f;
    setUp(f, "x", "y");
    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(f.onC);
    QCOMPARE(f.ri->title(), QString("y"));

    // C stays a prototype; B's changes no longer reach the RI.
    f.ri->unsetPrototype(f.onB);
    QVERIFY(f.ri->hasPrototype(f.onC));
    QVERIFY(f.onB->setKind(IVInterface::OperationKind::Unprotected));
    QCOMPARE(f.ri->kind(), IVInterface::OperationKind::Cyclic);
    QVERIFY(f.onC->setTitle("z"));
    QCOMPARE(f.ri->title(), QString("z"));
}

void tst_IVInterfaceRequired::removedLastPrototypeGivesWayToTheOneLeft()
{
    Fixture f;
    setUp(f, "x", "y");
    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(f.onC);
    QCOMPARE(f.ri->kind(), IVInterface::OperationKind::Cyclic);

    // The RI mirrored C, connected last; without C it mirrors B, as if B had been connected alone.
    f.ri->unsetPrototype(f.onC);
    QVERIFY(f.ri->hasPrototype(f.onB));
    QCOMPARE(f.ri->title(), QString("x"));
    QCOMPARE(f.ri->kind(), IVInterface::OperationKind::Protected);
}

void tst_IVInterfaceRequired::collectedLabelsOfTwoPrototypesWithOneTitle()
{
    Fixture f;
    setUp(f, "x", "x");
    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(f.onC);

    QCOMPARE(f.ri->collectInheritedLabels(), (QStringList { "C.x", "B.x" }));
}

void tst_IVInterfaceRequired::labelsShownOnlyUnderTheOwnAutomaticName()
{
    Fixture f;
    setUp(f, "x", "y");
    // An automatic name the user kept: mirroring leaves it, so the labels show the prototypes.
    f.ri->setEntityProperty("Korvo::Autonamed", false);
    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(f.onC);
    QCOMPARE(f.ri->title(), QString("RI_1"));
    QCOMPARE(f.ri->ifaceLabelList(), (QStringList { "y", "x" }));
    QCOMPARE(f.ri->ifaceLabel(), QString("y, x"));

    // The usual case: the RI takes its prototype's name and shows that alone.
    Fixture g;
    setUp(g, "x", "y");
    g.ri->setPrototype(g.onB);
    QCOMPARE(g.ri->title(), QString("x"));
    QCOMPARE(g.ri->ifaceLabelList(), QStringList { "x" });
}

void tst_IVInterfaceRequired::repeatedLabelsAreNumbered_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("distinct") << QStringList { "a", "b" } << QStringList { "a", "b" };
    QTest::newRow("three equal count down") << QStringList { "a", "a", "a" } << QStringList { "a#3", "a#2", "a#1" };
    QTest::newRow("apart") << QStringList { "a", "b", "a", "b" } << QStringList { "a#2", "b#2", "a#1", "b#1" };
    QTest::newRow("empty") << QStringList() << QStringList();
}

void tst_IVInterfaceRequired::repeatedLabelsAreNumbered()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, expected);

    IVInterfaceRequired ri;
    ri.namesForRIToPIs(labels);
    QCOMPARE(labels, expected);
}

void tst_IVInterfaceRequired::labelsOfPrototypesSharedWithOtherRis()
{
    // Given RIs on A and C that both inherit from P on B, and an RI on D that does not
    ivtest::ViewBuilder builder;
    IVFunction *a = builder.function("A");
    IVFunction *b = builder.function("B");
    IVFunction *c = builder.function("C");
    IVFunction *d = builder.function("D");
    IVInterface *onA = builder.ri(a, "p");
    IVInterface *onC = builder.ri(c, "p");
    IVInterface *onD = builder.ri(d, "p");
    onD->setEntityProperty("Korvo::InheritPI", false);
    IVInterface *p = builder.pi(b, "p");
    builder.connect(onA, p);
    builder.connect(onC, p);
    builder.connect(onD, p);
    IVModel model(IVPropertyTemplateConfig::instance());
    builder.load(model);
    QCOMPARE(model.getConnectionsForIface(p->id()).size(), 3);

    // Then each marks P's label with the position of the other inheriting RI's connection
    QStringList labels { "p" };
    asRi(onA)->namesForRIsToPI(labels);
    QCOMPARE(labels, QStringList { "p#1" });
    labels = QStringList { "p" };
    asRi(onC)->namesForRIsToPI(labels);
    QCOMPARE(labels, QStringList { "p#0" });
    labels = QStringList { "q" };
    asRi(onA)->namesForRIsToPI(labels);
    QCOMPARE(labels, QStringList { "q" });
}

void tst_IVInterfaceRequired::switchSignalsAroundTheStore()
{
    Fixture f;
    setUp(f, "x", "y");
    QStringList events;
    connect(f.ri, &IVInterfaceRequired::inheritedLabelsChanged, this,
            [&]() { events.append(QString("labels, switch %1").arg(f.ri->isInheritPI())); });
    connect(f.ri, &IVInterfaceRequired::propChanged_InheritPI, this,
            [&](bool on) { events.append(QString("switch %1, stored %2").arg(on).arg(f.ri->isInheritPI())); });

    f.ri->setEntityProperty("Korvo::InheritPI", true);
    QVERIFY(events.isEmpty());

    f.ri->setEntityProperty("Korvo::InheritPI", false);
    QCOMPARE(events, (QStringList { "labels, switch 1", "switch 0, stored 0" }));
}

void tst_IVInterfaceRequired::emptyNameTakesTheFirstPrototypesTitle()
{
    Fixture f;
    setUp(f, "x", "y");
    f.ri->setPrototype(f.onB);
    f.ri->setPrototype(f.onC);
    f.ri->setEntityAttribute("name", "mine");
    QCOMPARE(f.ri->title(), QString("mine"));

    f.ri->setEntityAttribute("name", QString());
    QCOMPARE(f.ri->title(), QString("x"));
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(true));
}

void tst_IVInterfaceRequired::userChosenNameSurvivesTheInheritance_data()
{
    QTest::addColumn<bool>("flagSaved");
    QTest::addColumn<QVariant>("flagAfterwards");

    QTest::newRow("saved state holds the flag") << true << QVariant(false);
    // The entry made for the missing flag is not put back with the saved state.
    QTest::newRow("saved state without the flag") << false << QVariant();
}

void tst_IVInterfaceRequired::userChosenNameSurvivesTheInheritance()
{
    QFETCH(bool, flagSaved);
    QFETCH(QVariant, flagAfterwards);

    Fixture f;
    setUp(f, "x", "y");
    if (!flagSaved) {
        f.ri->removeEntityAttribute("Korvo::Autonamed");
    }
    f.ri->setPrototype(f.onB);
    QCOMPARE(f.ri->title(), QString("x"));

    f.ri->setEntityAttribute("name", "mine");
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(false));
    QVERIFY(!f.ri->isAutoNamed());

    // A later change of the PI leaves the user's name alone.
    f.onB->setTitle("z");
    QCOMPARE(f.ri->title(), QString("mine"));

    f.ri->unsetPrototype(f.onB);
    QCOMPARE(f.ri->title(), QString("mine"));
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed", QVariant()), flagAfterwards);
}

void tst_IVInterfaceRequired::ownNameAndFlagComeBack()
{
    // Without a user's choice the RI gets its own name and flag back.
    Fixture g;
    setUp(g, "x", "y");
    g.ri->setPrototype(g.onB);
    g.ri->unsetPrototype(g.onB);
    QCOMPARE(g.ri->title(), QString("RI_1"));
    QCOMPARE(g.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(true));
}

void tst_IVInterfaceRequired::derivedNameMarksAutomaticallyNamed()
{
    Fixture f;
    setUp(f, "x", "y");
    f.ri->setPrototype(f.onB);
    f.ri->setEntityAttribute("name", "mine");
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(false));

    f.ri->setEntityAttribute("name", "x");
    QCOMPARE(f.ri->title(), QString("x"));
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(true));

    // A name another RI of the function holds is ignored while the switch is on.
    ivtest::ViewBuilder builder;
    builder.ri(&f.a, "taken");
    f.ri->setEntityAttribute("name", "taken");
    QCOMPARE(f.ri->title(), QString("x"));

    // Switch off: only the automatic-name pattern decides.
    f.ri->setEntityProperty("Korvo::InheritPI", false);
    f.ri->setEntityAttribute("name", "RI_7");
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(true));
    f.ri->setEntityAttribute("name", "own");
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(false));
}

void tst_IVInterfaceRequired::derivedNameTakenOnTheFunction()
{
    // Given A with an own RI already named "x"
    Fixture f;
    setUp(f, "x", "y");
    ivtest::ViewBuilder builder;
    builder.ri(&f.a, "x")->setEntityProperty("Korvo::InheritPI", false);

    // When the inheriting RI mirrors B's "x", it is named after B's function as well
    f.ri->setPrototype(f.onB);
    QCOMPARE(f.ri->title(), QString("B_x"));
    QCOMPARE(f.ri->entityAttributeValue("Korvo::Autonamed"), QVariant(true));

    // and gets its own name back when the inheritance ends.
    f.ri->unsetPrototype(f.onB);
    QCOMPARE(f.ri->title(), QString("RI_1"));
}

void tst_IVInterfaceRequired::refusedNamesJudgedOnlyWhenGivenAnew_data()
{
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<QString>("piTitle");
    QTest::addColumn<QString>("mirrored");

    // The forbidden list and the name pattern refuse each of these to a user.
    QTest::newRow("a forbidden name of its own") << "data" << "x" << "data";
    QTest::newRow("a letter beyond ASCII of its own")
            << QStringLiteral(u"l\u00f6g") << "x" << QStringLiteral(u"l\u00f6g");
    QTest::newRow("derived from the provided interface")
            << "RI_1" << QStringLiteral(u"l\u00f6g") << QStringLiteral(u"l\u00f6g");
    QTest::newRow("derived, with the function's name") << "RI_1" << "default" << "B_default";
}

void tst_IVInterfaceRequired::refusedNamesJudgedOnlyWhenGivenAnew()
{
    QFETCH(QString, ownName);
    QFETCH(QString, piTitle);
    QFETCH(QString, mirrored);

    // Given an RI with a name as read (the switch still off, as while a file is read)
    Fixture f;
    setUp(f, piTitle, "y");
    f.ri->setEntityProperty("Korvo::InheritPI", false);
    f.ri->setEntityAttribute("name", ownName);
    f.ri->setEntityProperty("Korvo::InheritPI", true);
    if (mirrored.startsWith("B_")) {
        ivtest::ViewBuilder().ri(&f.a, piTitle)->setEntityProperty("Korvo::InheritPI", false);
    }

    // When it mirrors B's interface, it keeps its own name or takes the derived one
    f.ri->setPrototype(f.onB);
    QCOMPARE(f.ri->title(), mirrored);

    // A name given anew is still judged by the rules while the switch is on
    f.ri->setEntityAttribute("name", "register");
    QCOMPARE(f.ri->title(), mirrored);
    f.ri->setEntityAttribute("name", "fresh");
    QCOMPARE(f.ri->title(), QString("fresh"));
}

void tst_IVInterfaceRequired::cloneOfRiRepeatsTheSwitch()
{
    IVFunctionType type;
    type.setTitle("T");
    IVFunction instance;
    instance.setTitle("I");
    ivtest::ViewBuilder builder;
    IVInterfaceRequired *origin = asRi(builder.ri(&type, "r"));
    IVInterfaceRequired *clone = asRi(builder.ri(&instance, "r"));
    QSignalSpy switches(clone, &IVInterfaceRequired::propChanged_InheritPI);

    // The origin's signal alone, apart from what reflecting its attributes stores.
    clone->setCloneOrigin(origin);
    Q_EMIT origin->propChanged_InheritPI(true);
    QCOMPARE(switches.count(), 1);
    QCOMPARE(switches.first().first(), QVariant(true));

    origin->forgetClone(clone);
    Q_EMIT origin->propChanged_InheritPI(false);
    QCOMPARE(switches.count(), 1);
}

QTEST_GUILESS_MAIN(tst_IVInterfaceRequired)

#include "tst_ivinterfacerequired.moc"
