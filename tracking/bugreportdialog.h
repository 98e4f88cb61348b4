#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

namespace reports {

/*!
 * Collects a bug report (server, project, access token, title, description, log and the given
 * screenshots) and files it through a BugReportHandler. Server and project are remembered in
 * the settings and the token in the platform's credential store, after a report succeeded.
 */
class BugreportDialog : public QDialog
{
    Q_OBJECT

public:
    // The log is read from \a logFilePath; an empty path hides the log field.
    BugreportDialog(const QString &logFilePath, const QList<QPixmap> &images, QWidget *parent = nullptr);
    explicit BugreportDialog(const QList<QPixmap> &images, QWidget *parent = nullptr);
    ~BugreportDialog() override;

    // Escape and the window's close button cancel as Cancel does: a report under way is taken
    // back; a typed report that was not filed goes only after a question.
    void reject() override;

private Q_SLOTS:
    void sendReport();
    void error(const QString &errorString);
    void reportSent(const QString &msg);
    void updateButtonBox();
    void mayHaveBeenFiled(const QString &errorString);
    void filedWithoutLink(const QString &why);
    void logTooLarge(const QString &errorString);
    void cancel();

private:
    class BugreportDialogPrivate;
    BugreportDialogPrivate *const d;

    void onHostChanged();
    // The log is in its field: a report waiting for it goes.
    void showLog();
    // What makes a report the same report: server, project, title and description.
    QString reportKey() const;
    void dropHandler();
    // "…: the report may have been filed", with a link to the project's issues: the report may be on
    // the server although no answer says so.
    void showMayHaveBeenFiled(const QString &why);
    // The values that filed a report are kept for the next one.
    void rememberValues();
    // Stops a report under way, sending nothing more; false, saying so, once its issue has gone
    // out.
    bool stopReport();
};

// The server offered when none was saved. Never contacted by the tests.
extern const char kDefaultBugReportHost[];

} // namespace reports
