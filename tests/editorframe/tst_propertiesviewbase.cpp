#include "editorframe/attributedelegate.h"
#include "editorframe/propertieslistmodel.h"
#include "editorframe/propertiesviewbase.h"
#include "entitycore/entityattribute.h"
#include "propertiestestsupport.h"
#include "timerbarrier.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using shared::PropertiesListModel;

namespace {

// A view that shows all its buttons.
class FullView : public shared::PropertiesViewBase
{
public:
    FullView()
        : shared::PropertiesViewBase({ 1 })
    {
    }

protected:
    void updateButtons() override { }
};

QStringList rowNames(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.index(row, 0).data(PropertiesListModel::PropertyDataRole).toString();
    }
    return names;
}

int openEditors(const QTableView *table, int column)
{
    int open = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        open += table->isPersistentEditorOpen(table->model()->index(row, column)) ? 1 : 0;
    }
    return open;
}

} // namespace

class tst_PropertiesViewBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void form();
    void editorsOpenForEveryValueCell();
    void attributesViewHidesButtons();
    void addProperty();
    void addPropertyKeepsHiddenValue();
    void buttonStates();
    void moveSecondRowUp();
    void deleteProperty();
    void deleteAfterMove_data();
    void deleteAfterMove();

private:
    void show(shared::PropertiesViewBase &view)
    {
        view.tableView()->setItemDelegateForColumn(1, &m_delegate);
        view.setModel(m_model.get());
        view.resize(500, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    std::unique_ptr<testsupport::PropertiesFixture> m_fixture;
    std::unique_ptr<shared::cmd::CommandsStackBase::Macro> m_macro;
    std::unique_ptr<PropertiesListModel> m_model;
    shared::AttributeDelegate m_delegate;
};

void tst_PropertiesViewBase::init()
{
    m_fixture = std::make_unique<testsupport::PropertiesFixture>();
    m_macro = std::make_unique<shared::cmd::CommandsStackBase::Macro>(&m_fixture->stack, QStringLiteral("Edit"));
    m_model = std::make_unique<PropertiesListModel>(m_macro.get(), &m_fixture->config);
    m_model->setDataObject(&m_fixture->function);
}

void tst_PropertiesViewBase::cleanup()
{
    m_model.reset();
    m_macro.reset();
    m_fixture.reset();
}

void tst_PropertiesViewBase::form()
{
    FullView view;
    QCOMPARE(view.objectName(), QStringLiteral("PropertiesViewBase"));
    QCOMPARE(view.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(view.addButton()->objectName(), QStringLiteral("btnAdd"));
    QCOMPARE(view.addButton()->text(), QStringLiteral("+"));
    QCOMPARE(view.addButton()->toolTip(), QStringLiteral("Create new property"));
    QCOMPARE(view.deleteButton()->text(), QStringLiteral("-"));
    QCOMPARE(view.deleteButton()->toolTip(), QStringLiteral("Delete selected property"));
    QVERIFY(!view.deleteButton()->isEnabled());
    QCOMPARE(view.upButton()->text(), QStringLiteral(u"\u25B2"));
    QCOMPARE(view.downButton()->text(), QStringLiteral(u"\u25BC"));
    QVERIFY(view.upButton()->isEnabled() && view.downButton()->isEnabled());

    QTableView *table = view.tableView();
    QCOMPARE(table->objectName(), QStringLiteral("tableView"));
    QVERIFY(table->alternatingRowColors());
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QVERIFY(!table->isCornerButtonEnabled());
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 120);

    view.setModel(m_model.get());
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
}

void tst_PropertiesViewBase::editorsOpenForEveryValueCell()
{
    shared::AttributesView view;
    show(view);
    QCOMPARE(openEditors(view.tableView(), 1), m_model->rowCount());
    QCOMPARE(openEditors(view.tableView(), 0), 0);

    // A rebuild closes every editor; they come back once the event loop has run.
    QVERIFY(m_model->createProperty(QStringLiteral("p1")));
    QCOMPARE(openEditors(view.tableView(), 1), 0);
    QTRY_COMPARE(openEditors(view.tableView(), 1), m_model->rowCount());

    // The view selects the text of every new line edit; only the name keeps it.
    QVERIFY(testsupport::passTimerBarrier());
    QStringList selected;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto lineEdit = qobject_cast<QLineEdit *>(view.tableView()->indexWidget(m_model->index(row, 1)));
        if (lineEdit && lineEdit->hasSelectedText()) {
            selected << rowNames(*m_model).at(row);
        }
    }
    QCOMPARE(selected, QStringList { QStringLiteral("name") });
}

