#include "tracking/addnewrequirementdialog.h"
#include "tracking/memorycredentialstore.h"
#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/vlrequirementswidget.h"
#include "tracking/vlreviewswidget.h"

#include "connectiondrain.h"
#include "httpsstandin.h"
#include "messagecollector.h"
#include "modalanswer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using requirement::RequirementsManager;
using requirement::RequirementsModelBase;
using reviews::ReviewsManager;
using reviews::ReviewsModelBase;
using shared::MemoryCredentialStore;
using shared::ui::VLRequirementsWidget;
using shared::ui::VLReviewsWidget;
using testsupport::GitlabStandIn;

namespace {

const QString kToken = QStringLiteral("glpat-AdapterSecret31");
const QString kProjectUrl = QStringLiteral("https://127.0.0.1/team/alpha");
const QString kSecondToken = QStringLiteral("glpat-SecondHostSecret58");
const QString kSecondUrl = QStringLiteral("https://127.0.0.2/team/beta");
// A manager without back end: credentials are kept, nothing is ever sent.
const auto kOffline = static_cast<tracecommon::IssuesManager::REPO_TYPE>(1);

// Sets the text and then emits editingFinished by hand, because setText() does not emit it. This
// needs no shown window and no focus, so it suits the tests that never show their panel. The field
// must be the object name of an existing line edit, since the result of findChild() is used
// unchecked.
void finishEdit(QWidget *panel, const char *field, const QString &text)
{
    auto *edit = panel->findChild<QLineEdit *>(QLatin1String(field));
    edit->setText(text);
    Q_EMIT edit->editingFinished();
}

// Reads what the form shows, through a plain QWidget, so it works for both kinds of adapter
// although QWidget has no token() of its own.
QString fieldText(QWidget *panel, const char *field)
{
    return panel->findChild<QLineEdit *>(QLatin1String(field))->text();
}

// Ends an edit of a credential field as the user does: typed over, then Return.
void retype(QWidget *panel, const char *field, const QString &text)
{
    // Selecting everything first makes the first typed character replace the old text; without it
    // the new text would be added to the old. An empty text would type nothing and leave the old
    // one in place.
    auto *edit = panel->findChild<QLineEdit *>(QLatin1String(field));
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Gives false if the window is not active in time, so callers wrap it in QVERIFY. Keyboard focus
// is held only in the active window, and a child counts as visible only once its window is shown;
// tests that check either one need this first.
bool showActive(QWidget *panel)
{
    panel->show();
    panel->activateWindow();
    return QTest::qWaitForWindowActive(panel);
}

// Notes "<title>: <text>" of every message box while it lives and closes it.
class BoxCloser : public QObject
{
public:
    // Polls every 10 ms instead of waiting in the test, because a box run with exec() holds its
    // caller in a nested event loop. Timers still fire in that loop, so the box is closed from
    // inside it and the caller goes on.
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The text is taken before the click, since the click ends the box and its owner
                // may then destroy it.
                seen << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->buttons().constFirst()->click();
            }
        });
        m_timer.start(10);
    }

    // One entry per closed box, in the order they appeared. Tests use the size as the number of
    // boxes and the entries for their wording.
    QStringList seen;

private:
    QTimer m_timer;
};

// Gives one entry per recorded request, in the server's order, so the same token appears as often
// as it was sent. With no requests the list is empty and a loop over it checks nothing.
QByteArrayList sentTokens(const GitlabStandIn &server)
{
    QByteArrayList tokens;
    for (const testsupport::RecordedRequest &request : server.requests()) {
        tokens << request.header("PRIVATE-TOKEN");
    }
    return tokens;
}

// A store that keeps nothing: every save is refused.
class RefusingStore : public MemoryCredentialStore
{
public:
    // Reports the refusal through its return value and passes nothing on to the base class, so a
    // later read finds no token.
    bool writeText(const QString &, const QString &, const QString &) override { return false; }
};

// One adapter of either kind, logged in to alpha with its saved token as its host sets it up.
struct EitherAdapter {
    // Both manager and model pairs are built whatever the flag says, but only the chosen pair is
    // joined to a widget. A test that wants a login must save the token before it builds this
    // object, because the URL is handed over here and the token is looked up at that moment.
    explicit EitherAdapter(bool requirements)
        : requirementsModel(&requirementsManager)
        , reviewsModel(&reviewsManager)
    {
        if (requirements) {
            auto adapter =
                    std::make_unique<VLRequirementsWidget>(kProjectUrl, &requirementsManager, &requirementsModel);
            // QWidget has no setUrl(), so the lambda keeps the concrete pointer before ownership
            // moves to panel. It stays valid just as long as panel holds the widget, and so do
            // copies of setUrl.
            setUrl = [shown = adapter.get()](const QUrl &url) { shown->setUrl(url); };
            panel = std::move(adapter);
            manager = &requirementsManager;
            model = &requirementsModel;
        } else {
            auto adapter = std::make_unique<VLReviewsWidget>();
            // The reviews widget gets its parts one by one, unlike the requirements widget, which
            // takes them in its constructor. The URL comes last: it starts the login, which needs
            // the manager to send and the model to show the result.
            adapter->setManager(&reviewsManager);
            adapter->setModel(&reviewsModel);
            adapter->setUrl(QUrl(kProjectUrl));
            setUrl = [shown = adapter.get()](const QUrl &url) { shown->setUrl(url); };
            panel = std::move(adapter);
            manager = &reviewsManager;
            model = &reviewsModel;
        }
    }
    // The widget holds plain pointers to a manager and a model, so it has to go before them.
    // Reverse member order would give the same result now; the explicit reset keeps it true if
    // members are reordered.
    ~EitherAdapter() { panel.reset(); }

