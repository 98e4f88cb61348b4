/*
 * Table-driven checks of one property template: reading it from an "Attr" element, converting
 * values to its type, writing it back, and deciding whether it applies to an object. The rows
 * carry just the XML fragment that differs; the test body wraps it in a complete element, and
 * readTemplate() turns that into a fresh template whose getters are compared. Scopes are compared
 * as a sum of flags: Function 1, Required_Interface 2, Provided_Interface 4, Comment 8, Connection
 * 16, while None adds nothing. The tests share no state, so they can run alone or in another
 * order.
 */
#include "entitycore/propertytemplate.h"
#include "testdefinitions.h"
#include "testentity.h"

#include <QDomDocument>
#include <QDomElement>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

using testsupport::TestEntity;
using testsupport::TestTemplate;
using Info = shared::PropertyTemplate::Info;
using Type = shared::PropertyTemplate::Type;
using Scope = testsupport::TestScopes::Scope;

namespace {

// Gives the root element of the text, with namespace processing off. The document comes from the
// caller because the element belongs to it and is used while the caller still holds it. A parse
// failure is logged together with the XML and does not stop the test here; the comparisons that
// follow have to show it.
QDomElement parseElement(QDomDocument &document, const QString &xml)
{
    QXmlStreamReader reader(xml);
    QString error;
    if (!document.setContent(&reader, false, &error)) {
        qWarning() << "test fixture does not parse:" << error << xml;
    }
    return document.documentElement();
}

// One "Attr" element read into a fresh template.
std::unique_ptr<TestTemplate> readTemplate(const QString &xml)
{
    // The document ends with this function, so the getters the tests call later work on what the
    // template took over during initFromXml().
    QDomDocument document;
    auto propertyTemplate = std::make_unique<TestTemplate>();
    propertyTemplate->initFromXml(parseElement(document, xml));
    return propertyTemplate;
}

// "scope:name=pattern", sorted: the order within a scope never decides whether a definition applies.
QStringList validatorTexts(const shared::PropertyTemplate::AttrValidators &validators)
{
    // One scope number can carry several name and pattern pairs, so the map is walked entry by
    // entry: key 4 with the pair "kind" and "Cyclic" gives "4:kind=Cyclic".
    QStringList texts;
    for (auto it = validators.cbegin(); it != validators.cend(); ++it) {
        // The two texts go into one arg() call, which replaces both places in a single pass.
        // Chained calls would expand a "%3" that happened to stand in the name.
        texts.append(QStringLiteral("%1:%2=%3").arg(it.key()).arg(it.value().first, it.value().second));
    }
    texts.sort();
    return texts;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new one must be declared under the private
// slots. A table function takes the name of its test plus "_data"; under another name its rows
// would not reach the test.
class tst_PropertyTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readFlags_data();
    void readFlags();
    void readType_data();
    void readType();
    void readScopes_data();
    void readScopes();
    void enumerationEntries();
    void convertData_data();
    void convertData();
    void roundTrip_data();
    void roundTrip();
    void writeTypeOutsideTheEnumeration();
    void nullArguments();
    void validate_data();
    void validate();
};

void tst_PropertyTemplate::readFlags_data()
{
    QTest::addColumn<QString>("attributes");
    // QFETCH looks a column up by name and checks its type, so names and types here must agree
    // with those in readFlags(). Info, being an enumeration, must also be known to Qt's meta-type
    // system.
    QTest::addColumn<Info>("info");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("optional");

    // A missing type and an empty one differ: without the attribute the template is an Attribute,
    // while a type that is present counts as Property unless it reads exactly "Attribute".
    QTest::newRow("no type: attribute, defaults") << "" << Info::Attribute << true << true << false;
    QTest::newRow("type property") << "type=\"property\"" << Info::Property << true << true << false;
    QTest::newRow("type Property") << "type=\"Property\"" << Info::Property << true << true << false;
    QTest::newRow("type Attribute") << "type=\"Attribute\"" << Info::Attribute << true << true << false;
    QTest::newRow("type attribute in lower case is a property")
            << "type=\"attribute\"" << Info::Property << true << true << false;
    QTest::newRow("empty type is a property") << "type=\"\"" << Info::Property << true << true << false;
    // The flags ignore letter case but know one word each: editable and visible start as true and
    // yield to "false", optional starts as false and yields to "true". Other words such as "no" or
    // "yes" leave the default in place.
    QTest::newRow("editable FALSE") << "editable=\"FALSE\"" << Info::Attribute << false << true << false;
    QTest::newRow("editable no stays editable") << "editable=\"no\"" << Info::Attribute << true << true << false;
    QTest::newRow("visible False") << "visible=\"False\"" << Info::Attribute << true << false << false;
    QTest::newRow("optional True") << "optional=\"True\"" << Info::Attribute << true << true << true;
    QTest::newRow("optional yes is not optional") << "optional=\"yes\"" << Info::Attribute << true << true << false;
}

void tst_PropertyTemplate::readFlags()
{
    QFETCH(QString, attributes);
    QFETCH(Info, info);
    QFETCH(bool, editable);
    QFETCH(bool, visible);
    QFETCH(bool, optional);

    // The row's text lands inside the start tag, next to fixed name, label and export attributes
    // that show the flags do not disturb the rest.
    const auto t =
            readTemplate(QStringLiteral("<Attr name=\"n\" label=\"L\" export=\"UI\" %1><Type><String/></Type></Attr>")
                            .arg(attributes));
    QCOMPARE(t->name(), QStringLiteral("n"));
    QCOMPARE(t->label(), QStringLiteral("L"));
    QCOMPARE(t->exportGroupName(), QStringLiteral("UI"));
    QCOMPARE(t->info(), info);
    QCOMPARE(t->isEditable(), editable);
    QCOMPARE(t->isVisible(), visible);
    QCOMPARE(t->isOptional(), optional);
    // Reading XML does not by itself make a template a system one; that mark depends on which file
    // a set was loaded from.
    QVERIFY(!t->isSystem());
}

void tst_PropertyTemplate::readType_data()
{
    // An invalid QVariant in the two value columns means that nothing is set. The "value" column
    // holds the entry list of an enumeration and stays invalid for the other types.
    QTest::addColumn<QString>("children");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("validator");

    QTest::newRow("no Type element") << "<Scopes/>" << Type::Unknown << QVariant() << QVariant() << QString();
    QTest::newRow("Type without child") << "<Type/>" << Type::Unknown << QVariant() << QVariant() << QString();
    // The validator is read without regard to the type, but a default needs a known type to be
    // converted to. So "[a-z]+" is kept here and "abc" is dropped.
    QTest::newRow("unknown value type keeps its validator")
            << "<Type><Text validator=\"[a-z]+\" defaultValue=\"abc\"/></Type>" << Type::Unknown << QVariant()
            << QVariant() << "[a-z]+";
    QTest::newRow("value type in other letter case is unknown")
            << "<Type><string defaultValue=\"abc\"/></Type>" << Type::Unknown << QVariant() << QVariant() << QString();
    QTest::newRow("Boolean default True") << "<Type><Boolean defaultValue=\"True\"/></Type>" << Type::Boolean
                                          << QVariant(true) << QVariant() << QString();
    // Text that is neither "true" nor "false" leaves the default unset, which is different from a
    // default of false.
    QTest::newRow("Boolean default that is no boolean")
            << "<Type><Boolean defaultValue=\"1\"/></Type>" << Type::Boolean << QVariant() << QVariant() << QString();
    QTest::newRow("Integer default") << "<Type><Integer defaultValue=\"-42\"/></Type>" << Type::Integer << QVariant(-42)
                                     << QVariant() << QString();
    // The whole text has to be a number: "4x" is not cut down to 4.
    QTest::newRow("Integer default not a number")
            << "<Type><Integer defaultValue=\"4x\"/></Type>" << Type::Integer << QVariant() << QVariant() << QString();
    // The largest 32-bit int is 2147483647, so 3000000000 fails to convert and leaves no default
    // instead of a wrapped number.
    QTest::newRow("Integer default beyond int") << "<Type><Integer defaultValue=\"3000000000\"/></Type>"
                                                << Type::Integer << QVariant() << QVariant() << QString();
    QTest::newRow("Real default") << "<Type><Real defaultValue=\"2.5\"/></Type>" << Type::Real << QVariant(2.5)
                                  << QVariant() << QString();
    QTest::newRow("String without default")
            << "<Type><String validator=\"\\d+\"/></Type>" << Type::String << QVariant() << QVariant() << "\\d+";
    QTest::newRow("String default") << "<Type><String defaultValue=\"1000\"/></Type>" << Type::String
                                    << QVariant(QStringLiteral("1000")) << QVariant() << QString();
    // The default is not checked against the entries, so "SDL" stays although the list is "Ada"
    // and "C". The child named "Other" adds nothing to the list, and the entries keep their
    // document order.
    QTest::newRow("Enumeration default outside its entries")
            << "<Type><Enumeration defaultValue=\"SDL\"><Entry value=\"Ada\"/><Other value=\"X\"/>"
               "<Entry value=\"C\"/></Enumeration></Type>"
            << Type::Enumeration << QVariant(QStringLiteral("SDL")) << QVariant(QVariantList { "Ada", "C" })
            << QString();
    // Unlike a String without default, which stays invalid, an Enumeration without one gets a
    // valid but empty text. The end of roundTrip() relies on the same difference.
    QTest::newRow("Enumeration without default has an empty text")
            << "<Type><Enumeration><Entry value=\"YES\"/></Enumeration></Type>" << Type::Enumeration
            << QVariant(QString("")) << QVariant(QVariantList { "YES" }) << QString();
    QTest::newRow("only the first Type element counts")
            << "<Type><Integer defaultValue=\"1\"/></Type><Type><String/></Type>" << Type::Integer << QVariant(1)
            << QVariant() << QString();
}

void tst_PropertyTemplate::readType()
{
    QFETCH(QString, children);
    QFETCH(Type, type);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, value);
    QFETCH(QString, validator);

