/*
 * Checks how named values are filed into a tree of property nodes, and how an object with its
 * children becomes a flat list of such trees. dump() turns a tree into one line of text, so the
 * expected results can be written as strings. The filing tests work on a bare node; the object
 * tests go through createPropertiesFromObject() with a set of definitions and a group name.
 */
#include "templating/exportableproperty.h"

#include "exportcountingobject.h"
#include "testdefinitions.h"
#include "testentity.h"
#include "testpropertytemplateconfig.h"

#include <QObject>
#include <QTest>
#include <QUuid>

using shared::ExportableProperty;

namespace {

// "name[attr=value,...]{child child}", everything in list order.
QString dump(const ExportableProperty &node)
{
    QString text = node.name();
    const auto attributes = node.attributes();
    // Brackets and braces appear only around something, so a node with neither attributes nor
    // children is just its name.
    if (!attributes.isEmpty()) {
        QStringList parts;
        for (const auto &attribute : attributes) {
            // The value is shown as text, so 2 and "2" look alike here; a test that cares about
            // the type has to check it apart.
            parts << attribute.name() + '=' + attribute.value().toString();
        }
        text += '[' + parts.join(',') + ']';
    }
    const auto children = node.children();
    if (!children.isEmpty()) {
        QStringList parts;
        for (const auto &child : children) {
            // Recursion nests the braces: the name A::b with value 1 under Entity gives
            // "Entity{A[b=1]}".
            parts << dump(child);
        }
        text += '{' + parts.join(' ') + '}';
    }
    return text;
}

} // namespace

class tst_ExportableProperty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filing_data();
    void filing();
    void childIsFoundOrCreated();
    void objectTree();
    void objectWithoutLayoutValues();
    void groupOfTheDefinitionThatApplies_data();
    void groupOfTheDefinitionThatApplies();
};

void tst_ExportableProperty::filing_data()
{
    QTest::addColumn<QStringList>("values"); // "name=value", filed in this order
    QTest::addColumn<QString>("expected");

    QTest::newRow("nested name") << QStringList { "Style::Pen::color=#ff000000" }
                                 << "Entity{Style{Pen[color=#ff000000]}}";
    QTest::newRow("shared nodes, children in the order first filed")
            << QStringList { "Style::Pen::color=red", "Style::Font::family=Sans", "Style::Pen::width=2" }
            << "Entity{Style{Pen[color=red,width=2] Font[family=Sans]}}";
    QTest::newRow("coordinates kept verbatim")
            << QStringList { "Korvo::coordinates=100 -200  300 " } << "Entity{Korvo[coordinates=100 -200  300 ]}";
    QTest::newRow("name without delimiter") << QStringList { "zoom=2" } << "Entity[zoom=2]";
    QTest::newRow("deep name") << QStringList { "A::B::C::D::e=1" } << "Entity{A{B{C{D[e=1]}}}}";
    // The node A is made, but with no name after the delimiter the value x is not filed.
    QTest::newRow("name ending with the delimiter") << QStringList { "A::=x" } << "Entity{A}";
    // The empty part becomes a child without a name, which is why "[b=x]" has nothing in front of
    // it.
    QTest::newRow("empty part between delimiters") << QStringList { "A::::b=x" } << "Entity{A{[b=x]}}";
    // Nothing is filed, neither a child nor an attribute.
    QTest::newRow("empty name") << QStringList { "=x" } << "Entity";
    QTest::newRow("single colon is no delimiter") << QStringList { "A:b=x" } << "Entity[A:b=x]";
    // Attributes form a list, not a map: the second value does not replace the first.
    QTest::newRow("same name twice kept in order") << QStringList { "zoom=1", "zoom=2" } << "Entity[zoom=1,zoom=2]";
    QTest::newRow("child names are case-sensitive")
            << QStringList { "Style::a=1", "style::b=2" } << "Entity{Style[a=1] style[b=2]}";
}

