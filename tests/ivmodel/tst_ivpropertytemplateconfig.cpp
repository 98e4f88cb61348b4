/*
 * Checks the attribute definitions that IVPropertyTemplateConfig loads: their content and order,
 * which of them apply to an object, which elements are rejected, and how a language maps to its
 * folder. An object gets its definitions in two steps, first by the scope of its kind and then by
 * a validation against its own values, and applicableNames() joins both steps for the tests. The
 * tests share the configuration instance and the definitions file written in initTestCase(). They
 * fetch the instance anew, and the test that empties it loads the file again before it ends.
 */
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivpropertytemplate.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"

#include "entitycore/propertytemplate.h"
#include "stubobject.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using ivm::IVPropertyTemplate;
using shared::PropertyTemplate;
using Scope = IVPropertyTemplate::Scope;

// Makes the two enumerations usable as test data columns, which are stored by meta type. The
// declarations have to stand outside any namespace and before the first use in addColumn() and
// QFETCH.
Q_DECLARE_METATYPE(PropertyTemplate::Info)
Q_DECLARE_METATYPE(PropertyTemplate::Type)

namespace {

// Joins the flags into the plain int that PropertyTemplate::scopes() is compared with. An empty
// list gives 0, the value used below for a definition without restriction.
int scopes(std::initializer_list<Scope> list)
{
    int result = 0;
    for (Scope scope : list) {
        result |= static_cast<int>(scope);
    }
    return result;
}

// Being in scope is not enough: "period" is defined for provided interfaces, yet validate() drops
// it for a sporadic one. The names keep the order of the definitions, so the callers can compare
// whole lists.
QStringList applicableNames(const shared::VEObject *object)
{
    QStringList names;
    const auto templates = ivm::IVPropertyTemplateConfig::instance()->propertyTemplatesForObject(object);
    for (const PropertyTemplate *propTemplate : templates) {
        if (propTemplate->validate(object)) {
            names.append(propTemplate->name());
        }
    }
    return names;
}

// A model object of another family.
class ForeignObject : public testsupport::StubObject
{ };

} // namespace

// Qt Test calls the slots in the order of their declaration, after initTestCase().
class tst_IVPropertyTemplateConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadedDefinitions_data();
    void loadedDefinitions();
    void definitionOrder();
    void enumerationEntries();

    void objectScope();
    void applicableDefinitions_data();
    void applicableDefinitions();

    void customFileCreatedFromBuiltIn();
    void rejectedDefinitionElements_data();
    void rejectedDefinitionElements();

    void languageDirectory_data();
    void languageDirectory();

    // Stands last because it empties the shared configuration. It loads the definitions again at
    // its end, so a slot added after it would still find them.
    void cleanupGivesEmptyConfiguration();

private:
    // Has to last for the whole run: customFileCreatedFromBuiltIn() reads the file made during the
    // set-up, and cleanupGivesEmptyConfiguration() loads it again.
    QTemporaryDir m_dir;
};

void tst_IVPropertyTemplateConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
    // Null stands for no particular object and gives the definitions of all scopes. An empty list
    // here would make the other tests fail for a reason hard to see, so the run stops at this
    // point.
    QVERIFY(!ivm::IVPropertyTemplateConfig::instance()->propertyTemplatesForObject(nullptr).isEmpty());
}