    // Each manager is declared before its model, since the constructor hands the manager's address
    // to the model and members are built in declaration order.
    RequirementsManager requirementsManager;
    RequirementsModelBase requirementsModel;
    ReviewsManager reviewsManager;
    ReviewsModelBase reviewsModel;
    std::unique_ptr<QWidget> panel;
    // Manager and model point into the chosen pair above and own nothing. Through these base types
    // a test can run the same checks on both adapters.
    tracecommon::IssuesManager *manager = nullptr;
    QAbstractItemModel *model = nullptr;
    std::function<void(const QUrl &)> setUrl;
};

} // namespace

// Qt Test runs the private slots in the order declared: initTestCase() once at the start, then
// init() and cleanup() around every test function and around every row of its data. A slot ending
// in _data supplies the rows for the test of the same name, which reads them with QFETCH.
class tst_TrackerAdapters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void twoHostsTwoTokens();
    void sameTokenWritesNothing();
    void typedTokenSavedSentAndFound();
    void managerTokenOnlyWhenSaved_data();
    void managerTokenOnlyWhenSaved();
    void otherHostInUrlStoresNothing();
    void otherHostBringsItsSavedToken();
    void hostSetsUrlOfAnotherServer_data();
    void hostSetsUrlOfAnotherServer();
    void hostSetsAnotherProjectOfTheServer_data();
    void hostSetsAnotherProjectOfTheServer();
    void hostChangedWhileBusy_data();
    void hostChangedWhileBusy();
    void focusInAndOutKeepsTheTable();
    void wrongTokenGivesOneBox();
    void noUrlNoRequest();
    void requirementsHeaderRestored();
    void tokenTheStoreRefusesIsTold_data();
    void tokenTheStoreRefusesIsTold();
    void tokenNoticeGoesWithItsHost_data();
    void tokenNoticeGoesWithItsHost();
    void reviewsSetUrlFillsSavedToken();
    void reviewsTypedTokenSaved();
    void reviewsTypedTokenForSavedHostKept();
    void reviewsLoginWithSavedToken();
    void reviewsHeaderRestored();
    void settingsHoldNoToken();

private:
    // Project beta with one item on the second server; each server's token saved for its host.
    void addBetaOnSecondServer();

    // Holds the settings files of the whole run and is removed from disk together with this
    // object.
    QTemporaryDir m_config;
    GitlabStandIn m_server;
    // Another server, on the host 127.0.0.2, with a token of its own.
    GitlabStandIn m_second;
    // The global credential store instance is a plain pointer to this object, so the pointer must
    // be taken out before the object is released.
    std::unique_ptr<MemoryCredentialStore> m_store;
};

void tst_TrackerAdapters::initTestCase()
{
    QVERIFY(m_config.isValid());
    // The variable and the two names below have to be set before the first QSettings is made,
    // because they decide where its file lies. settingsHoldNoToken() checks that the file is
    // inside this directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("VelmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_trackeradapters"));
    // The project URLs name no port, so HTTPS requests go to 443. Listening there fails if another
    // process holds the port or the user may not open low ports; a failure here ends the run
    // before any test.
    QVERIFY2(startOnHttpsPort(m_server), "port 443 on 127.0.0.1 must be free");
    m_server.setToken(kToken);
    // A second loopback address lets another server use the same port, so the two differ by host
    // alone, which is what the credential store tells tokens apart by.
    QVERIFY2(startOnSecondHost(m_second), "port 443 on 127.0.0.2 must be free");
    m_second.setToken(kSecondToken);
}

void tst_TrackerAdapters::init()
{
    // A new store starts with no tokens and a write count of zero, which the exact counts in the
    // tests rely on. The tokens of the servers are not set again here, so reset() has to leave
    // them.
    m_store = std::make_unique<MemoryCredentialStore>();
    shared::CredentialStore::setInstance(m_store.get());
    m_server.reset();
    m_second.reset();
    m_server.addProject(3, "alpha", kProjectUrl);
    // This one issue carries both labels and both ids, so the requirements adapter lists it as R-1
    // and the reviews adapter as RID-1. That is why either adapter waits for exactly one row.
    m_server.addIssue(3,
            QJsonObject { { "title", "Boot" }, { "description", "#reqid R-1\n\n#revid RID-1" },
                    { "labels", QJsonArray { "requirement", "review" } } });
}

void tst_TrackerAdapters::addBetaOnSecondServer()
{
    // Has to run before an adapter is built, which looks up its token at once. These are two
    // writes to the store, the number hostSetsUrlOfAnotherServer() still expects at its end.
    // Project id 7 differs from alpha's 3, so the manager's id shows which server answered.
    m_store->saveToken("127.0.0.1", kToken);
    m_store->saveToken("127.0.0.2", kSecondToken);
    m_second.addProject(7, "beta", kSecondUrl);
    m_second.addIssue(7,
            QJsonObject { { "title", "Beta boot" }, { "description", "#reqid R-9\n\n#revid RID-9" },
                    { "labels", QJsonArray { "requirement", "review" } } });
}

