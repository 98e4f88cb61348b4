/*
 * Tests how a function follows the function type it is an instance of, and how it completes its
 * implementations. buildInstanceView gives a type and an instance conflicting values and loads
 * both, which binds them by the "instance_of" name; the tests then change the type, unbind, rebind
 * or destroy it and look at the values of the instance. Reported problems go to the shared error
 * hub, which init empties before each test so that its contents can be compared exactly. The later
 * tests use functions without a type and cover default implementations, list limits, the pseudo
 * function check and debug output.
 */
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"
#include "hubwarnings.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "entitycore/errorhub.h"
#include "entitycore/parameter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;
using ivtest::valueOrAbsent;

namespace {

// Two parameters made here differ at most in name and default value, which is what paramTexts
// shows.
shared::ContextParameter intParam(const QString &name, int value)
{
    return shared::ContextParameter(name, shared::BasicParameter::Type::Other, "MyInt", value);
}

// Gives "name=value" for each parameter in list order, so one comparison covers names, default
// values, order and count.
QStringList paramTexts(const QList<shared::ContextParameter> &params)
{
    QStringList result;
    for (const shared::ContextParameter &param : params) {
        result.append(param.name() + "=" + param.defaultValue().toString());
    }
    return result;
}

// An implementation is stored as an attribute with its name as the name and its language as the
// value; it appears as "own_impl:Ada".
QStringList implementationTexts(const IVFunction *function)
{
    QStringList result;
    for (const EntityAttribute &implementation : function->implementations()) {
        result.append(implementation.name() + ":" + implementation.value().toString());
    }
    return result;
}

// Type, description and line of each entry of the error channel.
QStringList warnings()
{
    // Joined into one string per entry, for example "2|Function type 'Nowhere' error|-1", so that
    // a mismatch in any of the three shows in the failure message.
    return testsupport::hubWarnings([](const shared::ErrorItem &item) {
        return QString("%1|%2|%3").arg(int(item.type)).arg(item.description).arg(item.line);
    });
}

} // namespace

class tst_IVFunction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void instanceMirrorsItsType_data();
    void instanceMirrorsItsType();
    void laterChangesOfTheType_data();
    void laterChangesOfTheType();
    void contextParametersFollowTheType();
    void unbindingRestoresTheSnapshot();
    void rebindingKeepsTheFirstSnapshot();
    void unknownTypeIsReported_data();
    void unknownTypeIsReported();
    void slotReachedWhileUnbound();
    void destroyingTheType();

    void defaultImplementation_data();
    void defaultImplementation();
    void implementationList();
    void pseudoFunction_data();
    void pseudoFunction();
    void debugText();

private:
    // Plain pointers for the tests to reach the two objects; a View deletes neither of them.
    struct View {
        IVFunctionType *type = nullptr;
        IVFunction *instance = nullptr;
    };
    // A function type and an instance of it, each with values of its own, loaded into the model.
    View buildInstanceView(IVModel &model, const QString &instanceOf = QStringLiteral("Pump_Type"));

    QTemporaryDir m_dir;
};

void tst_IVFunction::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

// Qt Test calls this before each test function and again before each data row. The hub is shared
// by the whole process, so entries of one row would otherwise be counted in the next.
void tst_IVFunction::init()
{
    shared::ErrorHub::clearErrors();
}