// Has one row for each name listed in definitionOrder(), system definitions first and custom ones
// after the blank line. A change to the built-in definitions has to be repeated in both places.
void tst_IVPropertyTemplateConfig::loadedDefinitions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PropertyTemplate::Info>("info");
    QTest::addColumn<QString>("label");
    QTest::addColumn<PropertyTemplate::Type>("type");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<int>("scopes");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QString>("exportGroup");
    QTest::addColumn<bool>("system");

    using I = PropertyTemplate::Info;
    using T = PropertyTemplate::Type;
    // An invalid variant means that the definition has no default.
    const QVariant none;
    // No flag set means no restriction, so 0 stands for all scopes and not for none.
    const int all = 0;
    const int interfaces = scopes({ Scope::Required_Interface, Scope::Provided_Interface });
    // The scope of the brush definitions. Connections are left out, although the pen definitions,
    // which have no restriction, do apply to them.
    const int drawn = scopes({ Scope::Function, Scope::Required_Interface, Scope::Provided_Interface, Scope::Comment });
    const int fn = scopes({ Scope::Function });
    const int ri = scopes({ Scope::Required_Interface });
    const int pi = scopes({ Scope::Provided_Interface });

    // The name serves both as the title of the row and as the value of its first column. The
    // lambda returns a pointer because a deduced return type would drop the reference and try to
    // copy the row, while the further columns have to go into the row kept by Qt Test.
    auto row = [](const char *name) { return &(QTest::newRow(name) << QString::fromLatin1(name)); };
    // name, info, label, type, default, scopes, visible, editable, optional, export group, system
    *row("name") << I::Attribute << "Name" << T::String << none << all << true << true << false << "" << true;
    *row("kind") << I::Attribute << "Kind" << T::Enumeration << QVariant("Sporadic") << interfaces << true << true
                 << false << "" << true;
    *row("reference") << I::Attribute << "" << T::Boolean << none << all << true << false << true << "" << true;
    *row("requests_ids") << I::Attribute << "" << T::String << none << all << false << false << true << "" << true;
    *row("review_ids") << I::Attribute << "" << T::String << none << all << false << false << true << "" << true;
    *row("is_type") << I::Attribute << "" << T::Enumeration << QVariant("NO") << fn << true << true << false << ""
                    << true;
    *row("instance_of") << I::Attribute << "Instance of" << T::String << none << fn << true << true << false << ""
                        << true;
    *row("url") << I::Attribute << "URL" << T::String << none << fn << true << true << false << "" << true;
    *row("Korvo::InheritPI") << I::Property << "Inherit from PI" << T::Boolean << QVariant(true) << ri << true << true
                             << false << "" << true;
    *row("Korvo::coordinates") << I::Property << "" << T::String << none << all << false << false << false << "UI"
                               << true;
    *row("Korvo::InnerCoordinates") << I::Property << "" << T::String << none << all << false << false << false << "UI"
                                    << true;
    *row("Korvo::RootCoordinates") << I::Property << "" << T::String << none << all << false << false << false << "UI"
                                   << true;
    *row("Korvo::Autonamed") << I::Property << "" << T::Boolean << QVariant(true) << ri << false << true << false << ""
                             << true;
    *row("Style::Pen::width") << I::Property << "" << T::Real << none << all << false << false << true << "UI" << true;
    *row("Style::Pen::color") << I::Property << "" << T::String << none << all << false << false << true << "UI"
                              << true;
    *row("Style::Pen::style") << I::Property << "" << T::Enumeration << QVariant("") << all << false << false << true
                              << "UI" << true;
    *row("Style::Brush::fillType") << I::Property << "" << T::Enumeration << QVariant("") << drawn << false << false
                                   << true << "UI" << true;
    *row("Style::Brush::color0") << I::Property << "" << T::String << none << drawn << false << false << true << "UI"
                                 << true;
    *row("Style::Brush::color1") << I::Property << "" << T::String << none << drawn << false << false << true << "UI"
                                 << true;
    *row("Style::Text::color") << I::Property << "" << T::String << none << all << false << false << true << "UI"
                               << true;
    *row("Style::Text::alignment") << I::Property << "" << T::Enumeration << QVariant("TopLeft") << fn << false << false
                                   << true << "UI" << true;
    *row("Style::Font::family") << I::Property << "" << T::String << none << all << false << false << true << "UI"
                                << true;
    *row("Style::Font::pointSize") << I::Property << "" << T::Real << none << all << false << false << true << "UI"
                                   << true;
    *row("Style::Font::weight") << I::Property << "" << T::Enumeration << QVariant("") << all << false << false << true
                                << "UI" << true;

    *row("language") << I::Attribute << "Language" << T::Enumeration << QVariant("SDL") << fn << false << true << false
                     << "" << false;
    *row("default_implementation") << I::Attribute << "Implementation" << T::String << none << fn << false << true
                                   << false << "" << false;
    *row("layer") << I::Attribute << "Layer" << T::String << QVariant("default") << interfaces << true << true << false
                  << "" << false;
    *row("type_language") << I::Attribute << "Language" << T::Enumeration << QVariant("SDL") << fn << true << true
                          << false << "" << false;
    *row("period") << I::Attribute << "Period (in ms)" << T::String << QVariant("1000") << pi << true << true << false
                   << "" << false;
    *row("miat") << I::Attribute << "Minimal inter-arrival time (in ms)" << T::String << QVariant("0") << pi << true
                 << true << false << "" << false;
    *row("wcet") << I::Attribute << "Worst case execution time (in ms)" << T::String << QVariant("0") << pi << true
                 << true << false << "" << false;
    *row("queue_size") << I::Attribute << "Message queue size" << T::String << QVariant("1") << pi << true << true
                       << false << "" << false;
    *row("priority") << I::Attribute << "Priority" << T::String << QVariant("1") << pi << true << true << false << ""
                     << false;
    *row("dispatch_offset") << I::Attribute << "Offset (ms)" << T::String << QVariant("0") << pi << true << true
                            << false << "" << false;
    *row("stack_size") << I::Attribute << "Stack size (kb)" << T::String << QVariant("50") << pi << true << true
                       << false << "" << false;
    *row("enable_multicast") << I::Attribute << "" << T::Boolean << QVariant(false) << interfaces << false << true
                             << false << "" << false;
}

