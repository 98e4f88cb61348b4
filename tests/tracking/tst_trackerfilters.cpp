/*
 * Checks the tracker's table models and the filter proxies stacked on them by comparing the rows,
 * cells and signals they give with expected lists. Data starts in small builders that make
 * requirements, reviews or a plain item model, passes through a table or a proxy, and is read back
 * as a list of titles or ids, so one comparison covers both which rows are shown and their order.
 * Where rows or filter texts change step by step, the expected list is computed afresh after each
 * step, by a direct scan or by a standard sorting proxy. Each test builds its own models, so the
 * tests share no state.
 */
#include "tracking/checkedfilterproxymodel.h"
#include "tracking/issuetextproxymodel.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/reviewsmodelbase.h"
#include "tracking/tagfilterproxymodel.h"
#include "tracking/tracecommonmodelbase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <functional>

using requirement::CheckedFilterProxyModel;
using requirement::Requirement;
using requirement::RequirementsModelBase;
using reviews::Review;
using reviews::ReviewsModelBase;
using tracecommon::IssueTextProxyModel;
using tracecommon::TagFilterProxyModel;
using tracecommon::TraceCommonModelBase;

namespace {

Requirement req(
        const QString &id, const QString &title = QStringLiteral("T"), int issue = 0, const QStringList &tags = {})
{
    // The description and the link are derived from the title and the issue number, so a test can
    // predict them: title "Start" with issue 7 gives "About Start" and a link ending in 7. The
    // default issue 0 is for tests that look only at ids.
    Requirement r;
    r.id = id;
    r.title = title;
    r.description = QStringLiteral("About ") + title;
    r.issueID = issue;
    r.tags = tags;
    r.issueLink = QUrl(QStringLiteral("https://127.0.0.1/p/-/issues/%1").arg(issue));
    return r;
}

// Rows with title, description, author and tags, as the tracker tables answer them.
QStandardItemModel *rows(QObject *parent)
{
    // The entries are picked to tell near misses apart. "a2b5" would match "2.5" if the dot were a
    // wildcard, tags "A" and "a" differ only in letter case, "Kim" is a prefix of "Kimberly", and
    // the last row has no tags at all.
    struct Row {
        const char *title;
        const char *description;
        const char *author;
        QStringList tags;
    };
    const QList<Row> table {
        { "Boot order", "The loader starts first", "Kim", { "A" } },
        { "Shutdown", "Stops within 2.5 s", "Lee", { "B" } },
        { "Logging", "Writes a2b5 records", "Moe", { "a", "C" } },
        { "Timing", "no tags", "Kimberly", {} },
    };
    // The parent owns the model, so callers never delete it; the tests pass the proxy itself, and
    // the source then goes away with it.
    auto *model = new QStandardItemModel(0, 2, parent);
    for (const Row &row : table) {
        // The title is stored twice, as display text and under TitleRole: the result lists are
        // read from the display text, while the scan for expected rows reads the role.
        auto *item = new QStandardItem(QString::fromLatin1(row.title));
        item->setData(QString::fromLatin1(row.title), TraceCommonModelBase::TitleRole);
        item->setData(QString::fromLatin1(row.description), TraceCommonModelBase::DescriptionRole);
        item->setData(QString::fromLatin1(row.author), TraceCommonModelBase::AuthorRole);
        item->setData(row.tags, TraceCommonModelBase::TagsRole);
        // Only the first column carries the roles. The second holds the same text in every row, so
        // a filter that searched it would let all rows through for a text such as "other".
        model->appendRow({ item, new QStandardItem(QStringLiteral("other column")) });
    }
    return model;
}

void appendRow(QStandardItemModel *model, const QString &title, const QString &description, const QString &author)
{
    // Same layout as the rows built above but without tags, since the rows added here serve text
    // searches only.
    auto *item = new QStandardItem(title);
    item->setData(title, TraceCommonModelBase::TitleRole);
    item->setData(description, TraceCommonModelBase::DescriptionRole);
    item->setData(author, TraceCommonModelBase::AuthorRole);
    model->appendRow({ item, new QStandardItem(QStringLiteral("other column")) });
}

// The titles of the rows whose texts hold \a text, letter case ignored, read afresh.
QStringList scanned(const QAbstractItemModel *model, const QString &text)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Each role is searched separately, so a text that starts in one and ends in another is no
        // match. This is the plain rule the proxy's result is measured against, and it uses Qt's
        // own case-insensitive comparison.
        for (const int role : { TraceCommonModelBase::DescriptionRole, TraceCommonModelBase::TitleRole,
                     TraceCommonModelBase::AuthorRole }) {
            if (index.data(role).toString().contains(text, Qt::CaseInsensitive)) {
                list << index.data(Qt::DisplayRole).toString();
                // A row with hits in several roles must be listed once, as a proxy shows it once.
                break;
            }
        }
    }
    return list;
}

