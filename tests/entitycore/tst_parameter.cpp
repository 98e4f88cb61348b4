/*
 * Checks the three parameter types: BasicParameter and, usable through references to it,
 * ContextParameter with a default value and InterfaceParameter with encoding and direction. The
 * central rule is that kind and type name follow each other, and that a context parameter's
 * default value does not survive a change of type. Setters return whether something changed, so a
 * refused value and an unchanged one both give false. The same rules are checked again through the
 * text form, QVariant comparison and Qt's property system. initTestCase() has to set up the
 * library before the other tests run.
 */
#include "childprocess.h"

#include "entitycore/parameter.h"
#include "entitycore/sharedlibrary.h"

#include <QMetaProperty>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using shared::BasicParameter;
using shared::ContextParameter;
using shared::InterfaceParameter;

// Lets a function be a column of test data. The macro has to stand outside any namespace and
// before the first use, and it spells out the type because the alias Change exists only inside the
// functions below.
Q_DECLARE_METATYPE(std::function<bool(shared::ContextParameter &)>)

class tst_Parameter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaults();
    void setName_data();
    void setName();
    void kindAndTypeNameFollowEachOther_data();
    void kindAndTypeNameFollowEachOther();
    void basicParameterKeepsKindAndTypeNameInStep();
    void defaultValueOfTimers();
    void toString_data();
    void toString();
    void underscoredForms();
    void equalityAndNull();
    void gadgetProperties();

private:
    // Being a member, it exists before the first slot runs and lasts until after the last one.
    testsupport::TemporaryHome m_home;
};

// Runs once before the other slots; if a check fails here, Qt Test does not run the test
// functions.
void tst_Parameter::initTestCase()
{
    // The name rules seed the forbidden-names list in the data folder.
    QVERIFY(m_home.isValid());
    shared::initSharedLibrary();
}

void tst_Parameter::defaults()
{
    const BasicParameter basic;
    QCOMPARE(basic.name(), QString());
    QCOMPARE(basic.paramType(), BasicParameter::Other);
    QCOMPARE(basic.paramTypeName(), QString());
    QVERIFY(basic.isNull());

    // Unlike the basic type, a context parameter starts out as a timer, with the matching type
    // name already in place.
    const ContextParameter context;
    QCOMPARE(context.name(), QString());
    QCOMPARE(context.paramType(), BasicParameter::Timer);
    QCOMPARE(context.paramTypeName(), QStringLiteral("Timer"));
    QVERIFY(!context.defaultValue().isValid());
    QVERIFY(context.isNull());

    const InterfaceParameter iface;
    QCOMPARE(iface.name(), QStringLiteral("IfaceParam"));
    QCOMPARE(iface.paramType(), BasicParameter::Other);
    QCOMPARE(iface.paramTypeName(), QString());
    QCOMPARE(iface.encoding(), QStringLiteral("NATIVE"));
    QCOMPARE(iface.direction(), InterfaceParameter::IN);
    // Null although name and encoding are filled: for this type null means that the values are
    // still the defaults, not that they are empty.
    QVERIFY(iface.isNull());

    // The copy carries all five values.
    const InterfaceParameter out(QStringLiteral("p"), BasicParameter::Other, QStringLiteral("T"),
            QStringLiteral("UPER"), InterfaceParameter::OUT);
    const InterfaceParameter copy(out);
    // The added fields are also compared one by one, so the test does not rest on operator==
    // alone.
    QCOMPARE(copy, out);
    QCOMPARE(copy.encoding(), QStringLiteral("UPER"));
    QCOMPARE(copy.direction(), InterfaceParameter::OUT);
}

// The column "changed" is the setter's return value. A refused name leaves the old one untouched.
void tst_Parameter::setName_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("valid name") << "a" << "speed limit" << true << "speed limit";
    QTest::newRow("same name") << "a" << "a" << false << "a";
    QTest::newRow("leading digit refused") << "a" << "1st" << false << "a";
    QTest::newRow("forbidden word refused") << "a" << "class" << false << "a";
    // The line feed is not trimmed off: "b\n" is refused as a whole instead of being stored as
    // "b".
    QTest::newRow("trailing line feed refused") << "a" << "b\n" << false << "a";
    QTest::newRow("empty refused") << "a" << "" << false << "a";
    // The constructor takes "1st" as it is, although the setter refuses such a name in the row
    // above; the rules guard later changes only.
    QTest::newRow("constructor does not check") << "1st" << "second" << true << "second";
}