    const auto t = readTemplate(QStringLiteral("<Attr name=\"n\">%1</Attr>").arg(children));
    QCOMPARE(t->type(), type);
    // QVariant's equality can convert between types, so that an int 1 equals a real 1.0. Validity
    // and stored type are therefore compared first; the last comparison alone would let a default
    // of the wrong type pass.
    QCOMPARE(t->defaultValue().isValid(), defaultValue.isValid());
    QCOMPARE(t->defaultValue().userType(), defaultValue.userType());
    QCOMPARE(t->defaultValue(), defaultValue);
    QCOMPARE(t->value().isValid(), value.isValid());
    QCOMPARE(t->value(), value);
    QCOMPARE(t->valueValidatorPattern(), validator);
}

void tst_PropertyTemplate::readScopes_data()
{
    QTest::addColumn<QString>("scopesXml");
    QTest::addColumn<int>("scopes");
    QTest::addColumn<QStringList>("validators");

    // Without a recognised scope the sum is 0, be it because the element is missing, empty or
    // holds just an unknown tag. validate() takes that 0 as "applies everywhere".
    QTest::newRow("no Scopes element") << "" << 0 << QStringList();
    QTest::newRow("empty Scopes") << "<Scopes/>" << 0 << QStringList();
    QTest::newRow("only an unknown tag") << "<Scopes><Function_Type/></Scopes>" << 0 << QStringList();
    // Required_Interface 2 plus Provided_Interface 4 gives 6.
    QTest::newRow("two interface scopes")
            << "<Scopes><Required_Interface/><Provided_Interface/></Scopes>" << 6 << QStringList();
    // Function 1 plus Provided_Interface 4 gives 5. The two validators for "kind" are both kept
    // under key 4: a repeated name adds a pair and does not replace the earlier one.
    QTest::newRow("validators stay under their own scope")
            << "<Scopes><Provided_Interface><AttrValidator name=\"kind\" value=\"Cyclic\"/>"
               "<AttrValidator name=\"kind\" value=\"Sporadic\"/></Provided_Interface>"
               "<Function><AttrValidator name=\"is_type\" value=\"NO\"/></Function></Scopes>"
            << 5 << QStringList { "1:is_type=NO", "4:kind=Cyclic", "4:kind=Sporadic" };
    // Of the four validators the first has no name, the second no value and the third an empty
    // name, and all three are dropped. An empty value is accepted, so the last one remains as
    // "8:b=".
    QTest::newRow("validator needs a name and a value attribute, which may be empty")
            << "<Scopes><Comment><AttrValidator value=\"x\"/><AttrValidator name=\"a\"/>"
               "<AttrValidator name=\"\" value=\"x\"/><AttrValidator name=\"b\" value=\"\"/></Comment></Scopes>"
            << 8 << QStringList { "8:b=" };
    // Just Connection counts, giving 16; the validator below the unknown tag must not end up under
    // a neighbouring scope.
    QTest::newRow("unknown tag skipped with its validators")
            << "<Scopes><Thing><AttrValidator name=\"a\" value=\"b\"/></Thing><Connection/></Scopes>" << 16
            << QStringList();
    QTest::newRow("only the first Scopes element counts")
            << "<Scopes><Comment/></Scopes><Scopes><Function/></Scopes>" << 8 << QStringList();
}

