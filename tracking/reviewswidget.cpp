/*
 * Runs the review panel, from the credentials typed in to a filtered table of reviews that can be
 * created and removed. The private class answers the hooks of PanelCore with review calls and
 * texts, and many of the widget's slots just pass on to that core. Rows go from the model through
 * the text filter and the tag filter to the table. An edit of the credentials passes through
 * setUrl before the manager gets it, and the manager's signals then report the listing's start,
 * pages and end, after which the tags are requested.
 */
#include "tracking/reviewswidget.h"

#include "ui_reviewswidget.h"

#include "tracking/addnewreviewdialog.h"
#include "tracking/credentialwidget.h"
#include "tracking/issuedraft.h"
#include "tracking/panelcore.h"
#include "tracking/issuelink.h"
#include "tracking/issuetextproxymodel.h"
#include "tracking/reviewsmanager.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/serverstatus.h"
#include "tracking/tagbuttons.h"
#include "tracking/tagfilterproxymodel.h"
#include "tracking/trackingresources.h"
#include "tracking/widgetbar.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QCoreApplication>
#include <optional>

namespace reviews {

class ReviewsWidgetPrivate : public tracecommon::PanelCore
{
    Q_DECLARE_TR_FUNCTIONS(reviews::ReviewsWidget)

public:
    explicit ReviewsWidgetPrivate(ReviewsWidget *panel)
        : q(panel)
    {
    }

    ReviewsWidget *const q;
    Ui::reviews__ReviewsWidget ui;
    tracecommon::WidgetBar *tagBar = nullptr; // owned by the form's layout
    std::unique_ptr<tracecommon::TagButtons> tagButtons;
    tracecommon::IssueTextProxyModel textFilter;
    tracecommon::TagFilterProxyModel tagFilter;
    QPointer<ReviewsModelBase> model;
    // The URL the credential fields showed after the latest edit.
    QUrl shownUrl;
    // The id of the review whose close request is under way; told once the server closed it.
    std::optional<QString> removing;

    // The cast relies on ReviewsWidget::setManager, which accepts nothing but a ReviewsManager;
    // null stays null.
    ReviewsManager *reviewsManager() const { return static_cast<ReviewsManager *>(manager()); }

    // Searches the rows of the model itself, so a review hidden by a filter is found too. The
    // first match wins; with no model or no match the result is a default review, which is not
    // valid.
    Review reviewWithId(const QString &id) const
    {
        if (model) {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data(tracecommon::TraceCommonModelBase::ItemIdRole).toString() == id) {
                    return model->reviewFromIndex(index);
                }
            }
        }
        return Review();
    }