void tst_Parameter::setName()
{
    QFETCH(QString, initial);
    QFETCH(QString, newName);
    QFETCH(bool, changed);
    QFETCH(QString, expected);

    InterfaceParameter parameter(initial);
    QCOMPARE(parameter.name(), initial);
    QCOMPARE(parameter.setName(newName), changed);
    QCOMPARE(parameter.name(), expected);
}

void tst_Parameter::kindAndTypeNameFollowEachOther_data()
{
    using Change = std::function<bool(ContextParameter &)>;
    QTest::addColumn<ContextParameter>("initial");
    // Each row carries its own edit as a function, so one test body can cover both setters.
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<BasicParameter::Type>("kind");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QVariant>("defaultValue");

    // The two starting points: one of kind Other with its own type name and value 5, and one left
    // at the timer defaults. Rows hold copies, so an edit in one row does not reach another.
    const ContextParameter constant(QStringLiteral("x"), BasicParameter::Other, QStringLiteral("MyInt"), 5);
    const ContextParameter timer(QStringLiteral("t"));

    QTest::newRow("type name Timer makes a timer")
            << constant << Change([](ContextParameter &p) { return p.setParamTypeName("Timer"); }) << true
            << BasicParameter::Timer << "Timer" << QVariant();
    // The comparison is exact: "timer" is an ordinary type name, so the kind leaves Timer and
    // becomes Other.
    QTest::newRow("type name timer in lower case makes an Other")
            << timer << Change([](ContextParameter &p) { return p.setParamTypeName("timer"); }) << true
            << BasicParameter::Other << "timer" << QVariant();
    // Timer and Directive each have a fixed type name, which replaces "MyInt"; the value 5 goes
    // with the old type.
    QTest::newRow("kind Directive sets the type name")
            << constant << Change([](ContextParameter &p) { return p.setParamType(BasicParameter::Directive); }) << true
            << BasicParameter::Directive << "Directive" << QVariant();
    // Other has no type name of its own to impose, so the text "Timer" stays while the kind
    // changes. This is the one direction in which the two do not end up matching.
    QTest::newRow("kind Other keeps the type name")
            << timer << Change([](ContextParameter &p) { return p.setParamType(BasicParameter::Other); }) << true
            << BasicParameter::Other << "Timer" << QVariant();
    // The kind stays Other here, so it is the new type name alone that discards the value 5.
    QTest::newRow("other type name drops the default value")
            << constant << Change([](ContextParameter &p) { return p.setParamTypeName("MyReal"); }) << true
            << BasicParameter::Other << "MyReal" << QVariant();
    // A call that changes nothing must also keep the value: 5 is still there afterwards.
    QTest::newRow("same type name changes nothing")
            << constant << Change([](ContextParameter &p) { return p.setParamTypeName("MyInt"); }) << false
            << BasicParameter::Other << "MyInt" << QVariant(5);
    QTest::newRow("same kind changes nothing")
            << constant << Change([](ContextParameter &p) { return p.setParamType(BasicParameter::Other); }) << false
            << BasicParameter::Other << "MyInt" << QVariant(5);
}

void tst_Parameter::kindAndTypeNameFollowEachOther()
{
    using Change = std::function<bool(ContextParameter &)>;
    QFETCH(ContextParameter, initial);
    QFETCH(Change, change);
    QFETCH(bool, changed);
    QFETCH(BasicParameter::Type, kind);
    QFETCH(QString, typeName);
    QFETCH(QVariant, defaultValue);

    ContextParameter parameter = initial;
    // The edit runs inside this check, so the state read below is the one after it.
    QCOMPARE(change(parameter), changed);
    QCOMPARE(parameter.paramType(), kind);
    QCOMPARE(parameter.paramTypeName(), typeName);
    QCOMPARE(parameter.defaultValue(), defaultValue);
}

// The base type follows the same rules without a default value. Each step starts from the result
// of the one before: Other, Directive, Timer and back to Other.
void tst_Parameter::basicParameterKeepsKindAndTypeNameInStep()
{
    BasicParameter parameter(QStringLiteral("p"), BasicParameter::Other, QStringLiteral("MyInt"));
    QVERIFY(parameter.setParamTypeName(QStringLiteral("Directive")));
    QCOMPARE(parameter.paramType(), BasicParameter::Directive);
    QVERIFY(parameter.setParamType(BasicParameter::Timer));
    QCOMPARE(parameter.paramTypeName(), QStringLiteral("Timer"));
    // The trailing space makes this a different name; it is not trimmed, so the kind falls back to
    // Other.
    QVERIFY(parameter.setParamTypeName(QStringLiteral("Directive ")));
    QCOMPARE(parameter.paramType(), BasicParameter::Other);
}

