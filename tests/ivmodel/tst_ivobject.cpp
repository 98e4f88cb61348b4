/*
 * Checks how model objects store and announce attribute values, derive titles, coordinates and
 * paths from them, and sort and export themselves. Tests that need a hierarchy build a small tree
 * by hand, with addIface() supplying the interfaces, and the data driven ones take their rows from
 * the slot of the same name ending in _data. The attribute definitions sit in the shared
 * IVPropertyTemplateConfig instance, which initTestCase() fills before the tests run. A test that
 * swaps these definitions has to put them back, since later tests read the same instance.
 */
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivcoreutils.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "ivtestsupport.h"

#include "entitycore/exportableattribute.h"

#include <QScopeGuard>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ivm;

namespace {

// Unwraps the variants of an export list and keeps their order, so a comparison with the result
// checks the sequence as well as the names.
QStringList exportedNames(const QVariantList &list)
{
    QStringList names;
    for (const QVariant &item : list) {
        names.append(item.value<shared::ExportableAttribute>().name());
    }
    return names;
}

// Builds the interface through the createIface() factory and then attaches it with addChild().
// Naming the function in the creation info is a separate step from making the interface its child,
// and both are done here.
IVInterface *addIface(IVFunctionType *function, IVInterface::InterfaceType type, const QString &name)
{
    IVInterface::CreationInfo info;
    info.function = function;
    info.type = type;
    info.name = name;
    IVInterface *iface = IVInterface::createIface(info);
    function->addChild(iface);
    return iface;
}

} // namespace

class tst_IVObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot first and skips the test functions if it fails, so the tests can rely
    // on loaded definitions.
    void initTestCase();

    void writePathAnnouncesRealChangesOnly_data();
    void writePathAnnouncesRealChangesOnly();
    void emptyNameTakesAutomaticName();
    void coordinates();
    void rootCoordinates();

    void exportListsInTokenOrder();
    void layoutValuesByTheDefinitionThatApplies_data();
    void layoutValuesByTheDefinitionThatApplies();
    void sortedAttributesValues();
    void sortObjectListOnMixedList();

    void kindsAndTree();
    void pathAndNestingLevel();
    void titleUIEscapesTheLink_data();
    void titleUIEscapesTheLink();
    void idLists();
    void visibility_data();
    void visibility();
    void systemElementAndInstanceFlags();

private:
    // Holds the definitions file for the whole run. It has to outlive the single tests because
    // layoutValuesByTheDefinitionThatApplies() loads the file again, and QTemporaryDir deletes the
    // directory when the test object goes.
    QTemporaryDir m_dir;
};

void tst_IVObject::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

void tst_IVObject::writePathAnnouncesRealChangesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    // Selects the dedicated signal to watch next to attributeChanged. A row whose text matches no
    // branch in the test is checked against attributeChanged alone, as the "language" row is.
    QTest::addColumn<QString>("signal");

    QTest::newRow("title") << "name" << QVariant("Pump") << "title";
    QTest::newRow("url") << "url" << QVariant("https://example.org") << "url";
    QTest::newRow("group name") << "group_name" << QVariant("G1") << "group";
    QTest::newRow("visibility") << "is_visible" << QVariant(false) << "visibility";
    QTest::newRow("geometry") << "Korvo::coordinates" << QVariant("100 200 300 400") << "coordinates";
    QTest::newRow("other attribute") << "language" << QVariant("C") << "";
}

// Writes the same value twice and expects one announcement in total, from attributeChanged and,
// where there is one, from the dedicated signal.
void tst_IVObject::writePathAnnouncesRealChangesOnly()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, signal);

    IVFunction function;
    QSignalSpy changed(&function, &IVObject::attributeChanged);
    // Stays null for rows without a dedicated signal, which is why the count below is guarded.
    std::unique_ptr<QSignalSpy> specific;
    if (signal == "title") {
        specific = std::make_unique<QSignalSpy>(&function, &IVObject::titleChanged);
    } else if (signal == "url") {
        specific = std::make_unique<QSignalSpy>(&function, &IVObject::urlChanged);
    } else if (signal == "group") {
        specific = std::make_unique<QSignalSpy>(&function, &IVObject::groupChanged);
    } else if (signal == "visibility") {
        specific = std::make_unique<QSignalSpy>(&function, &IVObject::visibilityChanged);
    } else if (signal == "coordinates") {
        specific = std::make_unique<QSignalSpy>(&function, &IVObject::coordinatesChanged);
    }

    // The spies live outside the loop, so their counts add up over both rounds: the first write
    // brings them to 1 and the second must leave them there.
    for (int round = 0; round < 2; ++round) {
        // Names with the Korvo prefix are stored as properties, the others as attributes, and each
        // kind has its own setter.
        if (name.startsWith("Korvo::")) {
            function.setEntityProperty(name, value);
        } else {
            function.setEntityAttribute(name, value);
        }
        // The second, equal write announces nothing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), name);
        if (specific) {
            QCOMPARE(specific->count(), 1);
        }
        QCOMPARE(function.entityAttributeValue(name), value);
    }
}

