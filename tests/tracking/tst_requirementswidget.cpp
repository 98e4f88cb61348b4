#include "tracking/addnewrequirementdialog.h"
#include "tracking/issuedraft.h"
#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/requirementswidget.h"
#include "tracking/requesttimeout.h"
#include "tracking/widgetbar.h"

#include "connectiondrain.h"
#include "httpsstandin.h"
#include "panelchecks.h"
#include "fades.h"
#include "sentinel.h"
#include "modalanswer.h"
#include "urlcatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

using requirement::AddNewRequirementDialog;
using requirement::Requirement;
using requirement::RequirementsManager;
using requirement::RequirementsModelBase;
using requirement::RequirementsWidget;
using testsupport::GitlabStandIn;
using testsupport::HeaderList;
using testsupport::RecordedRequest;
using testsupport::StandInReply;

namespace {

const QString kToken = QStringLiteral("glpat-PanelSecret77");
const QString kProjectUrl = QStringLiteral("https://127.0.0.1/team/alpha");
constexpr int kProject = 3;

Requirement req(const QString &id, const QStringList &tags = {}, int issue = 0)
{
    Requirement r;
    r.id = id;
    r.title = QStringLiteral("Title of ") + id;
    r.tags = tags;
    r.issueID = issue;
    return r;
}

// Ends an edit of a credential field as the user does: typed over, then Return.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Fills the add-requirement dialog as R-7 and presses OK; closes the message box that follows into
// boxes, and notes in reopened (then escapes) the dialog should it open again. The watches end
// with watching.
void submitRequirementR7(QWidget *dialog, QObject *watching, QStringList *boxes, QStringList *reopened,
        const QString &description = QString())
{
    dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Shut down cleanly");
    dialog->findChild<QLineEdit *>("idLineEdit")->setText("R-7");
    if (!description.isNull()) {
        dialog->findChild<QPlainTextEdit *>("descriptionTextEdit")->setPlainText(description);
    }
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    testsupport::closeNextMessageBox(watching, boxes);
    testsupport::whenModalShown(
            watching, [](QWidget *next) { return qobject_cast<AddNewRequirementDialog *>(next) != nullptr; },
            [reopened](QWidget *next) {
                *reopened << qobject_cast<AddNewRequirementDialog *>(next)->reqIfId();
                QTest::keyClick(next, Qt::Key_Escape);
            });
}

// Every tool tip a label shows, in order.
class TipRecorder : public QObject
{
public:
    TipRecorder(QLabel *label, QStringList *tips)
        : m_label(label)
        , m_tips(tips)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::ToolTipChange) {
            *m_tips << m_label->toolTip();
        }
        return false;
    }

private:
    QLabel *m_label; // not owned
    QStringList *m_tips; // not owned
};

// One panel with its manager and table model, as a host puts them together.
struct Panel {
    enum Size
    {
        Roomy,
        Initial
    };

    explicit Panel(Size size = Roomy)
        : model(&manager)
    {
        widget.setManager(&manager);
        widget.setModel(&model);
        if (size == Roomy) {
            widget.resize(600, 450);
        }
        widget.show();
    }

    template<typename T>
    T *child(const char *name) const
    {
        return widget.findChild<T *>(QLatin1String(name));
    }
    QTableView *table() const { return child<QTableView>("allRequirements"); }
    QList<QToolButton *> tagButtons() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return widget.findChild<tracecommon::WidgetBar *>()->findChildren<QToolButton *>();
    }
    // As shown on the buttons.
    QStringList tagTexts() const
    {
        QStringList texts;
        for (QToolButton *button : tagButtons()) {
            texts << button->text().replace(QLatin1String("&&"), QLatin1String("&"));
        }
        return texts;
    }
    QStringList shownIds() const
    {
        QStringList ids;
        const QAbstractItemModel *shown = table()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            ids << shown->index(row, 0).data().toString();
        }
        ids.sort();
        return ids;
    }
    void enterCredentials(const QString &url, const QString &token)
    {
        widget.setUrl(QUrl(url));
        widget.setToken(token);
    }
    void selectRowWithTitle(const QString &title)
    {
        const QAbstractItemModel *shown = table()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            if (shown->index(row, 1).data().toString() == title) {
                QTest::mouseClick(
                        table()->viewport(), Qt::LeftButton, {}, table()->visualRect(shown->index(row, 1)).center());
                return;
            }
        }
        QFAIL("no such row");
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }

    RequirementsManager manager;
    RequirementsModelBase model;
    RequirementsWidget widget;
};

// Escape on a create dialog holding typed text, and Discard on the question it asks.
void escapeDiscardingTypedText(QWidget *dialog)
{
    testsupport::whenModalShown(
            qApp, [dialog](QWidget *next) { return next != dialog && qobject_cast<QMessageBox *>(next); },
            [](QWidget *question) {
                QTest::mouseClick(qobject_cast<QMessageBox *>(question)->button(QMessageBox::Discard), Qt::LeftButton);
            });
    QTest::keyClick(dialog, Qt::Key_Escape);
}

} // namespace

class tst_RequirementsWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void refreshListsAndTags();
    void refreshWithoutCredentialsSendsNothing_data();
    void refreshWithoutCredentialsSendsNothing();
    void tagBarFollowsTags();
    void showUsedToggle();
    void removeButtonFollowsSelection();
    void dialogOkRules_data();
    void dialogOkRules();
    void createThroughDialog();
    void removeAsksFirst();
    void connectionErrorBox();
    void otherHostClearsToken_data();
    void otherHostClearsToken();
    void listingUnderWayDroppedByHostChange();
    void tagShownLiterally();
    void removeDisabledByRelisting();
    void failedCreateKeepsWhatWasTyped();
    void unansweredServerTimesOut();
    void checkColumnInView();
    void issueLinks();
    void closedWhileEditingUrl();
    void createAnswerLost_data();
    void createAnswerLost();
    void createAnswerLostListingCut();
    void pastedUrlWithBlank_data();
    void pastedUrlWithBlank();
    void deletedWhileModalOpen_data();
    void deletedWhileModalOpen();
    void removeWhileBusy();
    void projectUrlForms_data();
    void projectUrlForms();
    void tricklingServerFreesThePanel();
    void unreadableLabelPageKeepsTags();
    void dialogFollowsListing();
    void projectChangedWhileDialogOpen();
    void createRefusedWhole_data();
    void createRefusedWhole();
    void createFailsAfterProjectLeft();
    void createUncertainAnswer_data();
    void createUncertainAnswer();
    void leftCreatesKeepTheirDrafts();
    void answeredWithoutContent_data();
    void answeredWithoutContent();
    void moveStopsTheOldListing();
    void cutPagingHeadersListAll_data();
    void cutPagingHeadersListAll();
    void cutListingSaysIncomplete_data();
    void cutListingSaysIncomplete();
    void listingCapSaysIncomplete();
    void pagingHeaderNotANumber_data();
    void pagingHeaderNotANumber();
    void sameProjectWrittenOtherwise_data();
    void sameProjectWrittenOtherwise();
    void malformedEntriesSkipped();
    void listingCostFollowsThePage();
    void filterKeepsSelectionAndPlace_data();
    void filterKeepsSelectionAndPlace();

private:
    void refreshAndWait(Panel &panel);
    // Requirements "L-0" and on, besides those every function starts with.
    void addRows(int count);

    GitlabStandIn m_server;
};

void tst_RequirementsWidget::initTestCase()
{
    QVERIFY2(startOnHttpsPort(m_server), "port 443 on 127.0.0.1 must be free");
    m_server.setToken(kToken);
}

void tst_RequirementsWidget::init()
{
    m_server.reset();
    m_server.addProject(kProject, "alpha", kProjectUrl);
    const struct {
        const char *title;
        const char *description;
        QStringList labels;
    } issues[] = {
        { "Boot", "#reqid R-1\n\nThe loader starts first", { "requirement", "A" } },
        { "Stop", "#reqid R-2\n\nStops within 2 s", { "requirement", "B" } },
        { "Stop again", "#reqid R-2\n\nSame id, own issue", { "requirement", "C" } },
        { "Other", "not a requirement", { "review" } },
    };
    for (const auto &issue : issues) {
        m_server.addIssue(kProject,
                QJsonObject { { "title", issue.title }, { "description", issue.description },
                        { "labels", QJsonArray::fromStringList(issue.labels) } });
    }
    for (const char *label : { "requirement", "A", "B", "C" }) {
        m_server.addLabel(kProject, QString::fromLatin1(label));
    }
}

void tst_RequirementsWidget::cleanup()
{
    tracecommon::setRequestTimeout(0);
    tracecommon::setRequestDeadline(0);
    QVERIFY(testsupport::drainConnections({ &m_server }));
}

void tst_RequirementsWidget::refreshAndWait(Panel &panel)
{
    panel.enterCredentials(kProjectUrl, kToken);
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(panel.tagTexts(), (QStringList { "A", "B", "C" }));
    QTRY_VERIFY(!panel.manager.isBusy());
}

void tst_RequirementsWidget::addRows(int count)
{
    for (int n = 0; n < count; ++n) {
        m_server.addIssue(kProject,
                QJsonObject { { "title", QStringLiteral("Row %1").arg(n) },
                        { "description", QStringLiteral("#reqid L-%1").arg(n) },
                        { "labels", QJsonArray { "requirement" } } });
    }
}