void tst_PropertyTemplate::readScopes()
{
    QFETCH(QString, scopesXml);
    QFETCH(int, scopes);
    QFETCH(QStringList, validators);

    const auto t = readTemplate(QStringLiteral("<Attr name=\"n\"><Type><String/></Type>%1</Attr>").arg(scopesXml));
    QCOMPARE(t->scopes(), scopes);
    QCOMPARE(validatorTexts(t->attrValidatorPatterns()), validators);
}

void tst_PropertyTemplate::enumerationEntries()
{
    // The attributes of an entry other than "value" form its data, whatever their names are, as
    // "tool" shows. The entries cover one, two, empty and no extra attributes, and a value that
    // occurs twice.
    const auto t = readTemplate(
            QStringLiteral("<Attr name=\"language\"><Type><Enumeration defaultValue=\"SDL\">"
                           "<Entry value=\"Ada\" folder_name=\"Ada\"/>"
                           "<Entry value=\"Simulink\" folder_name=\"SIMULINK\" tool=\"sim\"/>"
                           "<Entry value=\"Pseudo function\" folder_name=\"\"/>"
                           "<Entry value=\"SDL\"/>"
                           "<Entry value=\"C\" folder_name=\"c_old\"/><Entry value=\"C\" folder_name=\"C\"/>"
                           "</Enumeration></Type></Attr>"));

    using Data = QMap<QString, QString>;
    QCOMPARE(t->enumData(QStringLiteral("Ada")), Data({ { "folder_name", "Ada" } }));
    // Entry values are matched with their letter case; a value that is not found gives an empty
    // map, the same as an entry without extra attributes.
    QCOMPARE(t->enumData(QStringLiteral("ada")), Data());
    QCOMPARE(t->enumData(QStringLiteral("Simulink")), Data({ { "folder_name", "SIMULINK" }, { "tool", "sim" } }));
    // An attribute that is present but empty still counts as data: the key is there with an empty
    // text, unlike for "SDL" below.
    QCOMPARE(t->enumData(QStringLiteral("Pseudo function")), Data({ { "folder_name", "" } }));
    QCOMPARE(t->enumData(QStringLiteral("SDL")), Data());
    // A repeated entry replaces the data of the earlier one.
    QCOMPARE(t->enumData(QStringLiteral("C")), Data({ { "folder_name", "C" } }));
    // The list of values keeps both "C" entries, six in all, although the data looked up by value
    // holds just one record for them.
    QCOMPARE(t->value(), QVariant(QVariantList { "Ada", "Simulink", "Pseudo function", "SDL", "C", "C" }));
}