void tst_TrackerAdapters::cleanup()
{
    // The pointer is cleared before the store is released; otherwise it would point to a destroyed
    // object. Qt Test calls this after failed tests too, when the test's own adapters are already
    // gone, and connections that do not drain make the test fail.
    shared::CredentialStore::setInstance(nullptr);
    m_store.reset();
    QVERIFY(testsupport::drainConnections({ &m_server, &m_second }));
}

void tst_TrackerAdapters::twoHostsTwoTokens()
{
    RequirementsManager alphaManager(kOffline);
    RequirementsManager betaManager(kOffline);
    RequirementsModelBase alphaModel;
    RequirementsModelBase betaModel;
    {
        VLRequirementsWidget alpha(kProjectUrl, &alphaManager, &alphaModel);
        // Both names lead to the same machine, yet they are different hosts to the store: the host
        // is compared as text and not as a resolved address.
        VLRequirementsWidget beta("https://localhost/team/beta", &betaManager, &betaModel);
        finishEdit(&alpha, "tokenLineEdit", "token-for-alpha");
        finishEdit(&beta, "tokenLineEdit", "token-for-beta");
    }
    QCOMPARE(m_store->readToken("127.0.0.1"), QStringLiteral("token-for-alpha"));
    QCOMPARE(m_store->readToken("localhost"), QStringLiteral("token-for-beta"));
    // The entry is named after the host with a fixed suffix. settingsHoldNoToken() searches the
    // settings file for that same suffix.
    QVERIFY(m_store->contains("Velmora", "127.0.0.1__token"));

    // Each found again by its host.
    RequirementsManager again(kOffline);
    VLRequirementsWidget alphaAgain(kProjectUrl, &again, &alphaModel);
    QCOMPARE(fieldText(&alphaAgain, "tokenLineEdit"), QStringLiteral("token-for-alpha"));
    QCOMPARE(again.token(), QStringLiteral("token-for-alpha"));
}

void tst_TrackerAdapters::sameTokenWritesNothing()
{
    RequirementsManager manager(kOffline);
    RequirementsModelBase model;
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QSignalSpy urlChanged(&adapter, &requirement::RequirementsWidget::requirementsUrlChanged);

    // Writes are counted for each step: the first t1 makes 1, the same token and the same URL
    // again leave it at 1, and t2 makes it 2. An edit that ends without a change must not reach
    // the store.
    finishEdit(&adapter, "tokenLineEdit", "t1");
    QCOMPARE(m_store->writeCount(), 1);
    // The panel and the adapter each announce the edit.
    QCOMPARE(urlChanged.size(), 2);
    finishEdit(&adapter, "tokenLineEdit", "t1");
    finishEdit(&adapter, "urlLineEdit", kProjectUrl);
    QCOMPARE(m_store->writeCount(), 1);
    finishEdit(&adapter, "tokenLineEdit", "t2");
    QCOMPARE(m_store->writeCount(), 2);
    QCOMPARE(m_store->readToken("127.0.0.1"), QStringLiteral("t2"));
}

void tst_TrackerAdapters::typedTokenSavedSentAndFound()
{
    {
        RequirementsManager manager;
        RequirementsModelBase model(&manager);
        VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
        // Without a saved token the adapter sends nothing when it is built; the first request
        // comes from the edit below.
        QVERIFY(m_server.requests().isEmpty());
        finishEdit(&adapter, "tokenLineEdit", kToken);
        QCOMPARE(m_store->readToken("127.0.0.1"), kToken);
        QTRY_COMPARE(model.rowCount(), 1);
        QCOMPARE(m_server.requests().first().header("PRIVATE-TOKEN"), kToken.toUtf8());
        // The request must be over before the scope ends, since the model and the manager are
        // destroyed there.
        QTRY_VERIFY(!manager.isBusy());
    }

    // A new adapter logs in by itself with the saved token.
    m_server.clearRequests();
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("R-1"));
    // The login starts by looking up the project, because the listing needs the numeric id that
    // this request finds.
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects"));
    QTRY_VERIFY(!manager.isBusy());
}

void tst_TrackerAdapters::managerTokenOnlyWhenSaved_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing saved for the host") << QString() << QString();
    QTest::newRow("another token saved") << "other" << "other";
    QTest::newRow("the same token saved") << "held" << "held";
}

// The manager comes with a token for another host, and the new adapter replaces it by whatever the
// store has for 127.0.0.1. With nothing saved the held token is dropped and manager and field are
// both empty; with "other" saved both show "other"; the held text remains only in the row where
// the store has the same text.
void tst_TrackerAdapters::managerTokenOnlyWhenSaved()
{
    QFETCH(QString, saved);
    QFETCH(QString, expected);

    if (!saved.isEmpty()) {
        m_store->saveToken("127.0.0.1", saved);
    }
    RequirementsManager manager(kOffline);
    manager.setCredentials(QStringLiteral("https://localhost/elsewhere"), QStringLiteral("held"));
    RequirementsModelBase model;
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QCOMPARE(manager.projectUrl(), kProjectUrl);
    QCOMPARE(manager.token(), expected);
    QCOMPARE(adapter.token(), expected);
}