void tst_RequirementsWidget::form()
{
    Panel panel;
    QCOMPARE(panel.widget.objectName(), QStringLiteral("RequirementsWidget"));
    QCOMPARE(panel.child<QPushButton>("refreshButton")->text(), QStringLiteral("Refresh"));
    QCOMPARE(panel.child<QPushButton>("createRequirementButton")->text(), QStringLiteral("Create requirement..."));
    QCOMPARE(panel.child<QPushButton>("removeRequirementButton")->text(), QStringLiteral("Remove requirement"));
    QCOMPARE(panel.child<QPushButton>("filterButton")->toolTip(), QStringLiteral("Toggle to show only used items"));
    QCOMPARE(panel.child<QLabel>("filterLabel")->text(), QStringLiteral("Filter"));
    QVERIFY(!panel.child<QPushButton>("filterButton")->icon().isNull());
    QVERIFY(!panel.child<QPushButton>("removeRequirementButton")->isEnabled());
    // Nothing to create into before a project is known.
    QVERIFY(!panel.child<QPushButton>("createRequirementButton")->isEnabled());
    QCOMPARE(panel.model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Selected"));
    QCOMPARE(panel.widget.horizontalTableHeader(), panel.table()->horizontalHeader());
    QVERIFY(panel.table()->verticalHeader()->isHidden());
}

void tst_RequirementsWidget::refreshListsAndTags()
{
    Panel panel;
    refreshAndWait(panel);

    QStringList paths;
    for (const RecordedRequest &request : m_server.requests()) {
        paths << request.decodedPath();
    }
    QCOMPARE(paths, (QStringList { "/api/v4/projects", "/api/v4/projects/3/issues", "/api/v4/projects/3/labels" }));
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2" }));
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("Connection to the server is ok"));
    QVERIFY(showsStatusIcon(panel.child<QLabel>("serverStatusLabel"), "check_icon"));
    QVERIFY(panel.child<QPushButton>("refreshButton")->isEnabled());
    QVERIFY(panel.child<QPushButton>("createRequirementButton")->isEnabled());
    // Tags that arrive while the panel is shown are seen whole.
    const QWidget *tagView = panel.widget.findChild<tracecommon::WidgetBar *>()->viewport();
    for (QToolButton *tag : panel.tagButtons()) {
        QTRY_VERIFY(tag->isVisible());
        QTRY_VERIFY(tagView->rect().contains(QRect(tag->mapTo(tagView, QPoint()), tag->size())));
    }

    // The same credentials again: no second look-up.
    m_server.clearRequests();
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects/3/issues"));
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2" }));

    // The text filter over title and description.
    // It is applied once the typing pauses.
    panel.child<QLineEdit>("filterLineEdit")->setText("LOADER");
    QTRY_COMPARE(panel.shownIds(), QStringList { "R-1" });
    panel.child<QLineEdit>("filterLineEdit")->clear();
    QTRY_COMPARE(panel.shownIds().size(), 3);
    // The cleared filter's fade outlives the panel otherwise.
    QVERIFY(testsupport::letClearButtonFadesEnd());
}

void tst_RequirementsWidget::refreshWithoutCredentialsSendsNothing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("token");

    QTest::newRow("no token") << kProjectUrl << QString();
    QTest::newRow("no URL") << QString() << kToken;
}

void tst_RequirementsWidget::refreshWithoutCredentialsSendsNothing()
{
    QFETCH(QString, url);
    QFETCH(QString, token);

    Panel panel;
    panel.enterCredentials(url, token);
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    // A request goes out together with the busy flag, which drops only after the server
    // recorded and answered it.
    QVERIFY(!panel.manager.isBusy());
    QVERIFY(m_server.requests().isEmpty());
    const QPixmap *status = panel.child<QLabel>("serverStatusLabel")->pixmap();
    QVERIFY(!status || status->isNull());
}

void tst_RequirementsWidget::tagBarFollowsTags()
{
    Panel panel;
    panel.model.setRequirements({ req("R-A", { "A" }), req("R-B", { "B" }), req("R-C", { "C" }) });
    Q_EMIT panel.manager.listOfTags({ "A", "B", "A" });
    QCOMPARE(panel.tagTexts(), (QStringList { "A", "B" }));

    panel.tagButtons().at(0)->click();
    QCOMPARE(panel.shownIds(), QStringList { "R-A" });
    panel.tagButtons().at(1)->click();
    QCOMPARE(panel.shownIds(), (QStringList { "R-A", "R-B" }));
    panel.tagButtons().at(1)->click();

    // A goes while checked: it no longer filters. B keeps its state, C is new.
    Q_EMIT panel.manager.listOfTags({ "B", "C" });
    QCOMPARE(panel.tagTexts(), (QStringList { "B", "C" }));
    QVERIFY(!panel.tagButtons().at(0)->isChecked());
    QCOMPARE(panel.shownIds(), (QStringList { "R-A", "R-B", "R-C" }));
    panel.tagButtons().at(1)->click();
    QCOMPARE(panel.shownIds(), QStringList { "R-C" });
    Q_EMIT panel.manager.listOfTags({ "C", "D" });
    QVERIFY(panel.tagButtons().at(0)->isChecked());
    QCOMPARE(panel.shownIds(), QStringList { "R-C" });
}

void tst_RequirementsWidget::showUsedToggle()
{
    Panel panel;
    panel.model.setRequirements({ req("R-1"), req("R-2"), req("R-3") });
    panel.model.setSelectedRequirements({ "R-2" });
    auto *filterButton = panel.child<QPushButton>("filterButton");
    const qint64 allIcon = filterButton->icon().cacheKey();

    filterButton->click();
    QCOMPARE(panel.shownIds(), QStringList { "R-2" });
    QVERIFY(filterButton->icon().cacheKey() != allIcon);
    // Checking another row in the full model shows it among the used ones.
    panel.model.setData(panel.model.index(0, 2), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2" }));

    filterButton->click();
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-3" }));
    QVERIFY(!filterButton->icon().isNull());
}

void tst_RequirementsWidget::removeButtonFollowsSelection()
{
    Panel panel;
    refreshAndWait(panel);
    panel.model.setSelectedRequirements({ "R-2" });
    auto *remove = panel.child<QPushButton>("removeRequirementButton");

    for (int pass = 0; pass < 2; ++pass) {
        panel.selectRowWithTitle("Stop");
        QVERIFY(remove->isEnabled());
        panel.table()->clearSelection();
        QVERIFY(!remove->isEnabled());
        panel.child<QPushButton>("filterButton")->click();
    }
}

void tst_RequirementsWidget::dialogOkRules_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("notUniqueShown");

    QTest::newRow("nothing typed") << "" << "" << false << false;
    QTest::newRow("no title") << "" << "R-9" << false << false;
    QTest::newRow("no id") << "T" << "" << false << false;
    QTest::newRow("listed id") << "T" << "R-1" << false << true;
    QTest::newRow("listed id, no title") << "" << "R-1" << false << true;
    QTest::newRow("id differing in letter case") << "T" << "r-1" << true << false;
    QTest::newRow("new id") << "T" << "R-9" << true << false;
    QTest::newRow("id with a comma") << "T" << "R-9,R-10" << false << false;
    // The id is checked as it will be read back from the issue.
    QTest::newRow("blank id reads back empty") << "T" << " " << false << false;
    QTest::newRow("quotes and a colon only") << "T" << ":\"\"" << false << false;
    QTest::newRow("listed id with a trailing blank") << "T" << "R-1 " << false << true;
    QTest::newRow("listed id in quotes") << "T" << "\"R-1\"" << false << true;
    QTest::newRow("listed id after a colon") << "T" << ":R-1" << false << true;
    QTest::newRow("new id in quotes") << "T" << "\"R-9\"" << true << false;
}

void tst_RequirementsWidget::dialogOkRules()
{
    QFETCH(QString, title);
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QFETCH(bool, notUniqueShown);

    RequirementsModelBase model;
    model.setRequirements({ req("R-1") });
    AddNewRequirementDialog dialog(&model);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add requirement"));
    auto *box = dialog.findChild<QComboBox *>("testMethodBox");
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemText(3), QStringLiteral("review of design"));

    dialog.findChild<QLineEdit *>("titleLineEdit")->setText(title);
    dialog.findChild<QLineEdit *>("idLineEdit")->setText(id);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), ok);
    QCOMPARE(!dialog.findChild<QLabel *>("notUniqueIDLabel")->isHidden(), notUniqueShown);
}

void tst_RequirementsWidget::createThroughDialog()
{
    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();

    testsupport::answerNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewRequirementDialog *>(modal);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Shut down cleanly");
        dialog->findChild<QLineEdit *>("idLineEdit")->setText("R-%1");
        // Non-breaking spaces keep "5 s" together; they go out as they are.
        dialog->findChild<QPlainTextEdit *>("descriptionTextEdit")
                ->setPlainText(QString::fromUtf8("Within 5\u00a0s + margin"));
        dialog->findChild<QComboBox *>("testMethodBox")->setCurrentIndex(1);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(panel.child<QPushButton>("createRequirementButton"), Qt::LeftButton);

    // Created, then listed again.
    QTRY_COMPARE(panel.shownIds(), (QStringList { "R-%1", "R-1", "R-2", "R-2" }));
    const QJsonObject created = m_server.issues(kProject).last();
    QCOMPARE(created.value("description").toString(), QString::fromUtf8("#reqid R-%1\n\nWithin 5\u00a0s + margin"));
    QCOMPARE(created.value("labels").toArray(), (QJsonArray { "requirement", "analysis" }));
    QTRY_VERIFY(!panel.manager.isBusy());
}

