/*
 * Checks the value semantics of EntityAttribute: a name, a QVariant value, a kind (attribute or
 * property) and an exportable flag. Qt Test runs a slot ending in _data first and then calls the
 * slot of the same name once per row, which fetches its columns with QFETCH. Objects are built
 * anew in each test, so no state passes from one to the next. Equality is checked on the objects
 * themselves and again through QVariant, which compares custom types by rules of its own.
 */
#include "entitycore/entityattribute.h"

#include <QObject>
#include <QTest>

using Type = EntityAttribute::Type;

class tst_EntityAttribute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultAttribute();
    void validityAndNull_data();
    void validityAndNull();
    void equality_data();
    void equality();
    void realValuesCompareExactly_data();
    void realValuesCompareExactly();
    void moveLeavesSourceEmpty_data();
    void moveLeavesSourceEmpty();
    void listsInVariantsCompareByValue();
};

// Pins down the defaults: without arguments the object is invalid and null at once, of the
// attribute kind and exportable.
void tst_EntityAttribute::defaultAttribute()
{
    const EntityAttribute attr;
    QVERIFY(!attr.isValid());
    QVERIFY(attr.isNull());
    QVERIFY(attr.isAttribute());
    QVERIFY(!attr.isProperty());
    QVERIFY(attr.isExportable());
    QVERIFY(!attr.value().isValid());

    // The kind is independent of the exportable flag: a property starts out exportable too.
    const EntityAttribute prop("p", 1, Type::Property);
    QVERIFY(prop.isProperty());
    QVERIFY(prop.isExportable());
}

// Validity follows the name alone and nullness the value alone, so the two can disagree: an empty
// name with value 5 is invalid but not null, while "a" without a value is valid but null.
void tst_EntityAttribute::validityAndNull_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("null");

    QObject object;
    QTest::newRow("named, no value") << "a" << QVariant() << true << true;
    QTest::newRow("empty name with a value") << QString() << QVariant(5) << false << false;
    // Names are not trimmed: a single space still counts as a name.
    QTest::newRow("blank name") << " " << QVariant(5) << true << false;
    // Qt 5 calls a variant holding a null string null; the model does not
    QTest::newRow("null string value") << "a" << QVariant(QString()) << true << false;
    QTest::newRow("empty string value") << "a" << QVariant(QString("")) << true << false;
    QTest::newRow("zero") << "a" << QVariant(0) << true << false;
    // The variant itself is valid and typed here; it is the null pointer inside that makes the
    // attribute null.
    QTest::newRow("null object pointer") << "a" << QVariant::fromValue<QObject *>(nullptr) << true << true;
    QTest::newRow("object pointer") << "a" << QVariant::fromValue<QObject *>(&object) << true << false;
    QTest::newRow("nullptr") << "a" << QVariant::fromValue(nullptr) << true << true;
}

void tst_EntityAttribute::validityAndNull()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, valid);
    QFETCH(bool, null);

    const EntityAttribute attr(name, value, Type::Attribute);
    QCOMPARE(attr.isValid(), valid);
    QCOMPARE(attr.isNull(), null);
}

void tst_EntityAttribute::equality_data()
{
    QTest::addColumn<EntityAttribute>("other");
    QTest::addColumn<bool>("equal");

    // The flag is not among the constructor arguments, so it has to be set afterwards.
    EntityAttribute hidden("name", "value", Type::Attribute);
    hidden.setExportable(false);

    QTest::newRow("same parts") << EntityAttribute("name", "value", Type::Attribute) << true;
    // Names compare case-sensitively.
    QTest::newRow("other name") << EntityAttribute("Name", "value", Type::Attribute) << false;
    QTest::newRow("other value") << EntityAttribute("name", "value2", Type::Attribute) << false;
    QTest::newRow("only the kind differs") << EntityAttribute("name", "value", Type::Property) << false;
    QTest::newRow("only the exportable flag differs") << hidden << false;
}