QStringList titles(const QAbstractItemModel *model)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row) {
        list << model->index(row, 0).data(Qt::DisplayRole).toString();
    }
    return list;
}

QStringList ids(const QAbstractItemModel *model)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row) {
        list << model->index(row, 0).data(TraceCommonModelBase::ItemIdRole).toString();
    }
    return list;
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data runs before the test
// of the same name and fills its table; the test then runs once for each table row and fetches the
// values by column name.
class tst_TrackerFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textFilter_data();
    void textFilter();
    void textFilterFollowsChanges_data();
    void textFilterFollowsChanges();
    void tagFilter_data();
    void tagFilter();
    void tagListRules();
    void sortedAcrossTextChanges_data();
    void sortedAcrossTextChanges();
    void tableCells();
    void pagesAndRepeatedIds();
    void checkColumn();
    void selectionSurvivesRefilling();
    void lookups();
    void checkedProxy();
    void reviewsTable();
    void reviewsKeepDuplicates();
    void reviewFromFilterIndex();
};

void tst_TrackerFilters::textFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("empty shows all") << "" << QStringList { "Boot order", "Shutdown", "Logging", "Timing" };
    QTest::newRow("by description only") << "loader" << QStringList { "Boot order" };
    QTest::newRow("by author only") << "lee" << QStringList { "Shutdown" };
    QTest::newRow("letter case ignored") << "LOGGING" << QStringList { "Logging" };
    // Read as a regular expression, "2.5" would also match "a2b5" in the Logging row; as fixed
    // text it finds only "2.5 s".
    QTest::newRow("dot taken literally") << "2.5" << QStringList { "Shutdown" };
    QTest::newRow("author prefix") << "kim" << QStringList { "Boot order", "Timing" };
    // A lone "(" is not a valid regular expression. Taken as plain text it is simply absent from
    // the rows, so nothing is shown.
    QTest::newRow("brackets taken literally") << "(" << QStringList();
}

void tst_TrackerFilters::textFilter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    IssueTextProxyModel proxy;
    proxy.setDynamicSortFilter(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 is Qt's setting for matching against all columns rather than a single one.
    proxy.setFilterKeyColumn(-1);
    proxy.setSourceModel(rows(&proxy));
    proxy.setFilterFixedText(text);
    QCOMPARE(titles(&proxy), shown);
}

void tst_TrackerFilters::textFilterFollowsChanges_data()
{
    QTest::addColumn<QStringList>("typed");

    // Each text is applied after one more change of the rows: a text edited, a row added, one
    // removed, all replaced.
    QTest::newRow("narrowing, widening, clearing") << QStringList { "k", "ki", "kim", "ki", "", "o" };
    // These letters have case forms outside ASCII, among them the two small sigmas and a
    // title-case digraph. For example, "ÄR" has to find the title "Ärger" and, once the next row
    // is added, also the description "äre kiM σ".
    QTest::newRow("letters folded beyond ASCII") << QStringList { "ä", "ÄR", "σίσυφος", "ς", "İ", "ǅ" };
    // U+10400 and U+10428 are the capital and small form of one letter, and each takes two QChar
    // units. A comparison made unit by unit would not pair them up.
    QTest::newRow("surrogate pairs") << QStringList { "\U00010428", "\U00010400x", "x", "\U00010400", "", "" };
    // "first boot" would match the first row if its description, ending in "first", were joined by
    // a space to its title "Boot order". The single null character tests the same for a join that
    // uses it as separator; it is a text of length one, not an empty one.
    QTest::newRow("across two texts") << QStringList { "first boot", "kim", QString(QChar(0)), "s", "", "" };
}