// Sets nearly the same names on both sides with different values, so a test can tell from a value
// where it came from. Parameter p exists on both (5 on the type, 7 on the instance), q on the type
// alone and r on the instance alone. With an instanceOf that names no reachable type, the instance
// is loaded unbound.
tst_IVFunction::View tst_IVFunction::buildInstanceView(IVModel &model, const QString &instanceOf)
{
    View view;
    view.type = new IVFunctionType;
    view.type->setTitle("Pump_Type");
    view.type->setEntityAttribute("type_language", "C");
    view.type->setEntityAttribute("is_visible", false);
    view.type->setEntityAttribute("url", "http://type");
    view.type->setEntityAttribute("enable_multicast", true);
    // Set on the type but not on the instance, as funcOnly is the other way round; the pair shows
    // what binding adds and what it drops.
    view.type->setEntityAttribute("typeOnly", "fromType");
    view.type->setCoordinates({ 10, 10, 110, 110 });
    view.type->addContextParam(intParam("p", 5));
    view.type->addContextParam(intParam("q", 1));

    view.instance = new IVFunction;
    view.instance->setTitle("Pump");
    // Has to be there before the load, which looks up the type by this name.
    view.instance->setEntityAttribute("instance_of", instanceOf);
    view.instance->setEntityAttribute("language", "Ada");
    view.instance->setEntityAttribute("default_implementation", "own_impl");
    view.instance->setEntityAttribute("url", "http://own");
    view.instance->setEntityAttribute("enable_multicast", false);
    view.instance->setEntityAttribute("funcOnly", "own");
    // Kept in the attribute at a hundred times this scale: 200, 10, 300, 110 becomes "20000 1000
    // 30000 11000" in the expectations.
    view.instance->setCoordinates({ 200, 10, 300, 110 });
    view.instance->addContextParam(intParam("p", 7));
    view.instance->addContextParam(intParam("r", 3));
    view.instance->addImplementation("own_impl", "Ada");

    // Listed instance first: the sort and the batch must still bind it.
    ivtest::load(model, { view.instance, view.type });
    return view;
}

// Sorts the attributes by what binding does to them: some keep the value of the instance, the rest
// take that of the type or disappear. An invalid QVariant as expectation stands for an attribute
// that is absent.
void tst_IVFunction::instanceMirrorsItsType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("name stays own") << "name" << QVariant("Pump");
    QTest::newRow("instance_of stays own") << "instance_of" << QVariant("Pump_Type");
    QTest::newRow("is_type stays own") << "is_type" << QVariant("NO");
    QTest::newRow("enable_multicast stays own") << "enable_multicast" << QVariant(false);
    QTest::newRow("coordinates stay own") << "Korvo::coordinates" << QVariant("20000 1000 30000 11000");
    QTest::newRow("is_visible comes from the type") << "is_visible" << QVariant(false);
    QTest::newRow("url comes from the type") << "url" << QVariant("http://type");
    QTest::newRow("unknown name of the type taken") << "typeOnly" << QVariant("fromType");
    QTest::newRow("unknown name of the function dropped") << "funcOnly" << QVariant();
    QTest::newRow("type_language taken") << "type_language" << QVariant("C");
    // The instance was given "Ada", but the type's "type_language" of "C" replaces it.
    QTest::newRow("language follows type_language") << "language" << QVariant("C");
    // "own_impl" no longer exists after binding, so the default has to name the newly made
    // implementation.
    QTest::newRow("default implementation made") << "default_implementation" << QVariant("default");
}

void tst_IVFunction::instanceMirrorsItsType()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    QCOMPARE(view.instance->instanceOf(), view.type);
    QVERIFY(view.instance->inheritsFunctionType());
    // The binding is kept on both sides, so the type must list the instance exactly once.
    QCOMPARE(view.type->instances().size(), 1);
    QCOMPARE(view.type->instances().first().data(), view.instance);
    QCOMPARE(valueOrAbsent(view.instance, name), expected);
    // Implementations of the function give way to one in the mirrored language.
    QCOMPARE(implementationTexts(view.instance), QStringList { "default:C" });
    // Own default values win for parameters of the same name; own-only parameters go.
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "q=1" }));
    QVERIFY(shared::ErrorHub::errors().isEmpty());
}

