/*
 * Drives the requirements panel: credentials, filters, the table and the buttons to refresh,
 * create and remove. The panel takes signals from form, manager and model and passes much of the
 * work to its private part, which fills in the requirement-specific steps of the shared PanelCore.
 * Rows travel from the model through the text and tag filters, and through the checked filter when
 * only ticked ones are shown, into the table; an index from the table must be mapped back before
 * the model can use it. A created or closed requirement leads to a new listing, after which the
 * tags are requested.
 */
#include "tracking/requirementswidget.h"

#include "ui_requirementswidget.h"

#include "tracking/addnewrequirementdialog.h"
#include "tracking/checkedfilterproxymodel.h"
#include "tracking/credentialwidget.h"
#include "tracking/issuedraft.h"
#include "tracking/panelcore.h"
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
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QVector>
#include <QCoreApplication>
#include <algorithm>
#include <optional>

namespace requirement {

namespace {

const char kFilterIcon[] = ":/tracecommonresources/icons/filter_icon.svg";
const char kDisableFilterIcon[] = ":/tracecommonresources/icons/disable_filter_icon.svg";

QModelIndex toSource(QModelIndex index)
{
    // Stops at the first model that is no proxy. An invalid index has no model, so it ends the
    // loop at once and comes back invalid.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model())) {
        index = proxy->mapToSource(index);
    }
    return index;
}

// \a source seen through the proxies that lead from it to \a shown; invalid where a filter hides it.
QModelIndex requirementShownAt(const QAbstractItemModel *shown, const QModelIndex &source)
{
    QList<const QAbstractProxyModel *> chain;
    for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(shown); proxy;
            proxy = qobject_cast<const QAbstractProxyModel *>(proxy->sourceModel())) {
        // The walk goes from the view down to the source, but the mapping has to go up, so each
        // proxy found is put in front: checked, tag, text becomes text, tag, checked.
        chain.prepend(proxy);
    }
    QModelIndex index = source;
    for (const QAbstractProxyModel *proxy : qAsConst(chain)) {
        if (!index.isValid()) {
            break;
        }
        index = proxy->mapFromSource(index);
    }
    return index;
}

} // namespace

// Supplies PanelCore with what is particular to requirements: the marker, the dialog, the requests
// to the manager and the texts. The model is not owned and may be deleted by its owner, which
// leaves the QPointer null, so the steps that may run without a model test it first.
class RequirementsWidgetPrivate : public tracecommon::PanelCore
{
    Q_DECLARE_TR_FUNCTIONS(requirement::RequirementsWidget)

public:
    explicit RequirementsWidgetPrivate(RequirementsWidget *panel)
        : q(panel)
    {
    }

    RequirementsWidget *const q;
    Ui::RequirementsWidget ui;
    tracecommon::WidgetBar *tagBar = nullptr; // owned by the form's layout
    std::unique_ptr<tracecommon::TagButtons> tagButtons;
    tracecommon::IssueTextProxyModel *textFilter = nullptr; // children of the panel
    tracecommon::TagFilterProxyModel *tagFilter = nullptr;
    CheckedFilterProxyModel *checkedFilter = nullptr;
    QPointer<RequirementsModelBase> model;
    QString requirementsUrl;
    // Set once the default row height has been taken from the first rows shown; it is not taken
    // again, not even for another model.
    bool rowHeightChosen = false;

    RequirementsManager *requirementsManager() const { return static_cast<RequirementsManager *>(manager()); }

