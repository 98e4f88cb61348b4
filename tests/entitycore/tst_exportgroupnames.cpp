/*
 * Checks which names ExportGroupNames takes to be in an export group, given the attribute
 * definitions of a configuration. While a Scope is open, answers are remembered, so later changes
 * to the definitions go unnoticed until the last open Scope is closed. The tests make this visible
 * by renaming definitions between two lookups, and by asking about several groups and
 * configurations inside one Scope.
 */
#include "entitycore/exportgroupnames.h"
#include "entitycore/propertytemplate.h"
#include "testdefinitions.h"

#include <QObject>
#include <QTest>

using shared::ExportGroupNames;
using testsupport::TestConfig;

namespace {

// "zoom" is defined twice, once in group UI and once without a group, and "Lower::value" differs
// from UI only in case; the rows below depend on both.
const QString kDefinitions = QStringLiteral(R"(<Attrs version="1.0">
    <Attr name="name"/>
    <Attr name="Korvo::coordinates" type="property" export="UI"/>
    <Attr name="zoom" export="UI"/>
    <Attr name="Lower::value" type="property" export="ui"/>
    <Attr name="Other::value" type="property" export="Other"/>
    <Attr name="zoom"/>
</Attrs>)");

// Changes the definitions in place through the pointers the configuration hands out, so the same
// configuration then gives a different answer if it is read again. Every match is renamed, which
// covers both "zoom" entries.
void rename(TestConfig &config, const QString &from, const QString &to)
{
    const QList<shared::PropertyTemplate *> definitions = config.propertyTemplatesForObject(nullptr);
    for (shared::PropertyTemplate *definition : definitions) {
        if (definition->name() == from) {
            definition->setName(to);
        }
    }
}

} // namespace

class tst_ExportGroupNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void scopeForgetsWhenClosed();
    void scopeKeepsSetsAndGroupsApart();
};

void tst_ExportGroupNames::names_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("contained");

    QTest::newRow("name of the group") << "UI" << "Korvo::coordinates" << true;
    // One definition in the group is enough; the namesake without a group does not cancel it.
    QTest::newRow("one of two namesakes in the group") << "UI" << "zoom" << true;
    QTest::newRow("name of another group") << "UI" << "Other::value" << false;
    QTest::newRow("group compared exactly") << "UI" << "Lower::value" << false;
    QTest::newRow("name without a group") << "UI" << "name" << false;
    QTest::newRow("name without a definition") << "UI" << "Korvo::InnerCoordinates" << false;
    QTest::newRow("name compared exactly") << "UI" << "korvo::coordinates" << false;
    // An empty group name stands for any group, but the definition must still have one, as the
    // next row shows.
    QTest::newRow("any group: a group's name") << "" << "Other::value" << true;
    QTest::newRow("any group: name without a group") << "" << "name" << false;
}

void tst_ExportGroupNames::names()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(bool, contained);

    TestConfig config(kDefinitions);
    // Asked once without a scope and once within one: remembering must not change the answer.
    QCOMPARE(ExportGroupNames(config, group).contains(name), contained);
    const ExportGroupNames::Scope scope;
    QCOMPARE(ExportGroupNames(config, group).contains(name), contained);
}

void tst_ExportGroupNames::scopeForgetsWhenClosed()
{
    TestConfig config(kDefinitions);
    {
        const ExportGroupNames::Scope outer;
        // This lookup is what fills the memory; without it the check after the renaming would read
        // the new names.
        QVERIFY(ExportGroupNames(config, QStringLiteral("UI")).contains(QStringLiteral("zoom")));
        {
            const ExportGroupNames::Scope inner;
        }
        // Closing a nested scope keeps what the outer one knows.
        rename(config, QStringLiteral("zoom"), QStringLiteral("scale"));
        // The definitions now say "scale", so finding "zoom" proves that the remembered answer was
        // used.
        QVERIFY(ExportGroupNames(config, QStringLiteral("UI")).contains(QStringLiteral("zoom")));
    }
    // Once the last scope is closed the definitions are read again.
    const ExportGroupNames::Scope next;
    const ExportGroupNames names(config, QStringLiteral("UI"));
    QVERIFY(names.contains(QStringLiteral("scale")));
    QVERIFY(!names.contains(QStringLiteral("zoom")));
}

void tst_ExportGroupNames::scopeKeepsSetsAndGroupsApart()
{
    TestConfig config(kDefinitions);
    TestConfig other(QStringLiteral(R"(<Attrs version="1.0"><Attr name="width" export="UI"/></Attrs>)"));
    // One scope spans all the lookups, so an answer stored for one group or configuration would
    // show up if it were returned for another.
    const ExportGroupNames::Scope scope;
    QVERIFY(ExportGroupNames(config, QStringLiteral("UI")).contains(QStringLiteral("zoom")));
    QVERIFY(!ExportGroupNames(config, QStringLiteral("Other")).contains(QStringLiteral("zoom")));
    QVERIFY(ExportGroupNames(config, QStringLiteral("Other")).contains(QStringLiteral("Other::value")));
    // The empty group gets an answer of its own as well: "name" is defined but has no group.
    QVERIFY(!ExportGroupNames(config, QString()).contains(QStringLiteral("name")));
    QVERIFY(ExportGroupNames(other, QStringLiteral("UI")).contains(QStringLiteral("width")));
    // The second configuration defines only "width"; "zoom" could come only from what was
    // remembered for the first.
    QVERIFY(!ExportGroupNames(other, QStringLiteral("UI")).contains(QStringLiteral("zoom")));
}

QTEST_GUILESS_MAIN(tst_ExportGroupNames)

#include "tst_exportgroupnames.moc"