void tst_RequirementsWidget::removeAsksFirst()
{
    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();

    // Second of two rows that share the id R-2.
    panel.selectRowWithTitle("Stop again");
    testsupport::answerNextModal([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Remove requirement"));
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to remove the selected requirement?"));
        box->button(QMessageBox::No)->click();
    });
    QTest::mouseClick(panel.child<QPushButton>("removeRequirementButton"), Qt::LeftButton);
    QVERIFY(!panel.manager.isBusy());
    QVERIFY(m_server.requests().isEmpty());

    testsupport::answerNextModal(
            [](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
    QTest::mouseClick(panel.child<QPushButton>("removeRequirementButton"), Qt::LeftButton);
    QTRY_VERIFY(!m_server.requests().isEmpty());
    const RecordedRequest close = m_server.requests().first();
    QCOMPARE(close.method, QByteArray("PUT"));
    QCOMPARE(close.decodedPath(), QStringLiteral("/api/v4/projects/3/issues/3"));
    QTRY_COMPARE(panel.shownIds(), (QStringList { "R-1", "R-2" }));
    QCOMPARE(m_server.issues(kProject).at(1).value("state").toString(), QStringLiteral("opened"));
}

void tst_RequirementsWidget::connectionErrorBox()
{
    Panel panel;
    refreshAndWait(panel);
    m_server.setInterceptor([](const RecordedRequest &, StandInReply &reply) { reply.status = 500; });

    QString title;
    QString text;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(title, QStringLiteral("Connection error"));
    QVERIFY2(text.startsWith(QStringLiteral("Connection failed for this error:\n")), qPrintable(text));
    // What failed, in the server's words; the client's operation names are for the log.
    QCOMPARE(text, QStringLiteral("Connection failed for this error:\nHTTP 500 Internal Server Error"));
    QVERIFY(!text.contains(kToken));
    QVERIFY(panel.child<QPushButton>("refreshButton")->isEnabled());
}

void tst_RequirementsWidget::otherHostClearsToken_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("byHost");
    QTest::addColumn<bool>("tokenKept");

    for (const bool byHost : { false, true }) {
        const char *way = byHost ? "set by the host: " : "typed: ";
        QTest::addRow("%sother project, same host", way) << "https://127.0.0.1/team/beta" << byHost << true;
        QTest::addRow("%sother host", way) << "https://localhost/team/alpha" << byHost << false;
        QTest::addRow("%sother host, same path", way) << "https://127.0.0.2/team/alpha" << byHost << false;
    }
}

void tst_RequirementsWidget::otherHostClearsToken()
{
    QFETCH(QString, url);
    QFETCH(bool, byHost);
    QFETCH(bool, tokenKept);

    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    QSignalSpy urlChanged(&panel.widget, &RequirementsWidget::requirementsUrlChanged);
    QSignalSpy credentialsChanged(&panel.widget, &RequirementsWidget::requirementsCredentialsChanged);

    panel.selectRowWithTitle("Boot");
    QVERIFY(panel.button("removeRequirementButton")->isEnabled());

    if (byHost) {
        panel.widget.setUrl(QUrl(url));
        QCOMPARE(panel.widget.token(), tokenKept ? kToken : QString());
        QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    } else {
        retype(panel.child<QLineEdit>("urlLineEdit"), url);
        QCOMPARE(urlChanged.size(), 1);
        QCOMPARE(urlChanged.first().first().toString(), url);
        QCOMPARE(panel.widget.requirementsUrl(), url);
        QCOMPARE(credentialsChanged.size(), tokenKept ? 1 : 0);
    }
    QCOMPARE(panel.widget.token(), tokenKept ? kToken : QString());
    if (tokenKept) {
        // No such project there: the box says so, and nothing of the old project is left.
        QStringList boxes;
        QObject watching; // stops the box watch with this test
        testsupport::whenModalShown(
                &watching, [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
                [&](QWidget *modal) {
                    auto *box = qobject_cast<QMessageBox *>(modal);
                    grabForLook(box, "requirements-project-not-found-box");
                    boxes << box->windowTitle() + ": " + box->text();
                    box->button(QMessageBox::Ok)->click();
                });
        QTRY_COMPARE(m_server.requests().size(), 1);
        QTRY_VERIFY(!panel.manager.isBusy());
        QTRY_COMPARE(boxes,
                QStringList { "Connection error: Connection failed for this error:\nproject not found at " + url });
        QCOMPARE(panel.model.rowCount(), 0);
        QVERIFY(panel.tagButtons().isEmpty());
        QVERIFY(!panel.button("removeRequirementButton")->isEnabled());
        QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), boxes.first().mid(18));
        grabForLook(&panel.widget,
                QStringLiteral("requirements-project-not-found-%1")
                        .arg(QTest::currentDataTag())
                        .replace(' ', '-')
                        .remove(':')
                        .remove(','));
        return;
    }
    verifyOldProjectDropped(&panel.widget, panel.manager, panel.model, url, m_server, "createRequirementButton",
            "removeRequirementButton");
}

// Rows that arrive for the old host after the form moved on are not shown, and their end
// starts no label listing for a project that is not known.
void tst_RequirementsWidget::listingUnderWayDroppedByHostChange()
{
    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    m_server.setHoldReplies(true);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(m_server.heldCount(), 1);

    retype(panel.child<QLineEdit>("urlLineEdit"), QStringLiteral("https://localhost/team/beta"));
    QCOMPARE(panel.model.rowCount(), 0);
    QStringList boxes;
    QObject watching; // stops the box watch with this test
    testsupport::closeNextMessageBox(&watching, &boxes);
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.model.rowCount(), 0);
    QVERIFY(panel.tagTexts().isEmpty());
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects/3/issues"));
    QVERIFY(boxes.isEmpty());
}

// "R&D" is a tag, not "RD" with a shortcut; the filter compares the tag itself.
void tst_RequirementsWidget::tagShownLiterally()
{
    Panel panel;
    panel.model.setRequirements({ req("R-1", { "R&D" }), req("R-2", { "RD" }) });
    Q_EMIT panel.manager.listOfTags({ "R&D", "RD" });
    QCOMPARE(panel.tagTexts(), (QStringList { "R&D", "RD" }));
    QToolButton *rnd = panel.tagButtons().at(0);
    QVERIFY(QKeySequence::mnemonic(rnd->text()).isEmpty());
    QVERIFY(rnd->sizeHint().width() > panel.tagButtons().at(1)->sizeHint().width());

    QTest::mouseClick(rnd, Qt::LeftButton);
    QCOMPARE(panel.shownIds(), QStringList { "R-1" });
    // Kept, still checked and still filtering, when the tags come again.
    Q_EMIT panel.manager.listOfTags({ "R&D" });
    QCOMPARE(panel.tagButtons().size(), 1);
    QVERIFY(panel.tagButtons().at(0)->isChecked());
    QCOMPARE(panel.shownIds(), QStringList { "R-1" });
}

// A new listing resets the table, which drops the selection without telling the view.
void tst_RequirementsWidget::removeDisabledByRelisting()
{
    Panel panel;
    refreshAndWait(panel);
    QPushButton *remove = panel.button("removeRequirementButton");

    panel.selectRowWithTitle("Boot");
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!remove->isEnabled());
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.shownIds().size(), 3);
    QVERIFY(!remove->isEnabled());

    // Switching to the used rows shows a table with nothing selected.
    panel.selectRowWithTitle("Boot");
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(panel.button("filterButton"), Qt::LeftButton);
    QVERIFY(!remove->isEnabled());
}

// A create the server refuses is told, and what was typed comes back in the dialog.
void tst_RequirementsWidget::failedCreateKeepsWhatWasTyped()
{
    Panel panel;
    refreshAndWait(panel);
    m_server.setRefuseCreates(403);
    // The dialog, then one box, then the dialog again with the typed values.
    QObject watching; // stops the modal watches with this test
    QStringList boxes;
    QStringList typed;
    QString tip;
    QString project;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewRequirementDialog *>(modal);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Shut down cleanly");
        dialog->findChild<QLineEdit *>("idLineEdit")->setText("R-7");
        dialog->findChild<QPlainTextEdit *>("descriptionTextEdit")->setPlainText("Within 5 s");
        dialog->findChild<QComboBox *>("testMethodBox")->setCurrentIndex(2);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        testsupport::closeNextMessageBox(&watching, &boxes);
        testsupport::whenModalShown(
                &watching, [](QWidget *next) { return qobject_cast<AddNewRequirementDialog *>(next) != nullptr; },
                [&](QWidget *next) {
                    auto *again = qobject_cast<AddNewRequirementDialog *>(next);
                    tip = panel.child<QLabel>("serverStatusLabel")->toolTip();
                    typed << again->title() << again->reqIfId() << again->description() << again->testMethod();
                    project = again->findChild<QLabel *>("projectLabel")->text();
                    grabForLook(again, "requirements-create-dialog-reopened");
                    again->reject();
                });
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);

    QTRY_VERIFY(!typed.isEmpty());
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith("Connection error: "), qPrintable(boxes.first()));
    QCOMPARE(typed, (QStringList { "Shut down cleanly", "R-7", "Within 5 s", "inspection" }));
    // The dialog names the project it creates in.
    QCOMPARE(project, "Creates in: " + kProjectUrl);
    QVERIFY2(tip.startsWith("R-7 was not created: HTTP 403 Forbidden"), qPrintable(tip));
    QVERIFY(!tip.contains(kToken));
    QVERIFY(!boxes.first().contains(kToken));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RequirementsWidget::unansweredServerTimesOut()
{
    tracecommon::setRequestTimeout(300);
    Panel panel;
    m_server.setHoldReplies(true);
    QStringList boxes;
    QObject watching; // stops the box watch with this test
    testsupport::closeNextMessageBox(&watching, &boxes);
    panel.enterCredentials(kProjectUrl, kToken);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QVERIFY(!panel.button("refreshButton")->isEnabled());
    QCOMPARE(panel.table()->cursor().shape(), Qt::WaitCursor);

    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 5000);
    tracecommon::setRequestTimeout(0);
    QVERIFY2(boxes.first().contains("The server did not answer within"), qPrintable(boxes.first()));
    QVERIFY(!boxes.first().contains(kToken));
    QVERIFY(!panel.manager.isBusy());
    QVERIFY(panel.button("refreshButton")->isEnabled());
    QVERIFY(panel.table()->cursor().shape() != Qt::WaitCursor);
    // The status tells the failure as the box did.
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(),
            boxes.first().mid(QStringLiteral("Connection error: ").size()));
}