    // Only the rows just listed: the heights of the others are already fitted, and fitting every
    // row on every page made a listing slow down with the square of its length.
    void fitInsertedRows(int first, int last)
    {
        QTableView *table = ui.allRequirements;
        QHeaderView *rows = table->verticalHeader();
        QVector<QPair<int, int>> fitted; // shown row, height
        for (int row = first; row <= last; ++row) {
            const QModelIndex shown = requirementShownAt(table->model(), model->index(row, 0));
            if (shown.isValid()) {
                // As resizeRowToContents() fits it.
                const int height = qMax(static_cast<const QAbstractItemView *>(table)->sizeHintForRow(shown.row()),
                        rows->sectionSizeHint(shown.row()));
                fitted.append({ shown.row(), height });
            }
        }
        if (fitted.isEmpty()) {
            return;
        }
        // A row of another height than the default is followed one by one through every change
        // of the rows shown (a filter typed, a sort): the height most rows have, that of a row of
        // one line, is made the default before the first row is fitted.
        if (!rowHeightChosen) {
            rowHeightChosen = true;
            const auto lowest = std::min_element(
                    fitted.cbegin(), fitted.cend(), [](const QPair<int, int> &left, const QPair<int, int> &right) {
                        return left.second < right.second;
                    });
            // With heights of 24, 24 and 41 the default becomes 24, and only the third row is
            // resized below.
            rows->setDefaultSectionSize(lowest->second);
        }
        for (const QPair<int, int> &row : qAsConst(fitted)) {
            // A row that already has its height is left alone, because an explicit resize would
            // make it one of the rows followed singly.
            if (rows->sectionSize(row.first) != row.second) {
                rows->resizeSection(row.first, row.second);
            }
        }
    }

protected:
    bool hasModel() const override { return model; }
    // Needs a model: unlike sendListing() it does not test for one, so hasModel() has to hold
    // first.
    void clearRows() override { model->clearRequirements(); }
    bool sendListing() override
    {
        if (!model) {
            return false;
        }
        model->clearRequirements();
        return requirementsManager()->requestAllRequirements();
    }
    QString marker() const override { return QStringLiteral("#reqid"); }
    bool idListed(const QString &id) const override { return model && model->reqIfIDExists(id); }
    std::optional<tracecommon::IssueDraft> askForDraft(
            const tracecommon::IssueDraft *typed, const QString &project) override
    {
        if (!model) {
            return std::nullopt;
        }
        AddNewRequirementDialog dialog(model);
        return askWith(q, &dialog, typed, project);
    }
    bool sendCreate(const tracecommon::IssueDraft &draft) override
    {
        return requirementsManager()->createRequirement(draft.title, draft.id, draft.description, draft.method);
    }
    Removal sendRemove(const QModelIndex &index) override
    {
        // The row's own issue: two rows may carry one requirement id.
        const QModelIndex source = toSource(index);
        // requirementFromIndex() uses only the row number, so an index of another model would name
        // a wrong requirement.
        if (!source.isValid() || source.model() != model) {
            return Removal::NotFound;
        }
        const Requirement requirement = model->requirementFromIndex(source);
        // An issue that is no longer in the model comes back as an empty requirement, whose
        // issueID is 0; without this test the manager would be asked to close issue 0.
        if (!requirement.isValid()) {
            return Removal::NotFound;
        }
        return requirementsManager()->removeRequirement(requirement) ? Removal::Sent : Removal::Refused;
    }
    void showFailure(const QString &title, const QString &text, const std::function<void()> &then) override
    {
        // Not from inside the network reply's handler: the box runs an event loop of its own.
        QMetaObject::invokeMethod(
                q,
                [this, title, text, then]() {
                    // The box is a child of the panel and is deleted with it if the panel goes
                    // while the box is open; the QPointer then turns null instead of dangling.
                    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, q);
                    // By default QMessageBox guesses the format, and a text that looks like HTML
                    // would be rendered as such instead of being shown literally.
                    box->setTextFormat(Qt::PlainText);
                    if (!execGuarded(q, box)) {
                        return; // the box went with the panel
                    }
                    delete box;
                    // The follow-up waits until the box is closed and does not run when the panel
                    // is gone.
                    if (then) {
                        then();
                    }
                },
                Qt::QueuedConnection);
    }
    QString notCreatedText() const override { return tr("The requirement was not created: %1"); }
    QString mayBeCreatedText() const override
    {
        return tr("The requirement may have been created, but the server could not be asked: %1\n"
                  "Refresh before creating it again.");
    }
    QString mayBeCreatedAnswerText() const override
    {
        return tr("The requirement may have been created: the server answered %1 and does not list it yet\n"
                  "Refresh before creating it again.");
    }
    QString createdText() const override { return tr("The requirement %1 was created"); }
    QString notRemovedText() const override { return tr("The requirement was not removed: %1"); }
};

