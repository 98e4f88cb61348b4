/*
 * Drives the reviews panel through its own buttons, fields and table against a local HTTPS server
 * that plays GitLab, and checks what is shown, signalled and sent. A test builds a Panel, which
 * joins a manager, a model and a widget; refresh() enters URL and token and clicks the button, and
 * the answers reach the table, tag buttons and status label later through the event loop, hence
 * the QTRY waits. Dialogs run inside the click that opens them, so the code that answers one is
 * registered before that click. The server object is shared by the tests: init() refills it and
 * cleanup() drains its connections, while the accepted token is set once for the whole run.
 */
#include "tracking/addnewreviewdialog.h"
#include "tracking/issuedraft.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/reviewswidget.h"
#include "tracking/widgetbar.h"

#include "connectiondrain.h"
#include "httpsstandin.h"
#include "panelchecks.h"
#include "fades.h"
#include "sentinel.h"
#include "modalanswer.h"
#include "urlcatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

using reviews::AddNewReviewDialog;
using reviews::Review;
using reviews::ReviewsManager;
using reviews::ReviewsModelBase;
using reviews::ReviewsWidget;
using testsupport::GitlabStandIn;
using testsupport::RecordedRequest;
using testsupport::StandInReply;

namespace {

// The server accepts this token from initTestCase() on. Two tests also check that it does not turn
// up in the status tool tip, so it should stay a text that no error message could contain by
// chance.
const QString kToken = QStringLiteral("glpat-ReviewSecret55");
const QString kProjectUrl = QStringLiteral("https://127.0.0.1/team/alpha");
// This id shows up again in the request paths that the tests expect, as in
// /api/v4/projects/3/issues.
constexpr int kProject = 3;

// Makes a row without the server, for tests that fill the model by hand. Title and author are
// fixed by the id or constant, so tests tell rows apart by id, tags and link; without a link the
// URL is empty.
Review review(const QString &id, const QStringList &tags = {}, const QString &link = QString())
{
    Review r;
    r.id = id;
    r.title = QStringLiteral("Title of ") + id;
    r.author = QStringLiteral("Kim");
    r.tags = tags;
    r.issueLink = QUrl(link);
    return r;
}

// Stands in for a host that keeps tokens per server: it fills in the token when a URL is set.
class TokenFillingWidget : public ReviewsWidget
{
public:
    void setUrl(const QUrl &url) override
    {
        ReviewsWidget::setUrl(url);
        setToken(QStringLiteral("kept-for-") + url.host());
    }
};

// Ends an edit of a credential field as the user does: typed over, then Return.
void retype(QLineEdit *field, const QString &text)
{
    // With everything selected, the first typed character replaces the old text instead of adding
    // to it. Return then makes the field emit editingFinished, which setText() alone does not do.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Joins one manager, one model and one widget the way a host does. The widget type is a parameter
// so that a test can put in a subclass, as setUrlBeforeTokenIsRead() does with TokenFillingWidget.
template<typename Widget = ReviewsWidget>
struct Panel {
    Panel()
        : model(&manager)
    {
        widget.setManager(&manager);
        widget.setModel(&model);
        widget.resize(500, 500);
        // Mouse clicks are aimed at positions inside the table, so the widget must have a size and
        // be laid out before clickRow() can find a row.
        widget.show();
    }

    // The name and type must match an object in the form: findChild() gives null otherwise, and
    // the callers use the result straight away. Renaming a widget in the form therefore means
    // changing the names here too.
    template<typename T>
    T *child(const char *name) const
    {
        return widget.template findChild<T *>(QLatin1String(name));
    }
    QTableView *table() const { return child<QTableView>("allReviews"); }
    QList<QToolButton *> tagButtons() const
    {
        // A button released with deleteLater() remains a child until its delete event is handled.
        // Running those events first keeps buttons of tags that are already gone out of the
        // result, which matters to tests that count right after a new tag list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return widget.template findChild<tracecommon::WidgetBar *>()->template findChildren<QToolButton *>();
    }
    // Reads the ids from the model the view uses, not from the panel's source model, so the result
    // reflects the filters and the order on screen. Column 0 holds the id.
    QStringList shownIds() const
    {
        QStringList ids;
        for (int row = 0; row < table()->model()->rowCount(); ++row) {
            ids << table()->model()->index(row, 0).data().toString();
        }
        return ids;
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    // The row is counted as shown, after filtering. visualRect() answers in viewport coordinates,
    // so the click has to go to the viewport and not to the table itself.
    void clickRow(int row)
    {
        QTest::mouseClick(
                table()->viewport(), Qt::LeftButton, {}, table()->visualRect(table()->model()->index(row, 1)).center());
    }
    // The URL is set before the token because a URL on another host clears the token. The click
    // only starts the work: callers must wait for the rows or for the manager to stop being busy.
    void refresh(const QString &url = kProjectUrl, const QString &token = kToken)
    {
        widget.setUrl(QUrl(url));
        widget.setToken(token);
        QTest::mouseClick(child<QPushButton>("refreshButton"), Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the widget goes first, while the manager and
    // model it was given still exist. The model likewise needs the manager built before it.
    ReviewsManager manager;
    ReviewsModelBase model;
    Widget widget;
};

} // namespace

// Qt Test runs the private slots in the order declared here, taking the rows from the slot with
// the same name plus _data. init() and cleanup() run around each row, not just around each
// function, so every row starts from the same issues.
class tst_ReviewsWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void twoListingsShowEachOnce();
    void filters();
    void refreshLooksUpOnlyForNewCredentials();
    void createGivesOneSignalAndListing();
    void removeSignalsWhenClosed_data();
    void removeSignalsWhenClosed();
    void removeButtonFollowsSelection();
    void tagThatDisappears();
    void failedLookup();
    void connectionErrorShowsNoBox();
    void listingFailedPartWay();
    void dialogOkRules_data();
    void dialogOkRules();
    void urlErrorBox_data();
    void urlErrorBox();
    void setUrlBeforeTokenIsRead();
    void otherHostClearsToken_data();
    void otherHostClearsToken();
    void tagShownLiterally();
    void removeDisabledByRelisting();
    void failedCreateKeepsWhatWasTyped();
    void createAnswerLostIsFound_data();
    void createAnswerLostIsFound();
    void createAnswerLostListingCut();
    void removeOfRowListedAgain();
    void managerReplacedLetsGo();

private:
    // Takes the plain panel only; a Panel with another widget type is a different type and cannot
    // be passed.
    void waitUntilListed(Panel<> &panel, int rows);

    GitlabStandIn m_server;
};

void tst_ReviewsWidget::initTestCase()
{
    // A failure in initTestCase() stops the run before the first test, so a taken port gives one
    // clear message instead of a timeout in test after test.
    QVERIFY2(startOnHttpsPort(m_server), "port 443 on 127.0.0.1 must be free");
    m_server.setToken(kToken);
}

void tst_ReviewsWidget::cleanup()
{
    // The test's Panel was local to the test function and is gone by now. Waiting for its
    // connections to end keeps a late request from being counted in the next test.
    QVERIFY(testsupport::drainConnections({ &m_server }));
}

// Gives each test one project with three issues, of which two carry the "review" label. RID-3 has
// only "requirement" and must stay out of the table, so a full listing shows 2 rows while the
// server holds 3 issues. The order matters as well: tests read RID-2 as the issue at index 1.
void tst_ReviewsWidget::init()
{
    m_server.reset();
    m_server.addProject(kProject, "alpha", kProjectUrl);
    const struct {
        const char *title;
        const char *description;
        const char *author;
        QStringList labels;
    } issues[] = {
        { "Typo in header", "#revid RID-1\n\nSpelling", "Kim Doe", { "review", "editorial" } },
        { "Wrong unit", "#revid RID-2\n\nmeters, not feet", "Lee Roe", { "review", "major" } },
        { "Other", "#revid RID-3\n\nnot listed", "Moe", { "requirement" } },
    };
    for (const auto &issue : issues) {
        m_server.addIssue(kProject,
                QJsonObject { { "title", issue.title }, { "description", issue.description },
                        { "author", QJsonObject { { "name", issue.author } } },
                        { "labels", QJsonArray::fromStringList(issue.labels) } });
    }
    // The tag buttons come from the project's labels, not from the issues. Without "major" here,
    // waitUntilListed() would time out.
    for (const char *label : { "review", "editorial", "major" }) {
        m_server.addLabel(kProject, QString::fromLatin1(label));
    }
}

// Rows and tag buttons come from two requests, issues and then labels, so having the rows does not
// mean the tags are there. The busy check comes last, so that a test which clears the recorded
// requests next does not catch a leftover of this listing.
void tst_ReviewsWidget::waitUntilListed(Panel<> &panel, int rows)
{
    QTRY_COMPARE(panel.table()->model()->rowCount(), rows);
    QTRY_VERIFY(panel.widget.tagButtonExists("major"));
    QTRY_VERIFY(!panel.manager.isBusy());
}

// Looks at a panel with no credentials. The object names and texts are compared exactly, so a
// change of wording in the form has to be made here too.
void tst_ReviewsWidget::form()
{
    Panel<> panel;
    QCOMPARE(panel.widget.objectName(), QStringLiteral("reviews__ReviewsWidget"));
    QCOMPARE(panel.child<QPushButton>("createReviewButton")->text(), QStringLiteral("Add RID ..."));
    QCOMPARE(panel.child<QPushButton>("createReviewButton")->toolTip(), QStringLiteral("Add Review Item Discrepancy"));
    QCOMPARE(panel.child<QPushButton>("removeReviewButton")->text(), QStringLiteral("Remove review"));
    QVERIFY(!panel.child<QPushButton>("removeReviewButton")->isEnabled());
    // Nothing to create into before a project is known.
    QVERIFY(!panel.child<QPushButton>("createReviewButton")->isEnabled());
    QVERIFY(!panel.table()->isSortingEnabled());
    // Compares pointers: the host must get the table's own header, not a copy or another view's
    // header.
    QCOMPARE(panel.widget.horizontalTableHeader(), panel.table()->horizontalHeader());

    panel.widget.showButtons(false);
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents, so
    // the check does not depend on the window really being on screen.
    QVERIFY(panel.child<QPushButton>("createReviewButton")->isHidden());
    QVERIFY(panel.child<QPushButton>("removeReviewButton")->isHidden());
    panel.widget.showButtons(true);
    QVERIFY(!panel.child<QPushButton>("removeReviewButton")->isHidden());
}

void tst_ReviewsWidget::twoListingsShowEachOnce()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2" }));
    // Column 2 is the author and column 3 the tags. RID-2 has the labels "review" and "major", and
    // only "major" is shown, since "review" just marks the issue as a review item.
    QCOMPARE(panel.table()->model()->index(1, 2).data().toString(), QStringLiteral("Lee Roe"));
    QCOMPARE(panel.table()->model()->index(1, 3).data().toString(), QStringLiteral("major"));

    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    // Busy has to be seen first. Otherwise the next wait could pass before the second listing has
    // begun, and the comparison would look at the rows of the first one. If the second listing
    // were added to the first, four ids would show up.
    QTRY_VERIFY(panel.manager.isBusy());
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2" }));
}

void tst_ReviewsWidget::filters()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);

