/*
 * Checks ErrorHub, a channel with static functions in front of one shared QObject. Reports enter
 * through addError, which fills in missing parts, stores the item and announces it with
 * errorAdded; clearErrors and clearFileErrors remove items and announce that with cleared and
 * clearedFile. The tests share the hub's list and current file, so init() resets both before each
 * test function and each data row. Signal spies and connections are made on the live hub, and
 * lambdas that capture locals are disconnected before the test ends.
 */
#include "entitycore/errorhub.h"

#include <QSignalSpy>
#include <QTest>

using shared::ErrorHub;
using shared::ErrorItem;

// The channel is process-wide, so this executable is its only user; every test but the
// first starts from an empty list and no current file.
class tst_ErrorHub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstReportCreatesTheHub();
    void init();
    void fillIns_data();
    void fillIns();
    void descriptionsInArrivalOrder();
    void clearFileErrors();
    void clearErrors();
    void receiverReportingAgain();
};

// The report comes before instance() is asked for; afterwards two calls yield the same hub. The
// empty description has become "Unknown error", while the given type is kept.
void tst_ErrorHub::firstReportCreatesTheHub()
{
    ErrorHub::addError(ErrorItem::Warning, QString(), QString(), -1);

    ErrorHub *hub = ErrorHub::instance();
    QVERIFY(hub);
    QCOMPARE(ErrorHub::instance(), hub);
    // Without a parent, no other QObject deletes the hub along with its children.
    QVERIFY(!hub->parent());
    QCOMPARE(ErrorHub::errors().size(), 1);
    QCOMPARE(ErrorHub::errors().first().description, QStringLiteral("Unknown error"));
    QCOMPARE(ErrorHub::errors().first().type, ErrorItem::Warning);
    // The lookup by name works only if the type is registered under its full name, which queued
    // connections rely on for signal arguments.
    QCOMPARE(QMetaType::type("shared::ErrorItem"), qMetaTypeId<ErrorItem>());

    const ErrorItem item;
    QCOMPARE(item.type, ErrorItem::Error);
    QCOMPARE(item.line, -1);
}

void tst_ErrorHub::init()
{
    // Both calls are needed, as each resets only its own part of the state. A failed check returns
    // from a test at once, so resetting at the end of a test would not be enough.
    ErrorHub::clearCurrentFile();
    ErrorHub::clearErrors();
}

void tst_ErrorHub::fillIns_data()
{
    QTest::addColumn<QString>("currentFile");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedDescription");
    QTest::addColumn<QString>("expectedFile");

    QTest::newRow("nothing given, no current file")
            << QString() << QString() << QString() << "Unknown error" << QString();
    // The report names no file, so it gets the current one: "bad" with an empty name becomes "bad"
    // in /in/a.xml.
    QTest::newRow("current file fills in") << "/in/a.xml" << "bad" << QString() << "bad" << "/in/a.xml";
    QTest::newRow("own file name wins") << "/in/a.xml" << "bad" << "/in/b.xml" << "bad" << "/in/b.xml";
    // Only an empty description is replaced; two spaces are neither trimmed nor treated as
    // missing.
    QTest::newRow("blank description kept") << QString() << "  " << QString() << "  " << QString();
}

void tst_ErrorHub::fillIns()
{
    QFETCH(QString, currentFile);
    QFETCH(QString, description);
    QFETCH(QString, fileName);
    QFETCH(QString, expectedDescription);
    QFETCH(QString, expectedFile);

    if (!currentFile.isEmpty()) {
        ErrorHub::setCurrentFile(currentFile);
    }
    // The spy has to exist before the report, since it records only signals sent after its
    // creation.
    QSignalSpy added(ErrorHub::instance(), &ErrorHub::errorAdded);

    ErrorHub::addError(ErrorItem::Error, description, fileName, 7);

    QCOMPARE(ErrorHub::errors().size(), 1);
    const ErrorItem item = ErrorHub::errors().first();
    QCOMPARE(item.type, ErrorItem::Error);
    QCOMPARE(item.description, expectedDescription);
    QCOMPARE(item.fileName, expectedFile);
    QCOMPARE(item.line, 7);
    QCOMPARE(added.count(), 1);
    // The signal carries the completed item, not the raw arguments, so receivers see the same text
    // and file as the stored list.
    const auto announced = added.first().first().value<ErrorItem>();
    QCOMPARE(announced.description, expectedDescription);
    QCOMPARE(announced.fileName, expectedFile);

    // Clearing the items leaves the current file; clearing the file ends the fill-in.
    ErrorHub::clearErrors();
    ErrorHub::addError(ErrorItem::Warning, "again", QString(), -1);
    // In rows without a current file both sides are empty.
    QCOMPARE(ErrorHub::errors().last().fileName, currentFile);
    ErrorHub::clearCurrentFile();
    ErrorHub::addError(ErrorItem::Warning, "after", QString(), -1);
    QVERIFY(ErrorHub::errors().last().fileName.isEmpty());
}