// Builds the form, then the filters, then hands the parts to PanelCore; setParts() takes the tag
// buttons as a plain pointer, so they must exist by then. The text filter gets its source only in
// setModel().
RequirementsWidget::RequirementsWidget(QWidget *parent)
    : QWidget(parent)
    , d(new RequirementsWidgetPrivate(this))
{
    tracecommon::initTrackingResources();
    d->ui.setupUi(this);

    d->tagBar = new tracecommon::WidgetBar(this);
    d->ui.verticalLayout->insertWidget(0, d->tagBar);

    d->textFilter = new tracecommon::IssueTextProxyModel(this);
    d->tagFilter = new tracecommon::TagFilterProxyModel(this);
    tracecommon::PanelCore::chainFilters(d->textFilter, d->tagFilter, d->ui.filterLineEdit);
    d->checkedFilter = new CheckedFilterProxyModel(this);
    d->checkedFilter->setFilterKeyColumn(RequirementsModelBase::CheckColumn);
    d->checkedFilter->setFilterChecked(true);
    d->checkedFilter->setSourceModel(d->tagFilter);
    d->tagButtons = std::make_unique<tracecommon::TagButtons>(d->tagBar, d->tagFilter);
    d->setParts({ this, d->ui.credentialWidget, d->ui.serverStatusLabel, d->ui.refreshButton,
            d->ui.createRequirementButton, d->ui.removeRequirementButton, d->ui.allRequirements, d->tagButtons.get() });

    showTableModel(d->tagFilter);
    d->ui.allRequirements->horizontalHeader()->setStretchLastSection(true);
    d->ui.allRequirements->setSortingEnabled(true);
    d->ui.removeRequirementButton->setEnabled(false);
    // Nothing can be created before a project is known.
    d->ui.createRequirementButton->setEnabled(false);
    d->ui.filterButton->setIcon(QIcon(QLatin1String(kFilterIcon)));

    connect(d->ui.allRequirements, &QAbstractItemView::doubleClicked, this, &RequirementsWidget::openIssueLink);
    connect(d->ui.refreshButton, &QPushButton::clicked, this, &RequirementsWidget::setLoginData);
    connect(d->ui.createRequirementButton, &QPushButton::clicked, this, &RequirementsWidget::showNewRequirementDialog);
    connect(d->ui.removeRequirementButton, &QPushButton::clicked, this, &RequirementsWidget::removeRequirement);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::urlChanged, this,
            &RequirementsWidget::onChangeOfCredentials);
    connect(d->ui.credentialWidget, &tracecommon::CredentialWidget::tokenChanged, this,
            &RequirementsWidget::onChangeOfCredentials);
    connect(d->ui.filterButton, &QPushButton::clicked, this, &RequirementsWidget::toggleShowUsedRequirements);
    // A reset (a new listing) clears the selection without a selectionChanged.
    for (QAbstractItemModel *proxy :
            { static_cast<QAbstractItemModel *>(d->tagFilter), static_cast<QAbstractItemModel *>(d->checkedFilter) }) {
        // Either proxy may be the one in the table, so both are watched.
        connect(proxy, &QAbstractItemModel::modelReset, d->ui.removeRequirementButton,
                [this]() { d->ui.removeRequirementButton->setEnabled(false); });
    }
    // Resizes of the viewport reach eventFilter(), which fits the title column; the viewport also
    // shrinks when a scroll bar appears, without any resize of the panel.
    d->ui.allRequirements->viewport()->installEventFilter(this);
}

RequirementsWidget::~RequirementsWidget()
{
    // Hiding the form moves the focus out of a credential field, which finishes its editing:
    // that must not reach a panel that is half gone.
    disconnect(d->ui.credentialWidget, nullptr, this, nullptr);
}

void RequirementsWidget::showTableModel(QAbstractItemModel *model)
{
    d->showInTable(model);
}

