#include "tracking/bugreportdialog.h"

#include "ui_bugreportdialog.h"

#include "entitycore/documenttext.h"
#include "entitycore/settingsmanager.h"
#include "tracking/bugreporthandler.h"
#include "tracking/credentialstore.h"
#include "tracking/discardquestion.h"
#include "tracking/logloader.h"

#include <QHostAddress>
#include <QLocale>
#include <QPushButton>
#include <QUrl>

namespace reports {

const char kDefaultBugReportHost[] = "https://gitlab.velmora.example";

namespace {

using shared::SettingsManager;

QString storedHost()
{
    return SettingsManager::load<QString>(SettingsManager::BugReport::Host, QString());
}

QString tokenKey()
{
    return SettingsManager::keyText(SettingsManager::BugReport::AccessToken);
}

QString savedToken()
{
    return shared::CredentialStore::instance()->readText(SettingsManager::velmoraGroup(), tokenKey());
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The server an address names, as a report reaches it: every request replaces the path, and
// the letter case of scheme and host, a default port written out, an empty query and any
// fragment (never sent) name the same server.
QString serverKey(const QString &host)
{
    QUrl url(host.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return host;
    }
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443
            : url.scheme() == QLatin1String("http")                ? 80
                                                                   : -1;
    if (url.port() == defaultPort) {
        url.setPort(-1);
    }
    QUrl::FormattingOptions dropped = QUrl::RemovePath | QUrl::RemoveFragment;
    if (url.query().isEmpty()) {
        dropped |= QUrl::RemoveQuery;
    }
    return url.adjusted(dropped).toString();
}

// The project an id names: digits name the project of that number, leading zeros or not;
// anything else is compared as typed, without the blanks around it.
QString projectKey(const QString &project)
{
    const QString id = project.trimmed();
    if (!BugReportHandler::isProjectId(id)) {
        return id;
    }
    int first = 0;
    while (first < id.size() - 1 && id.at(first) == QLatin1Char('0')) {
        ++first;
    }
    return id.mid(first);
}

// The token saved goes with the server saved, however its address is written.
bool isSavedHost(const QString &host)
{
    const QString saved = storedHost();
    return !saved.isEmpty() && serverKey(host) == serverKey(saved);
}

} // namespace

class BugreportDialog::BugreportDialogPrivate
{
public:
    Ui_BugreportDialog ui;
    BugReportHandler *handler = nullptr; // child of the dialog
    QList<QPixmap> images;
    // The status label explains why Apply is disabled.
    bool statusShowsRule = false;
    // The key of a report that is, or may be, on the server already; Apply does not send it
    // again unchanged.
    QString filedKey;
    // What the report under way, or the last one, went out with: its outcome is about these,
    // whatever the fields hold by then.
    QString sentHost;
    QString sentProject;
    QString sentToken;
    QString sentKey;
    // A report is under way: another Apply would drop it, its outcome untold.
    bool sending = false;
    // Null without a log file.
    LogLoader *log = nullptr; // child of the dialog
    // Says that the whole log is sent where only its tail is shown.
    QString logNotice;
    // Applied before the log was in: it goes as soon as it is.
    QSharedPointer<BugReport> waitingForLog;
    // The size of the log the report under way, or the last one, sent.
    qint64 sentLogSize = 0;
};

BugreportDialog::BugreportDialog(const QString &logFilePath, const QList<QPixmap> &images, QWidget *parent)
    : QDialog(parent)
    , d(new BugreportDialogPrivate)
{
    d->ui.setupUi(this);
    d->images = images;

    const QString host = SettingsManager::load<QString>(
            SettingsManager::BugReport::Host, QString::fromLatin1(kDefaultBugReportHost));
    d->ui.hostLineEdit->setText(host);
    const int projectId = SettingsManager::load<int>(SettingsManager::BugReport::ProjectID, 328);
    d->ui.projectLineEdit->setText(QString::number(projectId));
    // The saved token belongs to the saved server only.
    if (isSavedHost(host)) {
        d->ui.accessTokenLineEdit->setText(savedToken());
    }

    if (logFilePath.isEmpty()) {
        d->ui.logTextEdit->hide();
        d->ui.logTextEditLabel->hide();
    } else {
        // A log of many megabytes takes seconds to read and lay out: the dialog answers meanwhile.
        d->log = new LogLoader(d->ui.logTextEdit, this);
        connect(d->log, &LogLoader::done, this, &BugreportDialog::showLog);
        d->log->load(logFilePath);
    }

    // No default button: Return typed to end a field would otherwise press the first one, Cancel,
    // and throw the report away, or, were it Apply, file it half written.
    for (QAbstractButton *button : d->ui.buttonBox->buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
    connect(d->ui.buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &BugreportDialog::sendReport);
    connect(d->ui.buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &BugreportDialog::cancel);
    connect(d->ui.titleLineEdit, &QLineEdit::textChanged, this, &BugreportDialog::updateButtonBox);
    connect(d->ui.hostLineEdit, &QLineEdit::textChanged, this, &BugreportDialog::onHostChanged);
    connect(d->ui.hostLineEdit, &QLineEdit::textChanged, this, &BugreportDialog::updateButtonBox);
    connect(d->ui.accessTokenLineEdit, &QLineEdit::textChanged, this, &BugreportDialog::updateButtonBox);
    connect(d->ui.projectLineEdit, &QLineEdit::textChanged, this, &BugreportDialog::updateButtonBox);
    updateButtonBox();
}

BugreportDialog::BugreportDialog(const QList<QPixmap> &images, QWidget *parent)
    : BugreportDialog(QString(), images, parent)
{
}

BugreportDialog::~BugreportDialog()
{
    if (d->log) {
        disconnect(d->log, nullptr, this, nullptr);
    }
    // Deleting the handler aborts its request, which ends in its error signal.
    dropHandler();
    delete d;
}

void BugreportDialog::dropHandler()
{
    if (d->handler) {
        disconnect(d->handler, nullptr, this, nullptr);
        delete d->handler;
        d->handler = nullptr;
    }
}

void BugreportDialog::cancel()
{
    reject();
}

void BugreportDialog::reject()
{
    // Cancel during a send takes the report back, as the user asked; a report never sent, or not
    // filed, goes only when the user says so.
    const bool sending = d->sending;
    if (!stopReport()) {
        return;
    }
    const bool typed = !d->ui.titleLineEdit->text().isEmpty()
            || !shared::documentText(d->ui.descriptionTextEdit->document()).isEmpty();
    if (!sending && typed && d->filedKey != reportKey()
            && !tracecommon::confirmDiscard(this, tr("Discard the report typed so far?"))) {
        return;
    }
    QDialog::reject();
}

bool BugreportDialog::stopReport()
{
    if (d->sending && d->handler && d->handler->issueRequested()) {
        d->ui.statusLabel->setTextFormat(Qt::PlainText);
        d->ui.statusLabel->setText(tr("The report is being filed and cannot be taken back"));
        return false;
    }
    d->waitingForLog.reset();
    if (d->sending) {
        // Deleting the handler aborts an upload under way.
        dropHandler();
        d->sending = false;
        d->ui.statusLabel->setTextFormat(Qt::PlainText);
        d->ui.statusLabel->setText(d->logNotice);
        updateButtonBox();
    }
    return true;
}

void BugreportDialog::showLog()
{
    if (d->log->showsTail() && d->log->isText()) {
        d->logNotice = tr("The log shows its last %1; the whole file (%2) will be sent.")
                               .arg(locale().formattedDataSize(LogLoader::tailLimit()),
                                       locale().formattedDataSize(d->log->fileSize()));
        if (d->sending) {
            d->ui.statusLabel->setText(tr("Sending report...") + QLatin1Char('\n') + d->logNotice);
        } else if (!d->statusShowsRule) {
            d->ui.statusLabel->setTextFormat(Qt::PlainText);
            d->ui.statusLabel->setText(d->logNotice);
        }
    }
    if (d->waitingForLog && d->handler) {
        const QSharedPointer<BugReport> report = std::move(d->waitingForLog);
        report->log = d->log->logToSend();
        d->sentLogSize = report->log.size();
        d->handler->sendReport(report);
    }
}

void BugreportDialog::onHostChanged()
{
    const bool savedHost = isSavedHost(d->ui.hostLineEdit->text());
    const QString token = d->ui.accessTokenLineEdit->text();
    if (!savedHost && !token.isEmpty() && token == savedToken()) {
        d->ui.accessTokenLineEdit->clear();
    } else if (savedHost && token.isEmpty()) {
        d->ui.accessTokenLineEdit->setText(savedToken());
    }
}

void BugreportDialog::updateButtonBox()
{
    const QString host = d->ui.hostLineEdit->text();
    const QString project = d->ui.projectLineEdit->text();
    QString rule;
    if (!host.isEmpty()) {
        const QUrl url(host, QUrl::TolerantMode);
        if (url.scheme() != QLatin1String("https") && !isLoopback(url.host())) {
            rule = tr("The host must be an https address.");
        }
    }
    if (rule.isEmpty() && !project.isEmpty() && !BugReportHandler::isProjectId(project)) {
        rule = tr("The project ID must be a number.");
    }
    if (!rule.isEmpty()) {
        d->ui.statusLabel->setTextFormat(Qt::PlainText);
        d->ui.statusLabel->setText(rule);
        d->statusShowsRule = true;
    } else if (d->statusShowsRule) {
        d->ui.statusLabel->setText(d->logNotice);
        d->statusShowsRule = false;
    }
    const bool filled = !host.isEmpty() && !project.isEmpty() && !d->ui.accessTokenLineEdit->text().isEmpty()
            && !d->ui.titleLineEdit->text().isEmpty();
    const bool again = !d->filedKey.isEmpty() && d->filedKey == reportKey();
    d->ui.buttonBox->button(QDialogButtonBox::Apply)->setEnabled(filled && rule.isEmpty() && !again && !d->sending);
}

QString BugreportDialog::reportKey() const
{
    return QStringList { serverKey(d->ui.hostLineEdit->text()), projectKey(d->ui.projectLineEdit->text()),
        d->ui.titleLineEdit->text(), shared::documentText(d->ui.descriptionTextEdit->document()) }
            .join(QChar(0));
}

void BugreportDialog::sendReport()
{
    d->ui.buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
    if (d->sending || (!d->filedKey.isEmpty() && d->filedKey == reportKey())) {
        return;
    }
    dropHandler();
    d->sentHost = d->ui.hostLineEdit->text();
    d->sentProject = d->ui.projectLineEdit->text();
    d->sentToken = d->ui.accessTokenLineEdit->text();
    d->sentKey = reportKey();
    d->handler = new BugReportHandler(d->sentHost, d->sentProject, d->sentToken.toUtf8(), this);
    connect(d->handler, &BugReportHandler::error, this, &BugreportDialog::error);
    connect(d->handler, &BugReportHandler::reportSent, this, &BugreportDialog::reportSent);
    connect(d->handler, &BugReportHandler::mayHaveBeenFiled, this, &BugreportDialog::mayHaveBeenFiled);
    connect(d->handler, &BugReportHandler::filedWithoutLink, this, &BugreportDialog::filedWithoutLink);
    connect(d->handler, &BugReportHandler::logTooLarge, this, &BugreportDialog::logTooLarge);

    auto report = QSharedPointer<BugReport>::create();
    report->title = d->ui.titleLineEdit->text();
    report->description = shared::documentText(d->ui.descriptionTextEdit->document());
    report->images = d->images;
    d->ui.statusLabel->setTextFormat(Qt::PlainText);
    d->ui.statusLabel->setText(d->logNotice.isEmpty() ? tr("Sending report...")
                                                      : tr("Sending report...") + QLatin1Char('\n') + d->logNotice);
    d->statusShowsRule = false;
    d->sending = true;
    // A log still being read goes once it is in; the window answers meanwhile.
    d->waitingForLog.reset();
    if (d->log && !d->log->isDone()) {
        d->waitingForLog = report;
        return;
    }
    report->log = d->log ? d->log->logToSend() : QByteArray();
    d->sentLogSize = report->log.size();
    d->handler->sendReport(report);
}

void BugreportDialog::error(const QString &errorString)
{
    d->sending = false;
    d->ui.statusLabel->setTextFormat(Qt::PlainText);
    d->ui.statusLabel->setText(errorString);
    d->ui.buttonBox->button(QDialogButtonBox::Apply)->setEnabled(true);
}

void BugreportDialog::logTooLarge(const QString &errorString)
{
    // Only the whole file behind a shown tail is worth sending in part.
    const bool sendsShownPart = d->log && d->log->sendsShownText();
    if (!d->log || !d->log->showsTail() || !d->log->sendShownText()) {
        error(errorString);
        return;
    }
    d->sending = false;
    // The part shown went already: sending it again would only be refused again.
    d->logNotice = sendsShownPart
            ? tr("The server refused the log as too large again (%1): shorten it or remove it before sending")
                      .arg(locale().formattedDataSize(d->sentLogSize))
            : tr("The server refused the log as too large (%1): Apply sends the part shown")
                      .arg(locale().formattedDataSize(d->log->fileSize()));
    d->ui.statusLabel->setTextFormat(Qt::PlainText);
    d->ui.statusLabel->setText(d->logNotice);
    d->statusShowsRule = false;
    updateButtonBox();
}

void BugreportDialog::mayHaveBeenFiled(const QString &errorString)
{
    d->sending = false;
    d->filedKey = d->sentKey;
    showMayHaveBeenFiled(errorString);
}

void BugreportDialog::filedWithoutLink(const QString &why)
{
    // Filed: Apply stays off while the fields hold the same report.
    d->sending = false;
    d->filedKey = d->sentKey;
    showMayHaveBeenFiled(why);
    rememberValues();
}

void BugreportDialog::showMayHaveBeenFiled(const QString &errorString)
{
    QUrl issues(d->sentHost, QUrl::TolerantMode);
    issues.setPath(QStringLiteral("/projects/%1/issues").arg(d->sentProject), QUrl::DecodedMode);
    issues.setQuery(QString());
    issues.setFragment(QString());
    const QString link = issues.toString().toHtmlEscaped();
    d->ui.statusLabel->setTextFormat(Qt::RichText);
    d->ui.statusLabel->setText(tr("%1: the report may have been filed. Look for it among <a href=\"%2\">the "
                                  "project's issues</a> before sending it again.")
                    .arg(errorString.toHtmlEscaped(), link));
    d->ui.buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
}

void BugreportDialog::reportSent(const QString &msg)
{
    d->sending = false;
    d->filedKey = d->sentKey;
    // The address comes from the server: escaped, and a link only to a web page.
    const QString scheme = QUrl(msg).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const QString escaped = msg.toHtmlEscaped();
        d->ui.statusLabel->setTextFormat(Qt::RichText);
        d->ui.statusLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
    } else {
        d->ui.statusLabel->setTextFormat(Qt::PlainText);
        d->ui.statusLabel->setText(msg);
    }
    d->ui.buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
    rememberValues();
}

void BugreportDialog::rememberValues()
{
    SettingsManager::store(SettingsManager::BugReport::Host, d->sentHost);
    SettingsManager::store(SettingsManager::BugReport::ProjectID, d->sentProject.toInt());
    if (!shared::CredentialStore::instance()->writeText(SettingsManager::velmoraGroup(), tokenKey(), d->sentToken)) {
        // Said below what the status shows, which stays (a link or why there is none).
        const QString notice = tr("The token could not be saved: it will be asked for again.");
        const bool rich = d->ui.statusLabel->textFormat() == Qt::RichText;
        d->ui.statusLabel->setText(d->ui.statusLabel->text() + (rich ? QStringLiteral("<br>") : QStringLiteral("\n"))
                + (rich ? notice.toHtmlEscaped() : notice));
    }
    // The host may have been edited while the report went out: the token just saved belongs to
    // the server it went to, not to the one the field shows now.
    onHostChanged();
}

} // namespace reports
