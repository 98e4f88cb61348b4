#include "tracking/panelcore.h"

#include "tracking/newissuedialog.h"

#include "tracking/credentialwidget.h"
#include "tracking/issuesmanager.h"
#include "tracking/issuetextproxymodel.h"
#include "tracking/markerline.h"
#include "tracking/projecturl.h"
#include "tracking/qgitlabclient.h"
#include "tracking/serverstatus.h"
#include "tracking/tagfilterproxymodel.h"
#include "tracking/tagbuttons.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace tracecommon {

namespace {

// The pause in typing after which the filter text is applied.
constexpr int kFilterPauseMs = 250;

} // namespace

PanelCore::PanelCore() = default;

PanelCore::~PanelCore() = default;

void PanelCore::setParts(const Parts &parts)
{
    m_parts = parts;
}

QWidget *PanelCore::panel() const
{
    return m_parts.panel;
}

void PanelCore::setManager(IssuesManager *manager)
{
    // A manager given before would go on driving this panel.
    if (m_manager) {
        QObject::disconnect(m_manager, nullptr, m_parts.panel, nullptr);
        QObject::disconnect(m_manager, nullptr, m_parts.credentials, nullptr);
    }
    m_manager = manager;
    if (!manager) {
        return;
    }
    QObject::connect(manager, &IssuesManager::projectIDChanged, m_parts.panel, [this]() { updateProjectReady(); });
    QObject::connect(manager, &IssuesManager::busyChanged, m_parts.panel, [this]() { updateServerStatus(); });
    QObject::connect(manager, &IssuesManager::listOfTags, m_parts.panel,
            [this](const QStringList &tags) { m_parts.tags->fill(tags); });
    QObject::connect(manager, &IssuesManager::projectUrlChanged, m_parts.credentials, &CredentialWidget::setUrl);
    QObject::connect(manager, &IssuesManager::tokenChanged, m_parts.credentials, &CredentialWidget::setToken);
    QObject::connect(manager, &IssuesManager::connectionError, m_parts.panel,
            [this](const QString &errorString) { connectionError(errorString); });
    QObject::connect(manager, &IssuesManager::entriesSkipped, m_parts.panel, [this](int count) { skipped(count); });
    QObject::connect(manager, &IssuesManager::listingIncomplete, m_parts.panel, [this]() { listingIncomplete(); });
    QObject::connect(manager, &IssuesManager::projectNotFound, m_parts.panel, [this](const QUrl &url) {
        const QString failure = failureText(tr("project not found at %1").arg(url.toString()));
        setMessage(failure, true);
        updateServerStatus();
        showFailure(tr("Connection error"), failure, {});
    });
}

void PanelCore::showInTable(QAbstractItemModel *model)
{
    QItemSelectionModel *previous = m_parts.table->selectionModel();
    m_parts.table->setModel(model);
    QItemSelectionModel *selection = m_parts.table->selectionModel();
    // The view makes a new selection model for every model it shows.
    if (selection != previous) {
        if (previous) {
            previous->deleteLater();
        }
        if (selection) {
            QObject::connect(selection, &QItemSelectionModel::selectionChanged, m_parts.panel,
                    [this](const QItemSelection &selected) { selectionChanged(selected); });
        }
    }
    updateRemoveButton();
}

void PanelCore::chainFilters(IssueTextProxyModel *text, TagFilterProxyModel *tags, QLineEdit *edit)
{
    text->setDynamicSortFilter(true);
    text->setFilterCaseSensitivity(Qt::CaseInsensitive);
    text->setFilterKeyColumn(-1);
    tags->setDynamicSortFilter(true);
    tags->setSourceModel(text);
    // Filtering tens of thousands of rows takes longer than the time between two keys: the text
    // is applied once the typing pauses, not key by key.
    auto *pause = new QTimer(edit); // child of the line edit
    pause->setSingleShot(true);
    pause->setInterval(kFilterPauseMs);
    QObject::connect(edit, &QLineEdit::textChanged, pause, qOverload<>(&QTimer::start));
    QObject::connect(pause, &QTimer::timeout, text, [text, edit]() { text->setFilterFixedText(edit->text()); });
}

