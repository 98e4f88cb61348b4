/*
 * Checks the URLs composed for GitLab requests: issue and label listings, forms that create or
 * edit an issue, and the project search. Most tests split a URL in two, comparing the path as text
 * and the query as decoded key=value items in the order sent. That order is part of the
 * expectation, so items are listed sorted by key. setQuery() is also tested directly on its
 * encoded output, since decoding alone would not show how characters were written.
 */
#include "tracking/issuerequestoptions.h"
#include "tracking/labelsrequestoptions.h"
#include "tracking/urlcomposer.h"

#include "gitlabstandin.h"

#include <QTest>

using namespace gitlab;

namespace {

const QString kBase = QStringLiteral("https://127.0.0.1/api/v4");

// Returns a fresh composer with the base set, so no test depends on state left by another.
UrlComposer composer()
{
    UrlComposer c;
    c.setBaseURL(QUrl(kBase));
    return c;
}

// Keys and values as a form decoder reads them, in wire order.
QStringList decoded(const QUrl &url)
{
    QStringList items;
    // The query is taken fully encoded, as it would be sent, so the form decoder is the only one
    // to decode it. The pairs stay a list rather than a map because edit forms repeat the key
    // "labels".
    const auto pairs = testsupport::RecordedRequest::decodeForm(url.query(QUrl::FullyEncoded).toUtf8());
    for (const auto &pair : pairs) {
        items.append(pair.first + QLatin1Char('=') + pair.second);
    }
    return items;
}

} // namespace

class tst_UrlComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void issueListing_data();
    void issueListing();
    void labelListing_data();
    void labelListing();
    void issueForms_data();
    void issueForms();
    void projectSearch();
    void composeUrlOutOfRange();
    void setQuery_data();
    void setQuery();
};

void tst_UrlComposer::issueListing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("items");

    // Null filters and an empty label list leave no item behind, while page and per_page are sent
    // even with default options.
    QTest::newRow("defaults") << 1 << QStringList() << QString() << QString() << QString()
                              << QStringList { "page=1", "per_page=80" };
    // Pages count from 1; zero and negative numbers are raised to 1 instead of being sent.
    QTest::newRow("page 0 sent as 1") << 0 << QStringList() << QString() << QString() << QString()
                                      << QStringList { "page=1", "per_page=80" };
    QTest::newRow("page -3 sent as 1") << -3 << QStringList() << QString() << QString() << QString()
                                       << QStringList { "page=1", "per_page=80" };
    QTest::newRow("page 5") << 5 << QStringList() << QString() << QString() << QString()
                            << QStringList { "page=5", "per_page=80" };
    QTest::newRow("labels joined into one item")
            << 1 << QStringList { "requirement", "test" } << QString() << QString() << QString()
            << QStringList { "labels=requirement,test", "page=1", "per_page=80" };
    QTest::newRow("filters without user names")
            << 1 << QStringList { "requirement" } << "all" << "opened" << QString()
            << QStringList { "labels=requirement", "page=1", "per_page=80", "scope=all", "state=opened" };
    // The items follow key order, not the order in which options are set: author_username, page,
    // per_page, state.
    QTest::newRow("author sorts first") << 2 << QStringList() << QString() << "closed" << "kim"
                                        << QStringList { "author_username=kim", "page=2", "per_page=80",
                                               "state=closed" };
}

void tst_UrlComposer::issueListing()
{
    QFETCH(int, page);
    QFETCH(QStringList, labels);
    QFETCH(QString, scope);
    QFETCH(QString, state);
    QFETCH(QString, author);
    QFETCH(QStringList, items);

    IssueRequestOptions options;
    options.projectID = 7;
    options.page = page;
    options.labels = labels;
    options.scope = scope;
    options.state = state;
    options.authorUsername = author;
    options.iids = { 3, 4 }; // never sent

    const QUrl url = composer().composeGetIssuesUrl(options.projectID, options);
    // Removing the query leaves scheme, host and path, which shows that the project number 7 went
    // into the path.
    QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), kBase + "/projects/7/issues");
    QCOMPARE(decoded(url), items);
}

