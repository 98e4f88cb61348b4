#include "editorframe/propertiesviewbase.h"

#include "ui_propertiesviewbase.h"

#include "editorframe/propertieslistmodel.h"
#include "editorframe/propertiesmodelbase.h"
#include "entitycore/veobject.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace shared {

class PropertiesViewBasePrivate
{
public:
    QPointer<PropertiesModelBase> model; // not owned
    QList<int> delegatedColumns;
    Ui::PropertiesViewBase ui;
    // The row whose editor had the focus when the model removed it (a rebuild after a commit
    // that changed which rows there are), by name, and its column: the focus goes back to it.
    QString refocusName;
    int refocusColumn = -1;
};

PropertiesViewBase::PropertiesViewBase(const QList<int> &delegatedColumns, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<PropertiesViewBasePrivate>())
{
    d->delegatedColumns = delegatedColumns;
    d->ui.setupUi(this);
    d->ui.tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    d->ui.tableView->horizontalHeader()->setMinimumSectionSize(120);
    // Tab into the table goes on to its first editor (Shift+Tab to its last), as into any form.
    d->ui.tableView->installEventFilter(this);
    connect(d->ui.btnUp, &QPushButton::clicked, this, &PropertiesViewBase::moveCurrentRowUp);
    connect(d->ui.btnDown, &QPushButton::clicked, this, &PropertiesViewBase::moveCurrentRowDown);
}

PropertiesViewBase::~PropertiesViewBase() = default;

void PropertiesViewBase::setModel(PropertiesModelBase *model)
{
    if (model == d->model) {
        return;
    }
    if (QItemSelectionModel *selection = d->ui.tableView->selectionModel()) {
        disconnect(selection, &QItemSelectionModel::selectionChanged, this, &PropertiesViewBase::onSelectionChanged);
    }
    if (d->model) {
        disconnect(d->model, &QAbstractItemModel::rowsInserted, this, &PropertiesViewBase::rowsInserted);
        disconnect(d->model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PropertiesViewBase::noteFocusedRow);
    }
    d->refocusName.clear();

    d->model = model;
    if (model) {
        // Before the view's own handler, which closes the editors of the rows that go.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PropertiesViewBase::noteFocusedRow);
    }
    d->ui.tableView->setModel(model);
    if (model) {
        // Queued: the editors open once the model has filled the new rows.
        connect(model, &QAbstractItemModel::rowsInserted, this, &PropertiesViewBase::rowsInserted,
                Qt::QueuedConnection);
        connect(d->ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &PropertiesViewBase::onSelectionChanged);
    }
    updateButtons();

    if (model) {
        rowsInserted(QModelIndex(), 0, model->rowCount() - 1);
        if (model->rowCount() > 0) {
            d->ui.tableView->resizeColumnsToContents();
            d->ui.tableView->horizontalHeader()->setStretchLastSection(true);
        }
    }
}

bool PropertiesViewBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->ui.tableView && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            if (QWidget *editor = endEditor(reason == Qt::TabFocusReason)) {
                d->ui.tableView->scrollTo(d->ui.tableView->indexAt(editor->geometry().center()));
                editor->setFocus(reason);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The editor of the first (last) row that takes the focus from the keyboard.
QWidget *PropertiesViewBase::endEditor(bool first) const
{
    if (!d->model) {
        return nullptr;
    }
    const int rows = d->model->rowCount();
    for (int i = 0; i < rows; ++i) {
        const int row = first ? i : rows - 1 - i;
        for (int column : qAsConst(d->delegatedColumns)) {
            QWidget *editor = d->ui.tableView->indexWidget(d->model->index(row, column));
            if (editor && editor->isEnabled() && (editor->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                return editor;
            }
        }
    }
    return nullptr;
}

QTableView *PropertiesViewBase::tableView() const
{
    return d->ui.tableView;
}

QPushButton *PropertiesViewBase::addButton() const
{
    return d->ui.btnAdd;
}

QPushButton *PropertiesViewBase::deleteButton() const
{
    return d->ui.btnDel;
}

QPushButton *PropertiesViewBase::upButton() const
{
    return d->ui.btnUp;
}

QPushButton *PropertiesViewBase::downButton() const
{
    return d->ui.btnDown;
}

PropertiesModelBase *PropertiesViewBase::model() const
{
    return d->model;
}

void PropertiesViewBase::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!d->model) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        for (int column : qAsConst(d->delegatedColumns)) {
            const QModelIndex index = d->model->index(row, column, parent);
            if (index.isValid() && !d->ui.tableView->isPersistentEditorOpen(index)) {
                d->ui.tableView->openPersistentEditor(index);
            }
        }
    }
    // Once, not per row: each resize looks at up to a thousand rows.
    for (int column : qAsConst(d->delegatedColumns)) {
        d->ui.tableView->resizeColumnToContents(column);
    }
    restoreFocusedRow();
}