void tst_EntityAttribute::equality()
{
    QFETCH(EntityAttribute, other);
    QFETCH(bool, equal);

    const EntityAttribute attr("name", "value", Type::Attribute);
    // Compared from both sides, so that equality stays symmetric, and != stays the exact opposite
    // of ==.
    QCOMPARE(attr == other, equal);
    QCOMPARE(other == attr, equal);
    QCOMPARE(attr != other, !equal);
}

void tst_EntityAttribute::realValuesCompareExactly_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same real") << 0.125 << 0.125 << true;
    // The gap of 1e-13 is inside the tolerance of qFuzzyCompare, about 1e-12 relative, so a fuzzy
    // comparison would call these two equal.
    QTest::newRow("1 and 1.0000000000001") << 1.0 << 1.0000000000001 << false;
    QTest::newRow("0.1 and the next real") << 0.1 << 0.10000000000000002 << false;
    // By the floating-point rules NaN differs from itself; a plain == on the doubles would make an
    // attribute unequal to its own copy.
    QTest::newRow("both not a number") << qQNaN() << qQNaN() << true;
}

// A change of a real value by its least step is a change (Qt 5 compares doubles in variants
// fuzzily), so that undoing such an edit restores the value.
void tst_EntityAttribute::realValuesCompareExactly()
{
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(bool, equal);

    // Name and kind are the same on both sides, so the value alone decides.
    QCOMPARE(
            EntityAttribute("ratio", left, Type::Attribute) == EntityAttribute("ratio", right, Type::Attribute), equal);
}

void tst_EntityAttribute::moveLeavesSourceEmpty_data()
{
    QTest::addColumn<bool>("assign");

    QTest::newRow("move construction") << false;
    QTest::newRow("move assignment over a named attribute") << true;
}

void tst_EntityAttribute::moveLeavesSourceEmpty()
{
    QFETCH(bool, assign);

    // Kind and flag are both set away from their defaults, so that a move which forgot one of them
    // would show in the target.
    EntityAttribute source("name", 42, Type::Property);
    source.setExportable(false);

    // The target starts with other contents in name, value, kind and flag, so whatever the
    // assignment fails to replace is caught below.
    EntityAttribute target("old", QStringLiteral("old value"), Type::Attribute);
    if (assign) {
        target = std::move(source);
    } else {
        // The constructed object is const, so the next line copies it; both branches end with the
        // result in target and share the checks.
        const EntityAttribute constructed(std::move(source));
        target = constructed;
    }
    QCOMPARE(target.name(), QStringLiteral("name"));
    QCOMPARE(target.value(), QVariant(42));
    QVERIFY(target.isProperty());
    QVERIFY(!target.isExportable());

    // NOLINTNEXTLINE(bugprone-use-after-move)
    QVERIFY(source.name().isEmpty());
    // The move empties name and value only; kind and flag keep what they were set to, property and
    // not exportable.
    QVERIFY(!source.value().isValid());
    QVERIFY(source.isProperty());
    QVERIFY(!source.isExportable());
}

// Qt 5 does not call operator== for a custom type inside a QVariant unless comparators are
// registered for it. Both the single attribute and the list of attributes need this, or two equal
// lists built separately would compare unequal.
void tst_EntityAttribute::listsInVariantsCompareByValue()
{
    EntityAttribute hidden("b", 2, Type::Property);
    hidden.setExportable(false);
    const QList<EntityAttribute> list { EntityAttribute("a", 1, Type::Attribute),
        EntityAttribute("b", 2, Type::Property) };
    const QList<EntityAttribute> sameList { EntityAttribute("a", 1, Type::Attribute),
        EntityAttribute("b", 2, Type::Property) };
    // Differs from list in the flag of its second element only, so the comparison has to reach
    // into each element.
    const QList<EntityAttribute> otherFlag { EntityAttribute("a", 1, Type::Attribute), hidden };

    QVERIFY(QVariant::fromValue(list) == QVariant::fromValue(sameList));
    QVERIFY(QVariant::fromValue(list) != QVariant::fromValue(otherFlag));
    QVERIFY(QVariant::fromValue(list.first()) == QVariant::fromValue(sameList.first()));
    QVERIFY(QVariant::fromValue(list.last()) != QVariant::fromValue(hidden));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_EntityAttribute)

#include "tst_entityattribute.moc"