// Each row changes one attribute of a bound type and then looks at one attribute of the instance,
// not always the same one. Rows with remove set leave the value unused.
void tst_IVFunction::laterChangesOfTheType_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("rename rewrites instance_of")
            << false << "name" << QVariant("Pump_Type2") << "instance_of" << QVariant("Pump_Type2");
    // The same rename as in the row above, seen from the other side: it reaches "instance_of" but
    // not the instance's own name.
    QTest::newRow("rename keeps the instance's name")
            << false << "name" << QVariant("Pump_Type2") << "name" << QVariant("Pump");
    // The instance took false from the type when it was bound, and keeps it when the type changes
    // to true. This attribute is mirrored at binding and not afterwards.
    QTest::newRow("is_visible ignored") << false << "is_visible" << QVariant(true) << "is_visible" << QVariant(false);
    QTest::newRow("type_language copied")
            << false << "type_language" << QVariant("Ada") << "type_language" << QVariant("Ada");
    // "language" takes its value from "type_language" at binding. A later change to "Ada" is
    // copied to "type_language" alone, so "language" remains "C".
    QTest::newRow("language not followed")
            << false << "type_language" << QVariant("Ada") << "language" << QVariant("C");
    QTest::newRow("url copied") << false << "url" << QVariant("http://new") << "url" << QVariant("http://new");
    QTest::newRow("coordinates ignored") << false << "Korvo::coordinates" << QVariant("100 100 900 900")
                                         << "Korvo::coordinates" << QVariant("20000 1000 30000 11000");
    QTest::newRow("instance_of ignored") << false << "instance_of" << QVariant("Other") << "instance_of"
                                         << QVariant("Pump_Type");
    // The value is neither the type's true nor the instance's false, so it could not be missed if
    // it came through.
    QTest::newRow("enable_multicast ignored")
            << false << "enable_multicast" << QVariant("changed") << "enable_multicast" << QVariant(false);
    QTest::newRow("unknown name added") << false << "newKey" << QVariant("v") << "newKey" << QVariant("v");
    QTest::newRow("unknown name removed") << true << "typeOnly" << QVariant() << "typeOnly" << QVariant();
    // Counterpart of the row above: "url" is a name from the definitions, and there a removal on
    // the type leaves the mirrored value in place.
    QTest::newRow("vocabulary removal not mirrored") << true << "url" << QVariant() << "url" << QVariant("http://type");
}

void tst_IVFunction::laterChangesOfTheType()
{
    QFETCH(bool, remove);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, checked);
    QFETCH(QVariant, expected);

    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    // The connection is direct: the instance has the change as soon as the setter returns.
    if (remove) {
        view.type->removeEntityAttribute(name);
    } else {
        view.type->setEntityAttribute(name, value);
    }
    QCOMPARE(valueOrAbsent(view.instance, checked), expected);
    QVERIFY(shared::ErrorHub::errors().isEmpty());
}

// The list of the instance keeps the names of the type in step, but a value it already has for a
// name wins over the type's default.
void tst_IVFunction::contextParametersFollowTheType()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);
    // Attached after the binding, which sets the parameters itself and would otherwise be counted.
    QSignalSpy spy(view.instance, &IVFunctionType::contextParamsChanged);

    view.type->addContextParam(intParam("s", 9));
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "q=1", "s=9" }));
    QCOMPARE(spy.count(), 1);

    // A type default that differs for a name the instance has does not reach the instance.
    view.type->setContextParams({ intParam("p", 50), intParam("q", 2) });
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "q=1" }));

    // Even p goes, though its 7 came from the instance: without a parameter of that name on the
    // type, there is nothing for the value to belong to.
    view.type->clearContextParams();
    QVERIFY(view.instance->contextParams().isEmpty());
}