void tst_ErrorHub::descriptionsInArrivalOrder()
{
    QVERIFY(!ErrorHub::hasErrors());
    ErrorHub::addError(ErrorItem::Warning, "A", "f.xml", -1);
    QVERIFY(ErrorHub::hasErrors()); // warnings count
    ErrorHub::addError(ErrorItem::Error, "B", QString(), 3);
    ErrorHub::addError(ErrorItem::Warning, "C", QString(), -1);

    // The texts come back alone, without type, file name or line, and warnings and errors are not
    // sorted apart.
    QCOMPARE(ErrorHub::errorDescriptions(), QStringList({ "A", "B", "C" }));
}

void tst_ErrorHub::clearFileErrors()
{
    // The four items cover two names that differ only in the case of one letter, one item without
    // a file, and two matches that are not neighbours.
    ErrorHub::addError(ErrorItem::Error, "one", "/x/Scheme.json", -1);
    ErrorHub::addError(ErrorItem::Error, "two", "/x/scheme.json", -1);
    ErrorHub::addError(ErrorItem::Error, "three", QString(), -1);
    ErrorHub::addError(ErrorItem::Error, "four", "/x/Scheme.json", -1);
    QSignalSpy clearedFile(ErrorHub::instance(), &ErrorHub::clearedFile);
    // receivers read the list as it stands after the removal
    QList<QStringList> seenOnSignal;
    const auto connection = connect(ErrorHub::instance(), &ErrorHub::clearedFile, this,
            [&seenOnSignal]() { seenOnSignal.append(ErrorHub::errorDescriptions()); });

    // A name without a match removes nothing, yet the signal is still sent with the name that was
    // asked for.
    ErrorHub::clearFileErrors("/x/none.json");
    QCOMPARE(ErrorHub::errorDescriptions(), QStringList({ "one", "two", "three", "four" }));
    QCOMPARE(clearedFile.count(), 1);
    QCOMPARE(clearedFile.at(0).at(0).toString(), QStringLiteral("/x/none.json"));

    // exact, case-sensitive names only
    ErrorHub::clearFileErrors("/x/Scheme.json");
    // Both "one" and "four" go, so the removal does not stop at the first match, and the rest keep
    // their order.
    QCOMPARE(ErrorHub::errorDescriptions(), QStringList({ "two", "three" }));

    // An empty name is no wildcard: it matches just the items without a file, here "three".
    ErrorHub::clearFileErrors(QString());
    QCOMPARE(ErrorHub::errorDescriptions(), QStringList({ "two" }));
    QCOMPARE(clearedFile.count(), 3);

    // The lambda refers to a local list, while the context object lives on after this function, so
    // the connection must be cut here.
    disconnect(connection);
    QCOMPARE(seenOnSignal, QList<QStringList>({ { "one", "two", "three", "four" }, { "two", "three" }, { "two" } }));
}

void tst_ErrorHub::clearErrors()
{
    QSignalSpy cleared(ErrorHub::instance(), &ErrorHub::cleared);
    // The list is already empty after init(), and cleared is sent all the same.
    ErrorHub::clearErrors();
    QCOMPARE(cleared.count(), 1);
    QVERIFY(!ErrorHub::hasErrors());

    ErrorHub::addError(ErrorItem::Error, "x", QString(), -1);
    // Starts as false, so the check below also fails if the receiver is never called.
    bool emptyOnSignal = false;
    const auto connection = connect(ErrorHub::instance(), &ErrorHub::cleared, this,
            [&emptyOnSignal]() { emptyOnSignal = !ErrorHub::hasErrors(); });
    ErrorHub::clearErrors();
    disconnect(connection);
    QCOMPARE(cleared.count(), 2);
    QVERIFY(ErrorHub::errors().isEmpty());
    QVERIFY(emptyOnSignal); // announced after the items are gone
}

void tst_ErrorHub::receiverReportingAgain()
{
    // Every receiver gets the item it was told about, even when an earlier one reports or clears.
    QStringList seen;
    // Receivers run in the order they were connected, so this one changes the list before the
    // second one hears of "outer". The test on the description ends the recursion: without it
    // "inner" would trigger another report, and so on without end.
    auto first = connect(ErrorHub::instance(), &ErrorHub::errorAdded, this, [](const ErrorItem &item) {
        if (item.description == QLatin1String("outer")) {
            ErrorHub::clearErrors();
            ErrorHub::addError(ErrorItem::Warning, "inner", QString(), -1);
        }
    });
    auto second = connect(ErrorHub::instance(), &ErrorHub::errorAdded, this,
            [&seen](const ErrorItem &item) { seen.append(item.description); });

    ErrorHub::addError(ErrorItem::Error, "outer", QString(), -1);
    disconnect(first);
    disconnect(second);

    // The nested report is delivered in full before the outer one goes on: the second receiver
    // gets "inner" first, then "outer", although "outer" has already left the list. Only "inner",
    // added after the clearing, remains stored.
    QCOMPARE(seen, QStringList({ "inner", "outer" }));
    QCOMPARE(ErrorHub::errorDescriptions(), QStringList({ "inner" }));
}

QTEST_GUILESS_MAIN(tst_ErrorHub)

#include "tst_errorhub.moc"