void tst_PropertiesViewBase::attributesViewHidesButtons()
{
    shared::AttributesView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.addButton()->isVisible());
    view.setModel(m_model.get());
    const auto anyVisible = [&view] {
        return view.addButton()->isVisible() || view.deleteButton()->isVisible() || view.upButton()->isVisible()
                || view.downButton()->isVisible();
    };
    QVERIFY(!anyVisible());
    view.tableView()->selectRow(2);
    QVERIFY(!anyVisible());
    view.tableView()->clearSelection();
    QVERIFY(!anyVisible());
}

// The next free "p<n>" wherever the new row sorts, with its name cell in edit.
void tst_PropertiesViewBase::addProperty()
{
    FullView view;
    show(view);
    QVERIFY(m_model->createProperty(QStringLiteral("p2")));
    QVERIFY(m_model->createProperty(QStringLiteral("p1")));

    view.addButton()->click();
    const int row = rowNames(*m_model).indexOf(QStringLiteral("p3"));
    QVERIFY(row >= 0);
    QVERIFY(m_fixture->function.entityAttribute(QStringLiteral("p3")).isValid());
    QTRY_VERIFY(qobject_cast<QLineEdit *>(view.tableView()->indexWidget(m_model->index(row, 0))));

    auto nameEditor = qobject_cast<QLineEdit *>(view.tableView()->indexWidget(m_model->index(row, 0)));
    nameEditor->setText(QStringLiteral("deadline"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    QTRY_VERIFY(rowNames(*m_model).contains(QStringLiteral("deadline")));
    QVERIFY(!rowNames(*m_model).contains(QStringLiteral("p3")));
}

// A value the object carries under a hidden definition has no row: its name is still taken.
void tst_PropertiesViewBase::addPropertyKeepsHiddenValue()
{
    const QString customPath = m_fixture->folder.filePath(QStringLiteral("custom.xml"));
    QFile custom(customPath);
    QVERIFY(custom.open(QIODevice::WriteOnly | QIODevice::Truncate));
    custom.write("<Attrs version=\"1.0\"><Attr name=\"p1\" visible=\"false\">"
                 "<Type><String/></Type><Scopes><Function/></Scopes></Attr></Attrs>");
    custom.close();
    m_fixture->config.init(customPath);
    m_fixture->function.setEntityAttribute(
            EntityAttribute(QStringLiteral("p1"), QStringLiteral("kept"), EntityAttribute::Type::Attribute));
    m_model->setDataObject(&m_fixture->function);
    QVERIFY(!rowNames(*m_model).contains(QStringLiteral("p1")));

    FullView view;
    show(view);
    view.addButton()->click();
    QVERIFY(rowNames(*m_model).contains(QStringLiteral("p2")));
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("p1")), QVariant(QStringLiteral("kept")));
}

void tst_PropertiesViewBase::buttonStates()
{
    FullView view;
    show(view);
    QTableView *table = view.tableView();
    const int last = m_model->rowCount() - 1;

    table->selectRow(0);
    QVERIFY(view.deleteButton()->isEnabled());
    QVERIFY(!view.upButton()->isEnabled());
    QVERIFY(view.downButton()->isEnabled());

    table->selectRow(last);
    QVERIFY(view.upButton()->isEnabled());
    QVERIFY(!view.downButton()->isEnabled());

    // Row 3 holds a value that can't be edited: its cells can't be selected.
    table->selectRow(4);
    QVERIFY(view.upButton()->isEnabled() && view.downButton()->isEnabled());

    table->clearSelection();
    QVERIFY(!view.deleteButton()->isEnabled());
    QVERIFY(!view.upButton()->isEnabled());
    QVERIFY(!view.downButton()->isEnabled());
}

void tst_PropertiesViewBase::moveSecondRowUp()
{
    FullView view;
    show(view);
    QStringList expected = rowNames(*m_model);
    const QString secondValue = m_model->index(1, 1).data(PropertiesListModel::PropertyDataRole).toString();

    view.tableView()->selectRow(1);
    view.upButton()->click();
    expected.swapItemsAt(0, 1);
    QCOMPARE(rowNames(*m_model), expected);
    QCOMPARE(m_model->index(0, 1).data(PropertiesListModel::PropertyDataRole).toString(), secondValue);
    QCOMPARE(PropertiesListModel::tokenNameFromIndex(m_model->index(0, 1)), expected.at(0));
    const QModelIndexList selected = view.tableView()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.constFirst().row(), 0);

    view.downButton()->click();
    expected.swapItemsAt(0, 1);
    QCOMPARE(rowNames(*m_model), expected);
    QCOMPARE(view.tableView()->selectionModel()->selectedRows().constFirst().row(), 1);
}