// Binding saves the state of the function, and setInstanceOf(nullptr) brings it back. The changes
// made in between show which parts are restored and which keep their present value.
void tst_IVFunction::unbindingRestoresTheSnapshot()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    // Given changes while bound: an own-value name, a rename of the type, a new implementation.
    view.instance->setTitle("Pump_Renamed");
    view.type->setTitle("Pump_Type2");
    view.instance->addImplementation("added", "C");

    // When the binding ends
    view.instance->setInstanceOf(nullptr);

    // Then the own state is back, except what the own-value names hold now.
    QCOMPARE(view.instance->instanceOf(), nullptr);
    QVERIFY(!view.instance->inheritsFunctionType());
    QVERIFY(view.type->instances().isEmpty());
    QCOMPARE(view.instance->title(), QString("Pump_Renamed"));
    // The rename reached "instance_of" while bound, and the name is one that keeps its present
    // value, so it does not go back to "Pump_Type".
    QCOMPARE(valueOrAbsent(view.instance, "instance_of"), QVariant("Pump_Type2"));
    QCOMPARE(valueOrAbsent(view.instance, "funcOnly"), QVariant("own"));
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://own"));
    QCOMPARE(valueOrAbsent(view.instance, "typeOnly"), QVariant());
    // The instance never had this attribute of its own, so the value taken from the type has to be
    // removed and not just overwritten.
    QCOMPARE(valueOrAbsent(view.instance, "is_visible"), QVariant());
    QCOMPARE(valueOrAbsent(view.instance, "language"), QVariant("Ada"));
    QCOMPARE(view.instance->defaultImplementation(), QString("own_impl"));
    // The saved implementations are added to the list instead of replacing it: the one made at
    // binding and the one added while bound come first, own_impl follows.
    QCOMPARE(implementationTexts(view.instance), (QStringList { "default:C", "added:C", "own_impl:Ada" }));
    // r is back and q, which came from the type, is gone.
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "r=3" }));

    // The type no longer reaches the function, and nothing complains.
    view.type->setEntityAttribute("url", "http://later");
    view.type->addContextParam(intParam("t", 1));
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://own"));
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "r=3" }));
    QVERIFY(shared::ErrorHub::errors().isEmpty());
}

void tst_IVFunction::rebindingKeepsTheFirstSnapshot()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);
    auto other = new IVFunctionType;
    other->setTitle("Valve_Type");
    other->setEntityAttribute("url", "http://valve");
    // Loaded on its own after the first two, as the binding to it is made by pointer below and not
    // by name.
    ivtest::load(model, { other });

    view.instance->setInstanceOf(nullptr);
    // Changed while no type is bound. The last checks show that this value does not enter the
    // saved state.
    view.instance->setEntityAttribute("url", "http://between");

    view.instance->setInstanceOf(other);
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://valve"));
    QCOMPARE(other->instances().size(), 1);

    // Switching types directly restores first, then mirrors the new type.
    view.instance->setInstanceOf(view.type);
    QVERIFY(other->instances().isEmpty());
    QCOMPARE(view.type->instances().size(), 1);
    other->setEntityAttribute("url", "http://ignored");
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://type"));

    view.instance->setInstanceOf(nullptr);
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://own"));
    QCOMPARE(valueOrAbsent(view.instance, "funcOnly"), QVariant("own"));
}

// Three names that must not be found: one that does not exist, one that differs from "Pump_Type"
// in case, and one that exists but lies inside another function.
void tst_IVFunction::unknownTypeIsReported_data()
{
    QTest::addColumn<QString>("instanceOf");
    QTest::addColumn<bool>("typeInSibling");

    QTest::newRow("no such type") << "Nowhere" << false;
    QTest::newRow("name in another case") << "pump_type" << false;
    QTest::newRow("type nested in a sibling function") << "Hidden_Type" << true;
}