void tst_PropertyTemplate::convertData_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("Boolean TRUE") << QVariant("TRUE") << Type::Boolean << QVariant(true);
    QTest::newRow("Boolean false") << QVariant("false") << Type::Boolean << QVariant(false);
    // A word that is no boolean gives an invalid result, not false, so a caller can tell bad text
    // from a real false.
    QTest::newRow("Boolean yes") << QVariant("yes") << Type::Boolean << QVariant();
    QTest::newRow("Integer") << QVariant("17") << Type::Integer << QVariant(17);
    // Integer conversion refuses "1.5" instead of cutting it to 1.
    QTest::newRow("Integer from real text") << QVariant("1.5") << Type::Integer << QVariant();
    QTest::newRow("Real") << QVariant("-0.25") << Type::Real << QVariant(-0.25);
    QTest::newRow("Real from word") << QVariant("abc") << Type::Real << QVariant();
    QTest::newRow("String") << QVariant("abc") << Type::String << QVariant("abc");
    // An empty text counts as no value for a String, the same as an invalid input.
    QTest::newRow("empty String") << QVariant("") << Type::String << QVariant();
    QTest::newRow("String from nothing") << QVariant() << Type::String << QVariant();
    // The elements are turned into text one by one, so the number 2 becomes "2" and the result is
    // a QStringList, not the QVariantList that went in.
    QTest::newRow("Enumeration from list")
            << QVariant(QVariantList { "A", 2 }) << Type::Enumeration << QVariant(QStringList { "A", "2" });
    QTest::newRow("Enumeration from empty list") << QVariant(QVariantList()) << Type::Enumeration << QVariant();
    QTest::newRow("Unknown") << QVariant("abc") << Type::Unknown << QVariant();
    // 42 matches no enumerator, so this reaches whatever follows the known cases of the
    // conversion, which has to give an invalid result.
    QTest::newRow("number that is no type") << QVariant("abc") << Type(42) << QVariant();
}