// Looks up each name without an object and compares the definition found, field by field, with the
// row.
void tst_IVPropertyTemplateConfig::loadedDefinitions()
{
    QFETCH(QString, name);
    QFETCH(PropertyTemplate::Info, info);
    QFETCH(QString, label);
    QFETCH(PropertyTemplate::Type, type);
    QFETCH(QVariant, defaultValue);
    QFETCH(int, scopes);
    QFETCH(bool, visible);
    QFETCH(bool, editable);
    QFETCH(bool, optional);
    QFETCH(QString, exportGroup);
    QFETCH(bool, system);

    // With null instead of an object the scope is not considered, so a definition for required
    // interfaces only, such as "Korvo::InheritPI", is found as well.
    const PropertyTemplate *propTemplate =
            ivm::IVPropertyTemplateConfig::instance()->propertyTemplateForObject(nullptr, name);
    // QVERIFY leaves the function when it fails, which keeps the lines below from using a null
    // pointer.
    QVERIFY(propTemplate);
    QCOMPARE(propTemplate->info(), info);
    QCOMPARE(propTemplate->label(), label);
    QCOMPARE(propTemplate->type(), type);
    QCOMPARE(propTemplate->defaultValue(), defaultValue);
    QCOMPARE(propTemplate->scopes(), scopes);
    QCOMPARE(propTemplate->isVisible(), visible);
    QCOMPARE(propTemplate->isEditable(), editable);
    QCOMPARE(propTemplate->isOptional(), optional);
    QCOMPARE(propTemplate->exportGroupName(), exportGroup);
    QCOMPARE(propTemplate->isSystem(), system);
}

// Compares the complete list, so an additional, missing or doubled definition is noticed too,
// which the look-ups by name in loadedDefinitions() would not show.
void tst_IVPropertyTemplateConfig::definitionOrder()
{
    // System file first, then the custom definitions not yet listed ("is_type" is dropped).
    const QStringList expected { "name", "kind", "reference", "requests_ids", "review_ids", "is_type", "instance_of",
        "url", "Korvo::InheritPI", "Korvo::coordinates", "Korvo::InnerCoordinates", "Korvo::RootCoordinates",
        "Korvo::Autonamed", "Style::Pen::width", "Style::Pen::color", "Style::Pen::style", "Style::Brush::fillType",
        "Style::Brush::color0", "Style::Brush::color1", "Style::Text::color", "Style::Text::alignment",
        "Style::Font::family", "Style::Font::pointSize", "Style::Font::weight", "language", "default_implementation",
        "layer", "type_language", "period", "miat", "wcet", "queue_size", "priority", "dispatch_offset", "stack_size",
        "enable_multicast" };
    // The first 24 names are system definitions and the last 12 custom ones. "is_type" keeps its
    // place among the system definitions and is not repeated in the custom part.
    QStringList names;
    const auto templates = ivm::IVPropertyTemplateConfig::instance()->propertyTemplatesForObject(nullptr);
    for (const PropertyTemplate *propTemplate : templates) {
        names.append(propTemplate->name());
    }
    QCOMPARE(names, expected);
}