void tst_UrlComposer::labelListing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("withCounts");
    QTest::addColumn<QStringList>("items");

    // Unlike the issue listing, no per_page is sent here. with_counts appears only when it is
    // true, although setQuery() itself would write false as text.
    QTest::newRow("defaults, no page size") << 1 << QString() << false << QStringList { "page=1" };
    QTest::newRow("page below 1") << 0 << QString() << false << QStringList { "page=1" };
    QTest::newRow("with counts") << 3 << QString() << true << QStringList { "page=3", "with_counts=true" };
    QTest::newRow("search and counts") << 1 << "bug" << true
                                       << QStringList { "page=1", "search=bug", "with_counts=true" };
}

void tst_UrlComposer::labelListing()
{
    QFETCH(int, page);
    QFETCH(QString, search);
    QFETCH(bool, withCounts);
    QFETCH(QStringList, items);

    LabelsRequestOptions options;
    options.projectID = 12;
    options.page = page;
    options.search = search;
    options.withCounts = withCounts;

    const QUrl url = composer().composeProjectLabelsUrl(options);
    QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), kBase + "/projects/12/labels");
    QCOMPARE(decoded(url), items);
}

void tst_UrlComposer::issueForms_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("items");

    // The URLs are composed while the table is filled, so a row carries a finished QUrl and
    // issueForms() only compares.
    const UrlComposer c = composer();
    // The project number is sent both in the path and as "id". The null description, the null
    // assignee and the empty label list are left out.
    QTest::newRow("create, title only") << c.composeCreateIssueUrl(3, "T", QString(), {}, QString())
                                        << "/projects/3/issues" << QStringList { "id=3", "title=T" };
    QTest::newRow("create, assignee") << c.composeCreateIssueUrl(3, "T", QString(), {}, "5") << "/projects/3/issues"
                                      << QStringList { "assignee_id=5", "id=3", "title=T" };
    // Creating joins the labels with commas into one item, and the blank inside "b c" survives.
    // Editing, further down, repeats the key for each label instead.
    QTest::newRow("create, labels joined")
            << c.composeCreateIssueUrl(3, "T", "D", { "a", "b c" }, QString()) << "/projects/3/issues"
            << QStringList { "description=D", "id=3", "labels=a,b c", "title=T" };
    // Null texts mean "leave as it is": only the two numbers are sent, so an edit cannot blank a
    // field by accident.
    QTest::newRow("edit, nothing to change") << c.composeEditIssueUrl(3, 12, QString(), QString(), QString(), QString(),
            {}) << "/projects/3/issues/12" << QStringList { "id=3", "issue_iid=12" };
    QTest::newRow("edit, labels repeated")
            << c.composeEditIssueUrl(3, 12, QString(), QString(), QString(), "close", { "x", "y" })
            << "/projects/3/issues/12"
            << QStringList { "id=3", "issue_iid=12", "labels=x", "labels=y", "state_event=close" };
    // Shows the argument order: title, description, assignee, state event, labels. The assignee
    // key is "assignee_ids" here but "assignee_id" when creating.
    QTest::newRow("edit, every field") << c.composeEditIssueUrl(3, 12, "T", "D", "9", "reopen", { "x" })
                                       << "/projects/3/issues/12"
                                       << QStringList { "assignee_ids=9", "description=D", "id=3", "issue_iid=12",
                                              "labels=x", "state_event=reopen", "title=T" };
    // The path is built from a template with %1 and %2. Project 1 and issue 2 must fill that
    // template only, never the same placeholders typed in a title.
    QTest::newRow("edit, placeholders in texts stay") << c.composeEditIssueUrl(1, 2, "%1 %2", QString(), QString(),
            QString(), {}) << "/projects/1/issues/2" << QStringList { "id=1", "issue_iid=2", "title=%1 %2" };
}

void tst_UrlComposer::issueForms()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QFETCH(QStringList, items);

    QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), kBase + path);
    QCOMPARE(decoded(url), items);
}