// Follows a title through an empty write, repeated writes and a reset. The spy counts over the
// first part, so an unwanted announcement shows up as a count above 1.
void tst_IVObject::emptyNameTakesAutomaticName()
{
    IVFunction function;
    QSignalSpy titleSpy(&function, &IVObject::titleChanged);

    function.setEntityAttribute("name", QString());
    QCOMPARE(function.title(), QStringLiteral("Function_1"));
    QCOMPARE(titleSpy.count(), 1);
    // The signal carries the generated title, not the empty text that was written.
    QCOMPARE(titleSpy.first().first().toString(), QStringLiteral("Function_1"));

    // An empty title resolves to the automatic name, which the object already has. Both calls
    // therefore change nothing, return false and leave the signal count at 1.
    QVERIFY(!function.setTitle(QString()));
    QVERIFY(!function.setTitle(QStringLiteral("Function_1")));
    QCOMPARE(function.title(), QStringLiteral("Function_1"));
    QCOMPARE(titleSpy.count(), 1);

    QVERIFY(function.setTitle(QStringLiteral("Pump")));
    // The reset builds on the current title instead of going back to the name of the kind: "Pump"
    // becomes "Pump1", not "Function_1".
    function.resetTitle();
    QCOMPARE(function.title(), QStringLiteral("Pump1"));

    // postInit names an object without title.
    IVComment comment;
    QVERIFY(comment.postInit());
    QCOMPARE(comment.title(), QStringLiteral("Comment_1"));
}

// Covers the conversion between the integer list and the stored text, and the signals sent on a
// change, a repetition and a removal.
void tst_IVObject::coordinates()
{
    IVFunction function;
    QSignalSpy changed(&function, &IVObject::attributeChanged);
    QSignalSpy moved(&function, &IVObject::coordinatesChanged);

    function.setCoordinates({ 10, 20, 110, -220 });
    // The stored text holds the values times 100, so 10 becomes 1000 and -220 becomes -22000.
    // Reading divides again and gives back the original list.
    QCOMPARE(function.entityAttributeValue("Korvo::coordinates").toString(), QStringLiteral("1000 2000 11000 -22000"));
    QVERIFY(function.entityAttribute("Korvo::coordinates").isProperty());
    QCOMPARE(function.coordinates(), QList<int>({ 10, 20, 110, -220 }));
    QCOMPARE(moved.count(), 1);

    function.setCoordinates({ 10, 20, 110, -220 });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(moved.count(), 1);

    // Zero coordinates are no coordinates.
    function.setCoordinates({ 0, 0 });
    QVERIFY(function.entityAttribute("Korvo::coordinates").isNull());
    QVERIFY(function.coordinates().isEmpty());
    // Removing existing coordinates is a change like any other and raises both counts from 1 to 2.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(moved.count(), 2);

    // With no coordinates left, neither an all-zero text nor an empty list is a change. The counts
    // are read after both writes, and since they can only grow, neither write sent a signal.
    function.setEntityProperty("Korvo::coordinates", "0 0 0");
    function.setCoordinates({});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(moved.count(), 2);
}