// Checks the allowed values of the enumerations in their order, and the patterns that restrict the
// free texts "name" and "url".
void tst_IVPropertyTemplateConfig::enumerationEntries()
{
    const auto config = ivm::IVPropertyTemplateConfig::instance();
    // For an enumeration value() holds the list of allowed entries. The result of the look-up is
    // used directly, so the name has to be a defined one.
    const auto entries = [config](const char *name) {
        return config->propertyTemplateForObject(nullptr, QString::fromLatin1(name))->value().toStringList();
    };
    QCOMPARE(entries("kind"), QStringList({ "Any", "Cyclic", "Sporadic", "Protected", "Unprotected" }));
    QCOMPARE(entries("language"),
            QStringList({ "Ada", "CPP", "C", "GUI", "SDL", "Simulink", "QGenC", "Blackbox_Device", "VHDL",
                    "Pseudo function" }));
    // Shorter than the list of "language": this definition applies to function types, the other
    // one to functions.
    QCOMPARE(entries("type_language"), QStringList({ "Ada", "CPP", "SDL" }));
    QCOMPARE(entries("Style::Text::alignment"),
            QStringList({ "Center", "Left", "TopLeft", "Top", "TopRight", "Right", "BottomRight", "Bottom",
                    "BottomLeft" }));
    QCOMPARE(entries("Style::Font::weight"),
            QStringList(
                    { "Thin", "ExtraLight", "Light", "Normal", "Medium", "DemiBold", "Bold", "ExtraBold", "Black" }));

    const PropertyTemplate *name = config->propertyTemplateForObject(nullptr, "name");
    // A name starts with a letter and goes on with letters, digits or underscores. "Function_1"
    // fits as a whole, "1st" does not because of its first character.
    QCOMPARE(name->valueValidatorPattern(), QStringLiteral("[a-zA-Z][a-zA-Z0-9_]*"));

    // The url validator is anchored and accepts the usual forms of an IRI.
    const QRegularExpression url(config->propertyTemplateForObject(nullptr, "url")->valueValidatorPattern());
    QVERIFY(url.isValid());
    // Covers an address with path, query and fragment, a scheme without slashes, an IPv6 host with
    // port, an empty host, and user information with a non-ASCII letter in the path.
    for (const char *good : { "https://example.org/a/b?x=1#top", "mailto:someone@example.org", "http://[::1]:8080/",
                 "file:///tmp/x", "http://user@192.168.0.1/päth" }) {
        // The literals are UTF-8, which matters for the umlaut in the last one. The text is also
        // passed as the message, as a failure in a loop would otherwise not tell which entry it
        // was.
        QVERIFY2(url.match(QString::fromUtf8(good)).hasMatch(), good);
    }
    for (const char *bad : { "", "no scheme here", "1http://example.org", "http://exa mple.org" }) {
        QVERIFY2(!url.match(QString::fromUtf8(bad)).hasMatch(), bad);
    }
}

// Maps the kinds of objects to their scope. Kinds without a scope of their own, foreign objects
// and null all give None.
void tst_IVPropertyTemplateConfig::objectScope()
{
    // A bare instance without any loaded definition is enough, as the scope depends only on the
    // object passed in.
    IVPropertyTemplate propTemplate;
    ivm::IVFunctionType functionType;
    ivm::IVFunction function;
    ivm::IVInterfaceRequired ri;
    ivm::IVInterfaceProvided pi;
    ivm::IVComment comment;
    ivm::IVConnection connection(nullptr, nullptr);
    // The two end groups are declared before the connection group that is built on them, so they
    // are destroyed after it.
    ivm::IVInterfaceGroup sourceGroup;
    ivm::IVInterfaceGroup targetGroup;
    ivm::IVConnectionGroup connectionGroup("group", &sourceGroup, &targetGroup, {});
    ivm::IVConnectionLayerType layer;
    ForeignObject foreign;

    // Function types share the scope of functions. Definitions meant for one of the two only, such
    // as "instance_of" or "type_language", therefore have to be told apart by validation.
    QCOMPARE(propTemplate.objectScope(&functionType), int(Scope::Function));
    QCOMPARE(propTemplate.objectScope(&function), int(Scope::Function));
    QCOMPARE(propTemplate.objectScope(&ri), int(Scope::Required_Interface));
    QCOMPARE(propTemplate.objectScope(&pi), int(Scope::Provided_Interface));
    QCOMPARE(propTemplate.objectScope(&comment), int(Scope::Comment));
    QCOMPARE(propTemplate.objectScope(&connection), int(Scope::Connection));
    // A connection group is not treated as a connection, nor an interface group as an interface.
    // They receive only the definitions without a scope restriction.
    QCOMPARE(propTemplate.objectScope(&connectionGroup), int(Scope::None));
    QCOMPARE(propTemplate.objectScope(&sourceGroup), int(Scope::None));
    QCOMPARE(propTemplate.objectScope(&layer), int(Scope::None));
    QCOMPARE(propTemplate.objectScope(&foreign), int(Scope::None));
    QCOMPARE(propTemplate.objectScope(nullptr), int(Scope::None));

    // For a flag type QMetaEnum::name() gives the name of the flags, here "Scopes", and not that
    // of the single enumeration. The comparison is on the characters, not on the pointers.
    QCOMPARE(propTemplate.scopeMetaEnum().name(), "Scopes");
    QVERIFY(propTemplate.scopeMetaEnum().isFlag());
}

