#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/requirementswidget.h"
#include "tracking/widgetbar.h"

#include "fades.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <numeric>

using requirement::Requirement;
using requirement::RequirementsManager;
using requirement::RequirementsModelBase;
using requirement::RequirementsWidget;

namespace {

const QStringList kWords { "Boot", "boot", "BOOT", "loader", "Loader", "stop", "Stop", "again", "straße", "STRASSE",
    "Ärger", "ärger", "Ωmega", "ωmega", "x", "X", "row", "Row" };
const QStringList kTags { "A", "B", "C", "R&D" };

// The requirements table with the changes a tracker's rows see besides a listing: rows edited,
// removed and reordered.
class DrivenModel : public RequirementsModelBase
{
public:
    using RequirementsModelBase::RequirementsModelBase;

    const QList<Requirement> &rows() const { return m_items; }

    void edit(int row, const Requirement &changed)
    {
        m_items[row] = changed;
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void remove(int first, int count)
    {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        m_items.erase(m_items.begin() + first, m_items.begin() + first + count);
        endRemoveRows();
    }
    void moveOne(int from, int to)
    {
        if (from == to || from + 1 == to) {
            return;
        }
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
        m_items.move(from, to > from ? to - 1 : to);
        endMoveRows();
    }
    void shuffle(QRandomGenerator *random)
    {
        QVector<int> newRowOf(m_items.size());
        std::iota(newRowOf.begin(), newRowOf.end(), 0);
        std::shuffle(newRowOf.begin(), newRowOf.end(), *random);
        reorder(newRowOf);
    }
    // Row n goes to newRowOf[n], told as a change of the layout.
    void reorder(const QVector<int> &newRowOf)
    {
        Q_EMIT layoutAboutToBeChanged();
        QList<Requirement> moved = m_items;
        for (int row = 0; row < m_items.size(); ++row) {
            moved[newRowOf.at(row)] = m_items.at(row);
        }
        m_items = moved;
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex &index : before) {
            after << this->index(newRowOf.at(index.row()), index.column());
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }
};

// The rows a filter passes, as a plain table for a plain sorting proxy.
class ExpectedRows : public QAbstractTableModel
{
public:
    QList<Requirement> rows;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() > 1) {
            return QVariant();
        }
        const Requirement &row = rows.at(index.row());
        return index.column() == 0 ? row.id : row.title;
    }
    void fill(const QList<Requirement> &shown)
    {
        beginResetModel();
        rows = shown;
        endResetModel();
    }
};