void tst_PropertiesViewBase::deleteProperty()
{
    FullView view;
    show(view);
    const int row = rowNames(*m_model).indexOf(QStringLiteral("bprop"));
    // The value cell: the name cell of a property with a value is disabled.
    view.tableView()->setCurrentIndex(m_model->index(row, 1));
    view.deleteButton()->click();
    QVERIFY(!rowNames(*m_model).contains(QStringLiteral("bprop")));
    QVERIFY(!m_fixture->function.entityAttribute(QStringLiteral("bprop")).isValid());

    // Attributes stay.
    view.tableView()->setCurrentIndex(m_model->index(0, 1));
    view.deleteButton()->click();
    QCOMPARE(rowNames(*m_model).constFirst(), QStringLiteral("name"));
}

void tst_PropertiesViewBase::deleteAfterMove_data()
{
    // Rows by name, as the table lists them: name, period, kind, fixed, Aprop, bprop, Cprop, is_type.
    QTest::addColumn<QString>("start"); // the row selected first, as a click does
    QTest::addColumn<int>("extend"); // rows added to the selection with Shift+Down (several rows)
    QTest::addColumn<QString>("moves"); // one letter per button click: u (up), d (down)

    QTest::newRow("up once") << "bprop" << 0 << "u";
    QTest::newRow("down once") << "bprop" << 0 << "d";
    QTest::newRow("up to the first row") << "Aprop" << 0 << "uuuu";
    QTest::newRow("down to the last row") << "Aprop" << 0 << "ddd";
    QTest::newRow("up then down") << "Cprop" << 0 << "uud";
    QTest::newRow("two rows up") << "Aprop" << 1 << "u";
    QTest::newRow("two rows down") << "Aprop" << 1 << "d";
}

// After rows move with the buttons, Delete removes the row the user sees selected, not the one
// that happened to be current before the move.
void tst_PropertiesViewBase::deleteAfterMove()
{
    QFETCH(QString, start);
    QFETCH(int, extend);
    QFETCH(QString, moves);

    FullView view;
    if (extend > 0) {
        // An editor that lets several rows be chosen at once.
        view.tableView()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    show(view);
    QTableView *table = view.tableView();
    table->setFocus();
    // The value cell: the name cell of a property with a value is disabled.
    table->setCurrentIndex(m_model->index(rowNames(*m_model).indexOf(start), 1));
    for (int i = 0; i < extend; ++i) {
        QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    }
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1 + extend);

    for (const QChar move : moves) {
        QPushButton *button = move == QLatin1Char('u') ? view.upButton() : view.downButton();
        QVERIFY2(button->isEnabled(), qPrintable(rowNames(*m_model).join(QLatin1Char(' '))));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The moved rows get their editors back once the event loop has run, as before a user's click.
    QVERIFY(testsupport::passTimerBarrier());
    // The focus stays on the button pressed, or on the other one once the rows reached an end: no
    // key typed next lands in a row's value.
    QPushButton *pressed = moves.endsWith(QLatin1Char('u')) ? view.upButton() : view.downButton();
    QPushButton *other = pressed == view.upButton() ? view.downButton() : view.upButton();
    QCOMPARE(QApplication::focusWidget(), pressed->isEnabled() ? pressed : other);

    QStringList shownSelected;
    for (const QModelIndex &row : table->selectionModel()->selectedRows()) {
        shownSelected << rowNames(*m_model).at(row.row());
    }
    QCOMPARE(shownSelected.size(), 1 + extend);
    // The current row is one of those shown selected, so Delete acts on what is seen.
    QVERIFY(table->selectionModel()->isRowSelected(table->currentIndex().row(), QModelIndex()));
    const QString current = rowNames(*m_model).at(table->currentIndex().row());
    if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
        view.grab().save(QDir(QString::fromLocal8Bit(dir))
                        .filePath(QStringLiteral("properties-moved-%1.png")
                                        .arg(QString::fromLatin1(QTest::currentDataTag())
                                                        .replace(QLatin1Char(' '), QLatin1Char('-')))));
    }

    // The table is rebuilt in the object's order after the removal: compare the names only.
    QStringList expected = rowNames(*m_model);
    expected.removeOne(current);
    expected.sort();
    QVERIFY(view.deleteButton()->isEnabled());
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    QStringList left = rowNames(*m_model);
    left.sort();
    QCOMPARE(left, expected);
    QVERIFY(!m_fixture->function.entityAttribute(current).isValid());
    if (extend == 0) {
        QCOMPARE(current, start);
    }
}

QTEST_MAIN(tst_PropertiesViewBase)

#include "tst_propertiesviewbase.moc"