void tst_TrackerAdapters::otherHostInUrlStoresNothing()
{
    RequirementsManager manager(kOffline);
    RequirementsModelBase model;
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    finishEdit(&adapter, "tokenLineEdit", "alpha-token");
    QCOMPARE(m_store->writeCount(), 1);

    finishEdit(&adapter, "urlLineEdit", "https://localhost/team/alpha");
    QVERIFY(adapter.token().isEmpty());
    QVERIFY(m_store->readToken("localhost").isEmpty());
    QCOMPARE(m_store->writeCount(), 1);
    // The manager holds nothing of the old host either.
    QVERIFY(manager.token().isEmpty());
    QCOMPARE(manager.projectUrl(), QStringLiteral("https://localhost/team/alpha"));
}

// Each host's own saved token is filled in and used; the other's never goes there.
void tst_TrackerAdapters::otherHostBringsItsSavedToken()
{
    const QString localToken = QStringLiteral("glpat-LocalhostSecret47");
    const QString localUrl = QStringLiteral("https://localhost/team/alpha");
    m_store->saveToken("127.0.0.1", kToken);
    m_store->saveToken("localhost", localToken);
    m_server.addProject(4, "alpha", localUrl);
    MessageCollector log;
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QTRY_COMPARE(model.rowCount(), 1);
    QTRY_VERIFY(!manager.isBusy());

    // From here on the server accepts only the other token. The record is cleared after the
    // manager became idle, so no late request of the first login is counted with the new ones.
    m_server.setToken(localToken);
    m_server.clearRequests();
    retype(&adapter, "urlLineEdit", localUrl);
    QCOMPARE(adapter.token(), localToken);
    QCOMPARE(manager.token(), localToken);
    QTRY_COMPARE(manager.projectID(), 4);
    QTRY_VERIFY(!manager.isBusy());
    // Checked first because the loop below would pass without a single request.
    QVERIFY(!sentTokens(m_server).isEmpty());
    for (const QByteArray &sent : sentTokens(m_server)) {
        QCOMPARE(sent, localToken.toUtf8());
    }

    m_server.setToken(kToken);
    m_server.clearRequests();
    retype(&adapter, "urlLineEdit", kProjectUrl);
    QCOMPARE(adapter.token(), kToken);
    QTRY_COMPARE(manager.projectID(), 3);
    QTRY_VERIFY(!manager.isBusy());
    QVERIFY(!sentTokens(m_server).contains(localToken.toUtf8()));
    QCOMPARE(m_store->readToken("127.0.0.1"), kToken);
    QCOMPARE(m_store->readToken("localhost"), localToken);
    QVERIFY(!log.joined().contains(kToken));
    QVERIFY(!log.joined().contains(localToken));
}

// The host of the document sets a URL on another server: the token saved for that server is
// filled in and used there, and the first server's token never goes to it; back again likewise.
void tst_TrackerAdapters::hostSetsUrlOfAnotherServer_data()
{
    QTest::addColumn<bool>("requirements");

    QTest::newRow("requirements adapter") << true;
    QTest::newRow("reviews adapter") << false;
}

void tst_TrackerAdapters::hostSetsUrlOfAnotherServer()
{
    QFETCH(bool, requirements);

    addBetaOnSecondServer();
    MessageCollector log;
    EitherAdapter adapter(requirements);
    QWidget *panel = adapter.panel.get();
    tracecommon::IssuesManager *manager = adapter.manager;
    QAbstractItemModel *model = adapter.model;
    const auto setUrl = adapter.setUrl;
    // Waits for the whole first login, so that the requests counted later belong to the change of
    // URL alone.
    QTRY_COMPARE(model->rowCount(), 1);
    QTRY_VERIFY(!manager->isBusy());
    QCOMPARE(m_second.requests().size(), 0);

    m_server.clearRequests();
    setUrl(QUrl(kSecondUrl));
    // Read straight after setUrl(), with no wait: the token is filled in during the call, before
    // any reply can arrive.
    QCOMPARE(fieldText(panel, "tokenLineEdit"), kSecondToken);
    QTRY_COMPARE(manager->projectID(), 7);
    QTRY_COMPARE(model->rowCount(), 1);
    QTRY_VERIFY(!manager->isBusy());
    // The row count is 1 for either project, so only the title shows whose issue is listed. The
    // title role is common to both models, while their first columns show different ids.
    QCOMPARE(model->index(0, 0).data(tracecommon::TraceCommonModelBase::TitleRole).toString(),
            QStringLiteral("Beta boot"));
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(!sentTokens(m_second).isEmpty());
    for (const QByteArray &sent : sentTokens(m_second)) {
        QCOMPARE(sent, kSecondToken.toUtf8());
    }

    m_second.clearRequests();
    setUrl(QUrl(kProjectUrl));
    QCOMPARE(fieldText(panel, "tokenLineEdit"), kToken);
    QTRY_COMPARE(manager->projectID(), 3);
    QTRY_COMPARE(model->rowCount(), 1);
    QTRY_VERIFY(!manager->isBusy());
    QCOMPARE(model->index(0, 0).data(tracecommon::TraceCommonModelBase::TitleRole).toString(), QStringLiteral("Boot"));
    QVERIFY(m_second.requests().isEmpty());
    for (const QByteArray &sent : sentTokens(m_server)) {
        QCOMPARE(sent, kToken.toUtf8());
    }
    QCOMPARE(m_store->readToken("127.0.0.1"), kToken);
    QCOMPARE(m_store->readToken("127.0.0.2"), kSecondToken);
    // These are the two saves made by addBetaOnSecondServer(); filling in a saved token writes
    // nothing back.
    QCOMPARE(m_store->writeCount(), 2);
    QVERIFY(!log.joined().contains(kToken));
    QVERIFY(!log.joined().contains(kSecondToken));
}