// The root object of a model keeps its coordinates under a name of its own. Its interfaces follow
// it, while a nested function and the interfaces of that function use the ordinary name.
void tst_IVObject::rootCoordinates()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    auto root = new IVFunction(&model);
    auto nested = new IVFunction;
    root->addChild(nested);
    IVInterface *rootIface = addIface(root, IVInterface::InterfaceType::Provided, "pi");
    IVInterface *nestedIface = addIface(nested, IVInterface::InterfaceType::Provided, "pi");
    QList<IVObject *> objects { root, nested, rootIface, nestedIface };
    model.addObjects(objects);
    // The root is given by id, so the objects are added to the model first.
    model.setRootObject(root->id());

    QCOMPARE(root->coordinatesType(), int(meta::Props::Token::RootCoordinates));
    QCOMPARE(rootIface->coordinatesType(), int(meta::Props::Token::RootCoordinates));
    QCOMPARE(nested->coordinatesType(), int(meta::Props::Token::coordinates));
    QCOMPARE(nestedIface->coordinatesType(), int(meta::Props::Token::coordinates));

    // setCoordinates() writes to the attribute that coordinatesType() names, so the ordinary one
    // stays null. The two leading zeros are fine, as only a list of nothing but zeros counts as no
    // coordinates.
    root->setCoordinates({ 0, 0, 500, 400 });
    QCOMPARE(root->entityAttributeValue("Korvo::RootCoordinates").toString(), QStringLiteral("0 0 50000 40000"));
    QVERIFY(root->entityAttribute("Korvo::coordinates").isNull());

    // An interface without a function has no root to follow and falls back to the ordinary name.
    IVInterfaceProvided orphan;
    QCOMPARE(orphan.coordinatesType(), int(meta::Props::Token::coordinates));
}

// Checks order and content of the two export lists. Known names are written in the reverse of the
// expected order, so insertion order alone cannot give the right result.
void tst_IVObject::exportListsInTokenOrder()
{
    IVFunction function;
    // Many names outside the vocabulary: the sort must stay within the list and put them last.
    QStringList unknown;
    for (int i = 0; i < 40; ++i) {
        // The number is padded to two digits and counts down, from custom_39 for i = 0 to
        // custom_00 for i = 39.
        unknown.append(QStringLiteral("custom_%1").arg(39 - i, 2, 10, QLatin1Char('0')));
        function.setEntityAttribute(unknown.last(), i);
    }
    function.setEntityAttribute("language", "C");
    function.setEntityAttribute("instance_of", "T");
    function.setEntityAttribute("url", "https://example.org");
    function.setEntityAttribute("name", "F");
    function.setEntityAttribute("hidden", "x");
    function.setAttributeExportable("hidden", false);
    function.setEntityProperty("Korvo::coordinates", "100 100 200 200");
    function.setEntityProperty("Style::Pen::width", 2.0);
    function.setEntityProperty("Korvo::InheritPI", true);
    function.setEntityProperty("zz_property", "p");

    const QStringList attributes = exportedNames(function.attributes());
    QCOMPARE(attributes.mid(0, 4), QStringList({ "name", "url", "instance_of", "language" }));
    // The order of the unknown names among themselves is left open, so both sides are sorted
    // before they are compared.
    QStringList tail = attributes.mid(4);
    std::sort(tail.begin(), tail.end());
    std::sort(unknown.begin(), unknown.end());
    QCOMPARE(tail, unknown);

    // Layout values (export group "UI") and non-exportable values are left out.
    QCOMPARE(exportedNames(function.properties()), QStringList({ "Korvo::InheritPI", "zz_property" }));
    QCOMPARE(function.properties().first().value<shared::ExportableAttribute>().value(), QVariant(true));
    // The list can also be read by name through QObject::property(), with the same number of
    // entries.
    QCOMPARE(function.property("attributes").toList().size(), attributes.size());
}

void tst_IVObject::layoutValuesByTheDefinitionThatApplies_data()
{
    // The shared pointer keeps the object alive in the table. The data slot runs before the test
    // slot, so the objects are created while the regular definitions are still loaded.
    QTest::addColumn<QSharedPointer<IVObject>>("object");
    QTest::addColumn<bool>("exported");

    // "zoom" is a layout value of functions only, a plain attribute of interfaces.
    QTest::newRow("namesake in the layout group") << QSharedPointer<IVObject>(new IVFunction) << false;
    QTest::newRow("namesake without a group") << QSharedPointer<IVObject>(new IVInterfaceProvided) << true;
    QTest::newRow("no definition applies") << QSharedPointer<IVObject>(new IVComment) << true;
}

