#include "toolrun.h"

#include "filecontent.h"

#include <QTest>

using testsupport::readAll;
using namespace toolrun;

// The tool on a user's everyday job: an updated copy merged back, the same merge run again, the
// run's lines kept in a log.
class tst_FendrillDay : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void oneLogInOrder();
    void unplacedCopyMergedAgain_data();
    void unplacedCopyMergedAgain();
};

void tst_FendrillDay::oneLogInOrder()
{
    // Given the examples, whose merge dissolves a group
    copyExamples();

    // When the run's two channels go into one log, as a script or a terminal multiplexer keeps it
    const Run result = run({ QStringLiteral("-c"), QStringLiteral("exec \"$0\" target.xml source.xml 2>&1"), kTool },
            QString(), QStringLiteral("/bin/sh"));

    // Then what the merge could not keep comes after the success, not before it
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out,
            QByteArray(
                    "Merging successful!\n"
                    "Connection group 'commands' between 'Controller' and 'Actuator' dissolved - Reason: Actuator has "
                    "no interfaces in the group; its connections stay\n"));
}

void tst_FendrillDay::unplacedCopyMergedAgain_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("newInterface");

    QTest::newRow("function") << "unplaced_function_with_new_interface.xml"
                              << QByteArray("{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000111}");
    QTest::newRow("function type with an instance")
            << "unplaced_type_with_new_interface.xml" << QByteArray("{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000101}");
}

void tst_FendrillDay::unplacedCopyMergedAgain()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, newInterface);

    // Given the examples and an updated copy of one function, saved without a layout, with an
    // interface the target's function does not have
    copyExamples();
    const QString source = QFINDTESTDATA(QStringLiteral("data/") + fixture);
    QVERIFY(!source.isEmpty());

    // When it is merged, and merged again into the result
    const Run first = run({ QStringLiteral("target.xml"), source });
    QCOMPARE(first.exitCode, 0);
    const QByteArray view = readAll(path(QStringLiteral("target.xml")));
    const QByteArray layout = readAll(path(QStringLiteral("interfaceview.ui.xml")));
    const Run second = run({ QStringLiteral("target.xml"), source });

    // Then the new interface stands on the border of the replaced function's box from the first
    // run on, and the second run writes the same bytes
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("target.xml"))), view);
    QCOMPARE(readAll(path(QStringLiteral("interfaceview.ui.xml"))), layout);
    QVERIFY(layout.contains("<Entity id=\"" + newInterface + "\">\n        <Korvo coordinates="));
}

QTEST_GUILESS_MAIN(tst_FendrillDay)

#include "tst_fendrillday.moc"