void tst_ExportableProperty::filing()
{
    QFETCH(QStringList, values);
    QFETCH(QString, expected);

    ExportableProperty node;
    node.setName(QStringLiteral("Entity"));
    for (const QString &value : values) {
        // Splits at the first equals sign: "zoom=2" gives position 4, the name "zoom" and the
        // value "2". For "=x" the position is 0 and the name is empty.
        const int split = value.indexOf('=');
        ExportableProperty::updatePropertyFromAttribute(
                node, EntityAttribute(value.left(split), value.mid(split + 1), EntityAttribute::Type::Property));
    }
    QCOMPARE(dump(node), expected);
    // The values land in attributes, and the node's own value stays null.
    QVERIFY(node.value().isNull());
}

void tst_ExportableProperty::childIsFoundOrCreated()
{
    ExportableProperty node;
    ExportableProperty &first = node.child(QStringLiteral("Pen"));
    first.addAttribute(QStringLiteral("color"), QStringLiteral("red"));
    ExportableProperty &again = node.child(QStringLiteral("Pen"));
    // Compares addresses: the second call must return the same node, not an equal copy.
    QCOMPARE(&again, &first);
    again.addAttribute(shared::ExportableAttribute(QStringLiteral("width"), 2));
    // Differs from "Pen" by case alone, so it makes a second child.
    node.child(QStringLiteral("pen"));
    QCOMPARE(dump(node), QStringLiteral("{Pen[color=red,width=2] pen}"));
}

void tst_ExportableProperty::objectTree()
{
    TestPropertyTemplateConfig config(kTestDefinitions);

    // Given a function with two interfaces and a nested function between them...
    ExportCountingObject function;
    // The parent deletes its children, so these need no delete; the order of creation is the order
    // of the children expected below.
    auto interface1 = new ExportCountingObject(&function);
    auto nested = new ExportCountingObject(&function);
    auto nestedInterface = new ExportCountingObject(nested);
    // Must leave no entry in the list, although it is a child like the others.
    new QObject(&function); // not a model object
    auto interface2 = new ExportCountingObject(&function);

    function.setEntityAttribute(QStringLiteral("name"), QStringLiteral("F"));
    function.setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1000 2000 3000 4000"));
    function.setEntityProperty(QStringLiteral("Style::Pen::color"), QStringLiteral("#ff112233"));
    function.setEntityProperty(QStringLiteral("Style::Pen::width"), 2.5);
    function.setEntityAttribute(QStringLiteral("zoom"), 150);
    function.setEntityProperty(QStringLiteral("Lower::value"), 1);
    function.setEntityProperty(QStringLiteral("Other::value"), 1);
    function.setEntityProperty(QStringLiteral("Undefined::value"), 1);
    nestedInterface->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("5 6"));

    // ...when its layout data is made...
    const QList<ExportableProperty> list =
            ExportableProperty::createPropertiesFromObject(&config, &function, QStringLiteral("UI"));

    // ...then each object comes before its children, depth first.
    const QList<QUuid> expectedIds { function.id(), interface1->id(), nested->id(), nestedInterface->id(),
        interface2->id() };
    QList<QUuid> ids;
    for (const ExportableProperty &entity : list) {
        QCOMPARE(entity.name(), QStringLiteral("Entity"));
        // first() needs a list that is not empty, so this check has to come before it.
        QVERIFY(!entity.attributes().isEmpty());
        const shared::ExportableAttribute id = entity.attributes().first();
        QCOMPARE(id.name(), QStringLiteral("id"));
        // The id is kept as a QUuid and not as text, which dump() alone would not reveal.
        QCOMPARE(id.value().userType(), qMetaTypeId<QUuid>());
        ids << id.value().toUuid();
    }
    // The interface inside the nested function comes before interface2, which tells depth first
    // from level by level.
    QCOMPARE(ids, expectedIds);

    // Only the values of the group "UI" are filed, by name; the rest and unknown names are left out.
    QCOMPARE(dump(list.first()),
            "Entity[id=" + function.id().toString()
                    + ",zoom=150]{Korvo[coordinates=1000 2000 3000 4000] Style{Pen[color=#ff112233,width=2.5]}}");
    // Index 3 is the interface inside the nested function, as in the expected ids.
    QCOMPARE(dump(list.at(3)), "Entity[id=" + nestedInterface->id().toString() + "]{Korvo[coordinates=5 6]}");

    // A null object gives an empty list.
    QVERIFY(ExportableProperty::createPropertiesFromObject(&config, nullptr, QStringLiteral("UI")).isEmpty());
    // The group name is compared exactly.
    const auto lower = ExportableProperty::createPropertiesFromObject(&config, &function, QStringLiteral("ui"));
    // "Lower::value" is the one definition whose group is spelled "ui", so the values of "UI" are
    // absent.
    QCOMPARE(dump(lower.first()), "Entity[id=" + function.id().toString() + "]{Lower[value=1]}");
}

