#include "tracking/reviewswidget.h"

#include "ui_reviewswidget.h"

#include "tracking/addnewreviewdialog.h"
#include "tracking/credentialwidget.h"
#include "tracking/issuedraft.h"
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
#include <optional>

namespace reviews {

class ReviewsWidgetPrivate
{
public:
    Ui::reviews__ReviewsWidget ui;
    tracecommon::WidgetBar *tagBar = nullptr; // owned by the form's layout
    std::unique_ptr<tracecommon::TagButtons> tagButtons;
    tracecommon::IssueTextProxyModel textFilter;
    tracecommon::TagFilterProxyModel tagFilter;
    QPointer<ReviewsManager> manager;
    QPointer<ReviewsModelBase> model;
    // The URL the credential fields showed after the latest edit.
    QUrl shownUrl;
    // A review item sent for creation; it goes when the server has it.
    std::optional<tracecommon::IssueDraft> pendingCreate;
};

ReviewsWidget::ReviewsWidget(QWidget *parent)
    : QWidget(parent)
    , d(new ReviewsWidgetPrivate)
{
    tracecommon::initTrackingResources();
    d->ui.setupUi(this);
    d->tagBar = new tracecommon::WidgetBar(this);
    d->tagButtons = std::make_unique<tracecommon::TagButtons>(d->tagBar, &d->tagFilter);
    d->ui.removeReviewButton->setEnabled(false);
    // Nothing can be created before a project is known.
    d->ui.createReviewButton->setEnabled(false);

    d->textFilter.setDynamicSortFilter(true);
    d->textFilter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    d->textFilter.setFilterKeyColumn(-1);
    d->tagFilter.setDynamicSortFilter(true);
    d->tagFilter.setSourceModel(&d->textFilter);

    connect(d->ui.refreshButton, &QPushButton::clicked, this, &ReviewsWidget::setLoginData);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::urlChanged, this,
            &ReviewsWidget::onChangeOfCredentials);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::tokenChanged, this,
            &ReviewsWidget::onChangeOfCredentials);
    connect(d->ui.allReviews, &QAbstractItemView::doubleClicked, this, &ReviewsWidget::openIssueLink);
    connect(d->ui.createReviewButton, &QPushButton::clicked, this, &ReviewsWidget::showNewReviewDialog);
    connect(d->ui.removeReviewButton, &QPushButton::clicked, this, &ReviewsWidget::removeReview);
    connect(d->ui.filterLineEdit, &QLineEdit::textChanged, &d->textFilter,
            &tracecommon::IssueTextProxyModel::setFilterFixedText);
    d->ui.verticalLayout->insertWidget(0, d->tagBar);
    // A reset (a new listing) clears the selection without a selectionChanged.
    connect(&d->tagFilter, &QAbstractItemModel::modelReset, d->ui.removeReviewButton,
            [this]() { d->ui.removeReviewButton->setEnabled(false); });
}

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
    d->manager = manager;
    if (!manager) {
        return;
    }
    connect(manager, &tracecommon::IssuesManager::projectIDChanged, this, &ReviewsWidget::updateProjectReady);
    connect(manager, &tracecommon::IssuesManager::busyChanged, this, &ReviewsWidget::updateServerStatus);
    connect(manager, &ReviewsManager::reviewAdded, this, [this]() { d->pendingCreate.reset(); });
    connect(manager, &ReviewsManager::reviewAdded, this, &ReviewsWidget::reviewAdded);
    connect(manager, &ReviewsManager::reviewAdded, this, &ReviewsWidget::requestReviews);
    connect(manager, &ReviewsManager::fetchingReviewsEnded, manager, &tracecommon::IssuesManager::requestTags);
    connect(manager, &tracecommon::IssuesManager::listOfTags, this, &ReviewsWidget::fillTagBar);
    connect(manager, &tracecommon::IssuesManager::projectUrlChanged, d->ui.credentialWidget,
            &tracecommon::CredentialWidget::setUrl);
    connect(manager, &tracecommon::IssuesManager::tokenChanged, d->ui.credentialWidget,
            &tracecommon::CredentialWidget::setToken);
    // Errors show in no box here; a failed create still tells the user and keeps what was typed.
    connect(manager, &tracecommon::IssuesManager::connectionError, this, [this](const QString &errorString) {
        if (d->pendingCreate) {
            const tracecommon::IssueDraft draft = *d->pendingCreate;
            d->pendingCreate.reset();
            createFailed(draft, errorString);
        }
    });

    if (!manager->projectUrl().isEmpty()) {
        d->ui.credentialWidget->setUrl(QUrl(manager->projectUrl()));
        d->shownUrl = d->ui.credentialWidget->url();
    }
    if (!manager->token().isEmpty()) {
        d->ui.credentialWidget->setToken(manager->token());
    }
    d->ui.createReviewButton->setEnabled(manager->hasValidProjectID());
}

void ReviewsWidget::setModel(ReviewsModelBase *model)
{
    d->model = model;
    d->textFilter.setSourceModel(model);
    QItemSelectionModel *previous = d->ui.allReviews->selectionModel();
    d->ui.allReviews->setModel(&d->tagFilter);
    QItemSelectionModel *selection = d->ui.allReviews->selectionModel();
    if (previous && previous != selection) {
        previous->deleteLater();
    }
    connect(
            selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                d->ui.removeReviewButton->setEnabled(
                        !selected.indexes().isEmpty() && d->manager && d->manager->hasValidProjectID());
            },
            Qt::UniqueConnection);
    updateRemoveButton();
}

void ReviewsWidget::updateRemoveButton()
{
    const QItemSelectionModel *selection = d->ui.allReviews->selectionModel();
    d->ui.removeReviewButton->setEnabled(
            selection && selection->hasSelection() && d->manager && d->manager->hasValidProjectID());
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
    d->shownUrl = url;
}