// The host of the document sets another project of the same server: the panel works on that
// project, never on the one shown before; nothing is written to the credential store.
void tst_TrackerAdapters::hostSetsAnotherProjectOfTheServer_data()
{
    // Called directly, the other function adds its column and rows to the data of this test.
    hostSetsUrlOfAnotherServer_data();
}

void tst_TrackerAdapters::hostSetsAnotherProjectOfTheServer()
{
    QFETCH(bool, requirements);

    const QString betaUrl = QStringLiteral("https://127.0.0.1/team/beta");
    m_store->saveToken("127.0.0.1", kToken);
    m_server.addProject(5, "beta", betaUrl);
    m_server.addIssue(5,
            QJsonObject { { "title", "Beta boot" }, { "description", "#reqid R-9\n\n#revid RID-9" },
                    { "labels", QJsonArray { "requirement", "review" } } });
    EitherAdapter adapter(requirements);
    QWidget *panel = adapter.panel.get();
    tracecommon::IssuesManager *manager = adapter.manager;
    QAbstractItemModel *model = adapter.model;
    const auto setUrl = adapter.setUrl;
    const char *create = requirements ? "createRequirementButton" : "createReviewButton";
    QTRY_COMPARE(manager->projectID(), 3);
    QTRY_VERIFY(!manager->isBusy());
    // Taken after the login, so the comparison below covers the change of project only.
    const int writes = m_store->writeCount();

    setUrl(QUrl(betaUrl));
    // Until the shown project is found nothing can be created: not in the one shown before.
    QVERIFY(!panel->findChild<QPushButton *>(QLatin1String(create))->isEnabled());
    QTRY_COMPARE(manager->projectID(), 5);
    QTRY_VERIFY(!manager->isBusy());
    QCOMPARE(manager->projectUrl(), betaUrl);
    // Compared without waiting: the manager is idle by now, so the listing has already arrived.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data(tracecommon::TraceCommonModelBase::TitleRole).toString(),
            QStringLiteral("Beta boot"));
    QCOMPARE(fieldText(panel, "tokenLineEdit"), kToken);
    QCOMPARE(m_store->writeCount(), writes);

    // The same URL again sends nothing.
    m_server.clearRequests();
    setUrl(QUrl(betaUrl));
    QVERIFY(!manager->isBusy());
    QVERIFY(m_server.requests().isEmpty());
}

// The form moves to another server while a request for the old one is still under way: once
// that ends, the new server's project is looked up with its own token and listed.
void tst_TrackerAdapters::hostChangedWhileBusy_data()
{
    QTest::addColumn<bool>("creating");

    QTest::newRow("listing under way") << false;
    QTest::newRow("create under way") << true;
}

void tst_TrackerAdapters::hostChangedWhileBusy()
{
    QFETCH(bool, creating);

    addBetaOnSecondServer();
    MessageCollector log;
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QVERIFY(showActive(&adapter));
    QTRY_COMPARE(model.rowCount(), 1);
    QTRY_VERIFY(!manager.isBusy());
    BoxCloser boxes;

    m_server.clearRequests();
    // With replies held back, the request sent below stays under way for as long as the test
    // needs, which makes the overlap certain instead of a matter of timing.
    m_server.setHoldReplies(true);
    if (creating) {
        // The answer has to be set up before the click, because the dialog blocks the click's
        // caller until it is closed. A QVERIFY that fails in here leaves just this lambda, not the
        // test.
        testsupport::answerNextModal([](QWidget *modal) {
            auto *dialog = qobject_cast<requirement::AddNewRequirementDialog *>(modal);
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>("titleLineEdit")->setText("Power up");
            dialog->findChild<QLineEdit *>("idLineEdit")->setText("R-2");
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        click(adapter.findChild<QPushButton *>("createRequirementButton"));
    } else {
        click(adapter.findChild<QPushButton *>("refreshButton"));
    }
    // Waits until the request has reached the server. Changing the URL sooner could let the form
    // move on before anything was under way.
    QTRY_COMPARE(m_server.heldCount(), 1);

    retype(&adapter, "urlLineEdit", kSecondUrl);
    QCOMPARE(adapter.token(), kSecondToken);
    // The rows of the old project go at once, while its reply is still held.
    QCOMPARE(model.rowCount(), 0);
    // Holding ends before the held reply is released, so later requests to this server would be
    // answered normally.
    m_server.setHoldReplies(false);
    m_server.releaseHeld();

    QTRY_COMPARE(manager.projectID(), 7);
    QTRY_COMPARE(model.rowCount(), 1);
    QTRY_VERIFY(!manager.isBusy());
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("R-9"));
    // The old server saw only the request sent while the form showed it.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().method, creating ? QByteArray("POST") : QByteArray("GET"));
    // Moving to the other server does not call back a create already sent: alpha then has its
    // first issue and the new one, 2 in all. After a mere listing it still has 1.
    QCOMPARE(m_server.issues(3).size(), creating ? 2 : 1);
    for (const QByteArray &sent : sentTokens(m_second)) {
        QCOMPARE(sent, kSecondToken.toUtf8());
    }
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join('\n')));
    QVERIFY(!log.joined().contains(kToken));
    QVERIFY(!log.joined().contains(kSecondToken));
}