void RequirementsWidget::setManager(RequirementsManager *manager)
{
    if (d->manager()) {
        // This connection ends at the manager and not at the panel, so it is undone by name;
        // otherwise setting the same manager again would request the tags twice after each
        // listing.
        disconnect(d->requirementsManager(), &RequirementsManager::fetchingRequirementsEnded, d->manager(),
                &tracecommon::IssuesManager::requestTags);
    }
    d->setManager(manager);
    if (!manager) {
        return;
    }
    // Qt calls slots in the order they were connected, so created() has run before the new listing
    // is requested.
    connect(manager, &RequirementsManager::requirementAdded, this, [this]() { d->created(); });
    connect(manager, &RequirementsManager::requirementAdded, this, &RequirementsWidget::requestRequirements);
    connect(manager, &RequirementsManager::requirementClosed, this, &RequirementsWidget::requestRequirements);
    connect(manager, &RequirementsManager::startingFetchingRequirements, this, [this]() { d->listingStarted(); });
    connect(manager, &RequirementsManager::listOfRequirements, this, [this]() { d->pageListed(); });
    connect(manager, &RequirementsManager::fetchingRequirementsEnded, this, [this]() { d->listingEnded(); });
    // The tags are requested only after the listing has ended, because a request is refused while
    // the client is busy.
    connect(manager, &RequirementsManager::fetchingRequirementsEnded, manager,
            &tracecommon::IssuesManager::requestTags);

    // Only filled values are taken over; an empty one in the manager leaves the field as it is.
    if (!manager->projectUrl().isEmpty()) {
        d->ui.credentialWidget->setUrl(QUrl(manager->projectUrl()));
        d->requirementsUrl = manager->projectUrl();
    }
    if (!manager->token().isEmpty()) {
        d->ui.credentialWidget->setToken(manager->token());
    }
    d->ui.createRequirementButton->setEnabled(manager->hasValidProjectID() && !manager->isBusy());
}