// The check boxes are the panel's main job: at its initial size they are in view.
void tst_RequirementsWidget::checkColumnInView()
{
    Panel panel(Panel::Initial);
    QCOMPARE(panel.widget.size(), QSize(527, 427));
    refreshAndWait(panel);
    QVERIFY(QTest::qWaitForWindowExposed(&panel.widget));
    const QRect cell = panel.table()->visualRect(panel.table()->model()->index(0, 2));
    QVERIFY2(panel.table()->viewport()->rect().contains(cell), qPrintable(QString::number(cell.left())));
    QVERIFY(panel.table()->columnWidth(2) >= panel.table()->horizontalHeader()->sectionSizeHint(2));
    // Where they fit, the widths are left alone.
    RequirementsWidget wide;
    wide.setModel(&panel.model);
    auto *table = wide.findChild<QTableView *>("allRequirements");
    const int titleWidth = table->columnWidth(1);
    wide.resize(1200, 427);
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    QCOMPARE(table->columnWidth(1), titleWidth);
}

void tst_RequirementsWidget::issueLinks()
{
    UrlCatcher browser;
    Panel panel;
    Requirement web = req("R-1");
    web.issueLink = QUrl("https://127.0.0.1/team/alpha/-/issues/1");
    Requirement local = req("R-2");
    local.issueLink = QUrl("file:///etc/passwd");
    panel.model.setRequirements({ web, local });

    for (int row = 0; row < 2; ++row) {
        Q_EMIT panel.table()->doubleClicked(panel.table()->model()->index(row, 1));
    }
    QCOMPARE(browser.opened, QList<QUrl> { web.issueLink });
}

void tst_RequirementsWidget::closedWhileEditingUrl()
{
    auto panel = std::make_unique<Panel>();
    panel->widget.activateWindow();
    auto *urlField = panel->child<QLineEdit>("urlLineEdit");
    urlField->setFocus();
    QTest::keyClicks(urlField, "https://127.0.0.1/x");
    QTRY_VERIFY(urlField->hasFocus());
    // Closing takes the focus away, which finishes the edit.
    panel.reset();
}

void tst_RequirementsWidget::createAnswerLost_data()
{
    QTest::addColumn<bool>("madeOnServer");

    QTest::newRow("made on the server") << true;
    QTest::newRow("not made") << false;
}

// The server takes the create and the connection drops before it answers: one OK makes at most
// one issue. The panel looks for it before it invites the user to try again.
void tst_RequirementsWidget::createAnswerLost()
{
    QFETCH(bool, madeOnServer);

    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    m_server.setRefuseCreates(madeOnServer ? 0 : 500);
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        reply.closeWithoutAnswer = request.method == "POST";
    });
    QObject watching; // stops the modal watches with this test
    QStringList boxes;
    QStringList reopened;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewRequirementDialog *>(modal);
        QVERIFY(dialog);
        submitRequirementR7(dialog, &watching, &boxes, &reopened);
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);

    const QString tip = QStringLiteral("The requirement R-7 was created");
    if (madeOnServer) {
        QTRY_COMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), tip);
        QTRY_VERIFY(!panel.manager.isBusy());
        QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2", "R-7" }));
    } else {
        QTRY_COMPARE(reopened, QStringList { "R-7" });
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(panel.child<QLabel>("serverStatusLabel")->toolTip().startsWith("The requirement was not created: "),
                qPrintable(panel.child<QLabel>("serverStatusLabel")->toolTip()));
        // Said in words: the transport gave up the POST rather than send it again.
        QVERIFY2(boxes.first().contains("The connection closed before the server answered"), qPrintable(boxes.first()));
    }
    // Ruled out: the transport sending the create again, and a box or dialog still queued.
    QVERIFY(testsupport::passSentinel(m_server));
    int posts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        posts += request.method == "POST" ? 1 : 0;
    }
    QCOMPARE(posts, 1);
    QCOMPARE(m_server.issues(kProject).size(), madeOnServer ? 5 : 4);
    if (madeOnServer) {
        QVERIFY(boxes.isEmpty());
        QVERIFY(reopened.isEmpty());
    }
    QVERIFY(!QApplication::activeModalWidget());
}

// The create's answer is lost and the listing that would find the item is cut off as well: the
// item may exist, so no dialog ready to make it again, but what was typed comes with the next
// Create.
void tst_RequirementsWidget::createAnswerLostListingCut()
{
    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    auto posted = std::make_shared<bool>(false);
    m_server.setInterceptor([posted](const RecordedRequest &request, StandInReply &reply) {
        *posted = *posted || request.method == "POST";
        reply.closeWithoutAnswer = *posted;
    });
    auto watching = std::make_unique<QObject>(); // stops the modal watches
    QStringList boxes;
    QStringList reopened;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewRequirementDialog *>(modal);
        QVERIFY(dialog);
        submitRequirementR7(dialog, watching.get(), &boxes, &reopened, "Within 5 s");
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);

    const QString said = QStringLiteral("The requirement may have been created, but the server could not be asked: ");
    QTRY_COMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(said), qPrintable(boxes.first()));
    QVERIFY2(boxes.first().endsWith("Refresh before creating it again."), qPrintable(boxes.first()));
    QVERIFY2(panel.child<QLabel>("serverStatusLabel")->toolTip().startsWith(said),
            qPrintable(panel.child<QLabel>("serverStatusLabel")->toolTip()));
    QTRY_VERIFY(!panel.manager.isBusy());
    // Ruled out: the transport sending the create again, and a box or dialog still queued.
    QVERIFY(testsupport::passSentinel(m_server));
    QVERIFY(reopened.isEmpty());
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    int posts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        posts += request.method == "POST" ? 1 : 0;
    }
    QCOMPARE(posts, 1);
    QCOMPARE(m_server.issues(kProject).size(), 5);

    // Nothing typed is lost: the next Create offers it again.
    watching.reset();
    m_server.setInterceptor({});
    QVERIFY(panel.button("createRequirementButton")->isEnabled());
    tracecommon::IssueDraft offered;
    testsupport::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<AddNewRequirementDialog *>(modal);
        QVERIFY(dialog);
        offered = dialog->draft();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
    QCOMPARE(offered.title, QStringLiteral("Shut down cleanly"));
    QCOMPARE(offered.id, QStringLiteral("R-7"));
    QCOMPARE(offered.description, QStringLiteral("Within 5 s"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_server.issues(kProject).size(), 5);
}

void tst_RequirementsWidget::pastedUrlWithBlank_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");

    QTest::newRow("leading blank") << " " + kProjectUrl << kProjectUrl;
    QTest::newRow("blanks around") << "  " + kProjectUrl + " \t" << kProjectUrl;
    QTest::newRow("no URL at all") << QStringLiteral("https://[::1") << QString();
}

// Pasted text keeps its place in the field; the host is told the URL it holds, never "".
void tst_RequirementsWidget::pastedUrlWithBlank()
{
    QFETCH(QString, typed);
    QFETCH(QString, told);

    Panel panel;
    if (told.isEmpty()) {
        // Logged in to a project first: its host is the one the form would leave.
        refreshAndWait(panel);
    }
    panel.widget.setToken(kToken);
    QSignalSpy urlChanged(&panel.widget, &RequirementsWidget::requirementsUrlChanged);
    auto *field = panel.child<QLineEdit>("urlLineEdit");
    field->selectAll();
    field->setFocus();
    QApplication::clipboard()->setText(typed);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), told.isEmpty() ? typed : QString(field->text()).trimmed() == told ? field->text() : told);
    QVERIFY(!field->text().trimmed().isEmpty());
    if (told.isEmpty()) {
        QVERIFY(urlChanged.isEmpty());
        QVERIFY(!panel.manager.isBusy());
        // Refresh neither: the text stays for the user to mend.
        QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
        QCOMPARE(field->text(), typed);
        QVERIFY(urlChanged.isEmpty());
        QVERIFY(!panel.manager.isBusy());
        QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("The project URL cannot be read"));
        QCOMPARE(panel.manager.projectUrl(), kProjectUrl);
        return;
    }
    QCOMPARE(urlChanged.size(), 1);
    QCOMPARE(urlChanged.first().first().toString(), told);
    QCOMPARE(panel.widget.requirementsUrl(), told);
    QTRY_VERIFY(panel.manager.hasValidProjectID());
    QTRY_COMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2" }));
    QTRY_VERIFY(!panel.manager.isBusy());
}

void tst_RequirementsWidget::deletedWhileModalOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accept");

    QTest::newRow("create dialog, OK") << "createRequirementButton" << true;
    QTest::newRow("create dialog, Escape") << "createRequirementButton" << false;
    QTest::newRow("remove question, Yes") << "removeRequirementButton" << true;
    QTest::newRow("remove question, Escape") << "removeRequirementButton" << false;
}