IssuesManager *PanelCore::manager() const
{
    return m_manager;
}

QString PanelCore::failureText(const QString &errorString)
{
    return tr("Connection failed for this error:\n%1").arg(errorString);
}

std::optional<int> PanelCore::execGuarded(QWidget *owner, QDialog *dialog)
{
    QPointer<QWidget> alive(owner);
    const int result = dialog->exec();
    if (!alive) {
        return std::nullopt;
    }
    return result;
}

std::optional<IssueDraft> PanelCore::askWith(
        QWidget *owner, NewIssueDialog *dialog, const IssueDraft *typed, const QString &project)
{
    if (typed) {
        dialog->setValues(*typed);
    }
    dialog->setProject(project);
    const std::optional<int> result = execGuarded(owner, dialog);
    if (!result || *result != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog->draft();
}

void PanelCore::setMessage(const QString &message, bool failed)
{
    m_message = message;
    m_messageFailed = failed;
}

void PanelCore::clearMessage()
{
    m_message.clear();
    m_messageFailed = false;
}

void PanelCore::later(const std::function<void()> &step)
{
    // Not from inside a reply's handler; dropped when the panel goes first.
    QMetaObject::invokeMethod(m_parts.panel, step, Qt::QueuedConnection);
}

void PanelCore::refresh(const std::function<void()> &followForm, bool clearRowsFirst)
{
    if (!m_manager || m_manager->isBusy()) {
        return;
    }
    clearMessage();
    m_parts.status->setPixmap(QPixmap());
    // Text that is no URL names no host to follow: it stays as typed, and nothing is sent.
    if (m_parts.credentials->hasUnreadableUrl()) {
        setMessage(tr("The project URL cannot be read"), true);
        showServerStatusIcon(m_parts.status, false);
        m_parts.status->setToolTip(m_message);
        return;
    }
    followForm();
    const QUrl url = m_parts.credentials->url();
    const QString token = m_parts.credentials->token();
    if (url.isEmpty() || token.isEmpty()) {
        m_parts.status->setPixmap(QPixmap());
        return;
    }
    if (clearRowsFirst && hasModel()) {
        clearRows();
    }
    if (m_manager->namesProject(url, token)) {
        // Only the URL's text follows where the project held is written otherwise.
        m_manager->setCredentials(url.toString(), token);
        // A failed look-up never lists: the project is looked up again.
        if (m_manager->hasValidProjectID()) {
            sendListing();
        } else {
            m_parts.status->setToolTip(tr("Checking connection to the server"));
            m_manager->requestProjectID(url);
        }
        return;
    }
    handOnCredentials();
}

void PanelCore::handOnCredentials()
{
    const QUrl url = m_parts.credentials->url();
    const QString token = m_parts.credentials->token();
    if (!m_manager || url.isEmpty() || token.isEmpty()) {
        return;
    }
    if (m_manager->namesProject(url, token)) {
        // The same project: its rows, status and a create under way stay.
        m_manager->setCredentials(url.toString(), token);
        return;
    }
    clearMessage();
    m_parts.status->setToolTip(tr("Checking connection to the server"));
    m_manager->setCredentials(url.toString(), token);
}

void PanelCore::updateServerStatus()
{
    if (!m_manager) {
        return;
    }
    const bool busy = m_manager->isBusy();
    m_parts.refresh->setEnabled(!busy);
    showBusyCursor(m_parts.table, busy);
    updateRemoveButton();
    updateCreateButton();
    if (!m_message.isEmpty()) {
        // A list that may lack rows is no success, however well the connection went.
        const bool incomplete = m_message.split(QLatin1Char('\n')).contains(incompleteText());
        showServerStatusIcon(m_parts.status, !m_messageFailed && !incomplete);
        m_parts.status->setToolTip(m_message);
        return;
    }
    if (m_manager->isLookingUp()) {
        // Nothing is known of the project yet: no icon says it was found or not.
        m_parts.status->setPixmap(QPixmap());
        m_parts.status->setToolTip(tr("Checking connection to the server"));
        return;
    }
    const bool found = m_manager->hasValidProjectID();
    showServerStatusIcon(m_parts.status, found);
    m_parts.status->setToolTip(found ? tr("Connection to the server is ok") : tr("Connection to the server failed"));
}

void PanelCore::updateCreateButton()
{
    // A create asked for while the client is busy would be refused.
    m_parts.create->setEnabled(m_manager && m_manager->hasValidProjectID() && !m_manager->isBusy());
}

void PanelCore::updateProjectReady()
{
    const bool found = m_manager && m_manager->hasValidProjectID();
    updateCreateButton();
    if (m_manager && !found) {
        // A create under way belonged to the project left.
        leaveCreate();
        // Rows of a project that is not (or no longer) the one shown must not be acted on.
        if (hasModel()) {
            clearRows();
        }
        m_parts.tags->fill({});
    }
    updateRemoveButton();
    requestListing();
}

void PanelCore::requestListing()
{
    if (m_manager && m_manager->hasValidProjectID()) {
        sendListing();
    }
}

void PanelCore::updateRemoveButton()
{
    const QItemSelectionModel *selection = m_parts.table->selectionModel();
    // A remove sent while the client is busy would be refused.
    m_parts.remove->setEnabled(selection && selection->hasSelection() && m_manager && m_manager->hasValidProjectID()
            && !m_manager->isBusy());
}

void PanelCore::selectionChanged(const QItemSelection &selected)
{
    m_parts.remove->setEnabled(
            !selected.indexes().isEmpty() && m_manager && m_manager->hasValidProjectID() && !m_manager->isBusy());
}

void PanelCore::leaveHost(const QUrl &url)
{
    clearMessage();
    // Whether a token is saved is told anew for the host moved to, if it has one.
    m_parts.credentials->setNotice(QString());
    leaveCreate();
    forgetProject(m_manager, url, m_parts.status);
    if (hasModel()) {
        clearRows();
    }
    m_parts.tags->fill({});
    m_parts.create->setEnabled(false);
    updateRemoveButton();
}

void PanelCore::tokenSaved(bool saved)
{
    m_parts.credentials->setNotice(
            saved ? QString() : tr("The token is used now but could not be saved: it will be asked for again."));
}

void PanelCore::openCreateDialog(const IssueDraft *typed)
{
    if (!m_manager) {
        return;
    }
    QPointer<QWidget> alive(m_parts.panel);
    const QString project =
            m_manager->hasValidProjectID() ? m_manager->projectUrl() : tr("no project is known on the server");
    const QString named = m_manager->projectUrl();
    const int namedId = m_manager->projectID();
    std::optional<IssueDraft> kept;
    const QString namedKey = gitlab::projectKey(QUrl(named));
    if (!typed && m_kept.contains(namedKey)) {
        kept = m_kept.take(namedKey);
        typed = &*kept;
    }
    const std::optional<IssueDraft> draft = askForDraft(typed, project);
    if (!alive || !draft || !m_manager) {
        return;
    }
    clearMessage();
    if (!m_manager->hasValidProjectID()) {
        createFailed(*draft, tr("no project is known on the server"), false);
    } else if (m_manager->projectUrl() != named || m_manager->projectID() != namedId) {
        // The dialog named another project: the user confirms the one it creates in now.
        createFailed(*draft, tr("the project changed while the dialog was open"), false);
    } else if (m_create != Create::None || !sendCreate(*draft)) {
        createFailed(*draft, tr("the request could not be sent"), false);
    } else {
        m_draft = draft;
        m_draftProject = named;
        m_create = Create::Sent;
    }
}

void PanelCore::created()
{
    m_create = Create::None;
    m_createAnswered = false;
    m_draft.reset();
}

void PanelCore::leaveCreate()
{
    if (m_create == Create::Sent) {
        // Its answer is still to come.
        m_create = Create::Left;
        return;
    }
    if (m_create == Create::Checking && m_draft) {
        // The listing that would find it went with the project: it may exist there.
        keep(*m_draft, m_draftProject);
    }
    if (m_create != Create::Left) {
        created();
    }
}

void PanelCore::keep(const IssueDraft &draft, const QString &project)
{
    // The project however its URL is written next time.
    m_kept.insert(gitlab::projectKey(QUrl(project)), draft);
}

namespace {

QString draftName(const IssueDraft &draft)
{
    return draft.id.isEmpty() ? draft.title : draft.id;
}

} // namespace

void PanelCore::createRefused(const QString &reason)
{
    const IssueDraft draft = *m_draft;
    created();
    const QString text = tr("%1 was not created: %2").arg(draftName(draft), reason);
    setMessage(text, true);
    updateServerStatus();
    const auto reopen = [this, draft]() { openCreateDialog(&draft); };
    showFailure(tr("Connection error"), text, reopen);
}

void PanelCore::leftCreateFailed(const QString &reason, bool refused)
{
    const IssueDraft draft = *m_draft;
    const QString project = m_draftProject;
    created();
    keep(draft, project);
    const QString text = refused ? tr("%1 was not created in %2: %3").arg(draftName(draft), project, reason)
                                 : tr("%1 may have been created in %2, but the server could not be asked: %3")
                                           .arg(draftName(draft), project, reason);
    setMessage(text, true);
    updateServerStatus();
    showFailure(tr("Connection error"), text, {});
}

void PanelCore::createFailed(const IssueDraft &draft, const QString &reason, bool sent)
{
    setMessage(notCreatedText().arg(reason), true);
    updateServerStatus();
    // What was typed comes back for another try.
    const auto reopen = [this, draft]() { openCreateDialog(&draft); };
    if (sent) {
        showFailure(tr("Connection error"), failureText(reason), reopen);
    } else {
        later(reopen);
    }
}

void PanelCore::checkDone(Looked looked, const QString &why)
{
    const IssueDraft draft = *m_draft;
    const bool answered = m_createAnswered;
    m_draft.reset();
    m_create = Create::None;
    m_createAnswered = false;
    if (looked == Looked::NotFound && answered) {
        // A gateway may answer before the tracker has finished: the item may still appear.
        keep(draft, m_draftProject);
        const QString text = mayBeCreatedAnswerText().arg(m_createError);
        setMessage(text, true);
        updateServerStatus();
        showFailure(tr("Connection error"), text, {});
        return;
    }
    if (looked == Looked::CouldNot) {
        // The item may exist: no dialog ready to make it again, but nothing typed is lost.
        keep(draft, m_draftProject);
        const QString text = mayBeCreatedText().arg(why);
        setMessage(text, true);
        updateServerStatus();
        showFailure(tr("Connection error"), text, {});
        return;
    }
    if (looked == Looked::NotFound) {
        createFailed(draft, m_createError, true);
        return;
    }
    const QString id = idFromMarkerLine(marker() + QLatin1Char(' ') + draft.id, marker(), 0);
    setMessage(createdText().arg(id), false);
    updateServerStatus();
    foundOnServer(id);
}

void PanelCore::foundOnServer(const QString &) { }

void PanelCore::listingStarted()
{
    m_listing = true;
    m_pagesListed = 0;
    m_skipped = 0;
    // An earlier listing's cut does not hold for this one.
    QStringList lines = m_message.split(QLatin1Char('\n'));
    if (lines.removeAll(incompleteText()) > 0) {
        setMessage(lines.join(QLatin1Char('\n')), m_messageFailed);
    }
}

void PanelCore::skipped(int count)
{
    const QString before = m_skipped > 0 ? skippedText(m_skipped) : QString();
    m_skipped += count;
    const QString now = skippedText(m_skipped);
    // Told along with what the status says already, in place of an earlier count.
    if (m_message.isEmpty() || m_message == before) {
        setMessage(now, m_messageFailed);
    } else if (!before.isEmpty() && m_message.endsWith(QLatin1Char('\n') + before)) {
        setMessage(m_message.left(m_message.size() - before.size()) + now, m_messageFailed);
    } else {
        setMessage(m_message + QLatin1Char('\n') + now, m_messageFailed);
    }
    updateServerStatus();
}

QString PanelCore::incompleteText()
{
    return tr("The list may be incomplete");
}

void PanelCore::listingIncomplete()
{
    const QString note = incompleteText();
    if (m_message.isEmpty()) {
        setMessage(note, m_messageFailed);
    } else if (!m_message.split(QLatin1Char('\n')).contains(note)) {
        setMessage(m_message + QLatin1Char('\n') + note, m_messageFailed);
    }
    updateServerStatus();
}

QString PanelCore::skippedText(int count)
{
    return count == 1 ? tr("1 malformed entry of the listing was skipped")
                      : tr("%1 malformed entries of the listing were skipped").arg(count);
}

void PanelCore::pageListed()
{
    ++m_pagesListed;
}

void PanelCore::listingEnded()
{
    m_listing = false;
    if (m_create == Create::Checking) {
        const QString id = idFromMarkerLine(marker() + QLatin1Char(' ') + m_draft->id, marker(), 0);
        checkDone(idListed(id) ? Looked::Found : Looked::NotFound);
    }
}

void PanelCore::connectionError(const QString &operationError)
{
    // The operation's name is for the log, not for the user.
    const QString errorString = gitlab::QGitlabClient::withoutOperationName(operationError);
    const bool refused = m_manager && m_manager->lastErrorRefused();
    if (m_create == Create::Left) {
        leftCreateFailed(errorString, refused);
        return;
    }
    if (m_create == Create::Sent && refused) {
        createRefused(errorString);
        return;
    }
    if (m_create == Create::Sent) {
        // The request went out: the server may have made the item although its answer got
        // lost. It is looked for before anyone is invited to make it again.
        m_create = Create::Checking;
        m_createError = errorString;
        m_createAnswered = m_manager && m_manager->lastErrorStatus() >= 500;
        setMessage(tr("Looking on the server for the item just sent"), false);
        updateServerStatus();
        later([this]() {
            if (m_create == Create::Checking && !(m_manager && m_manager->hasValidProjectID() && sendListing())) {
                checkDone(Looked::CouldNot, tr("the listing could not be sent"));
            }
        });
        return;
    }
    if (m_create == Create::Checking) {
        m_listing = false;
        checkDone(Looked::CouldNot, errorString);
        return;
    }
    QString failure = failureText(errorString);
    if (m_listing && m_pagesListed > 0) {
        failure += QLatin1Char('\n') + tr("The list is incomplete: it shows only the items listed before the failure.");
    }
    m_listing = false;
    setMessage(failure, true);
    updateServerStatus();
    showFailure(tr("Connection error"), failure, {});
}

void PanelCore::removeCurrent(const QString &title, const QString &question)
{
    const QItemSelectionModel *selection = m_parts.table->selectionModel();
    if (!m_manager || !hasModel() || !selection || !selection->hasSelection()) {
        return;
    }
    const QPersistentModelIndex current(selection->currentIndex());
    if (!current.isValid() || !m_manager->hasValidProjectID()) {
        return;
    }
    const auto refused = [this, title]() {
        setMessage(notRemovedText().arg(tr("the server was busy with another request; try again")), true);
        updateServerStatus();
        showFailure(title, m_message, {});
    };
    if (m_manager->isBusy()) {
        refused();
        return;
    }
    QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, m_parts.panel);
    const std::optional<int> answer = execGuarded(m_parts.panel, box);
    if (!answer) {
        return; // the box went with the panel
    }
    delete box;
    if (*answer != QMessageBox::Yes || !m_manager || !hasModel()) {
        return;
    }
    clearMessage();
    if (sendRemove(current) == Removal::Refused) {
        refused();
    }
}

} // namespace tracecommon