void tst_IVFunction::unknownTypeIsReported()
{
    QFETCH(QString, instanceOf);
    QFETCH(bool, typeInSibling);

    IVModel model(IVPropertyTemplateConfig::instance());
    // Loaded before the instance, so Hidden_Type is already in the model when the name is looked
    // up; it is rejected for its place, not for coming too late.
    if (typeInSibling) {
        auto sibling = new IVFunction;
        sibling->setTitle("Sibling");
        auto hidden = new IVFunctionType;
        hidden->setTitle("Hidden_Type");
        // Nested before the load, which is given the sibling alone.
        sibling->addChild(hidden);
        ivtest::load(model, { sibling });
    }
    const View view = buildInstanceView(model, instanceOf);

    // Compared as a whole list, so the failed lookup has to be reported exactly once and nothing
    // else may be.
    QCOMPARE(warnings(), QStringList { QString("2|Function type '%1' error|-1").arg(instanceOf) });
    QCOMPARE(view.instance->instanceOf(), nullptr);
    // Pump_Type is in the model in all three rows and must not be taken as a substitute.
    QVERIFY(view.type->instances().isEmpty());
    QCOMPARE(valueOrAbsent(view.instance, "funcOnly"), QVariant("own"));
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://own"));
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "r=3" }));
    // A failed lookup leaves the function as it was, without the "default:C" that a binding would
    // have made.
    QCOMPARE(implementationTexts(view.instance), QStringList { "own_impl:Ada" });
}

// Calls the mirroring slots of a function that has no type. They must report the sender and leave
// the function unchanged.
void tst_IVFunction::slotReachedWhileUnbound()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model, "Nowhere");
    // Drops the entry about the unknown type "Nowhere", so that the list below holds the two
    // reports of the slots alone.
    shared::ErrorHub::clearErrors();

    // A connection that outlived its binding.
    QVERIFY(connect(view.type, SIGNAL(attributeChanged(QString)), view.instance, SLOT(reflectAttr(QString))));
    QVERIFY(connect(view.type, SIGNAL(contextParamsChanged()), view.instance, SLOT(reflectContextParam())));
    view.type->setEntityAttribute("url", "http://new");
    view.type->addContextParam(intParam("z", 1));

    const QString expected = QString("2|The Function type \"Pump_Type\" (%1) has not been disconnected, it seems|-1")
                                     .arg(view.type->id().toString());
    // The message puts the id in parentheses, and the id text brings its own braces, so the report
    // reads "({...})".
    QVERIFY(view.type->id().toString().startsWith('{'));
    // One report for the attribute and one for the parameter: each signal reaches its slot once.
    QCOMPARE(warnings(), (QStringList { expected, expected }));
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://own"));
    QCOMPARE(paramTexts(view.instance->contextParams()), (QStringList { "p=7", "r=3" }));
}

// Covers a type that disappears without being unbound first. The instance must forget it, but the
// values it took over stay.
void tst_IVFunction::destroyingTheType()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    const View view = buildInstanceView(model);

    // The model gives up the type before the test deletes it; the binding itself is left in place
    // until the delete.
    model.removeObject(view.type);
    delete view.type;

    QCOMPARE(view.instance->instanceOf(), nullptr);
    QVERIFY(!view.instance->inheritsFunctionType());
    // Nothing is restored: the mirrored values stay.
    QCOMPARE(valueOrAbsent(view.instance, "typeOnly"), QVariant("fromType"));
    QCOMPARE(valueOrAbsent(view.instance, "url"), QVariant("http://type"));

    // Unbinding now finds no type and restores the own state.
    view.instance->setInstanceOf(nullptr);
    // Still the value taken from the type: this attribute is not changed by the call, and the call
    // reports no error either.
    QCOMPARE(valueOrAbsent(view.instance, "typeOnly"), QVariant("fromType"));
    QVERIFY(shared::ErrorHub::errors().isEmpty());
}