// The host may close the panel while one of its modal windows is open: the window's answer then
// acts on nothing.
void tst_RequirementsWidget::deletedWhileModalOpen()
{
    QFETCH(QString, button);
    QFETCH(bool, accept);

    auto panel = std::make_unique<Panel>();
    refreshAndWait(*panel);
    panel->selectRowWithTitle("Boot");
    m_server.clearRequests();
    bool answered = false;
    testsupport::answerNextModal([&](QWidget *modal) {
        answered = true;
        QPointer<QWidget> window(modal);
        if (auto *dialog = qobject_cast<AddNewRequirementDialog *>(modal)) {
            dialog->findChild<QLineEdit *>("titleLineEdit")->setText("T");
            dialog->findChild<QLineEdit *>("idLineEdit")->setText("R-9");
        }
        panel.reset();
        if (!window) {
            return; // it went with the panel
        }
        if (accept) {
            auto *box = qobject_cast<QMessageBox *>(window);
            QTest::mouseClick(box ? box->button(QMessageBox::Yes)
                                  : window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
        } else if (qobject_cast<AddNewRequirementDialog *>(window)) {
            escapeDiscardingTypedText(window);
        } else {
            QTest::keyClick(window, Qt::Key_Escape);
        }
    });
    QTest::mouseClick(panel->button(button.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(answered);
    QVERIFY(!panel);
    // Ruled out: a request from the panel's last steps, sent or queued.
    QVERIFY(testsupport::passSentinel(m_server));
    QVERIFY(testsupport::sentBeforeSentinel(m_server).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

// A remove sent while the client is busy would be refused: Remove is disabled then, and one
// confirmed meanwhile is told as not sent.
void tst_RequirementsWidget::removeWhileBusy()
{
    Panel panel;
    refreshAndWait(panel);
    QPushButton *remove = panel.button("removeRequirementButton");
    panel.selectRowWithTitle("Boot");
    QVERIFY(remove->isEnabled());

    // The label listing that follows a listing keeps the client busy.
    m_server.setHoldReplies(true);
    panel.manager.requestTags();
    QVERIFY(panel.manager.isBusy());
    QVERIFY(!remove->isEnabled());
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_VERIFY(!panel.manager.isBusy());
    QVERIFY(remove->isEnabled());

    // Busy again while the question is open.
    m_server.clearRequests();
    m_server.setHoldReplies(true);
    QObject watching; // stops the box watch with this test
    QStringList boxes;
    testsupport::answerNextModal([&](QWidget *modal) {
        panel.manager.requestTags();
        QTest::mouseClick(qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes), Qt::LeftButton);
        testsupport::closeNextMessageBox(&watching, &boxes);
    });
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_COMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith("Remove requirement: The requirement was not removed: "),
            qPrintable(boxes.first()));
    QVERIFY2(panel.child<QLabel>("serverStatusLabel")->toolTip().startsWith("The requirement was not removed: "),
            qPrintable(panel.child<QLabel>("serverStatusLabel")->toolTip()));
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().method, QByteArray("GET"));
}

void tst_RequirementsWidget::projectUrlForms_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("trailing slash") << kProjectUrl + "/";
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1/team/alpha");
    QTest::newRow("issues page") << kProjectUrl + "/-/issues";
    QTest::newRow("clone address") << kProjectUrl + ".git";
    QTest::newRow("letter case") << QStringLiteral("https://127.0.0.1/Team/Alpha");
    QTest::newRow("fragment") << kProjectUrl + "#top";
    QTest::newRow("query") << kProjectUrl + "?sort=asc";
}

// The forms in which users copy a project's address find the project; the field and the host
// keep the URL as typed.
void tst_RequirementsWidget::projectUrlForms()
{
    QFETCH(QString, url);

    Panel panel;
    QSignalSpy urlChanged(&panel.widget, &RequirementsWidget::requirementsUrlChanged);
    panel.widget.setToken(kToken);
    retype(panel.child<QLineEdit>("urlLineEdit"), url);
    QTRY_COMPARE(panel.tagTexts(), (QStringList { "A", "B", "C" }));
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2" }));
    QCOMPARE(panel.child<QLineEdit>("urlLineEdit")->text(), url);
    QCOMPARE(urlChanged.first().first().toString(), QUrl(url).toString());
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("Connection to the server is ok"));
}

// Bytes that keep coming, slowly, do not keep the panel busy for good.
void tst_RequirementsWidget::tricklingServerFreesThePanel()
{
    Panel panel;
    refreshAndWait(panel);
    tracecommon::setRequestTimeout(400);
    tracecommon::setRequestDeadline(1000);
    m_server.setInterceptor([](const RecordedRequest &, StandInReply &reply) {
        reply.body += QByteArray(100, ' ');
        reply.trickleInterval = 100;
    });
    QStringList boxes;
    QObject watching; // stops the box watch with this test
    testsupport::closeNextMessageBox(&watching, &boxes);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QVERIFY(panel.manager.isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 8000);
    QVERIFY2(boxes.first().contains("The server did not finish its answer within 1 second"), qPrintable(boxes.first()));
    QVERIFY(!panel.manager.isBusy());
    QVERIFY(panel.button("refreshButton")->isEnabled());
    QVERIFY(panel.table()->cursor().shape() != Qt::WaitCursor);
    QVERIFY(!boxes.first().contains(kToken));
}

// A label page that cannot be read leaves the tags listed before, and the filter in use.
void tst_RequirementsWidget::unreadableLabelPageKeepsTags()
{
    Panel panel;
    refreshAndWait(panel);
    panel.tagButtons().at(1)->click();
    QCOMPARE(panel.shownIds(), QStringList { "R-2" });

    m_server.setDefaultPageSize(2);
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/labels") && request.queryItems().contains({ "page", "2" })) {
            reply.body = "not json";
        }
    });
    QStringList boxes;
    QObject watching; // stops the box watch with this test
    testsupport::closeNextMessageBox(&watching, &boxes);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(boxes.size(), 1);
    QTRY_VERIFY(!panel.manager.isBusy());
    QVERIFY2(boxes.first().endsWith("The answer is not JSON"), qPrintable(boxes.first()));
    QCOMPARE(panel.tagTexts(), (QStringList { "A", "B", "C" }));
    QVERIFY(panel.tagButtons().at(1)->isChecked());
    QCOMPARE(panel.shownIds(), QStringList { "R-2" });
}

// Create waits while a listing runs: sent then, the create would be refused. A listing that
// starts with the dialog open checks an id typed before the rows came in again once they are
// there.
void tst_RequirementsWidget::dialogFollowsListing()
{
    Panel panel;
    refreshAndWait(panel);
    QPushButton *create = panel.button("createRequirementButton");
    m_server.setHoldReplies(true);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QVERIFY(panel.manager.isBusy());
    QVERIFY(!create->isEnabled());
    {
        testsupport::ModalAnswer<AddNewRequirementDialog> early(
                [](AddNewRequirementDialog *shown) { shown->reject(); });
        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(!early.answered());
    }
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_VERIFY(!panel.manager.isBusy() && create->isEnabled());

    bool okBefore = false;
    bool okAfter = true;
    bool notUniqueShown = false;
    bool listed = false;
    testsupport::answerNextModal([&](QWidget *modal) {
        m_server.setHoldReplies(true);
        QVERIFY(QMetaObject::invokeMethod(&panel.widget, "setLoginData"));
        QTRY_COMPARE(m_server.heldCount(), 1);
        QCOMPARE(panel.model.rowCount(), 0);
        QTest::keyClicks(modal->findChild<QLineEdit *>("titleLineEdit"), "Boot again");
        QTest::keyClicks(modal->findChild<QLineEdit *>("idLineEdit"), "R-1");
        const QPushButton *ok = modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        okBefore = ok->isEnabled();
        m_server.setHoldReplies(false);
        m_server.releaseHeld();
        listed = QTest::qWaitFor([&]() { return !panel.manager.isBusy(); }, 5000);
        okAfter = ok->isEnabled();
        notUniqueShown = modal->findChild<QLabel *>("notUniqueIDLabel")->isVisible();
        QTest::keyClick(modal, Qt::Key_Return);
        if (modal->isVisible()) {
            escapeDiscardingTypedText(modal);
        }
    });
    m_server.clearRequests();
    QTest::mouseClick(create, Qt::LeftButton);
    QVERIFY(okBefore);
    QVERIFY(listed);
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2" }));
    QVERIFY(!okAfter);
    QVERIFY(notUniqueShown);
    // Ruled out: a create sent or queued after the dialog closed.
    QVERIFY(testsupport::passSentinel(m_server));
    for (const RecordedRequest &request : m_server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
    }
    QCOMPARE(m_server.issues(kProject).size(), 4);
    QVERIFY(!QApplication::activeModalWidget());
}