// Types \a text key by key; letters beyond ASCII come as the keyboard sends them, with no key code.
void typeKeys(QWidget *field, const QString &text)
{
    for (const QChar letter : text) {
        if (letter.unicode() < 0x80) {
            QTest::keyClick(field, letter.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        }
    }
}

struct Walk {
    explicit Walk(quint32 seed)
        : random(seed)
        , model(&manager)
    {
        widget.setManager(&manager);
        widget.setModel(&model);
        widget.resize(600, 450);
        widget.show();
        filter = widget.findChild<QLineEdit *>(QStringLiteral("filterLineEdit"));
        pause = filter->findChild<QTimer *>();
        table = widget.findChild<QTableView *>(QStringLiteral("allRequirements"));
    }

    // Until the text typed is applied, if a pause is running.
    bool pauseEnds()
    {
        QSignalSpy ended(pause, &QTimer::timeout);
        return !pause->isActive() || ended.wait(10000);
    }

    QString words(int most)
    {
        QStringList picked;
        for (int n = 1 + random.bounded(most); n > 0; --n) {
            picked << kWords.at(random.bounded(kWords.size()));
        }
        return picked.join(QLatin1Char(' '));
    }
    Requirement newRow()
    {
        Requirement row;
        row.id = QStringLiteral("R-%1").arg(nextId++);
        row.issueID = nextId;
        row.title = words(3);
        row.description = words(4);
        for (const QString &tag : kTags) {
            if (random.bounded(3) == 0) {
                row.tags << tag;
            }
        }
        return row;
    }
    QList<Requirement> newRows(int count)
    {
        QList<Requirement> made;
        for (int n = 0; n < count; ++n) {
            made << newRow();
        }
        return made;
    }
    // A listing as the manager hands it on: the rows cleared, then page after page (of the
    // server's 100 rows, or larger ones in a very long listing).
    void list(const QList<Requirement> &rows)
    {
        Q_EMIT manager.startingFetchingRequirements();
        const int page = std::max(100, rows.size() / 50);
        for (int first = 0; first < rows.size(); first += page) {
            Q_EMIT manager.listOfRequirements(rows.mid(first, page));
        }
        selected.clear(); // a new listing selects nothing
    }
    // A piece of a row's text, in letters of either case, for the user to type.
    QString someText()
    {
        if (model.rows().isEmpty() || random.bounded(5) == 0) {
            return words(1).left(1 + random.bounded(4));
        }
        const Requirement &row = model.rows().at(random.bounded(model.rows().size()));
        const QString text = random.bounded(2) ? row.title : row.description;
        const int from = random.bounded(text.size());
        QString piece = text.mid(from, 1 + random.bounded(5));
        if (random.bounded(2)) {
            piece = random.bounded(2) ? piece.toUpper() : piece.toLower();
        }
        return piece;
    }
    QToolButton *tagButton(const QString &tag) const
    {
        for (QToolButton *button : widget.findChild<tracecommon::WidgetBar *>()->findChildren<QToolButton *>()) {
            if (button->property("tag").toString() == tag) {
                return button;
            }
        }
        return nullptr;
    }
    void clickHeader(int column)
    {
        QHeaderView *header = table->horizontalHeader();
        const QPoint at(
                header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QString clickRow()
    {
        // The view lays out rows changed in the event loop; only then can it scroll to them. (A
        // pause running out there applies the text.)
        QCoreApplication::processEvents();
        const QAbstractItemModel *shown = table->model();
        if (shown->rowCount() == 0) {
            return QStringLiteral("nothing to select");
        }
        const QModelIndex index = shown->index(random.bounded(shown->rowCount()), 1);
        table->scrollTo(index);
        const QPoint at = table->visualRect(index).center();
        if (!table->viewport()->rect().contains(at)) {
            return QStringLiteral("row out of view");
        }
        selected = index.siblingAtColumn(0).data().toString();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        return QStringLiteral("select %1").arg(selected);
    }

    // One thing a user does, or one change of the rows arriving; a short text of it for a failure.
    QString act()
    {
        const QList<Requirement> &rows = model.rows();
        switch (random.bounded(14)) {
        case 0:
        case 1: {
            const QString text = someText();
            typeKeys(filter, text);
            return QStringLiteral("type \"%1\"").arg(text);
        }
        case 2:
            QTest::keyClick(filter, Qt::Key_Backspace);
            return QStringLiteral("backspace");
        case 3: {
            const QString text = someText();
            filter->selectAll();
            typeKeys(filter, text);
            return QStringLiteral("type over with \"%1\"").arg(text);
        }
        case 4:
            QTest::keyClick(filter, Qt::Key_Escape);
            filter->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"))->trigger();
            return QStringLiteral("escape, clear");
        case 5: {
            const int column = random.bounded(3);
            clickHeader(column);
            return QStringLiteral("header %1").arg(column);
        }
        case 6: {
            const QString tag = kTags.at(random.bounded(kTags.size()));
            tagButton(tag)->click();
            return QStringLiteral("tag %1").arg(tag);
        }
        case 7:
            return clickRow();
        case 8: {
            if (rows.isEmpty()) {
                return QStringLiteral("nothing");
            }
            const int row = random.bounded(rows.size());
            Requirement changed = rows.at(row);
            const Requirement made = newRow();
            switch (random.bounded(3)) {
            case 0:
                changed.title = made.title;
                break;
            case 1:
                changed.description = made.description;
                break;
            default:
                changed.tags = made.tags;
                break;
            }
            model.edit(row, changed);
            return QStringLiteral("edit %1").arg(changed.id);
        }
        case 9: {
            const int count = 1 + random.bounded(random.bounded(2) ? 3 : 400);
            Q_EMIT manager.listOfRequirements(newRows(count));
            return QStringLiteral("add %1").arg(count);
        }
        case 10: {
            if (rows.isEmpty()) {
                return QStringLiteral("nothing");
            }
            const int first = random.bounded(rows.size());
            const int count = 1 + random.bounded(std::min<int>(rows.size() - first, random.bounded(2) ? 3 : 400));
            model.remove(first, count);
            return QStringLiteral("remove %1 from %2").arg(count).arg(first);
        }
        case 11: {
            if (rows.size() < 2) {
                return QStringLiteral("nothing");
            }
            const int from = random.bounded(rows.size());
            const int to = random.bounded(rows.size() + 1);
            model.moveOne(from, to);
            return QStringLiteral("move %1 to %2").arg(from).arg(to);
        }
        case 12:
            model.shuffle(&random);
            return QStringLiteral("reorder");
        default: {
            QList<Requirement> listed = rows;
            if (!listed.isEmpty()) {
                listed.erase(listed.begin() + random.bounded(listed.size()), listed.end());
            }
            listed << newRows(random.bounded(20));
            list(listed);
            return QStringLiteral("listing of %1").arg(listed.size());
        }
        }
    }

    // A row hidden, if only for a moment, is not selected when it shows again.
    void forgetSelectionHidden()
    {
        const QAbstractItemModel *shown = table->model();
        if (!selected.isEmpty()
                && shown->match(shown->index(0, 0), Qt::DisplayRole, selected, 1, Qt::MatchExactly).isEmpty()) {
            selected.clear();
        }
    }

    // The rows shown against the rows that hold the text and carry a tag checked, sorted by a
    // plain proxy; empty where they agree.
    QString mismatch()
    {
        QStringList checked;
        for (const QString &tag : kTags) {
            if (QToolButton *button = tagButton(tag); button && button->isChecked()) {
                checked << tag;
            }
        }
        const QString text = filter->text();
        ExpectedRows expected;
        QList<Requirement> passed;
        for (const Requirement &row : model.rows()) {
            const bool holdsText = row.title.contains(text, Qt::CaseInsensitive)
                    || row.description.contains(text, Qt::CaseInsensitive) || text.isEmpty();
            const bool tagged = checked.isEmpty()
                    || std::any_of(checked.cbegin(), checked.cend(),
                            [&row](const QString &tag) { return row.tags.contains(tag); });
            if (holdsText && tagged) {
                passed << row;
            }
        }
        expected.fill(passed);
        const auto *shown = qobject_cast<const QSortFilterProxyModel *>(table->model());
        QSortFilterProxyModel plain;
        plain.setSortCaseSensitivity(shown->sortCaseSensitivity());
        plain.setSourceModel(&expected);
        const int column = table->horizontalHeader()->sortIndicatorSection();
        const Qt::SortOrder order = table->horizontalHeader()->sortIndicatorOrder();
        if (shown->sortColumn() != column || shown->sortOrder() != order) {
            return QStringLiteral("sorted by %1/%2, the header shows %3/%4")
                    .arg(shown->sortColumn())
                    .arg(shown->sortOrder())
                    .arg(column)
                    .arg(order);
        }
        plain.sort(column, order);
        if (shown->rowCount() != plain.rowCount()) {
            return QStringLiteral("%1 rows shown, %2 expected").arg(shown->rowCount()).arg(plain.rowCount());
        }
        // Rows of one sort text may come in any order: the texts in order, the rows as a set.
        QStringList shownIds;
        QStringList expectedIds;
        for (int row = 0; row < plain.rowCount(); ++row) {
            const QVariant got = shown->index(row, column).data();
            const QVariant want = plain.index(row, column).data();
            if (got != want) {
                return QStringLiteral("row %1 shows \"%2\" in column %3, \"%4\" expected")
                        .arg(row)
                        .arg(got.toString())
                        .arg(column)
                        .arg(want.toString());
            }
            shownIds << shown->index(row, 0).data().toString();
            expectedIds << plain.index(row, 0).data().toString();
        }
        shownIds.sort();
        expectedIds.sort();
        if (shownIds != expectedIds) {
            return QStringLiteral("other rows shown than expected");
        }
        if (!selected.isEmpty()) {
            if (!shownIds.contains(selected)) {
                selected.clear(); // hidden: not selected when shown again
                return QString();
            }
            QStringList selectedIds;
            for (const QModelIndex &index : table->selectionModel()->selectedIndexes()) {
                selectedIds << index.siblingAtColumn(0).data().toString();
            }
            if (selectedIds != QStringList { selected }) {
                return QStringLiteral("%1 selected, %2 expected").arg(selectedIds.join(QLatin1Char(','))).arg(selected);
            }
        }
        return QString();
    }

    QRandomGenerator random;
    int nextId = 0;
    RequirementsManager manager;
    DrivenModel model;
    RequirementsWidget widget;
    QLineEdit *filter = nullptr; // parts of the widget
    QTimer *pause = nullptr;
    QTableView *table = nullptr;
    QString selected; // the id of the row last clicked
};

} // namespace

class tst_FilterWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();
    void randomWalk_data();
    void randomWalk();
    void sortedAfterReorderingBelow_data();
    void sortedAfterReorderingBelow();
};

void tst_FilterWalk::cleanupTestCase()
{
    // Once for all panels: every clear-button fade has ended or gone with its panel by then.
    QVERIFY(testsupport::letClearButtonFadesEnd());
}

void tst_FilterWalk::randomWalk_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("steps");
    // The pause before a text is applied, as the panel waits it; otherwise it ends once the
    // step's keys and changes are in, at the next turn of the event loop.
    QTest::addColumn<bool>("wholePause");
    // More seeds, off the suite: VELMORA_FILTER_SEEDS=first:count, of VELMORA_FILTER_ROWS rows
    // (300 when unset), waiting the whole pause when VELMORA_FILTER_PAUSE=1.
    const QStringList range = qEnvironmentVariable("VELMORA_FILTER_SEEDS").split(QLatin1Char(':'));
    if (range.size() == 2) {
        const int rows = qEnvironmentVariableIsSet("VELMORA_FILTER_ROWS")
                ? qEnvironmentVariableIntValue("VELMORA_FILTER_ROWS")
                : 300;
        const bool wholePause = qEnvironmentVariableIntValue("VELMORA_FILTER_PAUSE") != 0;
        for (quint32 seed = range.at(0).toUInt(); seed < range.at(0).toUInt() + range.at(1).toUInt(); ++seed) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed)))
                    << seed << rows << (rows > 20000 ? 12 : 60) << wholePause;
        }
        return;
    }
    for (quint32 seed : { 1u, 2u, 3u, 17u, 99u, 512u, 4099u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 300 << 60 << false;
    }
    QTest::newRow("seed 5, the whole pause") << 5u << 300 << 12 << true;
}