// A null QString in the name or language column means that the attribute is not set at all, while
// QString("") sets it to an empty text. The implementations are written as "name:language".
void tst_IVFunction::defaultImplementation_data()
{
    QTest::addColumn<QStringList>("implementations");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expectedImplementations");
    QTest::addColumn<QString>("expectedDefault");
    QTest::addColumn<QString>("expectedLanguage");

    QTest::newRow("default names none: the first is taken")
            << QStringList { "i1:C", "i2:Ada" } << "none" << QString() << QStringList { "i1:C", "i2:Ada" } << "i1"
            << "C";
    // The function has no language of its own here, so the default "SDL" stands. It is not
    // replaced by "Ada", the language of i2, because the name given as default is already valid.
    QTest::newRow("default names one: language untouched")
            << QStringList { "i1:C", "i2:Ada" } << "i2" << QString() << QStringList { "i1:C", "i2:Ada" } << "i2"
            << "SDL";
    QTest::newRow("no implementations: one in the function's language")
            << QStringList {} << QString() << "C" << QStringList { "default:C" } << "default" << "C";
    QTest::newRow("no implementations, language from the model's defaults")
            << QStringList {} << QString() << QString() << QStringList { "default:SDL" } << "default" << "SDL";
    QTest::newRow("no implementations, empty language: the definition's default")
            << QStringList {} << QString() << QString("") << QStringList { "default:SDL" } << "default" << "SDL";
}

// Prepares the function outside a model and lets the load complete it, so the attributes have to
// be set before the load.
void tst_IVFunction::defaultImplementation()
{
    QFETCH(QStringList, implementations);
    QFETCH(QString, defaultName);
    QFETCH(QString, language);
    QFETCH(QStringList, expectedImplementations);
    QFETCH(QString, expectedDefault);
    QFETCH(QString, expectedLanguage);

    IVModel model(IVPropertyTemplateConfig::instance());
    auto function = new IVFunction;
    function->setTitle("Fn");
    for (const QString &text : implementations) {
        // Splits at the first colon: "i1:C" gives the name "i1" and the language "C".
        function->addImplementation(text.section(':', 0, 0), text.section(':', 1));
    }
    // isNull and not isEmpty, so that a row can ask for an empty value, which is different from
    // leaving the attribute out.
    if (!defaultName.isNull()) {
        function->setEntityAttribute("default_implementation", defaultName);
    }
    if (!language.isNull()) {
        function->setEntityAttribute("language", language);
    }
    ivtest::load(model, { function });

    QCOMPARE(implementationTexts(function), expectedImplementations);
    QCOMPARE(function->defaultImplementation(), expectedDefault);
    QCOMPARE(valueOrAbsent(function, "language"), QVariant(expectedLanguage));
}

// Works on functions outside a model, so nothing but the calls below changes the list. The spy is
// counted after each block to separate calls that change the list from those that are ignored.
void tst_IVFunction::implementationList()
{
    IVFunction function;
    QSignalSpy spy(&function, &IVFunction::implemntationListChanged);

    function.addImplementation("a", "C");
    // The same name may be entered twice, here with different languages; names are not used as
    // unique keys.
    function.addImplementation("a", "Ada");
    QCOMPARE(implementationTexts(&function), (QStringList { "a:C", "a:Ada" }));
    QVERIFY(function.hasImplementationName("a"));
    QVERIFY(!function.hasImplementationName("A"));
    QCOMPARE(spy.count(), 2);

    // The index equal to the size, 2, is still valid and appends; index 0 puts the entry in front.
    // The list then has four entries, 0 to 3.
    function.insertImplementation(2, EntityAttribute("end", "C", EntityAttribute::Type::Attribute));
    function.insertImplementation(0, EntityAttribute("front", "C", EntityAttribute::Type::Attribute));
    QCOMPARE(spy.count(), 4);
    // From here to setImplementation the indexes are out of range for four entries. Inserting at 5
    // or -1, removing 4 or -1 and replacing 4 must change nothing and send no signal.
    function.insertImplementation(5, EntityAttribute("x", "C", EntityAttribute::Type::Attribute));
    function.insertImplementation(-1, EntityAttribute("x", "C", EntityAttribute::Type::Attribute));
    function.removeImplementation(4);
    function.removeImplementation(-1);
    function.setImplementation(4, EntityAttribute("x", "C", EntityAttribute::Type::Attribute));
    QCOMPARE(implementationTexts(&function), (QStringList { "front:C", "a:C", "a:Ada", "end:C" }));
    QCOMPARE(spy.count(), 4);

    // Replacing an entry is silent.
    function.setImplementation(1, EntityAttribute("b", "Ada", EntityAttribute::Type::Attribute));
    QCOMPARE(spy.count(), 4);
    function.removeImplementation(0);
    QCOMPARE(spy.count(), 5);
    QCOMPARE(implementationTexts(&function), (QStringList { "b:Ada", "a:Ada", "end:C" }));

    // The default implementation carries its language along; an unknown name leaves it.
    function.setDefaultImplementation("end");
    QCOMPARE(function.entityAttributeValue<QString>("language"), QString("C"));
    // The name is stored although no implementation has it, and the language remains "C" from the
    // call before.
    function.setDefaultImplementation("missing");
    QCOMPARE(function.defaultImplementation(), QString("missing"));
    QCOMPARE(function.entityAttributeValue<QString>("language"), QString("C"));

    // Outside a model nothing is completed.
    IVFunction bare;
    // Reports success although there is nothing to do, so a caller cannot take the result as a
    // sign that a default implementation exists.
    QVERIFY(bare.postInit());
    QVERIFY(bare.implementations().isEmpty());
}