// The host moves to another project of the server while the create dialog is open: OK does not
// create in a project the dialog did not name; the dialog comes back naming the new one.
void tst_RequirementsWidget::projectChangedWhileDialogOpen()
{
    const QString betaUrl = QStringLiteral("https://127.0.0.1/team/beta");
    m_server.addProject(kProject + 1, "beta", betaUrl);
    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    QObject watching; // stops the modal watches with this test
    bool found = false;
    QString reopenedIn;
    QStringList typed;
    testsupport::answerNextModal([&](QWidget *modal) {
        modal->findChild<QLineEdit *>("titleLineEdit")->setText("Shut down cleanly");
        modal->findChild<QLineEdit *>("idLineEdit")->setText("R-7");
        panel.manager.setCredentials(betaUrl, kToken);
        found = QTest::qWaitFor([&]() { return panel.manager.hasValidProjectID() && !panel.manager.isBusy(); }, 5000);
        QTest::mouseClick(modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        testsupport::whenModalShown(
                &watching, [](QWidget *next) { return qobject_cast<AddNewRequirementDialog *>(next) != nullptr; },
                [&](QWidget *next) {
                    auto *again = qobject_cast<AddNewRequirementDialog *>(next);
                    reopenedIn = again->findChild<QLabel *>("projectLabel")->text();
                    typed << again->title() << again->reqIfId();
                    QTest::keyClick(next, Qt::Key_Escape);
                });
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
    QVERIFY(found);
    QTRY_COMPARE(reopenedIn, "Creates in: " + betaUrl);
    QCOMPARE(typed, (QStringList { "Shut down cleanly", "R-7" }));
    // Ruled out: a create sent or queued into either project.
    QVERIFY(testsupport::passSentinel(m_server));
    for (const RecordedRequest &request : m_server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
    }
    QVERIFY(m_server.issues(kProject + 1).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RequirementsWidget::createRefusedWhole_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QString>("reason");

    QTest::newRow("token revoked") << 401 << QByteArray() << "HTTP 401 Unauthorized";
    QTest::newRow("rate limited") << 429 << QByteArray("30") << "HTTP 429 Too Many Requests, try again in 30 seconds";
    QTest::newRow("rate limited, for a negative time")
            << 429 << QByteArray("-5") << "HTTP 429 Too Many Requests, try again now";
    QTest::newRow("rate limited, until a time gone by")
            << 429 << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << "HTTP 429 Too Many Requests, try again now";
    QTest::newRow("not implemented") << 501 << QByteArray() << "HTTP 501";
    QTest::newRow("unavailable, told when to come back")
            << 503 << QByteArray("120") << "HTTP 503 Service Unavailable, try again in 120 seconds";
}

// The server refused the create in a whole answer, and refuses the listing after it too: nothing
// was made, so it is told as not created, with the server's reason, and nothing is looked for.
void tst_RequirementsWidget::createRefusedWhole()
{
    QFETCH(int, status);
    QFETCH(QByteArray, retryAfter);
    QFETCH(QString, reason);

    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    m_server.setInterceptor([&](const RecordedRequest &, StandInReply &reply) {
        reply.status = status;
        reply.body = R"({"message":"refused"})";
        if (!retryAfter.isEmpty()) {
            reply.setHeader("Retry-After", retryAfter);
        }
    });
    QObject watching; // stops the modal watches with this test
    QStringList boxes;
    QStringList reopened;
    testsupport::answerNextModal([&](QWidget *modal) { submitRequirementR7(modal, &watching, &boxes, &reopened); });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);

    QTRY_COMPARE(reopened, QStringList { "R-7" });
    QCOMPARE(boxes.size(), 1);
    const QString said = "R-7 was not created: " + reason;
    QVERIFY2(boxes.first().contains(said), qPrintable(boxes.first()));
    QVERIFY2(boxes.first().endsWith(": refused"), qPrintable(boxes.first()));
    const QString tip = panel.child<QLabel>("serverStatusLabel")->toolTip();
    QVERIFY2(tip.startsWith(said), qPrintable(tip));
    QVERIFY(!tip.contains("may have been"));
    // One POST and no listing that would look for what was not made.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().method, QByteArray("POST"));
    QVERIFY(!QApplication::activeModalWidget());
}

// The user moves to another project while a create runs, and the create then fails: it is told
// with the item and the project it was for, and what was typed comes with the next Create in
// that project, not in the other.
void tst_RequirementsWidget::createFailsAfterProjectLeft()
{
    const QString betaUrl = QStringLiteral("https://127.0.0.1/team/beta");
    m_server.addProject(kProject + 1, "beta", betaUrl);
    Panel panel;
    refreshAndWait(panel);
    m_server.setRefuseCreates(403);
    m_server.setHoldReplies(true);
    testsupport::answerNextModal([&](QWidget *modal) {
        modal->findChild<QLineEdit *>("titleLineEdit")->setText("Shut down cleanly");
        modal->findChild<QLineEdit *>("idLineEdit")->setText("R-7");
        modal->findChild<QPlainTextEdit *>("descriptionTextEdit")->setPlainText("Within 5 s");
        QTest::mouseClick(modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
    QTRY_COMPARE(m_server.heldCount(), 1);

    retype(panel.widget.findChild<QLineEdit *>("urlLineEdit"), betaUrl);
    auto watching = std::make_unique<QObject>(); // stops the box watch
    QStringList boxes;
    testsupport::closeNextMessageBox(watching.get(), &boxes);
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_COMPARE(boxes.size(), 1);
    const QString said = "R-7 was not created in " + kProjectUrl + ": HTTP 403 Forbidden";
    QVERIFY2(boxes.first().contains(said), qPrintable(boxes.first()));
    QTRY_VERIFY(panel.manager.hasValidProjectID() && !panel.manager.isBusy());
    QCOMPARE(panel.manager.projectUrl(), betaUrl);
    watching.reset();

    // Beta offers an empty dialog; alpha the one typed there.
    const auto offered = [&panel]() {
        tracecommon::IssueDraft draft;
        testsupport::answerNextModal([&draft](QWidget *modal) {
            draft = qobject_cast<AddNewRequirementDialog *>(modal)->draft();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
        return draft;
    };
    QVERIFY(offered().id.isEmpty());
    retype(panel.widget.findChild<QLineEdit *>("urlLineEdit"), kProjectUrl);
    QTRY_VERIFY(panel.manager.hasValidProjectID() && !panel.manager.isBusy());
    QTRY_VERIFY(panel.button("createRequirementButton")->isEnabled());
    const tracecommon::IssueDraft again = offered();
    QCOMPARE(again.id, QStringLiteral("R-7"));
    QCOMPARE(again.title, QStringLiteral("Shut down cleanly"));
    QCOMPARE(again.description, QStringLiteral("Within 5 s"));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RequirementsWidget::createUncertainAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("made");

    QTest::newRow("gateway 502 after the issue was made") << 502 << true;
    QTest::newRow("gateway 504 after the issue was made") << 504 << true;
    QTest::newRow("500 after the issue was made") << 500 << true;
    QTest::newRow("503 without a time, nothing made") << 503 << false;
}

// A 5xx that does not say the tracker refused (a gateway's, after the issue was made) is no
// refusal: the item is looked for, and no dialog invites a second create.
void tst_RequirementsWidget::createUncertainAnswer()
{
    QFETCH(int, status);
    QFETCH(bool, made);

    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    if (!made) {
        m_server.setRefuseCreates(status);
    }
    m_server.setInterceptor([status](const RecordedRequest &request, StandInReply &reply) {
        if (request.method == "POST") {
            reply.status = status;
            reply.body = "<html><body>Gateway</body></html>";
            reply.setHeader("Content-Type", "text/html");
        }
    });
    auto watching = std::make_unique<QObject>(); // stops the modal watches
    QStringList boxes;
    QStringList reopened;
    testsupport::answerNextModal(
            [&](QWidget *modal) { submitRequirementR7(modal, watching.get(), &boxes, &reopened); });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);

    const QLabel *statusLabel = panel.child<QLabel>("serverStatusLabel");
    if (made) {
        QTRY_COMPARE(statusLabel->toolTip(), QStringLiteral("The requirement R-7 was created"));
    } else {
        QTRY_COMPARE(boxes.size(), 1);
        const QString said = QStringLiteral(
                "The requirement may have been created: the server answered HTTP 503 Service Unavailable and does not "
                "list it yet\nRefresh before creating it again.");
        QVERIFY2(boxes.first().endsWith(said), qPrintable(boxes.first()));
        QCOMPARE(statusLabel->toolTip(), said);
    }
    QTRY_VERIFY(!panel.manager.isBusy());
    // Ruled out: a second create, and a dialog or box still queued.
    QVERIFY(testsupport::passSentinel(m_server));
    QVERIFY(reopened.isEmpty());
    QCOMPARE(boxes.size(), made ? 0 : 1);
    int posts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        posts += request.method == "POST" ? 1 : 0;
    }
    QCOMPARE(posts, 1);
    QCOMPARE(m_server.issues(kProject).size(), made ? 5 : 4);
    QVERIFY(!QApplication::activeModalWidget());
    if (made) {
        QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2", "R-7" }));
        return;
    }
    // What was typed is offered with the next Create, not pressed on the user.
    watching.reset();
    tracecommon::IssueDraft offered;
    testsupport::answerNextModal([&](QWidget *modal) {
        offered = qobject_cast<AddNewRequirementDialog *>(modal)->draft();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
    QCOMPARE(offered.id, QStringLiteral("R-7"));
}

// Two creates fail after their projects were left, one after the other: each project's next
// Create offers what was typed for it.
void tst_RequirementsWidget::leftCreatesKeepTheirDrafts()
{
    const QString betaUrl = QStringLiteral("https://127.0.0.1/team/beta");
    m_server.addProject(kProject + 1, "beta", betaUrl);
    Panel panel;
    refreshAndWait(panel);
    m_server.setRefuseCreates(403);
    QLineEdit *urlField = panel.child<QLineEdit>("urlLineEdit");
    const auto createThenLeave = [&](const QString &id, const QString &leaveFor) {
        m_server.setHoldReplies(true);
        testsupport::answerNextModal([id](QWidget *modal) {
            modal->findChild<QLineEdit *>("titleLineEdit")->setText("Title of " + id);
            modal->findChild<QLineEdit *>("idLineEdit")->setText(id);
            QTest::mouseClick(modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
        QTRY_COMPARE(m_server.heldCount(), 1);
        retype(urlField, leaveFor);
        QObject watching; // stops the box watch
        QStringList boxes;
        testsupport::closeNextMessageBox(&watching, &boxes);
        m_server.setHoldReplies(false);
        m_server.releaseHeld();
        QTRY_COMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(id + " was not created in "), qPrintable(boxes.first()));
        QTRY_VERIFY(panel.manager.hasValidProjectID() && !panel.manager.isBusy());
        QCOMPARE(panel.manager.projectUrl(), leaveFor);
    };
    const auto offered = [&panel]() {
        QString id = QStringLiteral("<none>");
        testsupport::answerNextModal([&id](QWidget *modal) {
            id = qobject_cast<AddNewRequirementDialog *>(modal)->reqIfId();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::mouseClick(panel.button("createRequirementButton"), Qt::LeftButton);
        return id;
    };

    createThenLeave(QStringLiteral("R-7"), betaUrl);
    QVERIFY(!QTest::currentTestFailed());
    createThenLeave(QStringLiteral("R-8"), kProjectUrl);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(offered(), QStringLiteral("R-7"));
    // The same project, its URL written otherwise.
    retype(urlField, betaUrl + "/");
    QTRY_VERIFY(panel.manager.hasValidProjectID() && !panel.manager.isBusy());
    QTRY_VERIFY(panel.button("createRequirementButton")->isEnabled());
    QCOMPARE(offered(), QStringLiteral("R-8"));
    QVERIFY(m_server.issues(kProject).size() == 4 && m_server.issues(kProject + 1).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RequirementsWidget::answeredWithoutContent_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");

    const QString notJson = QStringLiteral("Connection failed for this error:\nThe answer is not JSON");
    // The issue is closed: no failure, and the list follows.
    QTest::newRow("remove answered 204") << QByteArray("PUT") << 204 << QByteArray() << QString();
    QTest::newRow("listing answered 204") << QByteArray("GET") << 204 << QByteArray() << notJson;
    QTest::newRow("listing answered with an object")
            << QByteArray("GET") << 200 << QByteArray(R"({"message":"signed out"})") << notJson;
}

// An answer without the JSON expected: to a close it is success all the same, to a listing it
// is told.
void tst_RequirementsWidget::answeredWithoutContent()
{
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);

    Panel panel;
    refreshAndWait(panel);
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (request.method == method && request.decodedPath().contains(QRegularExpression("/issues(/\\d+)?$"))) {
            reply.status = status;
            reply.body = body;
        }
    });
    QObject watching; // stops the box watch with this test
    QStringList boxes;
    if (method == "PUT") {
        panel.selectRowWithTitle("Boot");
        testsupport::answerNextModal(
                [](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click(); });
        QTest::mouseClick(panel.button("removeRequirementButton"), Qt::LeftButton);
        testsupport::closeNextMessageBox(&watching, &boxes);
        QTRY_COMPARE(panel.shownIds(), (QStringList { "R-2", "R-2" }));
    } else {
        testsupport::closeNextMessageBox(&watching, &boxes);
        QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
        QTRY_COMPARE(boxes.size(), 1);
    }
    QTRY_VERIFY(!panel.manager.isBusy());
    QVERIFY(testsupport::passSentinel(m_server));
    if (box.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
        QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("Connection to the server is ok"));
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("Connection error: " + box), qPrintable(boxes.first()));
        QVERIFY2(!boxes.first().contains("QGitlabClient::"), qPrintable(boxes.first()));
    }
}

// Moving to another project while a long listing runs: the listing stops at once, the new
// project is looked up and listed, and the status says it is being checked, never that the
// connection failed.
void tst_RequirementsWidget::moveStopsTheOldListing()
{
    const QString betaUrl = QStringLiteral("https://127.0.0.1/team/beta");
    m_server.addProject(kProject + 1, "beta", betaUrl);
    m_server.addIssue(kProject + 1,
            QJsonObject {
                    { "title", "Beta" }, { "description", "#reqid B-1" }, { "labels", QJsonArray { "requirement" } } });
    for (int n = 0; n < 300; ++n) {
        m_server.addIssue(kProject,
                QJsonObject { { "title", QStringLiteral("Row %1").arg(n) },
                        { "description", QStringLiteral("#reqid L-%1").arg(n) },
                        { "labels", QJsonArray { "requirement" } } });
    }
    Panel panel;
    QLabel *status = panel.child<QLabel>("serverStatusLabel");
    QStringList tips;
    TipRecorder tipRecorder(status, &tips);
    m_server.setHoldReplies(true);
    panel.enterCredentials(kProjectUrl, kToken);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(m_server.heldCount(), 1);
    m_server.releaseHeld(); // the look-up
    QTRY_COMPARE(m_server.heldCount(), 1);
    m_server.releaseHeld(); // the first page of four
    QTRY_COMPARE(panel.model.rowCount(), 80);
    QTRY_COMPARE(m_server.heldCount(), 1);
    m_server.clearRequests();
    tips.clear();

    retype(panel.child<QLineEdit>("urlLineEdit"), betaUrl);
    // The beta look-up goes out beside the alpha page still held.
    QTRY_COMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects"));
    QCOMPARE(status->toolTip(), QStringLiteral("Checking connection to the server"));
    QVERIFY(!status->pixmap() || status->pixmap()->isNull());
    QVERIFY(!panel.button("createRequirementButton")->isEnabled());
    grabForLook(&panel.widget, "requirements-moving-to-another-project");
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_COMPARE(panel.shownIds(), QStringList { "B-1" });
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.manager.projectID(), kProject + 1);
    QVERIFY(testsupport::passSentinel(m_server));
    for (const RecordedRequest &request : m_server.requests()) {
        QVERIFY2(!request.decodedPath().startsWith("/api/v4/projects/3/"), qPrintable(request.decodedPath()));
    }
    QVERIFY2(!tips.contains("Connection to the server failed"), qPrintable(tips.join('|')));
    QCOMPARE(status->toolTip(), QStringLiteral("Connection to the server is ok"));
}

void tst_RequirementsWidget::cutPagingHeadersListAll_data()
{
    QTest::addColumn<QByteArrayList>("removed");
    QTest::addColumn<QByteArray>("totalPages");
    QTest::addColumn<QByteArray>("nextPage");

    QTest::newRow("no page number") << QByteArrayList { "X-Page" } << QByteArray() << QByteArray();
    // A server that says it serves pages of 100 and serves 80: X-Total tells that more exist.
    QTest::newRow("pages shorter than X-Per-Page")
            << QByteArrayList { "X-Page", "X-Total-Pages", "X-Next-Page" } << QByteArray() << QByteArray();
    QTest::newRow("next page points back")
            << QByteArrayList { "X-Total", "X-Total-Pages" } << QByteArray() << QByteArray("1");
}

// A server or proxy whose paging headers are missing or do not add up: all pages are listed,
// not the first alone.
void tst_RequirementsWidget::cutPagingHeadersListAll()
{
    QFETCH(QByteArrayList, removed);
    QFETCH(QByteArray, totalPages);
    QFETCH(QByteArray, nextPage);

    addRows(200);
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (!request.decodedPath().endsWith("/issues")) {
            return;
        }
        for (const QByteArray &name : removed) {
            reply.removeHeader(name);
        }
        if (!totalPages.isEmpty()) {
            reply.setHeader("X-Total-Pages", totalPages);
        }
        if (!nextPage.isEmpty()) {
            reply.setHeader("X-Next-Page", nextPage);
        }
        if (removed.contains("X-Next-Page")) {
            reply.setHeader("X-Per-Page", "100");
        }
    });
    Panel panel;
    refreshAndWait(panel);
    QCOMPARE(panel.model.rowCount(), 203);
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("Connection to the server is ok"));
    QVERIFY(showsStatusIcon(panel.child<QLabel>("serverStatusLabel"), "check_icon"));
}

void tst_RequirementsWidget::cutListingSaysIncomplete_data()
{
    QTest::addColumn<HeaderList>("headers");
    QTest::addColumn<int>("rows");

    QTest::newRow("total pages say 1, 80 rows of 203") << HeaderList { { "X-Total-Pages", "1" } } << 80;
    // A server or proxy that answers every page as the first.
    QTest::newRow("stale page number") << HeaderList { { "X-Page", "1" } } << 80;
    QTest::newRow("X-Total says more than listed") << HeaderList { { "X-Total", "210" } } << 203;
}

// A listing that stopped before the server's last row, or whose rows the server's count does
// not meet, shows the icon of a failure, not that of a complete list.
void tst_RequirementsWidget::cutListingSaysIncomplete()
{
    QFETCH(HeaderList, headers);
    QFETCH(int, rows);

    addRows(200);
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            for (const auto &header : headers) {
                reply.setHeader(header.first, header.second);
            }
        }
    });
    Panel panel;
    refreshAndWait(panel);
    QCOMPARE(panel.model.rowCount(), rows);
    const QLabel *status = panel.child<QLabel>("serverStatusLabel");
    QCOMPARE(status->toolTip(), QStringLiteral("The list may be incomplete"));
    QVERIFY(showsStatusIcon(status, "uncheck_icon"));
    grabForLook(&panel.widget, "requirements-list-may-be-incomplete");
}

void tst_RequirementsWidget::pagingHeaderNotANumber_data()
{
    // Set on every page of the listing.
    QTest::addColumn<HeaderList>("headers");
    // X-Total as the server counts, else none.
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("incomplete");

    const QByteArray notNumbers[] = { "many", "1a", "+3", "3 3", "\xef\xbc\x93", "", "-1", "99999999999999999999" };
    for (const char *name : { "X-Total-Pages", "X-Page", "X-Total" }) {
        for (const QByteArray &value : notNumbers) {
            QTest::addRow("%s: \"%s\"", name, value.constData()) << HeaderList { { name, value } } << true << false;
        }
    }
    QTest::newRow("X-Total-Pages: many, nothing counted")
            << HeaderList { { "X-Total-Pages", "many" } } << false << false;
    QTest::newRow("X-Page: 1a, nothing counted") << HeaderList { { "X-Page", "1a" } } << false << false;
    QTest::newRow("X-Total-Pages: many, X-Total says more")
            << HeaderList { { "X-Total-Pages", "many" }, { "X-Total", "210" } } << true << true;
    QTest::newRow("X-Page: 1a, X-Total says fewer")
            << HeaderList { { "X-Page", "1a" }, { "X-Total", "200" } } << true << true;
}

// A paging header that is no whole number in ASCII digits is taken as absent: the listing of
// 203 rows in pages of 100 goes on as the other headers say, and the status calls the list
// complete exactly when the rows listed are what the server counts.
void tst_RequirementsWidget::pagingHeaderNotANumber()
{
    QFETCH(HeaderList, headers);
    QFETCH(bool, counted);
    QFETCH(bool, incomplete);

    addRows(200);
    m_server.setServedPageSize(100);
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (!request.decodedPath().endsWith("/issues")) {
            return;
        }
        if (!counted) {
            reply.removeHeader("X-Total");
        }
        for (const auto &header : headers) {
            reply.setHeader(header.first, header.second);
        }
    });
    Panel panel;
    refreshAndWait(panel);
    QCOMPARE(panel.model.rowCount(), 203);
    QStringList ids = panel.shownIds();
    QCOMPARE(ids.removeDuplicates(), 1); // R-2 is listed twice on the server
    const QLabel *status = panel.child<QLabel>("serverStatusLabel");
    QCOMPARE(status->toolTip(),
            incomplete ? QStringLiteral("The list may be incomplete")
                       : QStringLiteral("Connection to the server is ok"));
    QVERIFY(showsStatusIcon(status, incomplete ? "uncheck_icon" : "check_icon"));
}