    // "lee" matches the author Lee Roe of RID-2, and "SPELLING" matches the word "Spelling" in the
    // description of RID-1. Both differ in letter case from the stored text, so the filter has to
    // ignore case and look at more than id and title.
    panel.child<QLineEdit>("filterLineEdit")->setText("lee");
    QTRY_COMPARE(panel.shownIds(), QStringList { "RID-2" });
    panel.child<QLineEdit>("filterLineEdit")->setText("SPELLING");
    QTRY_COMPARE(panel.shownIds(), QStringList { "RID-1" });
    panel.child<QLineEdit>("filterLineEdit")->clear();
    QTRY_COMPARE(panel.shownIds().size(), 2);

    // The button is found by its text, so the test does not depend on the order of the buttons.
    // Only RID-1 is tagged "editorial". The ids are compared without waiting because the tag
    // filter must act within the click.
    for (QToolButton *button : panel.tagButtons()) {
        if (button->text() == "editorial") {
            button->click();
        }
    }
    QCOMPARE(panel.shownIds(), QStringList { "RID-1" });
    // The cleared filter's fade outlives the panel otherwise.
    QVERIFY(testsupport::letClearButtonFadesEnd());
}

void tst_ReviewsWidget::refreshLooksUpOnlyForNewCredentials()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);

    m_server.clearRequests();
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    // Two requests, issues and labels, mean that the project id from the first refresh was used
    // again. A third one would be a needless look-up.
    QTRY_COMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().at(0).decodedPath(), QStringLiteral("/api/v4/projects/3/issues"));
    QCOMPARE(m_server.requests().at(1).decodedPath(), QStringLiteral("/api/v4/projects/3/labels"));
    QTRY_VERIFY(!panel.manager.isBusy());

    // A changed token: the project is looked up first.
    m_server.setToken(kToken + "2");
    m_server.clearRequests();
    // The server had to take the new token first, or the look-up would be refused and no listing
    // would follow. The expected count is 3: project, issues, labels.
    panel.refresh(kProjectUrl, kToken + "2");
    QTRY_COMPARE(m_server.requests().size(), 3);
    QCOMPARE(m_server.requests().at(0).decodedPath(), QStringLiteral("/api/v4/projects"));
    QTRY_VERIFY(!panel.manager.isBusy());
    // The token is given to the server only once for the whole run, so the tests that follow need
    // the usual one back.
    m_server.setToken(kToken);
}

