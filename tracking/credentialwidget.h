#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace Ui {
class tracecommon__CredentialWidget;
}

namespace tracecommon {

// The project URL and personal access token of a tracker panel. The token field echoes
// nothing readable.
class CredentialWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CredentialWidget(QWidget *parent = nullptr);
    ~CredentialWidget() override;

    QUrl url() const;
    // Leaves the field alone when it shows the same text already.
    void setUrl(const QUrl &url);
    QString token() const;
    void setToken(const QString &token);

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
};

} // namespace tracecommon
