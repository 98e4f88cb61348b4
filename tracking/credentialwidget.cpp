/*
 * Lets the user enter a project URL and a token, and keeps the two matched when a panel switches
 * to another URL. The line edits hold the state: url() and token() read them afresh on each call.
 * A panel calls followHost with the URL its present token belongs to, and the widget swaps the
 * token when the host differs.
 */
#include "tracking/credentialwidget.h"

#include "ui_credentialwidget.h"

#include "tracking/issuelink.h"

#include <QLabel>

namespace tracecommon {

CredentialWidget::CredentialWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::tracecommon__CredentialWidget)
{
    ui->setupUi(this);
    const QString urlTip = tr("Set the Gitlab server URL including the project path");
    ui->urlLabel->setToolTip(urlTip);
    ui->urlLineEdit->setToolTip(urlTip);
    const QString tokenTip = tr(
            "To create a personal access token, go to  Profile > Preferences > Access Tokens \n in your gitlab server");
    ui->tokenLabel->setToolTip(tokenTip);
    ui->tokenLineEdit->setToolTip(tokenTip);

    // Below the token: why the token is not remembered, when it is not.
    m_notice = new QLabel(this); // owned by the form's layout
    m_notice->setObjectName(QStringLiteral("tokenNoticeLabel"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->hide();
    ui->gridLayout->addWidget(m_notice, 2, 1, 1, 2);

    // The button follows every change of the text, while urlChanged and tokenChanged wait for the
    // end of editing. Text set by setUrl or setToken therefore emits neither signal.
    connect(ui->urlLineEdit, &QLineEdit::textChanged, this, &CredentialWidget::updateTockenButton);
    connect(ui->createTokenButton, &QPushButton::clicked, this, &CredentialWidget::openTokenSettingsPage);
    connect(ui->urlLineEdit, &QLineEdit::editingFinished, this, &CredentialWidget::urlChanged);
    connect(ui->tokenLineEdit, &QLineEdit::editingFinished, this, &CredentialWidget::tokenChanged);
}

CredentialWidget::~CredentialWidget() = default;

QUrl CredentialWidget::url() const
{
    // A pasted URL often brings a blank along, which makes it unreadable.
    return QUrl(ui->urlLineEdit->text().trimmed(), QUrl::TolerantMode);
}

bool CredentialWidget::hasUnreadableUrl() const
{
    return !ui->urlLineEdit->text().trimmed().isEmpty() && !url().isValid();
}

void CredentialWidget::setUrl(const QUrl &url)
{
    // An unreadable URL is "" as text: what the user typed stays.
    if (!url.isValid() && !url.isEmpty()) {
        return;
    }
    const QString text = url.toString();
    // The parsed URLs are compared too, so a typed text that means the same URL, such as one with
    // a blank after it, is not rewritten.
    if (ui->urlLineEdit->text() != text && url != this->url()) {
        ui->urlLineEdit->setText(text);
    }
}

void CredentialWidget::setNotice(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

QString CredentialWidget::notice() const
{
    return m_notice->text();
}

QString CredentialWidget::token() const
{
    return ui->tokenLineEdit->text();
}

void CredentialWidget::setToken(const QString &token)
{
    if (ui->tokenLineEdit->text() != token) {
        ui->tokenLineEdit->setText(token);
    }
}

bool CredentialWidget::followHost(const QUrl &tokenUrl, const QUrl &url, const std::function<void()> &leaveHost,
        const std::function<QString(const QUrl &)> &savedToken)
{
    setUrl(url);
    // Only hosts are compared: another project path on the same server keeps the token.
    const QString host = url.host(QUrl::FullyDecoded);
    if (url.isEmpty() || host == tokenUrl.host(QUrl::FullyDecoded)) {
        return false;
    }
    if (tokenUrl.isEmpty()) {
        if (token().isEmpty()) {
            setToken(savedToken(url));
        }
        return false;
    }
    // Must run before the token is replaced: during leaveHost, token() still returns the one for
    // the old host.
    leaveHost();
    setToken(savedToken(url));
    return true;
}

void CredentialWidget::updateTockenButton()
{
    ui->createTokenButton->setEnabled(url().isValid());
}

void CredentialWidget::openTokenSettingsPage()
{
    // Replaces the project path in a copy; the URL field itself stays unchanged.
    QUrl page = url();
    page.setPath(QStringLiteral("/-/profile/personal_access_tokens"), QUrl::DecodedMode);
    // The field may hold a URL taken from a document: only a web page goes to the browser.
    openIssueUrl(page);
}

} // namespace tracecommon