protected:
    // clearRows and sendRemove use the model unchecked, so this has to be true before either is
    // called.
    bool hasModel() const override { return model; }
    void clearRows() override { model->clearReviews(); }
    bool sendListing() override { return reviewsManager()->requestAllReviews(); }
    QString marker() const override { return QStringLiteral("#revid"); }
    bool idListed(const QString &id) const override { return model && model->reviewIDExists(id); }
    std::optional<tracecommon::IssueDraft> askForDraft(
            const tracecommon::IssueDraft *typed, const QString &project) override
    {
        AddNewReviewDialog dialog(model);
        dialog.setModal(true);
        return askWith(q, &dialog, typed, project);
    }
    bool sendCreate(const tracecommon::IssueDraft &draft) override
    {
        // The draft's method field carries the criticality here, which createReview turns into a
        // label.
        return reviewsManager()->createReview(draft.title, draft.id, draft.description, draft.method);
    }
    void foundOnServer(const QString &id) override
    {
        // The review is read from the model's rows, so it must have been listed by now; an id that
        // is not found sends no signal. The signal leaves from the panel, not from the manager, so
        // it does not set off the new listing that the manager's reviewAdded does.
        const Review review = reviewWithId(id);
        if (review.isValid()) {
            Q_EMIT q->reviewAdded(review);
        }
    }
    Removal sendRemove(const QModelIndex &index) override
    {
        // The row asked about may have gone with a listing while the question was open.
        const Review review = model->reviewFromIndex(index);
        // A default review has an empty id, so a row that has gone fails this test.
        if (!review.isValid()) {
            return Removal::NotFound;
        }
        if (!reviewsManager()->removeReview(review)) {
            return Removal::Refused;
        }
        // Set only after the request was accepted. The id is kept rather than the index, because a
        // listing may replace the rows before the server confirms the close.
        removing = review.id;
        return Removal::Sent;
    }
    void showFailure(const QString &, const QString &, const std::function<void()> &then) override
    {
        // Failures show in the status only.
        if (then) {
            // Queued, so the follow-up runs from the event loop after the caller has returned, and
            // is dropped if the panel is destroyed first.
            QMetaObject::invokeMethod(q, then, Qt::QueuedConnection);
        }
    }
    QString notCreatedText() const override { return tr("The review item was not created: %1"); }
    QString mayBeCreatedText() const override
    {
        return tr("The review item may have been created, but the server could not be asked: %1\n"
                  "Refresh before creating it again.");
    }
    QString mayBeCreatedAnswerText() const override
    {
        return tr("The review item may have been created: the server answered %1 and does not list it yet\n"
                  "Refresh before creating it again.");
    }
    QString createdText() const override { return tr("The review item %1 was created"); }
    QString notRemovedText() const override { return tr("The review item was not removed: %1"); }
};

ReviewsWidget::ReviewsWidget(QWidget *parent)
    : QWidget(parent)
    , d(new ReviewsWidgetPrivate(this))
{
    tracecommon::initTrackingResources();
    d->ui.setupUi(this);
    d->tagBar = new tracecommon::WidgetBar(this);
    d->tagButtons = std::make_unique<tracecommon::TagButtons>(d->tagBar, &d->tagFilter);
    // The core works on these widgets, so they are handed over only after setupUi and the tag
    // buttons have created them.
    d->setParts({ this, d->ui.credentialWidget, d->ui.serverStatusLabel, d->ui.refreshButton, d->ui.createReviewButton,
            d->ui.removeReviewButton, d->ui.allReviews, d->tagButtons.get() });
    d->ui.removeReviewButton->setEnabled(false);
    // Nothing can be created before a project is known.
    d->ui.createReviewButton->setEnabled(false);

    tracecommon::PanelCore::chainFilters(&d->textFilter, &d->tagFilter, d->ui.filterLineEdit);

    connect(d->ui.refreshButton, &QPushButton::clicked, this, &ReviewsWidget::setLoginData);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::urlChanged, this,
            &ReviewsWidget::onChangeOfCredentials);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::tokenChanged, this,
            &ReviewsWidget::onChangeOfCredentials);
    connect(d->ui.allReviews, &QAbstractItemView::doubleClicked, this, &ReviewsWidget::openIssueLink);
    connect(d->ui.createReviewButton, &QPushButton::clicked, this, &ReviewsWidget::showNewReviewDialog);
    connect(d->ui.removeReviewButton, &QPushButton::clicked, this, &ReviewsWidget::removeReview);
    d->ui.verticalLayout->insertWidget(0, d->tagBar);
    // A reset (a new listing) clears the selection without a selectionChanged.
    connect(&d->tagFilter, &QAbstractItemModel::modelReset, d->ui.removeReviewButton,
            [this]() { d->ui.removeReviewButton->setEnabled(false); });
}

// The form's widgets are deleted only in the base class destructor, after this class's own members
// are gone. The two steps below therefore cut what ties those widgets to the slots and the
// filters.
ReviewsWidget::~ReviewsWidget()
{
    // Hiding the form moves the focus out of a credential field, which finishes its editing:
    // that must not reach a panel that is half gone.
    disconnect(d->ui.credentialWidget, nullptr, this, nullptr);
    // The table goes with the form; it must not outlive the filters it shows.
    d->ui.allReviews->setModel(nullptr);
}

