#include "requirementswidget.h"

#include "ui_requirementswidget.h"

#include "tracking/addnewrequirementdialog.h"
#include "tracking/checkedfilterproxymodel.h"
#include "tracking/credentialwidget.h"
#include "tracking/issuelink.h"
#include "tracking/issuetextproxymodel.h"
#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/serverstatus.h"
#include "tracking/tagbuttons.h"
#include "tracking/tagfilterproxymodel.h"
#include "tracking/trackingresources.h"
#include "tracking/widgetbar.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

namespace requirement {

namespace {

const char kFilterIcon[] = ":/tracecommonresources/icons/filter_icon.svg";
const char kDisableFilterIcon[] = ":/tracecommonresources/icons/disable_filter_icon.svg";

QModelIndex toSource(QModelIndex index)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model())) {
        index = proxy->mapToSource(index);
    }
    return index;
}

} // namespace

class RequirementsWidgetPrivate
{
public:
    Ui::RequirementsWidget ui;
    tracecommon::WidgetBar *tagBar = nullptr; // owned by the form's layout
    std::unique_ptr<tracecommon::TagButtons> tagButtons;
    tracecommon::IssueTextProxyModel *textFilter = nullptr; // children of the panel
    tracecommon::TagFilterProxyModel *tagFilter = nullptr;
    CheckedFilterProxyModel *checkedFilter = nullptr;
    QPointer<RequirementsManager> manager;
    QPointer<RequirementsModelBase> model;
    QString requirementsUrl;
};

RequirementsWidget::RequirementsWidget(QWidget *parent)
    : QWidget(parent)
    , d(new RequirementsWidgetPrivate)
{
    tracecommon::initTrackingResources();
    d->ui.setupUi(this);

    d->tagBar = new tracecommon::WidgetBar(this);
    d->ui.verticalLayout->insertWidget(0, d->tagBar);

    d->textFilter = new tracecommon::IssueTextProxyModel(this);
    d->textFilter->setDynamicSortFilter(true);
    d->textFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    d->textFilter->setFilterKeyColumn(-1);
    d->tagFilter = new tracecommon::TagFilterProxyModel(this);
    d->tagFilter->setDynamicSortFilter(true);
    d->tagFilter->setSourceModel(d->textFilter);
    d->checkedFilter = new CheckedFilterProxyModel(this);
    d->checkedFilter->setFilterKeyColumn(RequirementsModelBase::CheckColumn);
    d->checkedFilter->setFilterChecked(true);
    d->checkedFilter->setSourceModel(d->tagFilter);
    d->tagButtons = std::make_unique<tracecommon::TagButtons>(d->tagBar, d->tagFilter);

    showTableModel(d->tagFilter);
    d->ui.allRequirements->horizontalHeader()->setStretchLastSection(true);
    d->ui.allRequirements->setSortingEnabled(true);
    d->ui.removeRequirementButton->setEnabled(false);
    d->ui.filterButton->setIcon(QIcon(QLatin1String(kFilterIcon)));

    connect(d->ui.allRequirements, &QAbstractItemView::doubleClicked, this, &RequirementsWidget::openIssueLink);
    connect(d->ui.refreshButton, &QPushButton::clicked, this, &RequirementsWidget::setLoginData);
    connect(d->ui.createRequirementButton, &QPushButton::clicked, this, &RequirementsWidget::showNewRequirementDialog);
    connect(d->ui.removeRequirementButton, &QPushButton::clicked, this, &RequirementsWidget::removeRequirement);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::urlChanged, this,
            &RequirementsWidget::onChangeOfCredentials);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::tokenChanged, this,
            &RequirementsWidget::onChangeOfCredentials);
    connect(d->ui.filterLineEdit, &QLineEdit::textChanged, d->textFilter,
            &tracecommon::IssueTextProxyModel::setFilterFixedText);
    connect(d->ui.filterButton, &QPushButton::clicked, this, &RequirementsWidget::toggleShowUsedRequirements);
}

RequirementsWidget::~RequirementsWidget()
{
    // Hiding the form moves the focus out of a credential field, which finishes its editing:
    // that must not reach a panel that is half gone.
    disconnect(d->ui.credentialWidget, nullptr, this, nullptr);
}

void RequirementsWidget::showTableModel(QAbstractItemModel *model)
{
    QItemSelectionModel *previous = d->ui.allRequirements->selectionModel();
    d->ui.allRequirements->setModel(model);
    // The view makes a new selection model for every model it shows.
    if (previous && previous != d->ui.allRequirements->selectionModel()) {
        previous->deleteLater();
    }
    connect(d->ui.allRequirements->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RequirementsWidget::modelSelectionChanged);
}