// Lists what remains for each kind of object after scope and validation, in the order of
// definitionOrder().
void tst_IVPropertyTemplateConfig::applicableDefinitions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");

    // Definitions without a scope restriction. Only the connection group uses this list as it
    // stands: in the other rows names such as "kind" or "is_type" fall between its entries, and
    // the order counts.
    const QStringList common { "name", "reference", "requests_ids", "review_ids", "Korvo::coordinates",
        "Korvo::InnerCoordinates", "Korvo::RootCoordinates", "Style::Pen::width", "Style::Pen::color",
        "Style::Pen::style" };
    const QStringList text { "Style::Text::color" };
    const QStringList font { "Style::Font::family", "Style::Font::pointSize", "Style::Font::weight" };
    // Left out for the connection group, as these definitions are restricted to functions,
    // interfaces and comments.
    const QStringList brush { "Style::Brush::fillType", "Style::Brush::color0", "Style::Brush::color1" };

    QTest::newRow("function") << "function"
                              << QStringList { "name", "reference", "requests_ids", "review_ids", "is_type",
                                     "instance_of", "url", "Korvo::coordinates", "Korvo::InnerCoordinates",
                                     "Korvo::RootCoordinates", "Style::Pen::width", "Style::Pen::color",
                                     "Style::Pen::style" }
                    + brush + text + QStringList { "Style::Text::alignment" } + font
                    + QStringList { "language", "default_implementation" };
    // Differs from the function in what validation removes: "instance_of", "language" and
    // "default_implementation" are gone, and "type_language" has come in.
    QTest::newRow("function type") << "functionType"
                                   << QStringList { "name", "reference", "requests_ids", "review_ids", "is_type", "url",
                                          "Korvo::coordinates", "Korvo::InnerCoordinates", "Korvo::RootCoordinates",
                                          "Style::Pen::width", "Style::Pen::color", "Style::Pen::style" }
                    + brush + text + QStringList { "Style::Text::alignment" } + font + QStringList { "type_language" };
    QTest::newRow("connection group") << "connectionGroup" << common + text + font;
    // "period" and "dispatch_offset" belong to the cyclic kind, "miat" and "queue_size" to the
    // sporadic one in the next row. "wcet", "priority" and "stack_size" appear in both.
    QTest::newRow("cyclic provided interface")
            << "cyclicPI"
            << QStringList { "name", "kind", "reference", "requests_ids", "review_ids", "Korvo::coordinates",
                   "Korvo::InnerCoordinates", "Korvo::RootCoordinates", "Style::Pen::width", "Style::Pen::color",
                   "Style::Pen::style" }
                    + brush + text + font
                    + QStringList { "layer", "period", "wcet", "priority", "dispatch_offset", "stack_size",
                          "enable_multicast" };
    QTest::newRow("sporadic provided interface")
            << "sporadicPI"
            << QStringList { "name", "kind", "reference", "requests_ids", "review_ids", "Korvo::coordinates",
                   "Korvo::InnerCoordinates", "Korvo::RootCoordinates", "Style::Pen::width", "Style::Pen::color",
                   "Style::Pen::style" }
                    + brush + text + font
                    + QStringList { "layer", "miat", "wcet", "queue_size", "priority", "stack_size",
                          "enable_multicast" };
    // The only row with "Korvo::InheritPI" and "Korvo::Autonamed", whose scope is the required
    // interface. The timing values are missing, as they are defined for provided interfaces.
    QTest::newRow("required interface") << "ri"
                                        << QStringList { "name", "kind", "reference", "requests_ids", "review_ids",
                                               "Korvo::InheritPI", "Korvo::coordinates", "Korvo::InnerCoordinates",
                                               "Korvo::RootCoordinates", "Korvo::Autonamed", "Style::Pen::width",
                                               "Style::Pen::color", "Style::Pen::style" }
                    + brush + text + font + QStringList { "layer", "enable_multicast" };
}

