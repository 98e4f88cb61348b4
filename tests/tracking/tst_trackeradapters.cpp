#include "tracking/memorycredentialstore.h"
#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/vlrequirementswidget.h"
#include "tracking/vlreviewswidget.h"

#include "httpsstandin.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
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
// A manager without back end: credentials are kept, nothing is ever sent.
const auto kOffline = static_cast<tracecommon::IssuesManager::REPO_TYPE>(1);

void finishEdit(QWidget *panel, const char *field, const QString &text)
{
    auto *edit = panel->findChild<QLineEdit *>(QLatin1String(field));
    edit->setText(text);
    Q_EMIT edit->editingFinished();
}

QString fieldText(QWidget *panel, const char *field)
{
    return panel->findChild<QLineEdit *>(QLatin1String(field))->text();
}

} // namespace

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
    void noUrlNoRequest();
    void requirementsHeaderRestored();
    void reviewsSetUrlFillsSavedToken();
    void reviewsTypedTokenSaved();
    void reviewsTypedTokenForSavedHostKept();
    void reviewsLoginWithSavedToken();
    void reviewsHeaderRestored();
    void settingsHoldNoToken();

private:
    QTemporaryDir m_config;
    GitlabStandIn m_server;
    std::unique_ptr<MemoryCredentialStore> m_store;
};

void tst_TrackerAdapters::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("VelmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_trackeradapters"));
    QVERIFY2(startOnHttpsPort(m_server), "port 443 on 127.0.0.1 must be free");
    m_server.setToken(kToken);
}

void tst_TrackerAdapters::init()
{
    m_store = std::make_unique<MemoryCredentialStore>();
    shared::CredentialStore::setInstance(m_store.get());
    m_server.reset();
    m_server.addProject(3, "alpha", kProjectUrl);
    m_server.addIssue(3,
            QJsonObject { { "title", "Boot" }, { "description", "#reqid R-1\n\n#revid RID-1" },
                    { "labels", QJsonArray { "requirement", "review" } } });
}

void tst_TrackerAdapters::cleanup()
{
    shared::CredentialStore::setInstance(nullptr);
    m_store.reset();
}

void tst_TrackerAdapters::twoHostsTwoTokens()
{
    RequirementsManager alphaManager(kOffline);
    RequirementsManager betaManager(kOffline);
    RequirementsModelBase alphaModel;
    RequirementsModelBase betaModel;
    {
        VLRequirementsWidget alpha(kProjectUrl, &alphaManager, &alphaModel);
        VLRequirementsWidget beta("https://localhost/team/beta", &betaManager, &betaModel);
        finishEdit(&alpha, "tokenLineEdit", "token-for-alpha");
        finishEdit(&beta, "tokenLineEdit", "token-for-beta");
    }
    QCOMPARE(m_store->readToken("127.0.0.1"), QStringLiteral("token-for-alpha"));
    QCOMPARE(m_store->readToken("localhost"), QStringLiteral("token-for-beta"));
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
        QVERIFY(m_server.requests().isEmpty());
        finishEdit(&adapter, "tokenLineEdit", kToken);
        QCOMPARE(m_store->readToken("127.0.0.1"), kToken);
        QTRY_COMPARE(model.rowCount(), 1);
        QCOMPARE(m_server.requests().first().header("PRIVATE-TOKEN"), kToken.toUtf8());
        QTRY_VERIFY(!manager.isBusy());
    }

    // A new adapter logs in by itself with the saved token.
    m_server.clearRequests();
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    VLRequirementsWidget adapter(kProjectUrl, &manager, &model);
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("R-1"));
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
    QCOMPARE(manager.token(), QStringLiteral("alpha-token"));
    QCOMPARE(manager.projectUrl(), kProjectUrl);
}

void tst_TrackerAdapters::noUrlNoRequest()
{
    m_store->saveToken("127.0.0.1", kToken);
    RequirementsManager manager;
    RequirementsModelBase model(&manager);
    auto adapter = std::make_unique<VLRequirementsWidget>(QString(), &manager, &model);
    QTest::qWait(100);
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(adapter->url().isEmpty());
    adapter->horizontalTableHeader()->resizeSection(0, 77);
    adapter.reset();
    QSettings settings;
    QVERIFY(settings.contains("Velmora/AllRequirementsHeaderState"));
}

void tst_TrackerAdapters::requirementsHeaderRestored()
{
    RequirementsManager manager(kOffline);
    RequirementsModelBase model;
    model.setRequirements({ requirement::Requirement(), requirement::Requirement() });
    {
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
        adapter.horizontalTableHeader()->moveSection(3, 0);
    }
    VLReviewsWidget adapter;
    adapter.setModel(&model);
    QCOMPARE(adapter.horizontalTableHeader()->sectionSize(1), 133);
    QCOMPARE(adapter.horizontalTableHeader()->visualIndex(3), 0);
}

void tst_TrackerAdapters::settingsHoldNoToken()
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY2(file.fileName().startsWith(m_config.path()), qPrintable(file.fileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("AllRequirementsHeaderState"));
    QVERIFY(content.contains("ComponentReviewsHeaderState"));
    for (const char *secret : { "glpat-", "token-for-alpha", "saved-alpha", "typed", "__token" }) {
        QVERIFY2(!content.contains(secret), secret);
    }
}

QTEST_MAIN(tst_TrackerAdapters)
#include "tst_trackeradapters.moc"