void tst_ReviewsWidget::createGivesOneSignalAndListing()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    QSignalSpy added(&panel.widget, &ReviewsWidget::reviewAdded);

    // The answer is registered before the click because the click does not return until the dialog
    // is closed. Code placed after the click would come too late to fill in the fields.
    testsupport::answerNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewReviewDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Review Item Discrepancy"));
        dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Missing unit");
        dialog->findChild<QLineEdit *>("idLineEdit")->setText("RID-9");
        // The text holds a non-breaking space, which QPlainTextEdit::toPlainText() turns into an
        // ordinary one. The check on the server's description further down therefore fails if the
        // dialog reads its text that way.
        dialog->findChild<QPlainTextEdit *>("descriptionTextEdit")
                ->setPlainText(QString::fromUtf8("Add the\u00a0unit"));
        dialog->findChild<QComboBox *>("methodBox")->setCurrentText("major");
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(panel.child<QPushButton>("createReviewButton"), Qt::LeftButton);
    QTRY_COMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2", "RID-9" }));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().first().value<Review>().id, QStringLiteral("RID-9"));
    // The choice in methodBox becomes a label next to "review". The "review" label is what lets
    // the new issue appear in the listing that follows the create.
    QCOMPARE(m_server.issues(kProject).last().value("labels").toArray(), (QJsonArray { "review", "major" }));
    QVERIFY(m_server.issues(kProject)
                    .last()
                    .value("description")
                    .toString()
                    .contains(QString::fromUtf8("Add the\u00a0unit")));
    QTRY_VERIFY(!panel.manager.isBusy());
}

void tst_ReviewsWidget::removeSignalsWhenClosed_data()
{
    QTest::addColumn<int>("closeStatus");

    // The first two rows are successes that differ only in the answer's body; the third must lead
    // to no removal at all.
    QTest::newRow("closed") << 200;
    QTest::newRow("closed, answered without content") << 204;
    QTest::newRow("close refused") << 403;
}