QUrl ReviewsWidget::tokenUrl() const
{
    // The manager holds the URL its token was handed on with; before that, the one last shown.
    if (d->manager && !d->manager->projectUrl().isEmpty()) {
        return QUrl(d->manager->projectUrl());
    }
    return d->shownUrl;
}

void ReviewsWidget::leaveHost(const QUrl &url)
{
    // The old host's project, rows, tags and status go; nothing can be created or removed
    // until a project is found on the new host.
    tracecommon::forgetProject(d->manager, url, d->ui.serverStatusLabel);
    if (d->model) {
        d->model->clearReviews();
    }
    fillTagBar({});
    d->ui.createReviewButton->setEnabled(false);
    updateRemoveButton();
}

QString ReviewsWidget::savedToken(const QUrl &) const
{
    return QString();
}

void ReviewsWidget::applyCredentials()
{
    tracecommon::handOnCredentials(
            d->manager, url(), token(), d->ui.serverStatusLabel, tr("Checking connection to the server"));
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
    if (!d->manager || d->manager->isBusy()) {
        return;
    }
    d->ui.serverStatusLabel->setPixmap(QPixmap());
    ReviewsWidget::setUrl(url());
    const QUrl currentUrl = url();
    const QString currentToken = token();
    if (currentUrl.isEmpty() || currentToken.isEmpty()) {
        d->ui.serverStatusLabel->setPixmap(QPixmap());
        return;
    }
    if (currentUrl == QUrl(d->manager->projectUrl()) && currentToken == d->manager->token()) {
        // A failed look-up never lists: the project is looked up again.
        if (d->manager->hasValidProjectID()) {
            d->manager->requestAllReviews();
        } else {
            d->ui.serverStatusLabel->setToolTip(tr("Checking connection to the server"));
            d->manager->requestProjectID(currentUrl);
        }
        return;
    }
    applyCredentials();
}

void ReviewsWidget::updateServerStatus()
{
    if (!d->manager) {
        return;
    }
    const bool busy = d->manager->isBusy();
    d->ui.refreshButton->setEnabled(!busy);
    tracecommon::showBusyCursor(d->ui.allReviews, busy);
    const bool found = d->manager->hasValidProjectID();
    tracecommon::showServerStatusIcon(d->ui.serverStatusLabel, found);
    d->ui.serverStatusLabel->setToolTip(
            found ? tr("Connection to the server is ok") : tr("Connection to the server failed"));
}

void ReviewsWidget::updateProjectReady()
{
    if (!d->manager) {
        d->ui.createReviewButton->setEnabled(false);
        return;
    }
    d->ui.createReviewButton->setEnabled(d->manager->hasValidProjectID());
    updateRemoveButton();
    requestReviews();
}

void ReviewsWidget::requestReviews()
{
    if (d->manager && d->manager->hasValidProjectID()) {
        d->manager->requestAllReviews();
    }
}

void ReviewsWidget::onChangeOfCredentials()
{
    const QUrl newUrl = url();
    Q_EMIT reviewsUrlChanged(newUrl);
    setUrl(newUrl);
    const QString currentToken = token();
    if (newUrl.isValid() && !currentToken.isEmpty() && d->manager) {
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
    QMessageBox box(QMessageBox::Warning, tr("Url error"), tr("Error opening the url\n%1").arg(link.toString()),
            QMessageBox::Ok, this);
    // The link comes from the server: shown, never interpreted.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ReviewsWidget::showNewReviewDialog() const
{
    openCreateDialog(nullptr);
}

void ReviewsWidget::openCreateDialog(const tracecommon::IssueDraft *typed) const
{
    AddNewReviewDialog dialog(d->model);
    dialog.setModal(true);
    if (typed) {
        dialog.setValues(typed->title, typed->id, typed->description, typed->method);
    }
    if (dialog.exec() != QDialog::Accepted || !d->manager) {
        return;
    }
    const tracecommon::IssueDraft draft { dialog.title(), dialog.reviewId(), dialog.description(),
        dialog.testMethod() };
    if (!d->manager->hasValidProjectID()) {
        createFailed(draft, tr("no project is known on the server"));
    } else if (!d->manager->createReview(draft.title, draft.id, draft.description, draft.method)) {
        createFailed(draft, tr("the request could not be sent"));
    } else {
        d->pendingCreate = draft;
    }
}

void ReviewsWidget::createFailed(const tracecommon::IssueDraft &draft, const QString &reason) const
{
    tracecommon::showServerStatusIcon(d->ui.serverStatusLabel, false);
    d->ui.serverStatusLabel->setToolTip(tr("The review item was not created: %1").arg(reason));
    // What was typed comes back for another try.
    auto *self = const_cast<ReviewsWidget *>(this);
    QMetaObject::invokeMethod(self, [self, draft]() { self->openCreateDialog(&draft); }, Qt::QueuedConnection);
}

void ReviewsWidget::removeReview()
{
    const QModelIndex current = d->ui.allReviews->selectionModel()->currentIndex();
    if (!current.isValid() || !d->manager || !d->manager->hasValidProjectID()) {
        return;
    }
    const QMessageBox::StandardButton answer =
            QMessageBox::question(this, tr("Remove review"), tr("Are you sure you want to remove the selected review?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes || !d->model || !d->manager) {
        return;
    }
    const Review review = d->model->reviewFromIndex(current);
    if (d->manager->removeReview(review)) {
        Q_EMIT reviewRemoved(review.id);
    }
}

void ReviewsWidget::fillTagBar(const QStringList &tags)
{
    d->tagButtons->fill(tags);
}

} // namespace reviews