// Gives one name two definitions with different scopes, and expects the one that fits the object
// to decide whether the value is a layout value.
void tst_IVObject::layoutValuesByTheDefinitionThatApplies()
{
    QFETCH(QSharedPointer<IVObject>, object);
    QFETCH(bool, exported);

    // A failing QCOMPARE returns from the function at once. The guard reloads the regular
    // definitions in that case too, otherwise the following tests would run with the two "zoom"
    // entries.
    const auto restore = qScopeGuard(
            [this] { IVPropertyTemplateConfig::instance()->init(m_dir.filePath("default_attributes.xml")); });
    IVPropertyTemplateConfig::instance()->initFromData(QStringLiteral(R"(<Attrs version="1.0">
        <Attr name="zoom" export="UI"><Scopes><Function/></Scopes></Attr>
        <Attr name="zoom"><Scopes><Provided_Interface/></Scopes></Attr>
    </Attrs>)"));
    object->setEntityAttribute("zoom", 2);
    QCOMPARE(exportedNames(object->attributes()).contains("zoom"), exported);
}

// Known names come first in a fixed order and unknown ones after them. The input is a hash without
// a defined order, so the sequence has to come from the sort.
void tst_IVObject::sortedAttributesValues()
{
    IVFunction function;
    QHash<QString, EntityAttribute> table;
    for (const char *name : { "zeta", "name", "Korvo::coordinates", "kind", "Korvo::Autonamed", "alpha" }) {
        // Value and type are the same for all entries, even for those with a property name, which
        // leaves the name as the only thing to sort by.
        table.insert(name, EntityAttribute(name, 1, EntityAttribute::Type::Attribute));
    }
    QStringList names;
    for (const EntityAttribute &attr : function.sortedAttributesValues(table)) {
        names.append(attr.name());
    }
    QCOMPARE(names.mid(0, 4), QStringList({ "Korvo::Autonamed", "Korvo::coordinates", "kind", "name" }));
    // The rest is compared as a set because the order of the unknown names is not fixed.
    QCOMPARE(QSet<QString>(names.begin() + 4, names.end()), QSet<QString>({ "alpha", "zeta" }));
}

// Sorts objects of many kinds from two functions, one nested in the other. The outer level comes
// first, and within it the objects are grouped by kind.
void tst_IVObject::sortObjectListOnMixedList()
{
    // Deletes its children at the end of the test. It is a plain QObject and no model object, so
    // what hangs directly under it counts as top level.
    QObject owner;
    auto fnA = new IVFunction(&owner);
    auto fnC = new IVFunction(&owner);
    auto fnType = new IVFunctionType(&owner);
    auto fnB = new IVFunction;
    fnA->addChild(fnB);
    IVInterface *riA = addIface(fnA, IVInterface::InterfaceType::Required, "ri");
    IVInterface *piA = addIface(fnA, IVInterface::InterfaceType::Provided, "pi");
    IVInterface *piB = addIface(fnB, IVInterface::InterfaceType::Provided, "pi");
    IVInterface::CreationInfo groupInfo;
    groupInfo.function = fnA;
    auto groupA = new IVInterfaceGroup(groupInfo);
    fnA->addChild(groupA);
    auto connA = new IVConnection(nullptr, nullptr, fnA);
    fnA->addChild(connA);
    auto comment = new IVComment(&owner);
    auto layer = new IVConnectionLayerType(&owner);
    auto archRef = new IVArchetypeReference(fnB, "lib", "fn");
    fnB->addChild(archRef);
    auto libRef = new IVArchetypeLibraryReference("lib", "lib.xml", &owner);

    // fnC stands before fnA and riA before piA, and both pairs keep that order in the result. The
    // interfaces of fnA sort with the outer level, while piB follows its nested function fnB.
    QList<IVObject *> objects { piB, connA, fnB, riA, layer, comment, fnC, fnType, archRef, libRef, groupA, fnA, piA };
    IVObject::sortObjectList(objects);
    const QList<IVObject *> expected { fnC, fnA, fnType, riA, piA, comment, groupA, layer, libRef, fnB, piB, connA,
        archRef };
    QCOMPARE(objects, expected);
}

void tst_IVObject::kindsAndTree()
{
    IVFunction function;
    IVFunctionType type;
    IVInterfaceGroup group;
    QVERIFY(function.isFunction());
    QVERIFY(!function.isFunctionType());
    QVERIFY(type.isFunctionType());
    QVERIFY(!type.isFunction());
    // A group answers to both questions, so isInterface() alone does not tell it from a single
    // interface.
    QVERIFY(group.isInterface());
    QVERIFY(group.isInterfaceGroup());
    QCOMPARE(IVObject::typeToString(IVObject::Type::FunctionType), QStringLiteral("FunctionType"));
    // A number that stands for no kind gives an empty text.
    QVERIFY(IVObject::typeToString(static_cast<IVObject::Type>(42)).isEmpty());

    // The model is taken from the parent.
    IVModel model(IVPropertyTemplateConfig::instance());
    auto top = new IVFunction(&model);
    auto inner = new IVComment(top);
    QCOMPARE(top->model(), &model);
    QCOMPARE(inner->model(), &model);
    // The parent of top is the model, which is not an IVObject. It therefore has no parent object
    // and does not count as nested.
    QVERIFY(!top->parentObject());
    QVERIFY(!top->isNested());
    QCOMPARE(inner->parentObject(), top);
    QVERIFY(inner->isNestedInFunction());
    QVERIFY(!inner->isNestedInFunctionType());

    // The parent lives on the stack and deletes the comment when the test ends. isNested() holds
    // for a function type as it does for a function.
    auto typeComment = new IVComment(&type);
    QVERIFY(typeComment->isNestedInFunctionType());
    QVERIFY(typeComment->isNested());
}

// path() collects the titles from the outermost object inwards, and nestingLevel() counts the
// functions around an object.
void tst_IVObject::pathAndNestingLevel()
{
    QObject owner;
    auto fnA = new IVFunction(&owner);
    fnA->setTitle("A");
    auto fnB = new IVFunction;
    fnB->setTitle("B");
    fnA->addChild(fnB);
    IVInterface *pi = addIface(fnB, IVInterface::InterfaceType::Provided, "pi");
    auto comment = new IVComment(&owner);
    comment->setTitle("note");
    IVInterface::CreationInfo info;
    // The empty creation info names no function. The parent set afterwards only takes care of
    // deletion and does not make the interface part of a function.
    IVInterface *orphan = IVInterface::createIface(info);
    orphan->setParent(&owner);

    QCOMPARE(pi->path(), QStringList({ "A", "B", "pi" }));
    QCOMPARE(IVObject::path(comment), QStringList({ "note" }));
    QVERIFY(IVObject::path(nullptr).isEmpty());

    // -1 stands for no level, given for null and for an interface without function. An interface
    // has the level of its function, so pi has 1 like fnB, and a comment at the top has 0.
    QCOMPARE(utils::nestingLevel(nullptr), -1);
    QCOMPARE(utils::nestingLevel(fnA), 0);
    QCOMPARE(utils::nestingLevel(fnB), 1);
    QCOMPARE(utils::nestingLevel(pi), 1);
    QCOMPARE(utils::nestingLevel(orphan), -1);
    QCOMPARE(utils::nestingLevel(comment), 0);
}

void tst_IVObject::titleUIEscapesTheLink_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    // The title holds a backslash followed by the letter n, which is shown as a real line break.
    QTest::newRow("no url") << "two\\nlines" << "" << "two\nlines";
    QTest::newRow("plain link") << "note" << "https://example.org/a" << "<a href=\"https://example.org/a\">note</a>";
    // Title and address are both escaped. An unescaped quote in the address would end the href
    // attribute early, and the rest would be read as markup.
    QTest::newRow("markup in both") << "<b>x</b> & y" << "https://e.org/?a=1&b=\"><script>"
                                    << "<a href=\"https://e.org/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">"
                                       "&lt;b&gt;x&lt;/b&gt; &amp; y</a>";
}