void tst_TrackerFilters::textFilterFollowsChanges()
{
    QFETCH(QStringList, typed);

    IssueTextProxyModel proxy;
    proxy.setDynamicSortFilter(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(-1);
    QStandardItemModel *source = rows(&proxy);
    appendRow(source, QStringLiteral("Ärger"), QStringLiteral("ΣΊΣΥΦΟΣ rolls"), QStringLiteral("\U00010400x"));
    appendRow(source, QStringLiteral("Title ǆ"), QStringLiteral("İstanbul"), QStringLiteral("Kı"));
    proxy.setSourceModel(source);

    // The entry at index n runs after the text at index n, so a row of typed texts may have at
    // most as many entries as this list. Items are looked up when the change runs: by the time
    // item(0) is edited, the rows have been replaced and it is the "Fresh" row.
    const QList<std::function<void()>> changes {
        [source]() { source->item(1)->setData(QStringLiteral("now kim too"), TraceCommonModelBase::DescriptionRole); },
        [source]() { appendRow(source, QStringLiteral("Added"), QStringLiteral("äre kiM σ"), QString()); },
        [source]() { source->removeRow(0); },
        [source]() {
            source->removeRows(0, source->rowCount());
            appendRow(source, QStringLiteral("Fresh"), QStringLiteral("ki \U00010428 ς"), QStringLiteral("O"));
        },
        [source]() { source->item(0)->setData(QStringLiteral("Ä"), TraceCommonModelBase::AuthorRole); },
        []() {},
    };
    // The first comparison covers a new text over rows left by the previous step, the second a row
    // change under an unchanged text. At the last step of the first data set, the author "O" has
    // become "Ä", so "o" occurs only in the second column and no row may be shown.
    for (int step = 0; step < typed.size(); ++step) {
        proxy.setFilterFixedText(typed.at(step));
        QCOMPARE(titles(&proxy), scanned(source, typed.at(step)));
        changes.at(step)();
        QCOMPARE(titles(&proxy), scanned(source, typed.at(step)));
    }
}

void tst_TrackerFilters::tagFilter_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("none selected") << QStringList() << QStringList { "Boot order", "Shutdown", "Logging", "Timing" };
    // A row passes if it has at least one of the selected tags: "A" brings in the first row and
    // "C" the third, although neither has both.
    QTest::newRow("either of two") << QStringList { "A", "C" } << QStringList { "Boot order", "Logging" };
    // Tags compare by exact letter case, unlike the text filter, so "a" must not bring in the row
    // tagged "A".
    QTest::newRow("exact letter case") << QStringList { "a" } << QStringList { "Logging" };
    QTest::newRow("unknown tag") << QStringList { "Z" } << QStringList();
}

void tst_TrackerFilters::tagFilter()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, shown);

    TagFilterProxyModel proxy;
    proxy.setDynamicSortFilter(true);
    proxy.setSourceModel(rows(&proxy));
    for (const QString &tag : selected) {
        proxy.addTag(tag);
    }
    QCOMPARE(titles(&proxy), shown);
}

void tst_TrackerFilters::tagListRules()
{
    TagFilterProxyModel proxy;
    QStandardItemModel *source = rows(&proxy);
    proxy.setSourceModel(source);
    proxy.addTag("B");
    // Adding a selected tag again must not store it twice: the single removal below has to leave
    // no tag selected, which shows all four rows again.
    proxy.addTag("B");
    QCOMPARE(titles(&proxy), QStringList { "Shutdown" });
    proxy.removeTag("B");
    QCOMPARE(proxy.rowCount(), 4);

    // Removing a tag that is not selected still re-runs the filter over changed rows.
    proxy.setDynamicSortFilter(false);
    // With dynamic filtering off, a change in the source does not re-run the filter by itself, but
    // adding a tag still does.
    proxy.addTag("A");
    QCOMPARE(titles(&proxy), QStringList { "Boot order" });
    // Shutdown now has tag "A" and would pass, yet it stays hidden until something re-runs the
    // filter. The removal below does so and leaves the selected tags as they were.
    source->item(1)->setData(QStringList { "A" }, TraceCommonModelBase::TagsRole);
    QCOMPARE(titles(&proxy), QStringList { "Boot order" });
    proxy.removeTag("not selected");
    QCOMPARE(titles(&proxy), (QStringList { "Boot order", "Shutdown" }));
}