// The language must match "Pseudo function" letter for letter, so a spelling that differs only in
// case is a different language.
void tst_IVFunction::pseudoFunction_data()
{
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<bool>("expected");

    QTest::newRow("exact") << QVariant("Pseudo function") << true;
    QTest::newRow("other case") << QVariant("Pseudo Function") << false;
    QTest::newRow("lower case") << QVariant("pseudo function") << false;
    QTest::newRow("other language") << QVariant("C") << false;
    QTest::newRow("absent") << QVariant() << false;
}

void tst_IVFunction::pseudoFunction()
{
    QFETCH(QVariant, language);
    QFETCH(bool, expected);

    IVFunction function;
    // The row with an invalid value leaves the attribute out altogether, so it tests a function
    // without any language.
    if (language.isValid()) {
        function.setEntityAttribute("language", language);
    }
    QCOMPARE(function.isPseudoFunction(), expected);
}

void tst_IVFunction::debugText()
{
    IVFunction function;
    function.setTitle("Fn");

    QString direct;
    // The temporary QDebug writes its text into the string when it is destroyed at the end of the
    // statement, so the string is complete on the next line.
    QDebug(&direct) << function;
    QVERIFY2(direct.startsWith("IVFunction(id="), qPrintable(direct));
    QVERIFY2(direct.contains(function.id().toString()), qPrintable(direct));
    QVERIFY2(direct.contains("), title=\"Fn\", attributes={ "), qPrintable(direct));
    QVERIFY2(direct.contains("\"name\"=QVariant(QString, \"Fn\") 0 "), qPrintable(direct));
    QVERIFY2(direct.trimmed().endsWith("})"), qPrintable(direct));

    // Through the base class the registered operator of the function is found.
    QString viaBase;
    // Passed as a pointer to the base class, so the output cannot be chosen from the static type
    // and has to be found for the actual object.
    QDebug(&viaBase) << static_cast<shared::VEObject *>(&function);
    QCOMPARE(viaBase.trimmed(), direct.trimmed());

    QString verbose;
    // Above the default verbosity of 2 the attributes are written one to a line with a leading
    // tab, instead of all on one line. The title is the single attribute here, which allows an
    // exact match up to the closing bracket.
    QDebug(&verbose).verbosity(3) << function;
    QVERIFY2(verbose.contains("attributes={\n\t\"name\"=QVariant(QString, \"Fn\") 0\n})"), qPrintable(verbose));
}

QTEST_GUILESS_MAIN(tst_IVFunction)

#include "tst_ivfunction.moc"