void tst_RequirementsWidget::sameProjectWrittenOtherwise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sameProject");

    QTest::newRow("trailing slash") << kProjectUrl + "/" << true;
    QTest::newRow("host and path in capitals") << "https://127.0.0.1/TEAM/Alpha" << true;
    QTest::newRow("plain http") << "http://127.0.0.1/team/alpha" << true;
    QTest::newRow("a page of the project") << kProjectUrl + "/-/issues" << true;
    QTest::newRow("empty query and fragment") << kProjectUrl + "?#" << true;
    QTest::newRow("another project") << "https://127.0.0.1/team/beta" << false;
}

// The project's URL retyped in another form names the same project: no new look-up, the rows,
// the status and a create under way stay.
void tst_RequirementsWidget::sameProjectWrittenOtherwise()
{
    QFETCH(QString, typed);
    QFETCH(bool, sameProject);

    m_server.addProject(kProject + 1, "beta", "https://127.0.0.1/team/beta");
    Panel panel;
    refreshAndWait(panel);
    m_server.clearRequests();
    retype(panel.child<QLineEdit>("urlLineEdit"), typed);
    QVERIFY(testsupport::passSentinel(m_server));
    QTRY_VERIFY(!panel.manager.isBusy());
    const QList<RecordedRequest> sent = testsupport::sentBeforeSentinel(m_server);
    QCOMPARE(sent.isEmpty(), sameProject);
    if (!sameProject) {
        return;
    }
    QCOMPARE(panel.model.rowCount(), 3);
    QCOMPARE(panel.manager.projectID(), kProject);
    QVERIFY(panel.button("createRequirementButton")->isEnabled());
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("Connection to the server is ok"));
    // Refresh lists the same project again, without a look-up.
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(panel.model.rowCount(), 3);
    QTRY_VERIFY(!panel.manager.isBusy());
    QVERIFY(testsupport::passSentinel(m_server));
    for (const RecordedRequest &request : testsupport::sentBeforeSentinel(m_server)) {
        QVERIFY2(request.decodedPath() != "/api/v4/projects", qPrintable(request.decodedPath()));
    }
}

