#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class tracecommon__CredentialWidget;
}

class QLabel;

namespace tracecommon {

// The project URL and personal access token of a tracker panel. The token field echoes
// nothing readable.
class CredentialWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CredentialWidget(QWidget *parent = nullptr);
    ~CredentialWidget() override;

    // The URL field's text, without outer blanks, as a URL.
    QUrl url() const;
    // The field holds text that is no URL.
    bool hasUnreadableUrl() const;
    // Leaves the field alone when it shows the same URL already, or \a url is unreadable.
    void setUrl(const QUrl &url);
    QString token() const;
    void setToken(const QString &token);

    /*!
     * Shows \a url. A token is only ever sent to the host it was given for: when \a url names
     * another host than \a tokenUrl (the URL the present token was given with), \a leaveHost runs
     * first and then the token field gets \a savedToken for \a url, or is emptied when none is
     * saved. With no \a tokenUrl yet, an empty token field gets the saved token. Returns whether
     * the host changed.
     */
    bool followHost(const QUrl &tokenUrl, const QUrl &url, const std::function<void()> &leaveHost,
            const std::function<QString(const QUrl &)> &savedToken);

    // A line under the fields that tells what became of the token; empty hides it.
    void setNotice(const QString &notice);
    QString notice() const;

Q_SIGNALS:
    // The field's editing finished (Return or focus lost).
    void urlChanged();
    void tokenChanged();

protected Q_SLOTS:
    void updateTockenButton();
    // Opens the server's page for personal access tokens in the web browser.
    void openTokenSettingsPage();

private:
    std::unique_ptr<Ui::tracecommon__CredentialWidget> const ui;
    QLabel *m_notice = nullptr;
};

} // namespace tracecommon