void tst_TrackerFilters::sortedAcrossTextChanges_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<Qt::CaseSensitivity>("sensitivity");
    QTest::addColumn<bool>("localeAware");

    // Column 0: texts repeated, in both letter cases; 1: distinct texts; 2: text in some rows,
    // none in others; 3: numbers.
    QTest::newRow("repeated texts") << 0 << Qt::AscendingOrder << Qt::CaseSensitive << false;
    QTest::newRow("repeated texts, letter case ignored") << 0 << Qt::DescendingOrder << Qt::CaseInsensitive << false;
    QTest::newRow("locale-aware") << 1 << Qt::AscendingOrder << Qt::CaseSensitive << true;
    QTest::newRow("rows without text") << 2 << Qt::DescendingOrder << Qt::CaseSensitive << false;
    QTest::newRow("numbers") << 3 << Qt::AscendingOrder << Qt::CaseSensitive << false;
}

// The tag filter above the text filter sorts the rows the text passes as a plain sorting proxy
// does, through changes of the text (most rows at once or a few) and of the rows below.
void tst_TrackerFilters::sortedAcrossTextChanges()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(Qt::CaseSensitivity, sensitivity);
    QFETCH(bool, localeAware);

    QStandardItemModel source(0, 4);
    // Repeats are built in on purpose. In the first column n * 37 % 50 takes 50 values, so 600
    // rows share 100 texts, or 50 when letter case is ignored, and the order among equals gets
    // tested. The title contains n and is therefore unique, which lets a title stand for its row
    // in the comparison.
    const auto addRow = [&source](int n) {
        auto *first = new QStandardItem(QStringLiteral("%1-%2").arg(n % 3 == 0 ? "k" : "K").arg(n * 37 % 50));
        first->setData(
                QStringLiteral("%1 %2").arg(n % 2 == 0 ? "Even" : "Odd").arg(n), TraceCommonModelBase::TitleRole);
        auto *third = new QStandardItem;
        // Every fifth row gets no text at all in this column, so sorting has to place cells
        // without a value among those with one.
        if (n % 5 != 0) {
            third->setText(QStringLiteral("t%1").arg(n % 7));
        }
        auto *fourth = new QStandardItem;
        // Stored as an int rather than as text, so that 9 sorts before 10.
        fourth->setData(n * 7 % 13, Qt::DisplayRole);
        source.appendRow({ first, new QStandardItem(QStringLiteral("Ä%1 a%2").arg(n % 11).arg(n)), third, fourth });
    };
    for (int n = 0; n < 600; ++n) {
        addRow(n);
    }
    // Both pairs of proxies get the same source and the same settings. A difference in the result
    // can then come only from the proxy on top, the tag filter here and the plain Qt proxy in the
    // reference pair.
    const auto chain = [&](IssueTextProxyModel *text, QSortFilterProxyModel *sorting) {
        text->setDynamicSortFilter(true);
        text->setFilterCaseSensitivity(Qt::CaseInsensitive);
        text->setSourceModel(&source);
        sorting->setDynamicSortFilter(true);
        sorting->setSortCaseSensitivity(sensitivity);
        sorting->setSortLocaleAware(localeAware);
        sorting->setSourceModel(text);
        sorting->sort(column, order);
    };
    IssueTextProxyModel text;
    // No tag is selected, so this proxy hides nothing and acts purely as a sorter.
    TagFilterProxyModel tags;
    chain(&text, &tags);
    // Watches the signals and indexes of the tag filter during all steps below and aborts the run
    // on the first inconsistency, even if the final row order happens to be right.
    QAbstractItemModelTester tester(&tags, QAbstractItemModelTester::FailureReportingMode::Fatal);
    IssueTextProxyModel plainText;
    QSortFilterProxyModel plain;
    chain(&plainText, &plain);
    const auto shown = [](const QAbstractItemModel *model) {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            rows << model->index(row, 0).data(TraceCommonModelBase::TitleRole).toString();
        }
        return rows;
    };

    // The texts alternate between many rows and few: "even" passes half of the 600 rows, "odd 1"
    // only 56 of 601, namely 1, five from 11 to 19 and fifty from 101 to 199. The edits to single
    // cells change the sorted column but not the title role, so a row may move while its label in
    // the comparison stays the same.
    const QList<QPair<QString, std::function<void()>>> steps {
        { "even", [&]() { source.item(4, column)->setText(QStringLiteral("k-0")); } },
        { "", [&]() { addRow(600); } },
        { "odd 1", [&]() { source.removeRows(10, 40); } },
        { "", [&]() { source.sort(1); } },
        { "even", [&]() { source.item(7, column)->setData(99, Qt::DisplayRole); } },
        { "e", [&]() { source.item(8, column)->setText(QString()); } },
        { "", []() {} },
    };
    for (const auto &step : steps) {
        text.setFilterFixedText(step.first);
        plainText.setFilterFixedText(step.first);
        // Two empty lists would compare equal, so each text must leave some rows to sort.
        QVERIFY(tags.rowCount() > 0);
        // Checked once after the text change and again after the row change, so a failure shows
        // which of the two upset the order.
        QCOMPARE(shown(&tags), shown(&plain));
        step.second();
        QCOMPARE(shown(&tags), shown(&plain));
    }
}