void RequirementsWidget::setManager(RequirementsManager *manager)
{
    if (d->manager) {
        disconnect(d->manager, nullptr, this, nullptr);
        disconnect(d->manager, nullptr, d->ui.credentialWidget, nullptr);
    }
    d->manager = manager;
    if (!manager) {
        return;
    }
    connect(manager, &tracecommon::IssuesManager::projectIDChanged, this, &RequirementsWidget::updateProjectReady);
    connect(manager, &RequirementsManager::requirementAdded, this, &RequirementsWidget::requestRequirements);
    connect(manager, &RequirementsManager::requirementClosed, this, &RequirementsWidget::requestRequirements);
    connect(manager, &tracecommon::IssuesManager::busyChanged, this, &RequirementsWidget::updateServerStatus);
    connect(manager, &tracecommon::IssuesManager::listOfTags, this, &RequirementsWidget::fillTagBar);
    connect(manager, &tracecommon::IssuesManager::connectionError, this, [this](const QString &errorString) {
        updateServerStatus();
        showConnectionError(errorString);
    });
    connect(manager, &RequirementsManager::fetchingRequirementsEnded, manager,
            &tracecommon::IssuesManager::requestTags);
    connect(manager, &tracecommon::IssuesManager::projectUrlChanged, d->ui.credentialWidget,
            &tracecommon::CredentialWidget::setUrl);
    connect(manager, &tracecommon::IssuesManager::tokenChanged, d->ui.credentialWidget,
            &tracecommon::CredentialWidget::setToken);

    if (!manager->projectUrl().isEmpty()) {
        d->ui.credentialWidget->setUrl(QUrl(manager->projectUrl()));
        d->requirementsUrl = manager->projectUrl();
    }
    if (!manager->token().isEmpty()) {
        d->ui.credentialWidget->setToken(manager->token());
    }
}

void RequirementsWidget::setModel(RequirementsModelBase *model)
{
    if (d->model) {
        disconnect(d->model, nullptr, this, nullptr);
    }
    d->model = model;
    d->textFilter->setSourceModel(model);
    QHeaderView *header = d->ui.allRequirements->horizontalHeader();
    for (int section = 0; section < 3; ++section) {
        header->setSectionResizeMode(section, QHeaderView::Interactive);
    }
    d->ui.allRequirements->setColumnWidth(1, width() - d->ui.allRequirements->width());
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, d->ui.allRequirements,
                &QTableView::resizeRowsToContents);
    }
}

QUrl RequirementsWidget::url() const
{
    return d->ui.credentialWidget->url();
}

QString RequirementsWidget::token() const
{
    return d->ui.credentialWidget->token();
}

void RequirementsWidget::setUrl(const QUrl &url)
{
    const QUrl shown = d->ui.credentialWidget->url();
    if (shown != url) {
        // A token is only ever sent to the host it was given for.
        if (!shown.isEmpty() && !url.isEmpty() && shown.host() != url.host()) {
            d->ui.credentialWidget->setToken(QString());
        }
        d->ui.credentialWidget->setUrl(url);
    }
}

void RequirementsWidget::setToken(const QString &token)
{
    d->ui.credentialWidget->setToken(token);
}

QHeaderView *RequirementsWidget::horizontalTableHeader() const
{
    return d->ui.allRequirements->horizontalHeader();
}

QString RequirementsWidget::requirementsUrl() const
{
    return d->requirementsUrl;
}

void RequirementsWidget::setRequirementsUrl(const QString &url)
{
    d->requirementsUrl = url;
}

void RequirementsWidget::setLoginData()
{
    if (!d->manager || d->manager->isBusy()) {
        return;
    }
    d->ui.serverStatusLabel->setPixmap(QPixmap());
    const QUrl currentUrl = url();
    const QString currentToken = token();
    if (currentUrl.isEmpty() || currentToken.isEmpty()) {
        d->ui.serverStatusLabel->setPixmap(QPixmap());
        return;
    }
    if (d->model) {
        d->model->clearRequirements();
    }
    if (currentUrl == QUrl(d->manager->projectUrl()) && currentToken == d->manager->token()) {
        d->manager->requestAllRequirements();
        return;
    }
    d->ui.serverStatusLabel->setToolTip(tr("Checking connection to the server"));
    d->manager->setCredentials(currentUrl.toString(), currentToken);
}