// An editor that the model takes away with its row hands the focus on along the focus chain,
// which leads out of the table to the dialog's buttons: the row is noted to take it back.
void PropertiesViewBase::noteFocusedRow(const QModelIndex &parent, int first, int last)
{
    QWidget *focus = QApplication::focusWidget();
    if (!d->model || !focus || !d->ui.tableView->viewport()->isAncestorOf(focus) || !d->refocusName.isEmpty()) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        for (int column : qAsConst(d->delegatedColumns)) {
            const QModelIndex index = d->model->index(row, column, parent);
            QWidget *editor = d->ui.tableView->indexWidget(index);
            if (editor && (editor == focus || editor->isAncestorOf(focus))) {
                d->refocusName = PropertiesListModel::tokenNameFromIndex(index);
                d->refocusColumn = column;
                return;
            }
        }
    }
}

// Called once the rows are back: the noted row's new editor, or its cell when the editor takes
// no focus, gets the focus again, unless it is in the table already.
void PropertiesViewBase::restoreFocusedRow()
{
    const QString name = std::exchange(d->refocusName, QString());
    QTableView *table = d->ui.tableView;
    QWidget *focus = QApplication::focusWidget();
    if (name.isEmpty() || !d->model || (focus && (focus == table || table->isAncestorOf(focus)))) {
        return;
    }
    for (int row = 0; row < d->model->rowCount(); ++row) {
        const QModelIndex cell = d->model->index(row, d->refocusColumn);
        if (PropertiesListModel::tokenNameFromIndex(cell) != name) {
            continue;
        }
        // Rows inserted apart are opened by their own call, which may come after this one.
        if (!table->isPersistentEditorOpen(cell)) {
            table->openPersistentEditor(cell);
        }
        table->scrollTo(cell);
        QWidget *editor = table->indexWidget(cell);
        if (editor && editor->isEnabled() && (editor->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            // Editors just opened are placed by the view's next layout.
            table->doItemsLayout();
            editor->setFocus(Qt::OtherFocusReason);
        } else {
            table->setCurrentIndex(cell);
            table->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // The row went with the rebuild: the table keeps the focus.
    table->setFocus(Qt::OtherFocusReason);
}

void PropertiesViewBase::on_btnAdd_clicked()
{
    if (!d->model) {
        return;
    }
    QString name;
    for (int number = 1;; ++number) {
        name = QStringLiteral("p%1").arg(number);
        // A row may be labelled apart from its name, and a hidden value has no row: neither may be
        // created over.
        const VEObject *obj = d->model->entity();
        if (d->model->match(d->model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).isEmpty()
                && d->model
                        ->match(d->model->index(0, 0), PropertiesListModel::PropertyDataRole, name, 1, Qt::MatchExactly)
                        .isEmpty()
                && !(obj && obj->hasEntityAttribute(name))) {
            break;
        }
    }
    if (!d->model->createProperty(name)) {
        return;
    }
    if (d->model->rowCount() == 1) {
        d->ui.tableView->resizeColumnsToContents();
        d->ui.tableView->horizontalHeader()->setStretchLastSection(true);
    }

    const QModelIndexList found =
            d->model->match(d->model->index(0, 0), PropertiesListModel::PropertyDataRole, name, 1, Qt::MatchExactly);
    if (found.isEmpty()) {
        return;
    }
    const QModelIndex nameCell = found.constFirst();
    d->ui.tableView->scrollTo(nameCell);
    // Once the table has settled, so that the user types the name straight away.
    QMetaObject::invokeMethod(d->ui.tableView, "edit", Qt::QueuedConnection, Q_ARG(QModelIndex, nameCell));
}

void PropertiesViewBase::on_btnDel_clicked()
{
    if (!d->model) {
        return;
    }
    d->model->removeProperty(d->ui.tableView->currentIndex());
    d->ui.tableView->viewport()->update();
}

void PropertiesViewBase::onSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    updateButtons();
    const QModelIndexList indexes = selected.indexes();
    d->ui.btnDel->setEnabled(!indexes.isEmpty());
    if (indexes.isEmpty()) {
        d->ui.btnUp->setEnabled(false);
        d->ui.btnDown->setEnabled(false);
        return;
    }
    const int lastRow = d->model ? d->model->rowCount() - 1 : 0;
    const bool atTop = std::any_of(indexes.cbegin(), indexes.cend(), [](const QModelIndex &i) { return i.row() == 0; });
    const bool atBottom = std::any_of(
            indexes.cbegin(), indexes.cend(), [lastRow](const QModelIndex &i) { return i.row() == lastRow; });
    d->ui.btnUp->setEnabled(!atTop);
    d->ui.btnDown->setEnabled(!atBottom);
}

void PropertiesViewBase::moveCurrentRowUp()
{
    moveCurrentRows(-1);
}

void PropertiesViewBase::moveCurrentRowDown()
{
    moveCurrentRows(1);
}

void PropertiesViewBase::moveCurrentRows(int offset)
{
    if (!d->model) {
        return;
    }
    // The view hands the focus to the editor of each row the current index passes while rows are
    // taken out and put back: the focus stays where it was (the button pressed), or a key meant
    // for the button would change another row's value.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool focusOutside = !focus || !d->ui.tableView->isAncestorOf(focus);
    const auto keepFocus = qScopeGuard([this, focus, focusOutside] {
        if (!focusOutside) {
            return;
        }
        d->refocusName.clear();
        QWidget *keep = focus;
        // A button disabled by the move (the row reached an end) would pass the focus on along the
        // chain, and from there into the table's first editor: the other direction's takes it.
        if (keep == d->ui.btnUp && !keep->isEnabled()) {
            keep = d->ui.btnDown;
        } else if (keep == d->ui.btnDown && !keep->isEnabled()) {
            keep = d->ui.btnUp;
        }
        if (keep && keep->isEnabled() && QApplication::focusWidget() != keep) {
            keep->setFocus(Qt::OtherFocusReason);
        }
    });

    QItemSelectionModel *selection = d->ui.tableView->selectionModel();
    QList<std::pair<int, int>> moves; // (row, target row)
    const QModelIndexList rows = selection->selectedRows(0);
    for (const QModelIndex &index : rows) {
        moves.append({ index.row(), index.row() + offset });
    }
    // Rows nearest to where they go move first, so that no move overtakes another.
    std::sort(moves.begin(), moves.end(), [offset](const std::pair<int, int> &a, const std::pair<int, int> &b) {
        return offset < 0 ? a.first < b.first : a.first > b.first;
    });
    for (const auto &move : qAsConst(moves)) {
        d->model->moveRows(QModelIndex(), move.first, 1, QModelIndex(), move.second);
    }

    if (moves.isEmpty()) {
        return;
    }
    // One selection for all rows: each select() with the current flag replaces the one before.
    QItemSelection moved;
    const int lastColumn = d->model->columnCount() - 1;
    for (const auto &move : qAsConst(moves)) {
        moved.select(d->model->index(move.second, 0), d->model->index(move.second, lastColumn));
    }
    selection->clearSelection();
    selection->select(moved, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
    // The current index stayed with the rows that the moves shifted, and Delete acts on it: it
    // goes to a moved row, in the column it was in.
    const int column = qMax(0, selection->currentIndex().column());
    selection->setCurrentIndex(d->model->index(moves.constFirst().second, column), QItemSelectionModel::NoUpdate);
}

AttributesView::AttributesView(QWidget *parent)
    : PropertiesViewBase({ 1 }, parent)
{
}

void AttributesView::updateButtons()
{
    addButton()->setVisible(false);
    deleteButton()->setVisible(false);
    upButton()->setVisible(false);
    downButton()->setVisible(false);
}

} // namespace shared