// Builds an object of the requested kind, compares its valid definitions with the row, and then
// checks the look-up by name against the list of definitions in scope.
void tst_IVPropertyTemplateConfig::applicableDefinitions()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    std::unique_ptr<ivm::IVObject> object;
    // Needed only as the ends of the connection group, but created for each row to keep the
    // branches below simple.
    std::unique_ptr<ivm::IVInterfaceGroup> source(new ivm::IVInterfaceGroup);
    std::unique_ptr<ivm::IVInterfaceGroup> target(new ivm::IVInterfaceGroup);
    if (kind == "function") {
        object.reset(new ivm::IVFunction);
        // As the model leaves it: without any attribute every validator would pass.
        object->setEntityAttribute("is_type", "NO");
    } else if (kind == "functionType") {
        object.reset(new ivm::IVFunctionType);
    } else if (kind == "connectionGroup") {
        object.reset(new ivm::IVConnectionGroup("group", source.get(), target.get(), {}));
    } else if (kind == "cyclicPI" || kind == "sporadicPI") {
        // The typed pointer is needed for setKind() and kindToString(), which are called before
        // the object is handed over to the IVObject pointer.
        auto pi = new ivm::IVInterfaceProvided;
        pi->setKind(kind == "cyclicPI" ? ivm::IVInterface::OperationKind::Cyclic
                                       : ivm::IVInterface::OperationKind::Sporadic);
        // Writes the kind as text into the attribute as well, so that validation finds the value
        // that separates the cyclic from the sporadic definitions.
        pi->setEntityAttribute("kind", pi->kindToString(pi->kind()));
        object.reset(pi);
    } else {
        object.reset(new ivm::IVInterfaceRequired);
    }
    QCOMPARE(applicableNames(object.get()), expected);

    // The look-up of one name answers as the list does: its first definition in the object's
    // scope, none for a name defined for other scopes only.
    const auto *config = ivm::IVPropertyTemplateConfig::instance();
    const QList<PropertyTemplate *> inScope = config->propertyTemplatesForObject(object.get());
    const QList<PropertyTemplate *> all = config->propertyTemplatesForObject(nullptr);
    // Goes through all defined names, including those outside the scope of the object, since the
    // look-up has to give null for them.
    for (const PropertyTemplate *definition : all) {
        // Searches by name instead of comparing pointers, because one name can have several
        // definitions with different scopes. The first one in scope is the expected answer.
        const auto first = std::find_if(inScope.cbegin(), inScope.cend(),
                [definition](const PropertyTemplate *candidate) { return candidate->name() == definition->name(); });
        const PropertyTemplate *expectedDefinition = first == inScope.cend() ? nullptr : *first;
        // The look-up goes by scope and does not validate. For a function type it still finds
        // "instance_of", which the list of applicable names above leaves out.
        QCOMPARE(config->propertyTemplateForObject(object.get(), definition->name()), expectedDefinition);
    }
}

// The directory was empty before initTestCase(), so the file found here was made during the
// set-up. It has to match the built-in resource byte for byte.
void tst_IVPropertyTemplateConfig::customFileCreatedFromBuiltIn()
{
    QFile created(m_dir.filePath("default_attributes.xml"));
    QVERIFY(created.open(QIODevice::ReadOnly));
    QFile builtIn(ivm::kUserAttrsResourceConfigPath);
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    QCOMPARE(created.readAll(), builtIn.readAll());
    QCOMPARE(ivm::IVPropertyTemplateConfig::instance()->configPath(), m_dir.filePath("default_attributes.xml"));
    QCOMPARE(ivm::IVPropertyTemplateConfig::instance()->title(), QStringLiteral("InterfaceView"));
}