void tst_PropertyTemplate::convertData()
{
    QFETCH(QVariant, input);
    QFETCH(Type, type);
    QFETCH(QVariant, expected);

    const QVariant result = shared::PropertyTemplate::convertData(input, type);
    QCOMPARE(result.isValid(), expected.isValid());
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
}

void tst_PropertyTemplate::roundTrip_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("scopesAfter");
    // Scope elements written, each with the validator values written into it.
    QTest::addColumn<QStringList>("writtenScopes");

    // Function 1 plus Provided_Interface 4 gives 5 again after the round trip. Function has no
    // validators and is written as a bare element; the values under Provided_Interface are listed
    // sorted, "NO" before "x+".
    QTest::newRow("enumeration property with validators")
            << "<Attr name=\"kind\" label=\"Kind\" type=\"property\" visible=\"false\" optional=\"TRUE\""
               " editable=\"false\" export=\"UI\">"
               "<Type><Enumeration defaultValue=\"Sporadic\" validator=\"[A-Z].*\">"
               "<Entry value=\"Cyclic\" folder_name=\"c\"/><Entry value=\"Sporadic\"/></Enumeration></Type>"
               "<Scopes><Function/><Provided_Interface><AttrValidator name=\"is_type\" value=\"NO\"/>"
               "<AttrValidator name=\"layer\" value=\"x+\"/></Provided_Interface></Scopes></Attr>"
            << 5 << QStringList { "Function", "Provided_Interface:NO,x+" };
    // The empty Scopes element is read as 0 and written out as the six scope elements. Read back
    // they add up to 1 + 2 + 4 + 8 + 16 = 31, so the number changes from 0 to 31 while the
    // definition still covers the five real scopes.
    QTest::newRow("string attribute for every scope")
            << "<Attr name=\"name\"><Type><String validator=\"[a-z]+\" defaultValue=\"abc\"/></Type><Scopes/></Attr>"
            << 31
            << QStringList { "None", "Function", "Required_Interface", "Provided_Interface", "Comment", "Connection" };
    QTest::newRow("integer for one scope")
            << "<Attr name=\"size\"><Type><Integer/></Type><Scopes><Comment/></Scopes></Attr>" << 8
            << QStringList { "Comment" };
}

