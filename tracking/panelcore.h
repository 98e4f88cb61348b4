#pragma once

#include "tracking/issuedraft.h"

#include <QCoreApplication>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QAbstractItemView;
class QDialog;
class QItemSelection;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;
class QWidget;

namespace tracecommon {

class NewIssueDialog;

class CredentialWidget;
class IssuesManager;
class IssueTextProxyModel;
class TagFilterProxyModel;
class TagButtons;

/*!
 * The steps the requirements panel and the review-items panel take alike, decided once: the
 * server status, refresh, the buttons' states, leaving a project, creating an item (sent at most
 * once, and looked for on the server when its answer got lost), removing one, and the failures
 * the user is told of. Each panel's private record derives from it and supplies what differs.
 *
 * Every nested event loop (a dialog, a question) is guarded: the panel may be gone when it
 * returns.
 */
class PanelCore
{
    Q_DECLARE_TR_FUNCTIONS(tracecommon::PanelCore)

public:
    // The panel's widgets, none owned here.
    struct Parts {
        QWidget *panel = nullptr;
        CredentialWidget *credentials = nullptr;
        QLabel *status = nullptr;
        QPushButton *refresh = nullptr;
        QPushButton *create = nullptr;
        QPushButton *remove = nullptr;
        QAbstractItemView *table = nullptr;
        TagButtons *tags = nullptr;
    };

    PanelCore();
    virtual ~PanelCore();

    void setParts(const Parts &parts);
    // Keeps \a manager guarded and wires what the core follows of it (the panel as context).
    // Drops the manager given before; \a manager (not owned) then drives what every panel shows.
    void setManager(IssuesManager *manager);
    // The rows seen through \a text, filtered by what is typed in \a edit, then through \a tags.
    // Shows \a model (not owned) in the table, its selection followed, nothing selected yet.
    void showInTable(QAbstractItemModel *model);
    static void chainFilters(IssueTextProxyModel *text, TagFilterProxyModel *tags, QLineEdit *edit);
    IssuesManager *manager() const;

    // Refresh: lists again with the credentials the manager holds, else hands the form's on.
    void refresh(const std::function<void()> &followForm, bool clearRowsFirst);
    void updateServerStatus();
    void updateProjectReady();
    void requestListing();
    void updateRemoveButton();
    void selectionChanged(const QItemSelection &selected);
    // Hands the form's URL and token to the manager unless it holds them already.
    void handOnCredentials();
    // The form moved to another host: its project, rows, tags and status go.
    void leaveHost(const QUrl &url);
    void openCreateDialog(const IssueDraft *typed);
    void removeCurrent(const QString &title, const QString &question);
    // Tells the user whether the token typed is remembered.
    void tokenSaved(bool saved);

    // From the manager's signals, wired by the panel (their names differ).
    void listingStarted();
    void pageListed();
    void listingEnded();
    void created();
    // The project the panel showed is left: a create sent for it is followed no more on the
    // server, but what was typed stays for that project should the create fail.
    void leaveCreate();
    void connectionError(const QString &errorString);

    // The text both panels show for a failure.
    static QString failureText(const QString &errorString);
    // Runs \a dialog modally; nothing when \a owner was deleted meanwhile (a dialog parented to
    // it went along). A dialog still there afterwards is deleted.
    static std::optional<int> execGuarded(QWidget *owner, QDialog *dialog);
    // Asks with \a dialog, filled with what was \a typed before and naming the \a project;
    // nothing when it was cancelled or \a owner was deleted meanwhile.
    static std::optional<IssueDraft> askWith(
            QWidget *owner, NewIssueDialog *dialog, const IssueDraft *typed, const QString &project);

protected:
    enum class Removal
    {
        Sent,
        NotFound,
        Refused,
    };

    QWidget *panel() const;
    virtual bool hasModel() const = 0;
    virtual void clearRows() = 0;
    virtual bool sendListing() = 0;
    // The line "<marker> <id>" starts an item's description.
    virtual QString marker() const = 0;
    virtual bool idListed(const QString &id) const = 0;
    // Runs the panel's create dialog (no parent), filled with \a typed when given.
    virtual std::optional<IssueDraft> askForDraft(const IssueDraft *typed, const QString &project) = 0;
    virtual bool sendCreate(const IssueDraft &draft) = 0;
    // An item whose create answer got lost was found on the server.
    virtual void foundOnServer(const QString &id);
    virtual Removal sendRemove(const QModelIndex &index) = 0;
    // Shows \a text (a box titled \a title, if the panel shows boxes) where the panel shows
    // failures, then runs \a then (if any).
    virtual void showFailure(const QString &title, const QString &text, const std::function<void()> &then) = 0;
    // "The <item> was not created: %1", "The <item> %1 was created", "The <item> was not removed: %1".
    virtual QString notCreatedText() const = 0;
    // "The <item> may have been created, but the server could not be asked: %1 ..."
    virtual QString mayBeCreatedText() const = 0;
    // "The <item> may have been created: the server answered %1 and does not list it yet ..."
    virtual QString mayBeCreatedAnswerText() const = 0;
    virtual QString createdText() const = 0;
    virtual QString notRemovedText() const = 0;

    void setMessage(const QString &message, bool failed);
    void clearMessage();

private:
    enum class Create
    {
        None,
        Sent,
        Checking,
        // Sent for a project the panel has left since.
        Left,
    };
    enum class Looked
    {
        Found,
        NotFound,
        CouldNot,
    };

    void createFailed(const IssueDraft &draft, const QString &reason, bool sent);
    // The server refused the create in a whole answer: nothing was made.
    void createRefused(const QString &reason);
    void leftCreateFailed(const QString &reason, bool refused);
    void keep(const IssueDraft &draft, const QString &project);
    void checkDone(Looked looked, const QString &why = QString());
    void skipped(int count);
    static QString skippedText(int count);
    void listingIncomplete();
    static QString incompleteText();
    void updateCreateButton();
    void later(const std::function<void()> &step);

    Parts m_parts;
    QPointer<IssuesManager> m_manager;
    QString m_message;
    bool m_messageFailed = false;
    bool m_listing = false;
    int m_pagesListed = 0;
    // Malformed entries left out of the latest listing and its labels.
    int m_skipped = 0;
    Create m_create = Create::None;
    std::optional<IssueDraft> m_draft;
    // The project URL the create under way was sent for.
    QString m_draftProject;
    // The create under way was answered with a 5xx that does not say whether the item was made.
    bool m_createAnswered = false;
    // By project (gitlab::projectKey of its URL), what was typed for an item that may exist, or
    // whose create failed after its project was left: the next Create in that project offers it
    // again.
    QMap<QString, IssueDraft> m_kept;
    QString m_createError;
};

} // namespace tracecommon