void tst_ReviewsWidget::removeSignalsWhenClosed()
{
    QFETCH(int, closeStatus);

    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    QSignalSpy removed(&panel.widget, &ReviewsWidget::reviewRemoved);

    // View row 1 is RID-2, which is also the issue at index 1 on the server; the check of the
    // issue's state below relies on that match.
    panel.table()->setCurrentIndex(panel.table()->model()->index(1, 1));
    testsupport::answerNextModal([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QCOMPARE(box->windowTitle(), QStringLiteral("Remove review"));
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to remove the selected review?"));
        box->button(QMessageBox::No)->click();
    });
    QTest::mouseClick(panel.child<QPushButton>("removeReviewButton"), Qt::LeftButton);
    QCOMPARE(removed.size(), 0);

    // Installed only after the "No" round. It changes the answer and not what the server stores:
    // in the 204 row the issue is still found closed afterwards. The 200 row passes through
    // untouched.
    m_server.setInterceptor([closeStatus](const RecordedRequest &request, StandInReply &reply) {
        if (request.method == "PUT" && closeStatus != 200) {
            reply.status = closeStatus;
            if (closeStatus == 204) {
                reply.body.clear();
            }
        }
    });
    testsupport::answerNextModal(
            [](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
    QTest::mouseClick(panel.child<QPushButton>("removeReviewButton"), Qt::LeftButton);
    QTRY_VERIFY(!m_server.requests().isEmpty());
    QTRY_VERIFY(!panel.manager.isBusy());
    // Only the 403 row gets in here. It ends early because the checks below expect a signal and a
    // closed issue.
    if (closeStatus >= 300) {
        // A failed close is no removal: the host is told nothing, the user sees the failure.
        QVERIFY(removed.isEmpty());
        const QString tip = panel.child<QLabel>("serverStatusLabel")->toolTip();
        QCOMPARE(tip, QStringLiteral("Connection failed for this error:\nHTTP 403 Forbidden"));
        QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2" }));
        return;
    }
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("RID-2"));

    // Closed on the server, still shown until the next listing.
    QCOMPARE(m_server.issues(kProject).at(1).value("state").toString(), QStringLiteral("closed"));
    QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2" }));
    // The listing takes open issues only, so this refresh is what finally drops RID-2 from the
    // table.
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(panel.shownIds(), QStringList { "RID-1" });
}

void tst_ReviewsWidget::removeButtonFollowsSelection()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    auto *remove = panel.child<QPushButton>("removeReviewButton");
    panel.clickRow(1);
    QVERIFY(remove->isEnabled());
    // clearSelection() leaves the current index where it is, so the button has to follow the
    // selection and not the current row.
    panel.table()->clearSelection();
    QVERIFY(!remove->isEnabled());
}

void tst_ReviewsWidget::tagThatDisappears()
{
    Panel<> panel;
    // Model and tag list are set by hand, with no server involved, so the effects can be checked
    // without waiting.
    panel.model.setReviews({ review("A", { "x" }), review("B", { "y" }) });
    Q_EMIT panel.manager.listOfTags({ "x", "y" });
    QVERIFY(panel.widget.tagButtonExists("x"));
    // Tags are compared with their letter case: "x" and "X" are different tags.
    QVERIFY(!panel.widget.tagButtonExists("X"));
    panel.tagButtons().first()->click();
    QCOMPARE(panel.shownIds(), QStringList { "A" });

    // The tag that is filtering right now disappears. Its filter must go with its button;
    // otherwise only A would stay visible, with no button left to bring B back.
    Q_EMIT panel.manager.listOfTags({ "y" });
    QVERIFY(!panel.widget.tagButtonExists("x"));
    QCOMPARE(panel.tagButtons().size(), 1);
    QCOMPARE(panel.shownIds(), (QStringList { "A", "B" }));
}

void tst_ReviewsWidget::failedLookup()
{
    Panel<> panel;
    // init() adds only team/alpha, so the server answers the look-up but has no project at this
    // URL.
    panel.refresh(QStringLiteral("https://127.0.0.1/team/missing"));
    QTRY_VERIFY(!m_server.requests().isEmpty());
    QTRY_VERIFY(!panel.manager.isBusy());
    // Nothing can be created without a project.
    QVERIFY(!panel.button("createReviewButton")->isEnabled());
    // Another try looks the project up again; a failed look-up never lists.
    m_server.clearRequests();
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QTRY_VERIFY(!panel.manager.isBusy());
    // Exactly one request: the failed look-up was not remembered as an answer, and no issues or
    // labels were asked for without a project id.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects"));
    QVERIFY(!panel.button("createReviewButton")->isEnabled());
    const QString notFound =
            QStringLiteral("Connection failed for this error:\nproject not found at https://127.0.0.1/team/missing");
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), notFound);
    QVERIFY(panel.child<QLabel>("serverStatusLabel")->pixmap());
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->pixmap()->size(), QSize(16, 16));

    // Found, then lost: create follows the project id.
    panel.refresh();
    QTRY_VERIFY(panel.manager.hasValidProjectID());
    QTRY_VERIFY(panel.child<QPushButton>("createReviewButton")->isEnabled());
    QTRY_VERIFY(!panel.manager.isBusy());
    panel.refresh(QStringLiteral("https://127.0.0.1/team/missing"));
    QTRY_VERIFY(!panel.child<QPushButton>("createReviewButton")->isEnabled());
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), notFound);
    grabForLook(&panel.widget, "reviews-project-not-found");
    // Nothing of the project left behind is left to act on.
    QCOMPARE(panel.model.rowCount(), 0);
    QVERIFY(panel.tagButtons().isEmpty());
}