void RequirementsWidget::onChangeOfCredentials()
{
    if (!d->manager) {
        return;
    }
    const QUrl newUrl = d->ui.credentialWidget->url();
    // A token is only ever sent to the host it was given for.
    const QString previousUrl = d->requirementsUrl.isEmpty() ? d->manager->projectUrl() : d->requirementsUrl;
    if (!previousUrl.isEmpty() && QUrl(previousUrl).host() != newUrl.host()) {
        d->ui.credentialWidget->setToken(QString());
    }
    d->requirementsUrl = newUrl.toString();
    Q_EMIT requirementsUrlChanged(d->requirementsUrl);
    const QString currentToken = d->ui.credentialWidget->token();
    if (!d->requirementsUrl.isEmpty() && !currentToken.isEmpty()) {
        d->manager->setCredentials(d->requirementsUrl, currentToken);
        Q_EMIT requirementsCredentialsChanged(QUrl(d->requirementsUrl), currentToken);
    }
}

void RequirementsWidget::updateServerStatus()
{
    if (!d->manager) {
        return;
    }
    const bool busy = d->manager->isBusy();
    d->ui.refreshButton->setEnabled(!busy);
    tracecommon::showBusyCursor(d->ui.allRequirements, busy);
    const bool found = d->manager->hasValidProjectID();
    tracecommon::showServerStatusIcon(d->ui.serverStatusLabel, found);
    d->ui.serverStatusLabel->setToolTip(
            found ? tr("Connection to the server is ok") : tr("Connection to the server failed"));
}

void RequirementsWidget::updateProjectReady()
{
    d->ui.createRequirementButton->setEnabled(d->manager && d->manager->hasValidProjectID());
    requestRequirements();
}

void RequirementsWidget::requestRequirements()
{
    if (!d->manager || !d->model || !d->manager->hasValidProjectID()) {
        return;
    }
    d->model->clearRequirements();
    d->manager->requestAllRequirements();
}

void RequirementsWidget::openIssueLink(const QModelIndex &index)
{
    const QUrl link(index.data(tracecommon::TraceCommonModelBase::IssueLinkRole).toUrl().toString());
    tracecommon::openIssueUrl(link);
}

void RequirementsWidget::toggleShowUsedRequirements()
{
    if (d->ui.allRequirements->model() == d->checkedFilter) {
        showTableModel(d->tagFilter);
        d->ui.filterButton->setIcon(QIcon(QLatin1String(kFilterIcon)));
    } else {
        d->checkedFilter->invalidate();
        showTableModel(d->checkedFilter);
        d->ui.filterButton->setIcon(QIcon(QLatin1String(kDisableFilterIcon)));
    }
}

void RequirementsWidget::showNewRequirementDialog()
{
    if (!d->manager || !d->model) {
        return;
    }
    AddNewRequirementDialog dialog(d->model);
    if (dialog.exec() != QDialog::Accepted || !d->manager) {
        return;
    }
    d->manager->createRequirement(dialog.title(), dialog.reqIfId(), dialog.description(), dialog.testMethod());
}

void RequirementsWidget::removeRequirement()
{
    if (!d->manager || !d->model) {
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(this, tr("Remove requirement"),
            tr("Are you sure you want to remove the selected requirement?"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes || !d->manager || !d->model) {
        return;
    }
    // The row's own issue: two rows may carry one requirement id.
    const QModelIndex source = toSource(d->ui.allRequirements->currentIndex());
    if (!source.isValid() || source.model() != d->model) {
        return;
    }
    const Requirement requirement = d->model->requirementFromIndex(source);
    if (requirement.isValid()) {
        d->manager->removeRequirement(requirement);
    }
}

void RequirementsWidget::modelSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    d->ui.removeRequirementButton->setEnabled(!selected.indexes().isEmpty());
}

void RequirementsWidget::fillTagBar(const QStringList &tags)
{
    d->tagButtons->fill(tags);
}

void RequirementsWidget::showConnectionError(const QString &errorString)
{
    // Not from inside the network reply's handler: the box runs an event loop of its own.
    QMetaObject::invokeMethod(
            this,
            [this, errorString]() {
                QMessageBox::warning(this, tr("Connection error"),
                        tr("Connection failed for this error:\n%1").arg(errorString), QMessageBox::Ok);
            },
            Qt::QueuedConnection);
}

} // namespace requirement