// Clicking into a credential field and out again, with no edit, lists nothing anew: the rows
// and the selection stay.
void tst_TrackerAdapters::focusInAndOutKeepsTheTable()
{
    m_store->saveToken("127.0.0.1", kToken);
    RequirementsManager requirementsManager;
    RequirementsModelBase requirementsModel(&requirementsManager);
    VLRequirementsWidget requirements(kProjectUrl, &requirementsManager, &requirementsModel);
    ReviewsManager reviewsManager;
    ReviewsModelBase reviewsModel(&reviewsManager);
    VLReviewsWidget reviews;
    reviews.setManager(&reviewsManager);
    reviews.setModel(&reviewsModel);
    reviews.setUrl(QUrl(kProjectUrl));
    QTRY_COMPARE(requirementsModel.rowCount(), 1);
    QTRY_COMPARE(reviewsModel.rowCount(), 1);
    QTRY_VERIFY(!requirementsManager.isBusy());
    QTRY_VERIFY(!reviewsManager.isBusy());
    // Created only when both lists are filled, so the resets of the first listing are not counted
    // and any reset from here on is a new one.
    QSignalSpy requirementsReset(&requirementsModel, &QAbstractItemModel::modelReset);
    QSignalSpy reviewsReset(&reviewsModel, &QAbstractItemModel::modelReset);

    const struct {
        QWidget *panel;
        const char *table;
        const char *remove;
        tracecommon::IssuesManager *manager;
    } panels[] = {
        { &requirements, "allRequirements", "removeRequirementButton", &requirementsManager },
        { &reviews, "allReviews", "removeReviewButton", &reviewsManager },
    };
    for (const auto &panel : panels) {
        QVERIFY(showActive(panel.panel));
        auto *table = panel.panel->findChild<QTableView *>(QLatin1String(panel.table));
        // Clicks row 0, column 1. visualRect() gives viewport coordinates, so the click goes to
        // the viewport and not to the table itself. The selected row is what enables the remove
        // button.
        QTest::mouseClick(
                table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
        QVERIFY(panel.panel->findChild<QPushButton *>(QLatin1String(panel.remove))->isEnabled());
        m_server.clearRequests();
        for (const char *field : { "tokenLineEdit", "urlLineEdit" }) {
            click(panel.panel->findChild<QLineEdit *>(QLatin1String(field)));
            QVERIFY(panel.panel->findChild<QLineEdit *>(QLatin1String(field))->hasFocus());
            // The click on the filter takes the focus away from the credential field, which is the
            // step that could be mistaken for a finished edit.
            click(panel.panel->findChild<QLineEdit *>(QStringLiteral("filterLineEdit")));
            // A request would have made the manager busy at once.
            QVERIFY(!panel.manager->isBusy());
        }
        QVERIFY(table->selectionModel()->hasSelection());
        QVERIFY(panel.panel->findChild<QPushButton *>(QLatin1String(panel.remove))->isEnabled());
        QVERIFY(m_server.requests().isEmpty());
        panel.panel->hide();
    }
    QCOMPARE(requirementsReset.size(), 0);
    QCOMPARE(reviewsReset.size(), 0);
}

// A wrong token: one failed look-up, one box, and no listing for a project that was not found.
void tst_TrackerAdapters::wrongTokenGivesOneBox()
{
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QVERIFY(showActive(&adapter));
    MessageCollector log;
    BoxCloser boxes;

    auto *tokenField = adapter.findChild<QLineEdit *>("tokenLineEdit");
    click(tokenField);
    // Typed without selecting first: nothing is saved for the host in this test, so the field
    // starts empty.
    QTest::keyClicks(tokenField, "glpat-WrongSecret12");
    QTest::keyClick(tokenField, Qt::Key_Return);
    QTRY_COMPARE(boxes.seen.size(), 1);
    // The box took the focus from the token field; that finished no new edit: nothing went
    // out (a request would have made the manager busy at once).
    QVERIFY(!manager.isBusy());
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects"));
    QVERIFY2(boxes.seen.first().startsWith("Connection error: "), qPrintable(boxes.seen.first()));

    // Refresh tries the look-up again; it never lists project -1.
    click(adapter.findChild<QPushButton *>("refreshButton"));
    // The counts run in step: Return gives one request and one box, Refresh makes two of each. A
    // listing after a failed look-up would show as an extra request.
    QTRY_COMPARE(boxes.seen.size(), 2);
    QVERIFY(!manager.isBusy());
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().last().decodedPath(), QStringLiteral("/api/v4/projects"));
    QVERIFY(!boxes.seen.join('\n').contains("WrongSecret"));
    QVERIFY(!log.joined().contains("WrongSecret"));
}

void tst_TrackerAdapters::noUrlNoRequest()
{
    // The token is there, so the missing URL is the only thing that keeps the adapter from logging
    // in.
    m_store->saveToken("127.0.0.1", kToken);
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    auto adapter = std::make_unique<VLRequirementsWidget>(QString(), &manager, &model);
    // A request goes out together with the busy flag, which drops only after the server
    // recorded and answered it.
    QVERIFY(!manager.isBusy());
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(adapter->url().isEmpty());
    adapter->horizontalTableHeader()->resizeSection(0, 77);
    // The table layout is written when the adapter is destroyed, even if it had no URL. The
    // adapter is held by a unique_ptr so that it can go before the settings are read.
    adapter.reset();
    QSettings settings;
    QVERIFY(settings.contains("Velmora/AllRequirementsHeaderState"));
}