// Each rejected row breaks a single condition: the exact spelling of the tag, the name attribute,
// or the presence of child elements. The last row fulfils all three.
void tst_IVPropertyTemplateConfig::rejectedDefinitionElements_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("tag in lower case") << R"(<attr name="x"><Type><String/></Type></attr>)" << false;
    QTest::newRow("no name") << R"(<Attr label="x"><Type><String/></Type></Attr>)" << false;
    QTest::newRow("no children") << R"(<Attr name="x"/>)" << false;
    QTest::newRow("usable") << R"(<Attr name="x"><Type><String/></Type></Attr>)" << true;
}

// Passes one parsed element to createPropertyTemplate() and expects null for an unusable one, not
// a partly filled definition.
void tst_IVPropertyTemplateConfig::rejectedDefinitionElements()
{
    QFETCH(QString, xml);
    QFETCH(bool, accepted);

    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    // The caller owns the new definition, as it is not added to the configuration. The smart
    // pointer deletes it also when a check below fails.
    std::unique_ptr<PropertyTemplate> propTemplate(
            ivm::IVPropertyTemplateConfig::instance()->createPropertyTemplate(doc.documentElement()));
    QCOMPARE(propTemplate != nullptr, accepted);
    if (accepted) {
        // The function returns the general type, so the cast shows that the object created is the
        // one that knows the scopes of this model.
        QVERIFY(dynamic_cast<IVPropertyTemplate *>(propTemplate.get()));
        QCOMPARE(propTemplate->name(), QStringLiteral("x"));
    }
    // A null element is refused in the same way. This does not depend on the row and is simply
    // repeated for each of them.
    QVERIFY(!ivm::IVPropertyTemplateConfig::instance()->createPropertyTemplate(QDomElement()));
}

// Lists languages with the folder they lead to and the warning expected on the way, where there is
// one.
void tst_IVPropertyTemplateConfig::languageDirectory_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("warning");

    QTest::newRow("renamed folder") << "Simulink" << "SIMULINK" << "";
    // Folder and language have the same name here, but it comes from the definitions, so no
    // warning is expected, unlike in the rows that fall back to the language name.
    QTest::newRow("same name") << "Ada" << "Ada" << "";
    QTest::newRow("device") << "Blackbox_Device" << "Blackbox_C" << "";
    // An empty folder is a configured answer. It is returned as it is and not replaced by the
    // language name.
    QTest::newRow("empty folder name") << "Pseudo function" << "" << "";
    QTest::newRow("unknown language") << "Klingon" << "Klingon"
                                      << "No language 'Klingon' configured. Using the language name.";
    // The comparison respects upper and lower case: "ada" is not found although "Ada" is
    // configured, and the text is returned the way it was passed in.
    QTest::newRow("other letter case") << "ada" << "ada" << "No language 'ada' configured. Using the language name.";
}

void tst_IVPropertyTemplateConfig::languageDirectory()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(QString, warning);

    if (!warning.isEmpty()) {
        // Has to be announced before the call that prints it. Qt Test also fails the test if the
        // message does not arrive, so this line checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    QCOMPARE(ivm::IVPropertyTemplateConfig::instance()->languageDirectory(language), folder);
}

// Shows that the configuration can still be used after cleanup(): it has no definitions and
// answers with its fallbacks.
void tst_IVPropertyTemplateConfig::cleanupGivesEmptyConfiguration()
{
    ivm::IVPropertyTemplateConfig::cleanup();
    // Fetched after cleanup(), so that the test works with the instance valid from then on and not
    // with an earlier pointer.
    auto config = ivm::IVPropertyTemplateConfig::instance();
    QVERIFY(config->propertyTemplatesForObject(nullptr).isEmpty());
    // The text differs from the one in languageDirectory_data(): there a single language is
    // unknown, here the whole "language" definition is missing. The folder is therefore "Simulink"
    // and not the configured "SIMULINK".
    QTest::ignoreMessage(QtWarningMsg, "No property 'language' in attributes. Using the language name 'Simulink'");
    QCOMPARE(config->languageDirectory("Simulink"), QStringLiteral("Simulink"));

    // Loading again restores the definitions for the tests that may follow.
    config->init(m_dir.filePath("default_attributes.xml"));
    // "kind" is a system definition, so finding it shows that loading the custom file brings back
    // the system definitions too.
    QVERIFY(config->hasPropertyTemplateForObject(nullptr, "kind"));
}

// A QCoreApplication is enough, as no test here needs a GUI. The moc output has to be included
// below because the test class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_IVPropertyTemplateConfig)

#include "tst_ivpropertytemplateconfig.moc"