void tst_PropertyTemplate::roundTrip()
{
    QFETCH(QString, xml);
    QFETCH(int, scopesAfter);
    QFETCH(QStringList, writtenScopes);

    // Given a template read from a definition
    const auto original = readTemplate(xml);

    // When it is written and read back
    QDomDocument document;
    const QDomElement written = original->toXml(&document);
    // The element is created through the document but not attached to it; where it goes is left to
    // the caller of toXml().
    QVERIFY(written.parentNode().isNull());
    QCOMPARE(written.tagName(), QStringLiteral("Attr"));
    TestTemplate copy;
    // The copy is read straight from the DOM element, without going through text, so escaping and
    // parsing play no part here.
    copy.initFromXml(written);

    // Then everything written survives
    QCOMPARE(copy.name(), original->name());
    QCOMPARE(copy.label(), original->label());
    QCOMPARE(copy.info(), original->info());
    QCOMPARE(copy.type(), original->type());
    QCOMPARE(copy.isVisible(), original->isVisible());
    QCOMPARE(copy.isOptional(), original->isOptional());
    QCOMPARE(copy.valueValidatorPattern(), original->valueValidatorPattern());
    QCOMPARE(copy.value(), original->value());
    QCOMPARE(validatorTexts(copy.attrValidatorPatterns()), validatorTexts(original->attrValidatorPatterns()));
    // The expected sum comes from the row and not from the original, because an unrestricted
    // template comes back as 31 instead of 0.
    QCOMPARE(copy.scopes(), scopesAfter);

    // and what is not written falls back
    QVERIFY(copy.isEditable());
    QVERIFY(copy.exportGroupName().isEmpty());
    if (copy.type() == Type::Enumeration) {
        QCOMPARE(copy.defaultValue(), QVariant(QString("")));
        QVERIFY(copy.enumData(QStringLiteral("Cyclic")).isEmpty());
    } else {
        QVERIFY(!copy.defaultValue().isValid());
    }

    QStringList scopeTexts;
    const QDomElement scopes = written.firstChildElement(QStringLiteral("Scopes"));
    for (QDomElement scope = scopes.firstChildElement(); !scope.isNull(); scope = scope.nextSiblingElement()) {
        QStringList values;
        for (QDomElement v = scope.firstChildElement(QStringLiteral("AttrValidator")); !v.isNull();
                v = v.nextSiblingElement(QStringLiteral("AttrValidator"))) {
            values.append(v.attribute(QStringLiteral("value")));
        }
        // Values are sorted because their order within a scope carries no meaning. The scope
        // elements themselves stay in written order, which the row's list therefore fixes too.
        std::sort(values.begin(), values.end());
        scopeTexts.append(values.isEmpty() ? scope.tagName() : scope.tagName() + QLatin1Char(':') + values.join(','));
    }
    QCOMPARE(scopeTexts, writtenScopes);
    // Equality of DOM nodes means the same node, so this demands that Scopes directly follows
    // Type.
    QVERIFY(written.firstChildElement(QStringLiteral("Type")).nextSiblingElement() == scopes);
}

void tst_PropertyTemplate::writeTypeOutsideTheEnumeration()
{
    TestTemplate t;
    t.setName(QStringLiteral("n"));
    // The cast makes a type without a name of its own. It must still be written as an element, and
    // "Unknown" is what the reader takes for an unknown type.
    t.setType(Type(42));
    QDomDocument document;
    const QDomElement written = t.toXml(&document);
    QCOMPARE(
            written.firstChildElement(QStringLiteral("Type")).firstChildElement().tagName(), QStringLiteral("Unknown"));
}

void tst_PropertyTemplate::nullArguments()
{
    const auto t = readTemplate(QStringLiteral("<Attr name=\"n\"><Type><String/></Type><Scopes/></Attr>"));
    // The expected warning has to be announced before the call that prints it. Qt Test compares
    // the text in full and fails the test if it does not arrive.
    QTest::ignoreMessage(QtWarningMsg, "PropertyTemplate::toXml(): no document given");
    QVERIFY(t->toXml(nullptr).isNull());
    QTest::ignoreMessage(QtWarningMsg, "PropertyTemplate::validate(): no object given");
    // The template has an empty Scopes element and so applies everywhere; a refusal can come just
    // from the missing object.
    QVERIFY(!t->validate(nullptr));
}