void tst_TrackerFilters::tableCells()
{
    RequirementsModelBase model;
    model.setRequirements({ req("R-1", "Start", 7, { "test" }) });
    model.setSelectedRequirements({ "R-1" });

    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 3);
    // A table has no child rows, so asking for rows below a cell must give 0 rather than the size
    // of the table.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Selected"));
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("R-1"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Start"));
    // The selection column shows a check box only; it has no display text, and the other columns
    // in turn have no check state.
    QVERIFY(!model.index(0, 2).data().isValid());
    QCOMPARE(model.index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!model.index(0, 0).data(Qt::CheckStateRole).isValid());
    QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable));
    // The item roles answer alike in all columns, so a view or proxy may ask any cell of a row for
    // them. A requirement has no author, and that role stays invalid.
    for (int column = 0; column < 3; ++column) {
        const QModelIndex index = model.index(0, column);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("About Start"));
        QCOMPARE(index.data(TraceCommonModelBase::DescriptionRole).toString(), QStringLiteral("About Start"));
        QCOMPARE(index.data(TraceCommonModelBase::IssueLinkRole).toUrl(), QUrl("https://127.0.0.1/p/-/issues/7"));
        QCOMPARE(index.data(TraceCommonModelBase::IssueIdRole).toInt(), 7);
        QCOMPARE(index.data(TraceCommonModelBase::TagsRole).toStringList(), QStringList { "test" });
        QCOMPARE(index.data(TraceCommonModelBase::TitleRole).toString(), QStringLiteral("Start"));
        QCOMPARE(index.data(TraceCommonModelBase::ItemIdRole).toString(), QStringLiteral("R-1"));
        QVERIFY(!index.data(TraceCommonModelBase::AuthorRole).isValid());
    }
    // Row 1 does not exist in a table of one row, and asking for its data must yield an invalid
    // value.
    QVERIFY(!model.data(model.index(1, 0)).isValid());
}

void tst_TrackerFilters::pagesAndRepeatedIds()
{
    RequirementsModelBase model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    model.addRequirements({ req("A", "first", 1), req("B", "", 2) });
    // Repeated within one page: both new rows stay; repeated from before: skipped.
    model.addRequirements({ req("A", "again", 3), req("C", "one", 4), req("C", "two", 5) });
    // The second page brings three entries: "A" is known from the first page and dropped, while
    // both "C" entries are kept. An id is thus compared with the rows present before the call, not
    // with its own page.
    QCOMPARE(ids(&model), (QStringList { "A", "B", "C", "C" }));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("first"));
    // One signal per page, not per row: arguments 1 and 2 are the first and last new row, here 2
    // and 3, counted after the skipped entry was left out.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 3);

    // Nothing new, nothing announced.
    model.addRequirements({});
    model.addRequirements({ req("B") });
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(model.rowCount(), 4);
}