void tst_TrackerAdapters::tokenTheStoreRefusesIsTold_data()
{
    QTest::addColumn<bool>("requirements");
    QTest::newRow("requirements") << true;
    QTest::newRow("reviews") << false;
}

// A token the store will not keep is still used, and the panel says it is not remembered.
void tst_TrackerAdapters::tokenTheStoreRefusesIsTold()
{
    QFETCH(bool, requirements);

    RefusingStore store;
    // Installed before the adapter is built, so every save it tries goes to the refusing store.
    shared::CredentialStore::setInstance(&store);
    MessageCollector log;
    EitherAdapter adapter(requirements);
    const auto *notice = adapter.panel->findChild<QLabel *>("tokenNoticeLabel");
    QVERIFY(notice);
    // isHidden() looks at the label's own state and works before the panel is shown. The later
    // isVisible() also needs a visible window, hence showActive() in between.
    QVERIFY(notice->isHidden());
    QVERIFY(showActive(adapter.panel.get()));
    retype(adapter.panel.get(), "tokenLineEdit", kToken);
    // The row arrives although the save was refused, which shows that the token was used for this
    // session.
    QTRY_COMPARE(adapter.model->rowCount(), 1);
    QTRY_VERIFY(!adapter.manager->isBusy());
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(),
            QStringLiteral("The token is used now but could not be saved: it will be asked for again."));
    QVERIFY(!notice->text().contains(kToken));
    QVERIFY(!log.joined().contains(kToken));
    // The local store is destroyed when the function returns, so the shared one is put back first.
    // If a check fails earlier, cleanup() clears the pointer instead.
    shared::CredentialStore::setInstance(m_store.get());
}

void tst_TrackerAdapters::tokenNoticeGoesWithItsHost_data()
{
    tokenTheStoreRefusesIsTold_data();
}

// The notice that a token was not saved speaks of the host it was typed for: a host without a
// token does not show it.
void tst_TrackerAdapters::tokenNoticeGoesWithItsHost()
{
    QFETCH(bool, requirements);

    RefusingStore store;
    shared::CredentialStore::setInstance(&store);
    EitherAdapter adapter(requirements);
    const auto *notice = adapter.panel->findChild<QLabel *>("tokenNoticeLabel");
    QVERIFY(showActive(adapter.panel.get()));
    retype(adapter.panel.get(), "tokenLineEdit", kToken);
    QTRY_VERIFY(notice->isVisible());
    QTRY_VERIFY(!adapter.manager->isBusy());

    // Nothing is saved for localhost, so the token field becomes empty. The notice about the old
    // host must then be hidden and its text removed, not just covered.
    retype(adapter.panel.get(), "urlLineEdit", QStringLiteral("https://localhost/team/alpha"));
    QVERIFY(adapter.panel->findChild<QLineEdit *>("tokenLineEdit")->text().isEmpty());
    QVERIFY(notice->isHidden());
    QVERIFY(notice->text().isEmpty());
    shared::CredentialStore::setInstance(m_store.get());
}

void tst_TrackerAdapters::requirementsHeaderRestored()
{
    RequirementsManager manager(kOffline);
    RequirementsModelBase model;
    model.setRequirements({ requirement::Requirement(), requirement::Requirement() });
    {
        // Leaving this scope destroys the adapter, which stores the column width and sorting; the
        // second adapter reads them when it is built. The model outlives both, so the header has
        // the same sections each time.
        VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
        adapter.horizontalTableHeader()->resizeSection(0, 111);
        adapter.horizontalTableHeader()->setSortIndicator(1, Qt::DescendingOrder);
    }
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QCOMPARE(adapter.horizontalTableHeader()->sectionSize(0), 111);
    QCOMPARE(adapter.horizontalTableHeader()->sortIndicatorSection(), 1);
    QCOMPARE(adapter.horizontalTableHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(adapter.loadSavedRequirementsTableGeometry());
}

void tst_TrackerAdapters::reviewsSetUrlFillsSavedToken()
{
    m_store->saveToken("127.0.0.1", "saved-alpha");
    ReviewsManager manager(kOffline);
    VLReviewsWidget adapter;
    adapter.setManager(&manager);
    QVERIFY(adapter.token().isEmpty());
    // Without a URL there is no host to look up, and the call reports that with false.
    QVERIFY(!adapter.loadSavedCredentials());

    adapter.setUrl(QUrl(kProjectUrl));
    QCOMPARE(adapter.token(), QStringLiteral("saved-alpha"));
    QCOMPARE(manager.token(), QStringLiteral("saved-alpha"));
    // Another project on the same host shares the token.
    adapter.setUrl(QUrl("https://127.0.0.1/team/beta"));
    QCOMPARE(adapter.token(), QStringLiteral("saved-alpha"));
    // An empty URL reads and clears nothing.
    adapter.setUrl(QUrl());
    QCOMPARE(adapter.token(), QStringLiteral("saved-alpha"));
    // A host with nothing saved gets an empty token field.
    adapter.setUrl(QUrl("https://localhost/team/alpha"));
    QVERIFY(adapter.token().isEmpty());
    // The one write is the test's own save at the start: none of the URL changes wrote anything.
    QCOMPARE(m_store->writeCount(), 1);
}

void tst_TrackerAdapters::reviewsTypedTokenSaved()
{
    ReviewsManager manager(kOffline);
    {
        VLReviewsWidget adapter;
        adapter.setManager(&manager);
        adapter.setUrl(QUrl(kProjectUrl));
        QVERIFY(adapter.token().isEmpty());
        finishEdit(&adapter, "tokenLineEdit", "typed");
        QCOMPARE(m_store->readToken("127.0.0.1"), QStringLiteral("typed"));
        QCOMPARE(manager.token(), QStringLiteral("typed"));
    }
    // This adapter has no manager, and still setUrl() fills in the token. The path differs from
    // the one the token was typed for, so the lookup goes by host alone.
    VLReviewsWidget later;
    later.setUrl(QUrl("https://127.0.0.1/any/project"));
    QCOMPARE(later.token(), QStringLiteral("typed"));
}

void tst_TrackerAdapters::reviewsTypedTokenForSavedHostKept()
{
    m_store->saveToken("127.0.0.1", "old");
    ReviewsManager manager(kOffline);
    VLReviewsWidget adapter;
    adapter.setManager(&manager);
    adapter.setUrl(QUrl(kProjectUrl));
    QCOMPARE(adapter.token(), QStringLiteral("old"));

    finishEdit(&adapter, "tokenLineEdit", "new");
    QCOMPARE(adapter.token(), QStringLiteral("new"));
    QCOMPARE(manager.token(), QStringLiteral("new"));
    QCOMPARE(m_store->readToken("127.0.0.1"), QStringLiteral("new"));

    // Editing the URL within the host keeps the typed token.
    finishEdit(&adapter, "urlLineEdit", "https://127.0.0.1/team/beta");
    QCOMPARE(adapter.token(), QStringLiteral("new"));
}

void tst_TrackerAdapters::reviewsLoginWithSavedToken()
{
    m_store->saveToken("127.0.0.1", kToken);
    ReviewsManager manager;
    ReviewsModelBase model(&manager);
    VLReviewsWidget adapter;
    adapter.setManager(&manager);
    adapter.setModel(&model);
    // Setting the URL is enough to start the login, even though the widget is not shown; manager
    // and model are in place by then.
    adapter.setUrl(QUrl(kProjectUrl));
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("RID-1"));
    QTRY_VERIFY(!manager.isBusy());
}

