/*
 * Checks how issue and label records are built from JSON objects: which members are taken over,
 * and what a missing, mistyped or out-of-range value turns into. Most tests are pairs: Qt Test
 * runs the slot ending in _data first to fill a table, then runs its partner once per row. The
 * JSON text goes through one small parsing helper and straight into a record, so the tests share
 * no state and need no server. The last test sends lists of both records through signals, one of
 * them over a queued connection.
 */
#include "tracking/issue.h"
#include "tracking/label.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace gitlab;

namespace {

// Text that does not parse gives a null document and so an empty object. A typo in a JSON literal
// therefore shows up as default values in the record, not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Exists to have signals that carry lists of records. The parameter types are written with their
// namespace because moc stores type names as text, and that text has to match the registered type.
class RecordSender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void issues(const QList<gitlab::Issue> &issues);
    void labels(const QList<gitlab::Label> &labels);
};

class tst_GitlabRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyObjects();
    void issueMembers();
    void issueIds_data();
    void issueIds();
    void issueDates_data();
    void issueDates();
    void issuePeople_data();
    void issuePeople();
    void labelMembers_data();
    void labelMembers();
    void queuedSignals();
};

void tst_GitlabRecords::emptyObjects()
{
    // The braces matter: with round brackets this line would declare a function that returns an
    // Issue.
    const Issue issue { QJsonObject() };
    QCOMPARE(issue.id, 0);
    QCOMPARE(issue.iid, 0);
    QCOMPARE(issue.userNotesCount, 0);
    QVERIFY(issue.title.isEmpty() && issue.description.isEmpty() && issue.author.isEmpty());
    QVERIFY(issue.assignee.isEmpty() && issue.state.isEmpty() && issue.issueType.isEmpty());
    QVERIFY(issue.labels.isEmpty());
    QVERIFY(issue.webUrl.isEmpty());
    QVERIFY(!issue.createdAt.isValid());
    QVERIFY(!issue.updatedAt.isValid());

    const Label label { QJsonObject() };
    QCOMPARE(label.id, 0);
    QVERIFY(label.name.isEmpty() && label.description.isEmpty());
    QVERIFY(!label.color.isValid());
}

void tst_GitlabRecords::issueMembers()
{
    const Issue issue(object(R"({
        "id": 501, "iid": 7, "project_id": 3,
        "title": "C++ a&b=c", "description": "line 1\nline 2", "state": "opened",
        "state_event": "close", "issue_type": "issue", "user_notes_count": 4,
        "web_url": "https://127.0.0.1/group/project/-/issues/7",
        "labels": ["requirement", 5, "", "test", null, ["x"]],
        "author": {"name": "Kim Doe", "username": "kim"}, "assignee": null
    })"));
    QCOMPARE(issue.id, 501);
    QCOMPARE(issue.iid, 7);
    QCOMPARE(issue.title, QStringLiteral("C++ a&b=c"));
    QCOMPARE(issue.description, QStringLiteral("line 1\nline 2"));
    QCOMPARE(issue.state, QStringLiteral("opened"));
    // The input does contain a state_event, "close", so the empty member shows that it is ignored,
    // not that it was absent.
    QVERIFY2(issue.stateEvent.isEmpty(), "never read from the server");
    QCOMPARE(issue.issueType, QStringLiteral("issue"));
    QCOMPARE(issue.userNotesCount, 4);
    QCOMPARE(issue.webUrl, QUrl("https://127.0.0.1/group/project/-/issues/7"));
    // Only non-empty strings survive, in their order: 5, "", null and the nested array are dropped
    // from the six entries.
    QCOMPARE(issue.labels, (QStringList { "requirement", "test" }));
    // The display name is taken, not the username beside it.
    QCOMPARE(issue.author, QStringLiteral("Kim Doe"));
    QVERIFY(issue.assignee.isEmpty());
}

void tst_GitlabRecords::issueIds_data()
{
    QTest::addColumn<QString>("iid");
    QTest::addColumn<int>("expected");

    // JSON has a single number type, so 7.0 counts as the integer 7, while 7.5 in the next row has
    // no integer value and falls back to 0.
    QTest::newRow("integral number written with a fraction") << "7.0" << 7;
    QTest::newRow("fractional number") << "7.5" << 0;
    QTest::newRow("number in a string") << "\"7\"" << 0;
    QTest::newRow("null") << "null" << 0;
    QTest::newRow("negative") << "-12" << -12;
    // 4294967303 is 2^32 + 7, so cutting it to 32 bits leaves 7.
    QTest::newRow("64-bit keeps its low 32 bits") << "4294967303" << 7;
    // 4294967295 is 2^32 - 1, which has all 32 low bits set and reads as -1 in a signed int.
    QTest::newRow("low 32 bits read as signed") << "4294967295" << -1;
    QTest::newRow("beyond 64 bits") << "1e30" << 0;
}

void tst_GitlabRecords::issueIds()
{
    QFETCH(QString, iid);
    QFETCH(int, expected);

    // The row's text is inserted without quotes, so the row itself decides the JSON type: 7.5
    // stays a number and "7" brings its own quotes. Both places marked %1 get the same text, so id
    // and iid have to follow the same conversion.
    const Issue issue(object(QStringLiteral(R"({"iid": %1, "id": %1, "user_notes_count": 3})").arg(iid).toUtf8()));
    QCOMPARE(issue.iid, expected);
    QCOMPARE(issue.id, expected);
}