// A user typing in the filter, sorting by the headers, checking tags and selecting rows, while
// the rows change (listed, edited, added, removed, reordered), some of it within the pause before
// the text is applied; after every step the table shows what a plain filter and sort show.
void tst_FilterWalk::randomWalk()
{
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    QFETCH(int, steps);
    QFETCH(bool, wholePause);

    Walk walk(seed);
    if (!wholePause) {
        walk.pause->setInterval(0);
    }
    // The tester walks every row on every change: left out where that is all a run would do.
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (rows <= 20000) {
        tester = std::make_unique<QAbstractItemModelTester>(
                walk.table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    walk.list(walk.newRows(rows));
    Q_EMIT walk.manager.listOfTags(kTags);
    QStringList done;
    for (int step = 0; step < steps; ++step) {
        for (int n = 1 + walk.random.bounded(3); n > 0; --n) {
            done << walk.act();
            walk.forgetSelectionHidden();
        }
        QVERIFY(walk.pauseEnds());
        const QString failure = walk.mismatch();
        QVERIFY2(failure.isEmpty(),
                qPrintable(QStringLiteral("step %1: %2 after: %3")
                                .arg(step)
                                .arg(failure, done.join(QLatin1String("; ")))));
        done.clear();
    }
}

void tst_FilterWalk::sortedAfterReorderingBelow_data()
{
    QTest::addColumn<bool>("moved"); // one row moved, or the layout changed
    QTest::addColumn<QString>("typed"); // before the reordering

    QTest::newRow("row moved") << true << QString();
    QTest::newRow("rows reordered") << false << QString();
    QTest::newRow("row moved, filtered") << true << QStringLiteral("o");
    QTest::newRow("rows reordered, filtered") << false << QStringLiteral("o");
}

// The rows below reordered after the table was sorted: sorted again by their texts, not by the
// places they had.
void tst_FilterWalk::sortedAfterReorderingBelow()
{
    QFETCH(bool, moved);
    QFETCH(QString, typed);

    Walk walk(0);
    QList<Requirement> rows;
    for (const char *title : { "bo", "ao", "co" }) {
        Requirement row;
        row.id = QStringLiteral("R-%1").arg(rows.size());
        row.issueID = rows.size() + 1;
        row.title = QString::fromLatin1(title);
        rows << row;
    }
    walk.list(rows);
    walk.clickHeader(1);
    typeKeys(walk.filter, typed);
    QVERIFY(walk.pauseEnds());
    QCOMPARE(walk.mismatch(), QString());
    if (moved) {
        walk.model.moveOne(2, 0);
    } else {
        walk.model.reorder({ 2, 1, 0 });
    }
    QCOMPARE(walk.mismatch(), QString());
    // Nor by the ranks taken then, at the next text.
    typeKeys(walk.filter, QStringLiteral("o"));
    QVERIFY(walk.pauseEnds());
    QCOMPARE(walk.mismatch(), QString());
}

QTEST_MAIN(tst_FilterWalk)
#include "tst_filterwalk.moc"