void tst_TrackerAdapters::reviewsHeaderRestored()
{
    ReviewsModelBase model;
    model.setReviews({ reviews::Review() });
    {
        VLReviewsWidget adapter;
        adapter.setModel(&model);
        adapter.horizontalTableHeader()->resizeSection(1, 133);
        // moveSection() takes positions on screen. With the columns in their first order 0, 1, 2,
        // 3, moving position 3 to 0 gives 3, 0, 1, 2. sectionSize(1) below asks by column number
        // and not by position, so it still finds the width 133 set for column 1.
        adapter.horizontalTableHeader()->moveSection(3, 0);
    }
    VLReviewsWidget adapter;
    adapter.setModel(&model);
    QCOMPARE(adapter.horizontalTableHeader()->sectionSize(1), 133);
    QCOMPARE(adapter.horizontalTableHeader()->visualIndex(3), 0);
}

// Both adapters keep their tables' layout in the settings and the token typed into them in the
// credential store alone.
void tst_TrackerAdapters::settingsHoldNoToken()
{
    const QString typed = QStringLiteral("glpat-TypedIntoAdapters93");
    {
        RequirementsManager requirementsManager(kOffline);
        RequirementsModelBase requirementsModel;
        VLRequirementsWidget requirements(kProjectUrl, &requirementsManager, &requirementsModel);
        // Nothing is saved yet, so this edit is the first to put the token in the store. The
        // reviews adapter then gets the same text from there before it is typed again.
        finishEdit(&requirements, "tokenLineEdit", typed);
        requirements.horizontalTableHeader()->resizeSection(0, 91);

        ReviewsManager reviewsManager(kOffline);
        ReviewsModelBase reviewsModel;
        VLReviewsWidget reviews;
        reviews.setManager(&reviewsManager);
        reviews.setModel(&reviewsModel);
        reviews.setUrl(QUrl(kProjectUrl));
        finishEdit(&reviews, "tokenLineEdit", typed);
        reviews.horizontalTableHeader()->resizeSection(1, 92);
    }
    QCOMPARE(m_store->readToken("127.0.0.1"), typed);

    QSettings settings;
    // Brings the file on disk up to date before it is read as plain bytes. Reading the bytes
    // searches the whole content, whatever key a value might be under.
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY2(file.fileName().startsWith(m_config.path()), qPrintable(file.fileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The two layout keys show that both adapters did write to this file; without them the search
    // below would also pass on an empty one.
    QVERIFY(content.contains("AllRequirementsHeaderState"));
    QVERIFY(content.contains("ComponentReviewsHeaderState"));
    // Besides the full token, its prefix and the suffix of the store's entry names are searched
    // for. The suffix would reveal an entry even if its value were written in another form.
    for (const QByteArray &secret : { typed.toUtf8(), QByteArray("glpat-"), QByteArray("__token") }) {
        QVERIFY2(!content.contains(secret), secret.constData());
    }
}

// Makes the main function, with the application object that widgets need. The class with Q_OBJECT
// is defined in this source file, so the output of moc has to be included after it.
QTEST_MAIN(tst_TrackerAdapters)
#include "tst_trackeradapters.moc"