void tst_UrlComposer::projectSearch()
{
    const UrlComposer c = composer();
    const QUrl empty = c.composeProjectUrl(QString());
    QCOMPARE(empty.toString(), kBase + "/projects");
    // An empty search text must leave no query at all, not even a bare question mark.
    QVERIFY(!empty.hasQuery());

    QCOMPARE(decoded(c.composeProjectUrl("my project")), QStringList { "search=my project" });
    QCOMPARE(decoded(c.composeProjectUrl("p", 4)), (QStringList { "page=4", "search=p" }));
    // Page 1 is the default and is not written, whereas both listings above send page=1.
    QCOMPARE(c.composeProjectUrl("p", 1), c.composeProjectUrl("p"));
}

void tst_UrlComposer::composeUrlOutOfRange()
{
    const UrlComposer c = composer();
    // A value that names no URL type yields the base address without a path.
    QCOMPARE(c.composeUrl(static_cast<UrlComposer::UrlTypes>(5)), kBase);
    QCOMPARE(c.composeUrl(static_cast<UrlComposer::UrlTypes>(-1)), kBase);
    // composeUrl() returns the raw template; the project and issue numbers are filled in by the
    // calls that compose whole URLs.
    QCOMPARE(c.composeUrl(UrlComposer::EditIssue), kBase + "/projects/%1/issues/%2");
    // Without a base URL only the path remains.
    QCOMPARE(UrlComposer().composeUrl(UrlComposer::Project), QStringLiteral("/projects"));
}

void tst_UrlComposer::setQuery_data()
{
    QTest::addColumn<QVariantMap>("items");
    QTest::addColumn<QString>("encoded");

    // QVariantMap sorts its keys by code unit, so the capital B comes before the small a.
    QTest::newRow("code-unit key order") << QVariantMap { { "b", "2" }, { "B", "1" }, { "a", "3" } } << "B=1&a=3&b=2";
    QTest::newRow("empty texts and lists dropped")
            << QVariantMap { { "e", QString() }, { "l", QStringList() }, { "x", "1" } } << "x=1";
    // Only a wholly empty list is dropped. An empty entry inside a list is kept as "k=", and
    // entries are not sorted.
    QTest::newRow("list keeps its order") << QVariantMap { { "k", QStringList { "z", "", "a" } } } << "k=z&k=&k=a";
    // false is a value, not an empty one, so it is sent.
    QTest::newRow("int and bool as text")
            << QVariantMap { { "i", 42 }, { "t", true }, { "f", false } } << "f=false&i=42&t=true";
    // A QPoint does not convert to a string, so its key is left out rather than sent with an empty
    // value.
    QTest::newRow("value without text form dropped")
            << QVariantMap { { "p", QVariant::fromValue(QPoint(1, 2)) }, { "q", "v" } } << "q=v";
    // A form decoder reads a bare plus as a blank, so "C++" must go out as C%2B%2B. The typed text
    // %2B becomes %252B and decodes to %2B again, not to a plus.
    QTest::newRow("plus, ampersand, equals and percent encoded")
            << QVariantMap { { "title", "C++ a&b=c 50% %2B" } } << "title=C%2B%2B%20a%26b%3Dc%2050%25%20%252B";
    QTest::newRow("non-ASCII as UTF-8") << QVariantMap { { "t", QString::fromUtf8("Grüße") } } << "t=Gr%C3%BC%C3%9Fe";
}

void tst_UrlComposer::setQuery()
{
    QFETCH(QVariantMap, items);
    QFETCH(QString, encoded);

    const QUrlQuery query = UrlComposer::setQuery(items);
    QCOMPARE(query.toString(QUrl::FullyEncoded), encoded);
    // What a form decoder makes of it is the original text.
    const auto pairs = testsupport::RecordedRequest::decodeForm(encoded.toUtf8());
    for (const auto &pair : pairs) {
        const QVariant value = items.value(pair.first);
        // A list is sent as several pairs with the same key, so one pair cannot be compared with
        // the whole value. Dropped items do not occur among the pairs and are not looked at here.
        if (value.userType() != QMetaType::QStringList) {
            QCOMPARE(pair.second, value.toString());
        }
    }
}

QTEST_GUILESS_MAIN(tst_UrlComposer)
#include "tst_urlcomposer.moc"