void tst_ReviewsWidget::connectionErrorShowsNoBox()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    // Set after the first listing, so the panel has a valid project and only the refresh below
    // fails.
    m_server.setInterceptor([](const RecordedRequest &, StandInReply &reply) { reply.status = 500; });
    QSignalSpy errors(&panel.manager, &tracecommon::IssuesManager::connectionError);

    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(errors.size(), 1);
    // A box would be shown from a posted call: run those, with an answer ready.
    testsupport::ModalAnswer<QMessageBox> box([](QMessageBox *shown) { shown->close(); });
    QCoreApplication::sendPostedEvents();
    QVERIFY(!box.answered());
    QVERIFY(!QApplication::activeModalWidget());
    // The status tells it, with the text the requirements panel's box shows.
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(),
            QStringLiteral("Connection failed for this error:\nHTTP 500 Internal Server Error"));
    // The signal's text ends with the name of the failing call, while the tool tip compared above
    // does not have it: the panel must cut that part off before showing the message to the user.
    QVERIFY(errors.first().first().toString().endsWith(" QGitlabClient::requestIssues"));
    QVERIFY(!panel.child<QLabel>("serverStatusLabel")->toolTip().contains(kToken));
    grabForLook(&panel.widget, "reviews-failed-listing");
}

// A listing that fails after some pages says so; the rows listed so far stay.
void tst_ReviewsWidget::listingFailedPartWay()
{
    Panel<> panel;
    // Together with the three issues from init() there are 103, of which 102 carry the "review"
    // label. That is more than one page holds, so page 2 will be asked for.
    for (int i = 0; i < 100; ++i) {
        m_server.addIssue(kProject,
                QJsonObject { { "title", QStringLiteral("Finding %1").arg(i) },
                        { "description", QStringLiteral("#revid F-%1").arg(i) },
                        { "labels", QJsonArray { "review" } } });
    }
    // Only requests for page 2 fail. The 80 rows expected below are what was listed before that
    // failure.
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.queryItems().contains({ "page", "2" })) {
            reply.status = 500;
        }
    });
    panel.refresh();
    QTRY_VERIFY(panel.manager.hasValidProjectID());
    QTRY_VERIFY(!panel.manager.isBusy());
    QTRY_COMPARE(panel.model.rowCount(), 80);
    const QString tip = panel.child<QLabel>("serverStatusLabel")->toolTip();
    QVERIFY2(tip.startsWith("Connection failed for this error:\n"), qPrintable(tip));
    QVERIFY2(tip.endsWith("The list is incomplete: it shows only the items listed before the failure."),
            qPrintable(tip));
}

void tst_ReviewsWidget::dialogOkRules_data()
{
    // "ok" and "notUniqueShown" are separate because a disabled OK has several causes. The label
    // is expected just for an id that is already listed, not for an empty field or an id with a
    // comma.
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("notUniqueShown");

    QTest::newRow("empty") << true << "" << "" << false << false;
    QTest::newRow("no id") << true << "T" << "" << false << false;
    QTest::newRow("no title") << true << "" << "RID-5" << false << false;
    QTest::newRow("listed id") << true << "T" << "RID-1" << false << true;
    // Ids are compared with their letter case, so "rid-1" is free although "RID-1" is listed.
    QTest::newRow("listed id in other letter case") << true << "T" << "rid-1" << true << false;
    QTest::newRow("new id") << true << "T" << "RID-5" << true << false;
    QTest::newRow("no model, nothing is taken") << false << "T" << "RID-1" << true << false;
    // The id is checked as it will be read back from the issue; ids are stored comma-separated.
    QTest::newRow("id with a comma") << true << "T" << "RID-5,RID-6" << false << false;
    QTest::newRow("blank id reads back empty") << true << "T" << " " << false << false;
    // In this row and the next two, the blank, the quotes or the colon drop out when the id is
    // read back, which leaves RID-1. Comparing the raw text would miss the duplicate.
    QTest::newRow("listed id with a trailing blank") << true << "T" << "RID-1 " << false << true;
    QTest::newRow("listed id in quotes") << true << "T" << "\"RID-1\"" << false << true;
    QTest::newRow("listed id after a colon") << true << "T" << ":RID-1" << false << true;
}

void tst_ReviewsWidget::dialogOkRules()
{
    QFETCH(bool, withModel);
    QFETCH(QString, title);
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QFETCH(bool, notUniqueShown);

    ReviewsModelBase model;
    model.setReviews({ review("RID-1") });
    // The dialog takes the listed ids from the model. Given null it has nothing to compare with
    // and accepts RID-1.
    AddNewReviewDialog dialog(withModel ? &model : nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("reviews__AddNewReviewDialog"));
    auto *criticality = dialog.findChild<QComboBox *>("methodBox");
    QCOMPARE(criticality->count(), 3);
    QCOMPARE(dialog.testMethod(), QStringLiteral("minor"));

    dialog.findChild<QLineEdit *>("titleLineEdit")->setText(title);
    dialog.findChild<QLineEdit *>("idLineEdit")->setText(id);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), ok);
    // The dialog is not shown in this test, so isVisible() would be false in any case; isHidden()
    // still tells whether the label was hidden.
    QCOMPARE(!dialog.findChild<QLabel *>("notUniqueIDLabel")->isHidden(), notUniqueShown);
    // The id is judged in its read-back form but returned as typed: "RID-1 " keeps its trailing
    // blank.
    QCOMPARE(dialog.reviewId(), id);
}

void tst_ReviewsWidget::urlErrorBox_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");

    QTest::newRow("https link opens") << "https://127.0.0.1/team/alpha/-/issues/1" << true;
    QTest::newRow("file link refused") << "file:///etc/passwd" << false;
    QTest::newRow("markup shown as text") << "javascript:<b>x</b>" << false;
}