void tst_ExportableProperty::objectWithoutLayoutValues()
{
    TestPropertyTemplateConfig config(kTestDefinitions);
    ExportCountingObject object;
    object.setEntityAttribute(QStringLiteral("name"), QStringLiteral("plain"));
    const auto list = ExportableProperty::createPropertiesFromObject(&config, &object, QStringLiteral("UI"));
    // The "name" definition has no export group, so that value is left out, but the object still
    // gets its entry with the id.
    QCOMPARE(list.size(), 1);
    QCOMPARE(dump(list.first()), "Entity[id=" + object.id().toString() + "]");
}

void tst_ExportableProperty::groupOfTheDefinitionThatApplies_data()
{
    using testsupport::TestScopes;
    QTest::addColumn<TestScopes::Scope>("scope");
    QTest::addColumn<QString>("expected");

    // Namesakes for different kinds of object, only some of them in the group.
    QTest::newRow("both names in the group") << TestScopes::Function << ",zoom=2]{Korvo[coordinates=1 2]}";
    // "zoom" for comments has no group, and the coordinates definition scoped to comments, in the
    // group "Other", decides over the one without scopes. Nothing follows the id.
    QTest::newRow("namesakes without the group or in another") << TestScopes::Comment << "]";
    // No "zoom" definition covers this scope, while the coordinates definition without scopes
    // applies.
    QTest::newRow("one name without a definition") << TestScopes::Provided_Interface << "]{Korvo[coordinates=1 2]}";
}

void tst_ExportableProperty::groupOfTheDefinitionThatApplies()
{
    QFETCH(testsupport::TestScopes::Scope, scope);
    QFETCH(QString, expected);

    // Each name is defined twice, and the scope of the object settles which definition, and so
    // which group, counts.
    testsupport::TestConfig config(QStringLiteral(R"(<Attrs version="1.0">
        <Attr name="zoom" export="UI"><Scopes><Function/></Scopes></Attr>
        <Attr name="zoom"><Scopes><Comment/></Scopes></Attr>
        <Attr name="Korvo::coordinates" type="property" export="Other"><Scopes><Comment/></Scopes></Attr>
        <Attr name="Korvo::coordinates" type="property" export="UI"/>
    </Attrs>)"));
    // The object is the same in each row apart from its scope, so a different result can only come
    // from that.
    testsupport::TestEntity object(scope);
    object.setEntityAttribute(QStringLiteral("zoom"), 2);
    object.setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1 2"));

    const auto list = ExportableProperty::createPropertiesFromObject(&config, &object, QStringLiteral("UI"));
    QCOMPARE(list.size(), 1);
    // The values after the id.
    QCOMPARE(dump(list.first()), "Entity[id=" + object.id().toString() + expected);
}

QTEST_GUILESS_MAIN(tst_ExportableProperty)

#include "tst_exportableproperty.moc"