void tst_PropertyTemplate::validate_data()
{
    QTest::addColumn<QString>("scopesXml");
    QTest::addColumn<Scope>("objectScope");
    QTest::addColumn<QVariantMap>("objectAttributes");
    QTest::addColumn<bool>("applies");

    // Applies to Function objects whose "is_type", if set to something, is exactly "NO". The rows
    // below vary the object against this one definition.
    const QString functionNotType =
            QStringLiteral("<Scopes><Function><AttrValidator name=\"is_type\" value=\"NO\"/></Function></Scopes>");
    QTest::newRow("validator matches in full")
            << functionNotType << Scope::Function << QVariantMap { { "is_type", "NO" } } << true;
    QTest::newRow("validated attribute absent")
            << functionNotType << Scope::Function << QVariantMap { { "name", "f" } } << true;
    QTest::newRow("object without attributes") << functionNotType << Scope::Function << QVariantMap() << true;
    QTest::newRow("validator does not match")
            << functionNotType << Scope::Function << QVariantMap { { "is_type", "YES" } } << false;
    // The pattern must cover the whole value: "NOT" begins with a match and "XNO" ends with one,
    // and both are refused.
    QTest::newRow("match covers only the start")
            << functionNotType << Scope::Function << QVariantMap { { "is_type", "NOT" } } << false;
    QTest::newRow("match not at the start")
            << functionNotType << Scope::Function << QVariantMap { { "is_type", "XNO" } } << false;
    QTest::newRow("empty value passes") << functionNotType << Scope::Function << QVariantMap { { "is_type", "" } }
                                        << true;
    // The value would match, but the object's scope is not among those listed, and that decides
    // first.
    QTest::newRow("other scope") << functionNotType << Scope::Required_Interface << QVariantMap { { "is_type", "NO" } }
                                 << false;

    const QString validatorOnOtherScope = QStringLiteral(
            "<Scopes><Function/><Provided_Interface><AttrValidator name=\"kind\" value=\"Cyclic|Sporadic\"/>"
            "</Provided_Interface></Scopes>");
    // Function is listed, yet the object is refused: once a definition has validators, an object
    // whose own scope has none does not pass. A definition without validators at all, as in the
    // Comment row below, does accept its scope.
    QTest::newRow("no validator under the object's scope")
            << validatorOnOtherScope << Scope::Function << QVariantMap { { "kind", "Cyclic" } } << false;
    QTest::newRow("validator under the object's scope")
            << validatorOnOtherScope << Scope::Provided_Interface << QVariantMap { { "kind", "Sporadic" } } << true;
    QTest::newRow("validator under the object's scope fails")
            << validatorOnOtherScope << Scope::Provided_Interface << QVariantMap { { "kind", "Any" } } << false;

    QTest::newRow("no scopes apply everywhere") << "<Scopes/>" << Scope::Connection << QVariantMap() << true;
    QTest::newRow("scope without validators")
            << "<Scopes><Comment/></Scopes>" << Scope::Comment << QVariantMap { { "x", "y" } } << true;
    // None has no flag in common with Comment, so a limited definition cannot reach such an
    // object.
    QTest::newRow("scope None object, scoped definition")
            << "<Scopes><Comment/></Scopes>" << Scope::None << QVariantMap() << false;

    const QString brokenPattern =
            QStringLiteral("<Scopes><Function><AttrValidator name=\"x\" value=\"(\"/></Function></Scopes>");
    // An empty value passes before the pattern matters, even if the pattern is no valid
    // expression.
    QTest::newRow("broken pattern passes an empty value")
            << brokenPattern << Scope::Function << QVariantMap { { "x", "" } } << true;
    // The value equals the pattern's text and is still refused, so a broken pattern is not
    // compared literally instead.
    QTest::newRow("broken pattern refuses a value")
            << brokenPattern << Scope::Function << QVariantMap { { "x", "(" } } << false;
}

void tst_PropertyTemplate::validate()
{
    QFETCH(QString, scopesXml);
    QFETCH(Scope, objectScope);
    QFETCH(QVariantMap, objectAttributes);
    QFETCH(bool, applies);

    const auto t = readTemplate(QStringLiteral("<Attr name=\"n\"><Type><String/></Type>%1</Attr>").arg(scopesXml));
    // The object starts with its scope alone and gets the row's attributes one by one; an empty
    // map leaves it without attributes.
    TestEntity object(objectScope);
    for (auto it = objectAttributes.cbegin(); it != objectAttributes.cend(); ++it) {
        object.setEntityAttribute(it.key(), it.value());
    }
    QCOMPARE(t->validate(&object), applies);
}

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in this
// source, which is why its moc output is included after it.
QTEST_GUILESS_MAIN(tst_PropertyTemplate)

#include "tst_propertytemplate.moc"