void tst_ReviewsWidget::urlErrorBox()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);

    UrlCatcher browser;
    Panel<> panel;
    panel.model.setReviews({ review("A", {}, link) });
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // Only a refused link brings up a box, so only those rows register an answer.
    if (!opened) {
        testsupport::answerNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QCOMPARE(box->windowTitle(), QStringLiteral("Url error"));
            text = box->text();
            format = box->textFormat();
            box->button(QMessageBox::Ok)->click();
        });
    }
    Q_EMIT panel.table()->doubleClicked(panel.table()->model()->index(0, 1));
    QCOMPARE(browser.opened.size(), opened ? 1 : 0);
    if (!opened) {
        // The expected text goes through QUrl like the panel's own, because QUrl may write the
        // link differently from the string it was given. Plain text format keeps <b> visible as
        // characters instead of making the text bold.
        QCOMPARE(text, QStringLiteral("Error opening the url\n") + QUrl(link).toString());
        QCOMPARE(format, Qt::PlainText);
    }
}

void tst_ReviewsWidget::setUrlBeforeTokenIsRead()
{
    Panel<TokenFillingWidget> panel;
    QSignalSpy credentials(&panel.widget, &ReviewsWidget::reviewsCredentialsChanged);
    QSignalSpy urls(&panel.widget, &ReviewsWidget::reviewsUrlChanged);

    auto *urlField = panel.widget.findChild<QLineEdit *>("urlLineEdit");
    urlField->setText(kProjectUrl);
    // setText() does not emit editingFinished, so the end of the edit is signalled by hand.
    Q_EMIT urlField->editingFinished();
    QCOMPARE(urls.size(), 1);
    // One signal, already with the filled-in token, shows that the panel calls setUrl() before it
    // reads the token. Read in the other order, the token would still be empty here.
    QCOMPARE(credentials.size(), 1);
    QCOMPARE(credentials.first().at(1).toString(), QStringLiteral("kept-for-127.0.0.1"));
    QCOMPARE(panel.manager.token(), QStringLiteral("kept-for-127.0.0.1"));
    // The server does not know this token. Only the end of the attempt matters here, so that it
    // does not outlast the panel.
    QTRY_VERIFY(!panel.manager.isBusy());
}

void tst_ReviewsWidget::otherHostClearsToken_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("byHost");
    QTest::addColumn<bool>("tokenKept");

    for (const bool byHost : { false, true }) {
        const char *way = byHost ? "set by the host: " : "typed: ";
        QTest::addRow("%ssame host", way) << "https://127.0.0.1/team/beta" << byHost << true;
        QTest::addRow("%sother host", way) << "https://localhost/team/alpha" << byHost << false;
    }
}

void tst_ReviewsWidget::otherHostClearsToken()
{
    QFETCH(QString, url);
    QFETCH(bool, byHost);
    QFETCH(bool, tokenKept);

    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    QTRY_VERIFY(!panel.manager.isBusy());
    m_server.clearRequests();
    QSignalSpy credentials(&panel.widget, &ReviewsWidget::reviewsCredentialsChanged);

    // A row is selected first, so that the remove button is enabled and its being disabled later
    // proves something.
    panel.clickRow(0);
    QVERIFY(panel.button("removeReviewButton")->isEnabled());

    if (byHost) {
        panel.widget.setUrl(QUrl(url));
        QCOMPARE(panel.widget.token(), tokenKept ? kToken : QString());
        QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    } else {
        retype(panel.child<QLineEdit>("urlLineEdit"), url);
        // A typed URL on the same host is announced along with the kept token. On another host the
        // token is gone, so there is no complete set of credentials to announce yet.
        QCOMPARE(credentials.size(), tokenKept ? 1 : 0);
    }
    QCOMPARE(panel.widget.token(), tokenKept ? kToken : QString());
    if (tokenKept) {
        // The project team/beta does not exist on the server, so the look-up is the only request
        // and no listing follows.
        QTRY_COMPARE(m_server.requests().size(), 1);
        QTRY_VERIFY(!panel.manager.isBusy());
        return;
    }
    verifyOldProjectDropped(
            &panel.widget, panel.manager, panel.model, url, m_server, "createReviewButton", "removeReviewButton");
}

void tst_ReviewsWidget::tagShownLiterally()
{
    Panel<> panel;
    panel.model.setReviews({ review("A", { "R&D" }), review("B", { "RD" }) });
    Q_EMIT panel.manager.listOfTags({ "R&D", "RD" });
    QVERIFY(panel.widget.tagButtonExists("R&D"));
    QVERIFY(!panel.widget.tagButtonExists("R&&D"));
    // Qt reads a single & in a button's text as a shortcut marker, so the panel has to escape it
    // for display. The tag itself stays "R&D": both tagButtonExists() and the filter must use that
    // form and not the escaped text, or the click would not find A.
    QToolButton *rnd = panel.tagButtons().at(0);
    QVERIFY(QKeySequence::mnemonic(rnd->text()).isEmpty());
    QTest::mouseClick(rnd, Qt::LeftButton);
    QCOMPARE(panel.shownIds(), QStringList { "A" });
    Q_EMIT panel.manager.listOfTags({ "RD" });
    QCOMPARE(panel.shownIds(), (QStringList { "A", "B" }));
}