// A listing the client stops at its page cap says the list may be incomplete.
void tst_RequirementsWidget::listingCapSaysIncomplete()
{
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            const auto items = request.queryItems();
            QString page = QStringLiteral("1");
            for (const auto &item : items) {
                if (item.first == "page") {
                    page = item.second;
                }
            }
            reply.setHeader("X-Page", page.toLatin1());
            reply.setHeader("X-Total-Pages", "1000000");
        }
    });
    Panel panel;
    panel.enterCredentials(kProjectUrl, kToken);
    QSignalSpy ended(&panel.manager, &RequirementsManager::fetchingRequirementsEnded);
    QTest::mouseClick(panel.button("refreshButton"), Qt::LeftButton);
    // A real event loop: the polling of QTRY_* would sleep between the thousand replies.
    QVERIFY(ended.wait(120000));
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.shownIds(), (QStringList { "R-1", "R-2", "R-2" }));
    QCOMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(), QStringLiteral("The list may be incomplete"));
    QVERIFY(showsStatusIcon(panel.child<QLabel>("serverStatusLabel"), "uncheck_icon"));
}

// An entry without a number is not shown as a row, a label without a name not as a button; the
// status says how many were left out.
void tst_RequirementsWidget::malformedEntriesSkipped()
{
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        QJsonArray entries = QJsonDocument::fromJson(reply.body).array();
        if (request.decodedPath().endsWith("/issues")) {
            QJsonObject first = entries.at(0).toObject();
            first.remove("iid");
            entries.replace(0, first);
        } else if (request.decodedPath().endsWith("/labels")) {
            entries.append(QJsonObject { { "name", "" } });
            // Counted by the server like any other: the list is whole.
            reply.setHeader("X-Total", QByteArray::number(entries.size()));
        } else {
            return;
        }
        reply.body = QJsonDocument(entries).toJson();
    });
    Panel panel;
    panel.enterCredentials(kProjectUrl, kToken);
    QTest::mouseClick(panel.child<QPushButton>("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(panel.tagTexts(), (QStringList { "A", "B", "C" }));
    QTRY_VERIFY(!panel.manager.isBusy());
    QCOMPARE(panel.shownIds(), (QStringList { "R-2", "R-2" }));
    QTRY_COMPARE(panel.child<QLabel>("serverStatusLabel")->toolTip(),
            QStringLiteral("2 malformed entries of the listing were skipped"));
}

namespace {

// Counts what the table and its filters ask of the rows.
class CountingModel : public RequirementsModelBase
{
public:
    using RequirementsModelBase::RequirementsModelBase;

    QVariant data(const QModelIndex &index, int role) const override
    {
        ++asked;
        return RequirementsModelBase::data(index, role);
    }

    mutable qint64 asked = 0;
};

} // namespace

// A page of a listing costs the panel as much as the first did, however many rows came before
// it; the rows listed are still fitted to their contents.
void tst_RequirementsWidget::listingCostFollowsThePage()
{
    m_server.reset();
    m_server.addProject(kProject, "alpha", kProjectUrl);
    constexpr int kIssues = 800; // ten pages of the client's 80
    for (int n = 0; n < kIssues; ++n) {
        const QString title = n == kIssues - 1 ? QStringLiteral("Last\nof all") : QStringLiteral("Row %1").arg(n);
        m_server.addIssue(kProject,
                QJsonObject { { "title", title }, { "description", QStringLiteral("#reqid L-%1").arg(n) },
                        { "labels", QJsonArray { "requirement" } } });
    }
    RequirementsManager manager;
    CountingModel model(&manager);
    RequirementsWidget widget;
    widget.setManager(&manager);
    widget.setModel(&model);
    widget.resize(600, 450);
    widget.show();
    QList<qint64> perPage;
    qint64 before = 0;
    connect(&manager, &RequirementsManager::listOfRequirements, this, [&]() {
        perPage << model.asked - before;
        before = model.asked;
    });
    QSignalSpy ended(&manager, &RequirementsManager::fetchingRequirementsEnded);
    widget.setUrl(QUrl(kProjectUrl));
    widget.setToken(kToken);
    QTest::mouseClick(widget.findChild<QPushButton *>("refreshButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    QCOMPARE(model.rowCount(), kIssues);
    QCOMPARE(perPage.size(), kIssues / 80);
    // The first page is asked for what it shows; painting between pages adds a little.
    QVERIFY2(perPage.last() < 2 * perPage.first(),
            qPrintable(QStringLiteral("first page %1, last page %2").arg(perPage.first()).arg(perPage.last())));

    const auto *table = widget.findChild<QTableView *>("allRequirements");
    const QAbstractItemModel *shown = table->model();
    int twoLines = -1;
    int oneLine = -1;
    for (int row = 0; row < shown->rowCount(); ++row) {
        (shown->index(row, 1).data().toString().contains('\n') ? twoLines : oneLine) = row;
    }
    QVERIFY(twoLines >= 0 && oneLine >= 0);
    QVERIFY(table->rowHeight(twoLines) > table->rowHeight(oneLine));
}

void tst_RequirementsWidget::filterKeepsSelectionAndPlace_data()
{
    QTest::addColumn<QStringList>("typed");

    // Few rows go (each told on its own) or most (the rows shown told as changed at once).
    QTest::newRow("few rows hidden, all shown again") << QStringList { "row", "" };
    QTest::newRow("half the rows hidden, all shown again") << QStringList { "even", "" };
    QTest::newRow("narrowed twice, then widened") << QStringList { "even", "even row", "row" };
}

// A filter typed keeps the row the user selected, the current row, the heights fitted to the
// rows, and the table scrolled where it was, as long as those rows stay shown.
void tst_RequirementsWidget::filterKeepsSelectionAndPlace()
{
    QFETCH(QStringList, typed);

    Panel panel;
    QList<Requirement> listed;
    for (int n = 0; n < 600; ++n) {
        Requirement row = req(QStringLiteral("R-%1").arg(n));
        row.title = QStringLiteral("%1 %2 %3")
                            .arg(n % 2 == 0 ? "Even" : "Odd", n % 97 == 0 ? "lone" : "row")
                            .arg(n)
                            .append(n == 82 ? "\nsecond line" : "");
        listed << row;
    }
    for (int first = 0; first < listed.size(); first += 80) {
        Q_EMIT panel.manager.listOfRequirements(listed.mid(first, 80));
    }
    QTableView *table = panel.table();
    const auto rowOf = [table](const QString &id) {
        const QModelIndexList found =
                table->model()->match(table->model()->index(0, 0), Qt::DisplayRole, id, 1, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first().row();
    };
    // The view lays its rows out once the event loop comes round.
    QTRY_VERIFY(table->verticalScrollBar()->maximum() > 0);
    table->scrollTo(table->model()->index(rowOf("R-80"), 0), QAbstractItemView::PositionAtTop);
    QVERIFY(table->verticalScrollBar()->value() > 10);
    panel.selectRowWithTitle("Even row 80");
    QVERIFY(table->rowHeight(rowOf("R-82")) > table->rowHeight(rowOf("R-80")));

    for (const QString &text : typed) {
        int shown = 0;
        for (const Requirement &row : qAsConst(listed)) {
            shown += row.title.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        }
        panel.child<QLineEdit>("filterLineEdit")->setText(text);
        QTRY_COMPARE(table->model()->rowCount(), shown);
        QCoreApplication::processEvents();
        const QModelIndexList selected = table->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().siblingAtColumn(0).data().toString(), QStringLiteral("R-80"));
        QCOMPARE(table->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("R-80"));
        // Not thrown back to the top, as a reset of the rows does. (Where rows above the current
        // one go, the view may bring it to the top.)
        QVERIFY(table->verticalScrollBar()->value() > 0);
        QVERIFY(table->rowHeight(rowOf("R-82")) > table->rowHeight(rowOf("R-80")));
    }
    QVERIFY(testsupport::letClearButtonFadesEnd());
}

QTEST_MAIN(tst_RequirementsWidget)
#include "tst_requirementswidget.moc"