void tst_GitlabRecords::issueDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("milliseconds, UTC designator")
            << "2024-05-06T07:08:09.123Z" << QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
    // 09:08:09.500 at two hours ahead of UTC is 07:08:09.500 in UTC.
    QTest::newRow("offset") << "2024-05-06T09:08:09.500+02:00"
                            << QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500), Qt::UTC);
    QTest::newRow("no fraction") << "2024-05-06T07:08:09Z" << QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    QTest::newRow("not a date") << "yesterday" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void tst_GitlabRecords::issueDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    const Issue issue(QJsonObject { { "created_at", text }, { "updated_at", text } });
    QCOMPARE(issue.createdAt.isValid(), expected.isValid());
    QCOMPARE(issue.updatedAt.isValid(), expected.isValid());
    // For unreadable text the check ends with validity. Valid dates are converted to UTC first, so
    // the expected value can be given in UTC whatever offset the text had.
    if (expected.isValid()) {
        QCOMPARE(issue.createdAt.toUTC(), expected);
        QCOMPARE(issue.createdAt.toUTC().time().msec(), expected.time().msec());
    }
}

void tst_GitlabRecords::issuePeople_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("assignee");

    QTest::newRow("both named") << R"({"author": {"name": "A"}, "assignee": {"name": "B"}})" << "A" << "B";
    // A username does not stand in for a missing name, and a missing assignee gives the same empty
    // text as a null one.
    QTest::newRow("author without name") << R"({"author": {"username": "a"}})" << "" << "";
    QTest::newRow("assignee null") << R"({"author": {"name": "A"}, "assignee": null})" << "A" << "";
    QTest::newRow("person given as text") << R"({"author": "A"})" << "" << "";
}

void tst_GitlabRecords::issuePeople()
{
    QFETCH(QString, json);
    QFETCH(QString, author);
    QFETCH(QString, assignee);

    const Issue issue(object(json.toUtf8()));
    QCOMPARE(issue.author, author);
    QCOMPARE(issue.assignee, assignee);
}

void tst_GitlabRecords::labelMembers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("color");

    QTest::newRow("hex colour opaque") << R"({"id": 4, "name": "bug", "color": "#d9534f"})" << 4 << "bug"
                                       << QColor(0xd9, 0x53, 0x4f);
    QTest::newRow("named colour") << R"({"id": 5, "name": "x", "color": "red"})" << 5 << "x" << QColor(Qt::red);
    QTest::newRow("no colour") << R"({"id": 6, "name": "y"})" << 6 << "y" << QColor();
    // Two fallbacks in one row: the missing id becomes 0 and the unreadable colour an invalid
    // QColor.
    QTest::newRow("no colour by that name") << R"({"name": "z", "color": "#nothex"})" << 0 << "z" << QColor();
    // Unlike the ids of an issue, a label id beyond the int range is not cut to its low 32 bits:
    // the same number gives 7 there and 0 here.
    QTest::newRow("id too large for an int") << R"({"id": 4294967303})" << 0 << "" << QColor();
}

void tst_GitlabRecords::labelMembers()
{
    QFETCH(QString, json);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QColor, color);

    const Label label(object(json.toUtf8()));
    QCOMPARE(label.id, id);
    QCOMPARE(label.name, name);
    QCOMPARE(label.color.isValid(), color.isValid());
    if (color.isValid()) {
        QCOMPARE(label.color, color);
        QCOMPARE(label.color.alpha(), 255);
    }
}

void tst_GitlabRecords::queuedSignals()
{
    // A queued connection copies its arguments into an event, and QSignalSpy stores them as
    // QVariant. Both need the list types to be known to the meta-type system, so the registration
    // comes before the connections.
    qRegisterMetaType<QList<gitlab::Issue>>();
    qRegisterMetaType<QList<gitlab::Label>>();
    RecordSender sender;
    QList<Issue> received;
    // The lambda runs only when the event loop does, which QTRY_COMPARE below takes care of. It
    // writes to a local variable, so this function must not return before the delivery.
    connect(
            &sender, &RecordSender::issues, this, [&](const QList<Issue> &issues) { received = issues; },
            Qt::QueuedConnection);
    QSignalSpy labelSpy(&sender, &RecordSender::labels);

    // The list passed here is a temporary that is gone before the queued lambda runs; what arrives
    // is the copy made by the connection.
    Q_EMIT sender.issues({ Issue(object(R"({"iid": 3, "title": "t"})")) });
    Q_EMIT sender.labels({ Label(object(R"({"name": "l"})")) });
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().title, QStringLiteral("t"));
    // The spy is called directly during the emission, so no waiting is needed. The first first()
    // picks the emission, the second its only argument, and the last one the label in the list.
    QCOMPARE(labelSpy.first().first().value<QList<Label>>().first().name, QStringLiteral("l"));
}

// The moc output is included below because classes with Q_OBJECT are defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(tst_GitlabRecords)
#include "tst_gitlabrecords.moc"