void tst_ReviewsWidget::removeDisabledByRelisting()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    QPushButton *remove = panel.button("removeReviewButton");
    panel.clickRow(1);
    QVERIFY(remove->isEnabled());

    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QTRY_VERIFY(!panel.manager.isBusy());
    // The new listing shows the same two ids, yet the button must be disabled: the selection
    // belonged to the old rows and does not carry over to the new ones.
    QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2" }));
    QVERIFY(!remove->isEnabled());
}

// A create the server refuses is told on the status, and what was typed comes back.
void tst_ReviewsWidget::failedCreateKeepsWhatWasTyped()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    m_server.setRefuseCreates(403);
    QSignalSpy added(&panel.widget, &ReviewsWidget::reviewAdded);
    testsupport::answerNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewReviewDialog *>(modal);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Missing unit");
        dialog->findChild<QLineEdit *>("idLineEdit")->setText("RID-9");
        dialog->findChild<QPlainTextEdit *>("descriptionTextEdit")->setPlainText("Add the unit");
        dialog->findChild<QComboBox *>("methodBox")->setCurrentText("major");
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(panel.button("createReviewButton"), Qt::LeftButton);

    QStringList typed;
    QString tip;
    // Registered after the first click has returned. The refusal can arrive only once the event
    // loop runs again, in the wait below, so the reopened dialog cannot be missed. The tool tip is
    // read while that dialog is open, which shows that the status is set before the dialog comes
    // back.
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewReviewDialog *>(modal);
        QVERIFY(dialog);
        tip = panel.child<QLabel>("serverStatusLabel")->toolTip();
        typed << dialog->title() << dialog->reviewId() << dialog->description() << dialog->testMethod();
        dialog->reject();
    });
    QTRY_VERIFY(!typed.isEmpty());
    QCOMPARE(typed, (QStringList { "Missing unit", "RID-9", "Add the unit", "major" }));
    QVERIFY2(tip.startsWith("RID-9 was not created: HTTP 403 Forbidden"), qPrintable(tip));
    QVERIFY(!tip.contains(kToken));
    QVERIFY(added.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_ReviewsWidget::createAnswerLostIsFound_data()
{
    QTest::addColumn<int>("gatewayStatus");

    // 0 is not an HTTP status; it selects the case where the connection is closed without an
    // answer.
    QTest::newRow("connection dropped") << 0;
    QTest::newRow("gateway timeout") << 504;
}

// The server makes the review item and its answer is lost (the connection drops, or a gateway
// answers in its stead): one OK, one item, found on the server and told to the host as added.
void tst_ReviewsWidget::createAnswerLostIsFound()
{
    QFETCH(int, gatewayStatus);

    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    m_server.clearRequests();
    m_server.setInterceptor([gatewayStatus](const RecordedRequest &request, StandInReply &reply) {
        if (request.method != "POST") {
            return;
        }
        // Only the answer is spoiled: the server has stored the issue by itself, which is why
        // RID-9 can be found by a later listing. Other requests return above and are answered
        // normally.
        reply.closeWithoutAnswer = gatewayStatus == 0;
        reply.status = gatewayStatus;
        reply.body = "Gateway Timeout";
    });
    QSignalSpy added(&panel.widget, &ReviewsWidget::reviewAdded);
    QObject watching; // stops the modal watch with this test
    int reopened = 0;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewReviewDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("projectLabel")->text(), "Creates in: " + kProjectUrl);
        dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Missing unit");
        dialog->findChild<QLineEdit *>("idLineEdit")->setText("RID-9");
        grabForLook(dialog, "reviews-create-dialog");
        QTest::keyClick(dialog->findChild<QLineEdit *>("idLineEdit"), Qt::Key_Return);
        // The watch starts after Return has accepted the first dialog, so only a second one is
        // counted. It closes that one with Escape, since an open dialog would block the test.
        testsupport::whenModalShown(
                &watching, [](QWidget *next) { return qobject_cast<AddNewReviewDialog *>(next) != nullptr; },
                [&](QWidget *next) {
                    ++reopened;
                    QTest::keyClick(next, Qt::Key_Escape);
                });
    });
    QTest::mouseClick(panel.button("createReviewButton"), Qt::LeftButton);
    QTRY_COMPARE(
            panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("The review item RID-9 was created"));
    QTRY_VERIFY(!panel.manager.isBusy());
    // Ruled out: the create sent again, a dialog inviting another, and a second announcement or
    // listing still queued.
    QVERIFY(testsupport::passSentinel(m_server));
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(reopened, 0);
    QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2", "RID-9" }));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().first().value<Review>().id, QStringLiteral("RID-9"));
    // Counts the creates that reached the server. A second POST would mean that the item was sent
    // again after the lost answer.
    int posts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        posts += request.method == "POST" ? 1 : 0;
    }
    QCOMPARE(posts, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

// The create's answer is lost and the listing that would find the item is cut off as well: the
// status says the item may exist, no dialog comes back ready to make it again, and what was typed
// comes with the next Create.
void tst_ReviewsWidget::createAnswerLostListingCut()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    m_server.clearRequests();
    // Once a POST has been seen the flag stays set, so that request and each one after it is
    // dropped, the listing included. It sits behind a shared pointer because the lambda is kept by
    // the server and cannot change a value it captured by copy.
    auto posted = std::make_shared<bool>(false);
    m_server.setInterceptor([posted](const RecordedRequest &request, StandInReply &reply) {
        *posted = *posted || request.method == "POST";
        reply.closeWithoutAnswer = *posted;
    });
    QSignalSpy added(&panel.widget, &ReviewsWidget::reviewAdded);
    // Held by pointer so that the watch can be ended in the middle of the test, before a dialog is
    // expected again.
    auto watching = std::make_unique<QObject>(); // stops the modal watch
    int reopened = 0;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewReviewDialog *>(modal);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Missing unit");
        dialog->findChild<QLineEdit *>("idLineEdit")->setText("RID-9");
        dialog->findChild<QPlainTextEdit *>("descriptionTextEdit")->setPlainText("Say meters");
        QTest::keyClick(dialog->findChild<QLineEdit *>("idLineEdit"), Qt::Key_Return);
        testsupport::whenModalShown(
                watching.get(), [](QWidget *next) { return qobject_cast<AddNewReviewDialog *>(next) != nullptr; },
                [&](QWidget *next) {
                    ++reopened;
                    QTest::keyClick(next, Qt::Key_Escape);
                });
    });
    QTest::mouseClick(panel.button("createReviewButton"), Qt::LeftButton);

    const QString said = QStringLiteral("The review item may have been created, but the server could not be asked: ");
    QTRY_VERIFY2(panel.child<QLabel>("serverStatusLabel")->toolTip().startsWith(said),
            qPrintable(panel.child<QLabel>("serverStatusLabel")->toolTip()));
    QVERIFY(panel.child<QLabel>("serverStatusLabel")->toolTip().endsWith("Refresh before creating it again."));
    QTRY_VERIFY(!panel.manager.isBusy());
    // Ruled out: the transport sending the create again, and a box or dialog still queued.
    QVERIFY(testsupport::passSentinel(m_server));
    QCOMPARE(reopened, 0);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(added.size(), 0);
    int posts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        posts += request.method == "POST" ? 1 : 0;
    }
    QCOMPARE(posts, 1);
    // Three issues from init() and the one whose answer was lost.
    QCOMPARE(m_server.issues(kProject).size(), 4);

    // Nothing typed is lost: the next Create offers it again.
    watching.reset();
    m_server.setInterceptor({});
    QVERIFY(panel.button("createReviewButton")->isEnabled());
    tracecommon::IssueDraft offered;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewReviewDialog *>(modal);
        QVERIFY(dialog);
        offered = dialog->draft();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(panel.button("createReviewButton"), Qt::LeftButton);
    // Checked without waiting, since the click returned only after the dialog had been closed with
    // Escape. The count of 4 below shows that cancelling sent nothing.
    QCOMPARE(offered.title, QStringLiteral("Missing unit"));
    QCOMPARE(offered.id, QStringLiteral("RID-9"));
    QCOMPARE(offered.description, QStringLiteral("Say meters"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_server.issues(kProject).size(), 4);
}