void tst_IVObject::titleUIEscapesTheLink()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, expected);

    IVComment comment;
    comment.setTitle(title);
    if (!url.isEmpty()) {
        comment.setEntityAttribute("url", url);
    }
    QCOMPARE(comment.titleUI(), expected);

    // The title of a function is shown with blanks in place of underscores, while the stored title
    // keeps them.
    IVFunction function;
    function.setTitle("my_pump");
    QCOMPARE(function.titleUI(), QStringLiteral("my pump"));
}

// The id lists are stored as one text joined by commas, and an empty list removes the attribute
// altogether.
void tst_IVObject::idLists()
{
    IVFunction function;
    function.setEntityAttribute("requirement_ids", "r1,,r3");
    // Empty entries are kept when the text is split, so "r1,,r3" gives three ids with an empty one
    // in the middle.
    QCOMPARE(function.requirementIDs(), QStringList({ "r1", "", "r3" }));
    function.setRequirementIDs({ "a", "b" });
    QCOMPARE(function.entityAttributeValue("requirement_ids").toString(), QStringLiteral("a,b"));
    function.setRequirementIDs({});
    QVERIFY(function.entityAttribute("requirement_ids").isNull());
    QVERIFY(function.requirementIDs().isEmpty());

    function.setReviewIDs({ "x", "y", "x" });
    QCOMPARE(function.reviewIDs(), QStringList({ "x", "y", "x" }));
    // Duplicates survive the writing, but one removal takes out all of them: x, y, x becomes y.
    function.removeReviewID("x");
    QCOMPARE(function.reviewIDs(), QStringList({ "y" }));
    function.setReviewIDs({});
    QVERIFY(function.entityAttribute("review_ids").isNull());
}