void ReviewsWidget::setManager(ReviewsManager *manager)
{
    // This connection runs from the manager to itself, so disconnecting the panel would not end
    // it. Left in place, setting the same manager again would make each finished listing request
    // the tags twice.
    if (auto *previous = static_cast<ReviewsManager *>(d->manager())) {
        disconnect(previous, &ReviewsManager::fetchingReviewsEnded, previous, &tracecommon::IssuesManager::requestTags);
    }
    d->setManager(manager);
    if (!manager) {
        return;
    }
    // Slots run in the order they were connected: the core learns of the creation first, then the
    // panel passes the signal on, and last a new listing is requested.
    connect(manager, &ReviewsManager::reviewAdded, this, [this]() { d->created(); });
    connect(manager, &ReviewsManager::reviewAdded, this, &ReviewsWidget::reviewAdded);
    connect(manager, &ReviewsManager::reviewAdded, this, &ReviewsWidget::requestReviews);
    connect(manager, &ReviewsManager::startingFetchingReviews, this, [this]() { d->listingStarted(); });
    connect(manager, &ReviewsManager::listOfReviews, this, [this]() { d->pageListed(); });
    connect(manager, &ReviewsManager::fetchingReviewsEnded, this, [this]() { d->listingEnded(); });
    // Connected after the line above, so listingEnded has run before the tag request goes out.
    connect(manager, &ReviewsManager::fetchingReviewsEnded, manager, &tracecommon::IssuesManager::requestTags);
    // A review counts as removed once the server closed it.
    connect(manager, &ReviewsManager::reviewClosed, this, [this]() {
        // reviewClosed carries no id, so the one kept by sendRemove supplies it; when none is
        // pending, nothing is reported.
        if (d->removing) {
            // Copied and cleared before the signal, so that a listener which starts another
            // removal does not get its new id wiped.
            const QString id = *d->removing;
            d->removing.reset();
            Q_EMIT reviewRemoved(id);
        }
    });
    // An error ends the wait for the close. If the id stayed, a later close could be reported
    // under the wrong review.
    connect(manager, &tracecommon::IssuesManager::connectionError, this, [this]() { d->removing.reset(); });

    // What the manager holds replaces what the form shows, but an empty URL or token leaves its
    // field as it is.
    if (!manager->projectUrl().isEmpty()) {
        d->ui.credentialWidget->setUrl(QUrl(manager->projectUrl()));
        d->shownUrl = d->ui.credentialWidget->url();
    }
    if (!manager->token().isEmpty()) {
        d->ui.credentialWidget->setToken(manager->token());
    }
    d->ui.createReviewButton->setEnabled(manager->hasValidProjectID() && !manager->isBusy());
}

void ReviewsWidget::setModel(ReviewsModelBase *model)
{
    d->model = model;
    // The model enters at the text filter while the table shows the tag filter, the end of the
    // chain, so a row has to pass both.
    d->textFilter.setSourceModel(model);
    d->showInTable(&d->tagFilter);
}

void ReviewsWidget::updateRemoveButton()
{
    d->updateRemoveButton();
}

QUrl ReviewsWidget::url() const
{
    return d->ui.credentialWidget->url();
}

QString ReviewsWidget::token() const
{
    return d->ui.credentialWidget->token();
}

void ReviewsWidget::setUrl(const QUrl &url)
{
    d->ui.credentialWidget->followHost(
            tokenUrl(), url, [this, url]() { leaveHost(url); }, [this](const QUrl &u) { return savedToken(u); });
    // Must come after followHost: while the manager has no project URL, tokenUrl reads shownUrl.
    // Set earlier, a move from one host to another would compare the new URL with itself, and the
    // old host's token would seem to fit.
    d->shownUrl = url;
}

QUrl ReviewsWidget::tokenUrl() const
{
    // The manager holds the URL its token was handed on with; before that, the one last shown.
    if (d->manager() && !d->manager()->projectUrl().isEmpty()) {
        return QUrl(d->manager()->projectUrl());
    }
    return d->shownUrl;
}