void tst_TrackerFilters::checkColumn()
{
    RequirementsModelBase model;
    model.setRequirements({ req("A", "a", 1), req("B", "b", 2), req("A", "a2", 3) });
    // Created after the table is filled, so it counts only what the check box calls below send
    // out.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(model.setData(model.index(0, 2), Qt::Checked, Qt::CheckStateRole));
    // The selection holds ids, not rows. Checking row 0 stores "A" once, and row 2, which has the
    // same id, reads as checked too.
    QCOMPARE(model.selectedRequirements(), QStringList { "A" });
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 2));
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int> { Qt::CheckStateRole });
    // Rows of one id are checked together.
    QCOMPARE(model.index(2, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QVERIFY(model.setData(model.index(2, 2), Qt::Checked, Qt::CheckStateRole));
    // Checking through the second row adds the id again, so the list can hold duplicates.
    // Unchecking either row must then remove all copies, or the box would still read as checked.
    QCOMPARE(model.selectedRequirements(), (QStringList { "A", "A" }));
    QVERIFY(model.setData(model.index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.selectedRequirements().isEmpty());

    // Refused calls return false and change nothing: the first hits a column without a check box,
    // the other two use a role other than the check state.
    QVERIFY(!model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(1, 2), "x", Qt::EditRole));
    QVERIFY(!model.setData(model.index(1, 2), Qt::Checked, Qt::DisplayRole));
    QVERIFY(model.selectedRequirements().isEmpty());
    // Three accepted calls, three signals; the three refused ones sent none.
    QCOMPARE(changed.size(), 3);
}

void tst_TrackerFilters::selectionSurvivesRefilling()
{
    RequirementsModelBase model;
    // Ids may be selected before their rows exist. The selection is kept apart from the rows, so
    // clearing the table leaves it whole and a row that arrives later under a selected id is
    // checked at once.
    model.setSelectedRequirements({ "GONE", "B" });
    model.setRequirements({ req("B") });
    QCOMPARE(model.index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    model.clearRequirements();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.selectedRequirements(), (QStringList { "GONE", "B" }));
    model.addRequirements({ req("GONE"), req("X") });
    QCOMPARE(model.index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void tst_TrackerFilters::lookups()
{
    RequirementsModelBase model;
    model.setRequirements({ req("A", "a", 11), req("A", "a2", 12), req("b", "bb", 13) });
    QVERIFY(model.reqIfIDExists("A"));
    // The table holds "b" but not "B": ids are compared by exact letter case.
    QVERIFY(!model.reqIfIDExists("B"));
    // Two rows share the id "A"; a lookup by id gives the first one. An unknown id gives a
    // requirement that reports itself as not valid.
    QCOMPARE(model.requirementFromId("A").issueID, 11);
    QVERIFY(!model.requirementFromId("nothing").isValid());
    // By the row's issue, so the second row of a shared id is found as itself.
    QCOMPARE(model.requirementFromIndex(model.index(1, 2)).issueID, 12);
    QCOMPARE(model.requirementFromIndex(model.index(1, 2)).title, QStringLiteral("a2"));
    QCOMPARE(model.getReqIfIdFromModelIndex(model.index(2, 1)), QStringLiteral("b"));
}

void tst_TrackerFilters::checkedProxy()
{
    RequirementsModelBase model;
    model.setRequirements({ req("A"), req("B"), req("C") });
    model.setSelectedRequirements({ "B" });
    CheckedFilterProxyModel proxy;
    // Column 2 is the one with the check boxes, and the filter looks at the check state there.
    proxy.setFilterKeyColumn(2);
    proxy.setSourceModel(&model);
    QCOMPARE(ids(&proxy), QStringList { "B" });

    // Changing the wanted state does not re-run the filter by itself: the old rows stay until
    // invalidate() is called, and only then do the unchecked ones appear.
    proxy.setFilterChecked(false);
    QCOMPARE(ids(&proxy), QStringList { "B" });
    proxy.invalidate();
    QCOMPARE(ids(&proxy), (QStringList { "A", "C" }));
}

namespace {

Review rid(const QString &id, int issue, const QStringList &tags = {})
{
    // As with the requirements, the texts derive from the id so that expected cells can be written
    // down directly. The author is the same for every review.
    Review r;
    r.id = id;
    r.title = QStringLiteral("Title ") + id;
    r.description = QStringLiteral("Text of ") + id;
    r.author = QStringLiteral("Kim");
    r.issueID = issue;
    r.tags = tags;
    r.issueLink = QUrl(QStringLiteral("https://127.0.0.1/p/-/issues/%1").arg(issue));
    return r;
}

} // namespace

void tst_TrackerFilters::reviewsTable()
{
    ReviewsModelBase model;
    model.setReviews({ rid("RID-1", 4, { "MAJOR", "minor" }) });
    QCOMPARE(model.columnCount(), 4);
    // The column count ignores the parent, whereas the row count below a cell is 0.
    QCOMPARE(model.columnCount(model.index(0, 0)), 4);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    const QStringList headers { "ID", "Title", "Author", "Criticality" };
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
    }
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // The last column takes its text from the tags: of the two given, the cell shows "minor",
    // while TagsRole still returns both.
    const QStringList shown { "RID-1", "Title RID-1", "Kim", "minor" };
    for (int column = 0; column < 4; ++column) {
        const QModelIndex index = model.index(0, column);
        QCOMPARE(index.data().toString(), shown.at(column));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Text of RID-1"));
        QCOMPARE(index.data(TraceCommonModelBase::AuthorRole).toString(), QStringLiteral("Kim"));
        QCOMPARE(index.data(TraceCommonModelBase::IssueIdRole).toInt(), 4);
        QCOMPARE(index.data(TraceCommonModelBase::ItemIdRole).toString(), QStringLiteral("RID-1"));
        QCOMPARE(index.data(TraceCommonModelBase::TagsRole).toStringList(), (QStringList { "MAJOR", "minor" }));
        QCOMPARE(index.data(TraceCommonModelBase::IssueLinkRole).toUrl(), QUrl("https://127.0.0.1/p/-/issues/4"));
        QVERIFY(!index.data(Qt::CheckStateRole).isValid());
        // Reviews are read-only here: no cell may offer a check box or editing, unlike the
        // selection column of the requirements.
        QVERIFY(!(model.flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
    }
    QVERIFY(!model.index(0, 4).data().isValid());
    QVERIFY(!model.data(model.index(1, 0)).isValid());
    QVERIFY(model.reviewIDExists("RID-1"));
    QVERIFY(!model.reviewIDExists("rid-1"));
}

void tst_TrackerFilters::reviewsKeepDuplicates()
{
    ReviewsModelBase model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addReviews({ rid("A", 1), rid("B", 2) });
    model.addReviews({ rid("A", 1) });
    // Reviews with a known id are appended, not skipped as requirements are, so "A" appears twice
    // and the second page is announced as row 2 alone.
    QCOMPARE(ids(&model), (QStringList { "A", "B", "A" }));
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.last().at(1).toInt(), 2);
    QCOMPARE(inserted.last().at(2).toInt(), 2);
    // An empty page must not send a signal, since there would be no valid range of rows to
    // announce.
    model.addReviews({});
    QCOMPARE(inserted.size(), 2);
    model.clearReviews();
    QCOMPARE(model.rowCount(), 0);
}

void tst_TrackerFilters::reviewFromFilterIndex()
{
    ReviewsModelBase model;
    model.setReviews({ rid("A", 1, { "x" }), rid("B", 2, { "y" }), rid("C", 3, { "y" }) });
    TagFilterProxyModel filter;
    filter.setSourceModel(&model);
    filter.addTag("y");
    QCOMPARE(filter.rowCount(), 2);
    // Row 1 of the filter is row 2 of the table.
    QCOMPARE(model.reviewFromIndex(filter.index(1, 3)).id, QStringLiteral("C"));
    QCOMPARE(model.reviewFromIndex(model.index(0, 0)).id, QStringLiteral("A"));
    // An invalid index must give an empty review that reports itself as not valid, which callers
    // can test for.
    QVERIFY(!model.reviewFromIndex(QModelIndex()).isValid());
}

// Runs the tests with a core application only, so no display is needed. The generated moc code is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_TrackerFilters)
#include "tst_trackerfilters.moc"