void tst_IVObject::visibility_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("visible");

    // The invalid variant tells the test to write nothing, and an object without the attribute is
    // visible.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("text false") << QVariant("false") << false;
    QTest::newRow("text FALSE") << QVariant("FALSE") << false;
    QTest::newRow("text 0") << QVariant("0") << false;
    // Texts are read as QVariant::toBool() reads them: "false" in any letter case and "0" are
    // false, while "no" has no special meaning and counts as true.
    QTest::newRow("text no") << QVariant("no") << true;
    QTest::newRow("boolean false") << QVariant(false) << false;
    QTest::newRow("text true") << QVariant("true") << true;
    // A text is a value, also when null: it reads false.
    QTest::newRow("null text") << QVariant(QString()) << false;
    QTest::newRow("empty text") << QVariant("") << false;
}

void tst_IVObject::visibility()
{
    QFETCH(QVariant, value);
    QFETCH(bool, visible);

    IVComment comment;
    // A null text is still a valid variant and is written. Only the "absent" row skips this step.
    if (value.isValid()) {
        comment.setEntityAttribute("is_visible", value);
    }
    QCOMPARE(comment.isVisible(), visible);

    // Flips the state from each starting value, so a stored text has to give way to the new
    // setting in both directions.
    comment.setVisible(!visible);
    QCOMPARE(comment.isVisible(), !visible);
}

// An interface takes these flags from the function it belongs to, not from its own attributes.
void tst_IVObject::systemElementAndInstanceFlags()
{
    QObject owner;
    auto function = new IVFunction(&owner);
    IVInterface *pi = addIface(function, IVInterface::InterfaceType::Provided, "pi");
    IVInterface *orphan = IVInterface::createIface(IVInterface::CreationInfo {});
    orphan->setParent(&owner);

    function->setEntityAttribute("fixed_system_element", "YES");
    QVERIFY(function->isFixedSystemElement());
    QVERIFY(pi->isFixedSystemElement());
    QVERIFY(!orphan->isFixedSystemElement());
    // The attribute on the interface itself has no effect, as there is no function to ask.
    orphan->setEntityAttribute("fixed_system_element", "YES");
    QVERIFY(!orphan->isFixedSystemElement());
    // Only the upper case spelling counts, so "yes" switches the flag off again.
    function->setEntityAttribute("fixed_system_element", "yes");
    QVERIFY(!function->isFixedSystemElement());

    QVERIFY(!pi->isInstanceDescendant());
    function->setEntityAttribute("instance_of", "T");
    QVERIFY(pi->isInstanceDescendant());

    QVERIFY(!function->isReference());
    function->setEntityAttribute("reference", "true");
    QVERIFY(function->isReference());

    function->setGroupName("G");
    QVERIFY(function->isGrouped());
    // An empty group name removes the attribute instead of storing an empty text.
    function->setGroupName(QString());
    QVERIFY(function->entityAttribute("group_name").isNull());
}

// Runs on a QCoreApplication, so the tests must do without a GUI application. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_IVObject)

#include "tst_ivobject.moc"