void ReviewsWidget::leaveHost(const QUrl &url)
{
    // Nothing can be created or removed until a project is found on the new host.
    d->leaveHost(url);
}

QString ReviewsWidget::savedToken(const QUrl &) const
{
    return QString();
}

void ReviewsWidget::applyCredentials()
{
    d->handOnCredentials();
}

void ReviewsWidget::tokenSaved(bool saved)
{
    d->tokenSaved(saved);
}

void ReviewsWidget::setToken(const QString &token)
{
    if (d->ui.credentialWidget->token() != token) {
        d->ui.credentialWidget->setToken(token);
    }
}

QHeaderView *ReviewsWidget::horizontalTableHeader() const
{
    return d->ui.allReviews->horizontalHeader();
}

void ReviewsWidget::showButtons(bool visible)
{
    d->ui.createReviewButton->setVisible(visible);
    d->ui.removeReviewButton->setVisible(visible);
}

bool ReviewsWidget::tagButtonExists(const QString &tag) const
{
    return d->tagButtons->exists(tag);
}

void ReviewsWidget::setLoginData()
{
    // The qualified name picks this class's setUrl even where a subclass overrides it.
    d->refresh([this]() { ReviewsWidget::setUrl(url()); }, false);
}

void ReviewsWidget::updateServerStatus()
{
    d->updateServerStatus();
}

void ReviewsWidget::updateProjectReady()
{
    // Without a manager no project can be known, so the button is switched off here and the core
    // is not asked.
    if (!d->manager()) {
        d->ui.createReviewButton->setEnabled(false);
        return;
    }
    d->updateProjectReady();
}

void ReviewsWidget::requestReviews()
{
    d->requestListing();
}

void ReviewsWidget::onChangeOfCredentials()
{
    // Text that is no URL is left as typed; the host is told nothing it did not type.
    if (d->ui.credentialWidget->hasUnreadableUrl()) {
        return;
    }
    const QUrl newUrl = url();
    // Sent for an invalid URL or an empty token as well. The hand-over and the credentials signal
    // further down need a valid URL, a token and a manager.
    Q_EMIT reviewsUrlChanged(newUrl);
    setUrl(newUrl);
    // Read only after setUrl, which can change the token field when the host changes; a value read
    // earlier could belong to the old host.
    const QString currentToken = token();
    if (newUrl.isValid() && !currentToken.isEmpty() && d->manager()) {
        // An edit that changed nothing sends nothing.
        applyCredentials();
        Q_EMIT reviewsCredentialsChanged(newUrl, currentToken);
    }
}

void ReviewsWidget::openIssueLink(const QModelIndex &index)
{
    const QUrl link(index.data(tracecommon::TraceCommonModelBase::IssueLinkRole).toUrl().toString());
    if (tracecommon::openIssueUrl(link)) {
        return;
    }
    // While the box is open the panel may be destroyed and take the box, its child, with it.
    // QPointer turns null in that case, and the delete below runs only when execGuarded returns
    // true.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, tr("Url error"),
            tr("Error opening the url\n%1").arg(link.toString()), QMessageBox::Ok, this);
    // The link comes from the server: shown, never interpreted.
    box->setTextFormat(Qt::PlainText);
    if (tracecommon::PanelCore::execGuarded(this, box)) {
        delete box;
    }
}

void ReviewsWidget::showNewReviewDialog() const
{
    d->openCreateDialog(nullptr);
}

void ReviewsWidget::removeReview()
{
    // The core gets the wording from here and sends the request through sendRemove. A request sent
    // is not yet a removal: reviewRemoved follows when the manager reports the close.
    d->removeCurrent(tr("Remove review"), tr("Are you sure you want to remove the selected review?"));
}

void ReviewsWidget::fillTagBar(const QStringList &tags)
{
    d->tagButtons->fill(tags);
}

} // namespace reviews