void tst_Parameter::defaultValueOfTimers()
{
    ContextParameter timer(QStringLiteral("t"), BasicParameter::Timer, QStringLiteral("Timer"), 42);
    // A value handed to the constructor is kept but never shown for a timer.
    QVERIFY(!timer.defaultValue().isValid());
    // Refused for a timer, and reported as no change.
    QVERIFY(!timer.setDefaultValue(7));
    QVERIFY(!timer.defaultValue().isValid());

    ContextParameter constant(QStringLiteral("x"), BasicParameter::Other, QStringLiteral("MyInt"));
    QVERIFY(constant.setDefaultValue(7));
    QCOMPARE(constant.defaultValue(), QVariant(7));
    // Setting the same 7 again changes nothing, hence false.
    QVERIFY(!constant.setDefaultValue(7));
    QVERIFY(constant.isValidValue(constant.defaultValue()));
    // An invalid variant, meaning no value at all, does not count as a valid value.
    QVERIFY(!constant.isValidValue(QVariant()));
}

void tst_Parameter::toString_data()
{
    QTest::addColumn<QVariant>("parameter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("basic") << QVariant::fromValue(BasicParameter("x", BasicParameter::Other, "T")) << "T::x";
    // An empty type name is left out together with its separator, giving "x" and not "::x".
    QTest::newRow("basic without type name") << QVariant::fromValue(BasicParameter("x")) << "x";
    // An empty name, by contrast, keeps the separator after the type name.
    QTest::newRow("basic without name") << QVariant::fromValue(BasicParameter("", BasicParameter::Other, "T")) << "T::";
    QTest::newRow("context constant") << QVariant::fromValue(ContextParameter("x", BasicParameter::Other, "MyInt", 5))
                                      << "MyInt::x::5";
    QTest::newRow("named timer") << QVariant::fromValue(ContextParameter("x")) << "Timer::x::";
    // The context form always shows here as type name, name and value joined by "::"; with the
    // last two empty, "Timer" is followed by two separators in a row.
    QTest::newRow("default context") << QVariant::fromValue(ContextParameter()) << "Timer::::";
    // The interface form adds direction and then encoding. The empty type name is dropped, so the
    // text starts with the default name.
    QTest::newRow("default interface") << QVariant::fromValue(InterfaceParameter()) << "IfaceParam::IN::NATIVE";
    QTest::newRow("interface out") << QVariant::fromValue(
            InterfaceParameter("x", BasicParameter::Other, "T", "UPER", InterfaceParameter::OUT))
                                   << "T::x::OUT::UPER";
}

void tst_Parameter::toString()
{
    QFETCH(QVariant, parameter);
    QFETCH(QString, expected);

    // Through a base reference, as owners hand parameters around.
    const BasicParameter *base = nullptr;
    // Declared outside the branches, so that base still points to a living object when the text is
    // made.
    ContextParameter context;
    InterfaceParameter iface;
    BasicParameter basic;
    // The variant knows the exact type it holds, and value() must ask for that same type to keep
    // the fields added by the derived one.
    if (parameter.userType() == qMetaTypeId<ContextParameter>()) {
        context = parameter.value<ContextParameter>();
        base = &context;
    } else if (parameter.userType() == qMetaTypeId<InterfaceParameter>()) {
        iface = parameter.value<InterfaceParameter>();
        base = &iface;
    } else {
        basic = parameter.value<BasicParameter>();
        base = &basic;
    }
    // The reference is to the base type, so the longer forms appear only if toString finds the
    // real type at run time.
    QCOMPARE(shared::toString(*base), expected);
}

void tst_Parameter::underscoredForms()
{
    const BasicParameter parameter(QStringLiteral("my param"), BasicParameter::Other, QStringLiteral("T-Int 32"));
    QCOMPARE(parameter.underscoredName(), QStringLiteral("my_param"));
    // The two forms differ: in the name the space becomes an underscore, while in the type the
    // hyphen does and the space stays, so "T-Int 32" gives "T_Int 32".
    QCOMPARE(parameter.underscoredType(), QStringLiteral("T_Int 32"));
}

// Starts from two equal, null objects, one built by default and one from the same values written
// out, and then changes a single field at a time.
void tst_Parameter::equalityAndNull()
{
    InterfaceParameter byDefault;
    InterfaceParameter explicitValues(QStringLiteral("IfaceParam"), BasicParameter::Other, QString(),
            QStringLiteral("NATIVE"), InterfaceParameter::IN);
    QCOMPARE(byDefault, explicitValues);
    QVERIFY(byDefault.isNull());
    QVERIFY(explicitValues.isNull());

    QVERIFY(explicitValues.setDirection(InterfaceParameter::OUT));
    // The direction is already OUT, so the second call reports no change.
    QVERIFY(!explicitValues.setDirection(InterfaceParameter::OUT));
    QVERIFY(byDefault != explicitValues);
    // One field away from its default is enough to end being null; the other object is not
    // affected.
    QVERIFY(!explicitValues.isNull());
    QVERIFY(byDefault.isNull());

    QVERIFY(byDefault.setEncoding(QStringLiteral("UPER")));
    // Encoding alone makes the difference here, since direction is still at its default.
    QVERIFY(byDefault != InterfaceParameter());

    // Names compare case-sensitively; context parameters compare their values too.
    QVERIFY(BasicParameter(QStringLiteral("a")) != BasicParameter(QStringLiteral("A")));
    const ContextParameter five(QStringLiteral("x"), BasicParameter::Other, QStringLiteral("MyInt"), 5);
    const ContextParameter six(QStringLiteral("x"), BasicParameter::Other, QStringLiteral("MyInt"), 6);
    QVERIFY(five != six);
    QVERIFY(!five.isNull());

    // Variants compare by the same rules.
    QCOMPARE(QVariant::fromValue(five), QVariant::fromValue(ContextParameter(five)));
    QVERIFY(QVariant::fromValue(five) != QVariant::fromValue(six));
    QCOMPARE(QVariant::fromValue(byDefault), QVariant::fromValue(InterfaceParameter(byDefault)));
    QVERIFY(QVariant::fromValue(byDefault) != QVariant::fromValue(InterfaceParameter()));
    // The registered name includes the namespace, so a lookup by text has to use the full form.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<ContextParameter>()), "shared::ContextParameter");
}

// Reads and writes the parameters by property name through the meta-object, as generic code would,
// without calling the getters and setters directly.
void tst_Parameter::gadgetProperties()
{
    ContextParameter context(QStringLiteral("my value"), BasicParameter::Other, QStringLiteral("My-Int"), 5);
    const QMetaObject &contextMeta = ContextParameter::staticMetaObject;
    auto read = [](const QMetaObject &meta, const void *gadget, const char *name) {
        const int index = meta.indexOfProperty(name);
        // A missing property yields a marker text instead of an invalid variant, so a failed
        // comparison shows the cause at once.
        return index < 0 ? QVariant(QStringLiteral("<no property>")) : meta.property(index).readOnGadget(gadget);
    };
    QCOMPARE(read(contextMeta, &context, "name"), QVariant(QStringLiteral("my value")));
    QCOMPARE(read(contextMeta, &context, "underscoredName"), QVariant(QStringLiteral("my_value")));
    // The property "type" is the type name as text, not the kind.
    QCOMPARE(read(contextMeta, &context, "type"), QVariant(QStringLiteral("My-Int")));
    QCOMPARE(read(contextMeta, &context, "underscoredType"), QVariant(QStringLiteral("My_Int")));
    QCOMPARE(read(contextMeta, &context, "defaultValue"), QVariant(5));

    // Writing "type" reaches the context parameter's own setter, which drops the value.
    const QMetaProperty type = contextMeta.property(contextMeta.indexOfProperty("type"));
    QVERIFY(type.writeOnGadget(&context, QStringLiteral("Timer")));
    QCOMPARE(context.paramType(), BasicParameter::Timer);
    QVERIFY(!context.defaultValue().isValid());

    // Writing "name" goes through the name rules.
    const QMetaProperty name = contextMeta.property(contextMeta.indexOfProperty("name"));
    // The result is not checked because writeOnGadget does not pass on what the setter returned;
    // that "9lives" was refused shows only in the unchanged name.
    name.writeOnGadget(&context, QStringLiteral("9lives"));
    QCOMPARE(context.name(), QStringLiteral("my value"));

    const InterfaceParameter out(QStringLiteral("p"), BasicParameter::Other, QStringLiteral("T"),
            QStringLiteral("UPER"), InterfaceParameter::OUT);
    const QMetaObject &ifaceMeta = InterfaceParameter::staticMetaObject;
    // Both flags follow from the one direction value, so for OUT exactly one of them is true.
    QCOMPARE(read(ifaceMeta, &out, "isIn"), QVariant(false));
    QCOMPARE(read(ifaceMeta, &out, "isOut"), QVariant(true));
    QCOMPARE(read(ifaceMeta, &out, "encoding"), QVariant(QStringLiteral("UPER")));
    QCOMPARE(read(ifaceMeta, &out, "name"), QVariant(QStringLiteral("p")));
}

QTEST_GUILESS_MAIN(tst_Parameter)

#include "tst_parameter.moc"