// The rows were listed anew while the question was open: the row asked about is gone, and no
// close goes out for an issue nobody chose.
void tst_ReviewsWidget::removeOfRowListedAgain()
{
    Panel<> panel;
    panel.refresh();
    waitUntilListed(panel, 2);
    panel.clickRow(1);
    QVERIFY(panel.button("removeReviewButton")->isEnabled());
    m_server.clearRequests();
    bool listed = false;
    // Lists the rows again while the question is still open and answers Yes only after that has
    // ended, or after 5 seconds. "listed" tells the two apart, since without a finished listing
    // the rest would prove nothing.
    testsupport::answerNextModal([&](QWidget *modal) {
        panel.manager.requestAllReviews();
        listed = QTest::qWaitFor([&]() { return !panel.manager.isBusy(); }, 5000);
        QTest::mouseClick(qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(panel.button("removeReviewButton"), Qt::LeftButton);
    QVERIFY(listed);
    // Ruled out: a close sent or queued for the row asked about.
    QVERIFY(testsupport::passSentinel(m_server));
    QTRY_VERIFY(!panel.manager.isBusy());
    // A close goes out as PUT, so finding nothing but GET shows that none was sent. The ids alone
    // could not tell: the new rows look just like the old ones, and row 1 is again RID-2.
    for (const RecordedRequest &request : m_server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
    }
    QCOMPARE(panel.shownIds(), (QStringList { "RID-1", "RID-2" }));
    QVERIFY(!QApplication::activeModalWidget());
}

// A panel given another manager follows that one only: the first no longer fills its form or
// reaches its status.
void tst_ReviewsWidget::managerReplacedLetsGo()
{
    Panel<> panel;
    ReviewsManager other;
    panel.widget.setManager(&other);
    // The credentials go straight to the first manager, past the widget. It does find the project,
    // so the empty fields and disabled button below show that the panel ignores it, not that
    // nothing happened.
    panel.manager.setCredentials(kProjectUrl, kToken);
    QTRY_VERIFY(panel.manager.hasValidProjectID());
    QTRY_VERIFY(!panel.manager.isBusy());
    QVERIFY(panel.child<QLineEdit>("urlLineEdit")->text().isEmpty());
    QVERIFY(panel.child<QLineEdit>("tokenLineEdit")->text().isEmpty());
    QVERIFY(!panel.button("createReviewButton")->isEnabled());
    QVERIFY(panel.child<QLabel>("serverStatusLabel")->toolTip().isEmpty());
    // The panel listed nothing for it.
    QCOMPARE(m_server.requests().size(), 1);
}

// The class with Q_OBJECT is declared in this source and not in a header, so the moc output has to
// be included below it.
QTEST_MAIN(tst_ReviewsWidget)
#include "tst_reviewswidget.moc"