void RequirementsWidget::setModel(RequirementsModelBase *model)
{
    if (d->model) {
        // Cuts the old model's row signal, which would otherwise fit rows by numbers that belong
        // to another model.
        disconnect(d->model, nullptr, this, nullptr);
    }
    d->model = model;
    // The header has no sections until the filters have a model with columns, so this comes before
    // the resize modes are set.
    d->textFilter->setSourceModel(model);
    QHeaderView *header = d->ui.allRequirements->horizontalHeader();
    for (int section = 0; section < 3; ++section) {
        header->setSectionResizeMode(section, QHeaderView::Interactive);
    }
    d->ui.allRequirements->setColumnWidth(1, width() - d->ui.allRequirements->width());
    // Before the panel is shown the view has no size of its own yet; showing it fits the columns.
    if (isVisible()) {
        fitTitleColumn();
    }
    if (model) {
        // Connected after setSourceModel() above, so the filters hear of the new rows first and
        // fitInsertedRows() can already map them to shown rows.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { d->fitInsertedRows(first, last); });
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
    // A changed URL is not written to the field directly but goes through followHost(), which also
    // hands over the URL the present token belongs to.
    if (d->ui.credentialWidget->url() != url) {
        followHost(url);
    }
}

QUrl RequirementsWidget::tokenUrl() const
{
    // The manager holds the URL its token was handed on with; before that, the one last taken.
    if (d->manager() && !d->manager()->projectUrl().isEmpty()) {
        return QUrl(d->manager()->projectUrl());
    }
    return QUrl(d->requirementsUrl);
}

void RequirementsWidget::followHost(const QUrl &url)
{
    d->ui.credentialWidget->followHost(
            tokenUrl(), url, [this, url]() { leaveHost(url); }, [this](const QUrl &u) { return savedToken(u); });
}

void RequirementsWidget::leaveHost(const QUrl &url)
{
    // Nothing can be created or removed until a project is found on the new host.
    d->leaveHost(url);
}

QString RequirementsWidget::savedToken(const QUrl &) const
{
    // No token is kept here, whatever the URL, so the lookup passed on by followHost() yields an
    // empty string.
    return QString();
}

void RequirementsWidget::applyCredentials()
{
    d->handOnCredentials();
}

void RequirementsWidget::tokenSaved(bool saved)
{
    d->tokenSaved(saved);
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
    // Changes only the remembered URL, which tokenUrl() can fall back on; the field is not touched
    // and no signal is sent.
    d->requirementsUrl = url;
}

void RequirementsWidget::setLoginData()
{
    d->refresh([this]() { followHost(url()); }, true);
}

void RequirementsWidget::onChangeOfCredentials()
{
    // Text that is no URL is left as typed; the host is told nothing it did not type.
    if (!d->manager() || d->ui.credentialWidget->hasUnreadableUrl()) {
        return;
    }
    const QUrl newUrl = d->ui.credentialWidget->url();
    // Must run before requirementsUrl is overwritten: when the manager has no URL yet, tokenUrl()
    // falls back on that value, and with the new one already in it the old and new host would look
    // the same.
    followHost(newUrl);
    d->requirementsUrl = newUrl.toString();
    Q_EMIT requirementsUrlChanged(d->requirementsUrl);
    // Read only after followHost(), which is given savedToken() to look up a token for the new
    // URL, so the field may hold another one by now.
    const QString currentToken = d->ui.credentialWidget->token();
    if (!d->requirementsUrl.isEmpty() && !currentToken.isEmpty()) {
        // An edit that changed nothing sends nothing.
        applyCredentials();
        Q_EMIT requirementsCredentialsChanged(QUrl(d->requirementsUrl), currentToken);
    }
}

void RequirementsWidget::updateServerStatus()
{
    d->updateServerStatus();
}

void RequirementsWidget::updateProjectReady()
{
    d->updateProjectReady();
}

void RequirementsWidget::requestRequirements()
{
    if (d->model) {
        d->requestListing();
    }
}

void RequirementsWidget::openIssueLink(const QModelIndex &index)
{
    // The role is read through whatever proxies the table shows, so the index needs no mapping to
    // the source here.
    const QUrl link(index.data(tracecommon::TraceCommonModelBase::IssueLinkRole).toUrl().toString());
    tracecommon::openIssueUrl(link);
}

void RequirementsWidget::toggleShowUsedRequirements()
{
    // The model now in the table is itself the state of the switch; there is no separate flag to
    // keep in step.
    if (d->ui.allRequirements->model() == d->checkedFilter) {
        showTableModel(d->tagFilter);
        d->ui.filterButton->setIcon(QIcon(QLatin1String(kFilterIcon)));
    } else {
        // Ticks may have changed since this filter was last shown, so its rows are worked out anew
        // before it goes into the table.
        d->checkedFilter->invalidate();
        showTableModel(d->checkedFilter);
        d->ui.filterButton->setIcon(QIcon(QLatin1String(kDisableFilterIcon)));
    }
}

void RequirementsWidget::showNewRequirementDialog()
{
    d->openCreateDialog(nullptr);
}

void RequirementsWidget::removeRequirement()
{
    d->removeCurrent(tr("Remove requirement"), tr("Are you sure you want to remove the selected requirement?"));
}

void RequirementsWidget::modelSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    d->selectionChanged(selected);
}

void RequirementsWidget::updateRemoveButton()
{
    d->updateRemoveButton();
}

bool RequirementsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->ui.allRequirements->viewport() && event->type() == QEvent::Resize) {
        fitTitleColumn();
    }
    return QWidget::eventFilter(watched, event);
}

void RequirementsWidget::fitTitleColumn()
{
    const QHeaderView *header = d->ui.allRequirements->horizontalHeader();
    // The last section is stretched, so its present size includes spare room; its size hint is
    // what the check column really needs. The title may use what that and the ID column leave.
    const int room = d->ui.allRequirements->viewport()->width() - header->sectionSize(0)
            - header->sectionSizeHint(RequirementsModelBase::CheckColumn);
    // The column is only ever narrowed: with a viewport of 600, an ID column of 100 and a hint of
    // 80, room is 420, so a title of 500 shrinks to 420 and one of 300 stays. In a very narrow
    // view, where room may even be negative, the header's minimum applies.
    if (header->sectionSize(1) > room) {
        d->ui.allRequirements->setColumnWidth(1, qMax(header->minimumSectionSize(), room));
    }
}

void RequirementsWidget::fillTagBar(const QStringList &tags)
{
    d->tagButtons->fill(tags);
}

} // namespace requirement
