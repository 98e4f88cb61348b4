#include "editorframe/attributedelegate.h"
#include "editorframe/propertiesdialog.h"
#include "editorframe/propertieslistmodel.h"
#include "editorframe/propertiesviewbase.h"
#include "entitycore/common.h"
#include "modalanswer.h"
#include "propertiestestsupport.h"
#include "testitems.h"
#include "testhome.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

using shared::PropertiesDialog;
using shared::PropertiesListModel;

namespace {

// A concrete dialog as an editor would build one: attributes tab, then the style tab.
class FunctionDialog : public PropertiesDialog
{
public:
    using PropertiesDialog::PropertiesDialog;

    QString objectTypeName() const override { return QStringLiteral("Function"); }

    void build()
    {
        init();
        if (!commandMacro()) {
            return;
        }
        model = new PropertiesListModel(commandMacro(), propertiesConfig(), this);
        if (testModel) {
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
        }
        model->setDataObject(dataObject());
        auto view = new shared::AttributesView(this);
        view->tableView()->setItemDelegateForColumn(1, new shared::AttributeDelegate(view));
        view->setModel(model);
        insertTab(view, QStringLiteral("Attributes"), 0);
        initStyleView();
        setCurrentTabIndex(0);
    }

    QDoubleSpinBox *penWidth() const { return findChild<QDoubleSpinBox *>(QStringLiteral("sbWidth")); }
    void setValue(const QString &name, const QVariant &value)
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (PropertiesListModel::tokenNameFromIndex(model->index(row, 1)) == name) {
                QVERIFY(model->setData(model->index(row, 1), value, PropertiesListModel::PropertyDataRole));
                return;
            }
        }
        QFAIL("no such row");
    }

    PropertiesListModel *model = nullptr; // child of the dialog
    bool testModel = false; // a model tester watches the model from its start
};

const QString kPenWidth = shared::StyleAttribute::kPenWidth;

// One row of every editor kind: a number, a real number, a choice and a flag.
const QString kTypedDefinitions = QStringLiteral(R"(<Attrs version="1.0">
    <Attr name="name" label="Name"><Type><String validator="[a-zA-Z0-9_]+"/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="count" label="Count"><Type><Integer/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="ratio" label="Ratio"><Type><Real/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="kind" label="Kind">
        <Type><Enumeration><Entry value="Cyclic"/><Entry value="Sporadic"/></Enumeration></Type>
        <Scopes><Function/></Scopes>
    </Attr>
    <Attr name="enabled" label="Enabled"><Type><Boolean/></Type><Scopes><Function/></Scopes></Attr>
</Attrs>)");

} // namespace

class tst_PropertiesDialog : public QObject
{
    Q_OBJECT

    // Settings and data folders under a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;

private Q_SLOTS:
    void init();
    void cleanup();
    void form();
    void titlesAndTabs();
    void acceptKeepsOneStep();
    void cancelAfterStyleChange();
    void acceptWithoutChange();
    void modalRun();
    void itemGone();
    void styleWithoutMacro();
    void tabs();
    void valuesKeptWithoutEdit();
    void modelSignalsAgreeWithCounts_data();
    void modelSignalsAgreeWithCounts();

private:
    QUndoStack *undoStack() const { return m_fixture->stack.undoStack(); }

    std::unique_ptr<testsupport::PropertiesFixture> m_fixture;
    std::unique_ptr<testsupport::TestBox> m_item;
};

void tst_PropertiesDialog::init()
{
    m_fixture = std::make_unique<testsupport::PropertiesFixture>();
    m_item = std::make_unique<testsupport::TestBox>(&m_fixture->function);
}

void tst_PropertiesDialog::cleanup()
{
    m_item.reset();
    m_fixture.reset();
}

void tst_PropertiesDialog::form()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    QCOMPARE(dialog.objectName(), QStringLiteral("PropertiesDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(680, 480));
    auto tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), -1);
    QCOMPARE(dialog.getTabCount(), 0);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->standardButtons(),
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(dialog.commandMacro(), nullptr);
    QCOMPARE(dialog.commandStack(), &m_fixture->stack);
    QCOMPARE(dialog.propertiesConfig(), &m_fixture->config);
    QVERIFY(dialog.propertiesDialogUi());
    QCOMPARE(dialog.dataObject(), &m_fixture->function);
}

void tst_PropertiesDialog::titlesAndTabs()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog.build();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Function"));
    QCOMPARE(dialog.getTabCount(), 2);
    auto tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Style"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The definitions allow the pen width of this object.
    QVERIFY(dialog.penWidth()->isEnabled());

    // A second init keeps the macro.
    shared::cmd::CommandsStackBase::Macro *macro = dialog.commandMacro();
    dialog.init();
    QCOMPARE(dialog.commandMacro(), macro);
}

// One value and one style change, accepted: one undo entry bearing the macro's title.
void tst_PropertiesDialog::acceptKeepsOneStep()
{
    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    const double width = dialog->penWidth()->value();
    dialog->setValue(QStringLiteral("Aprop"), QStringLiteral("changed"));
    dialog->penWidth()->setValue(width + 3);
    QCOMPARE(m_fixture->stack.pushed,
            (QStringList { QStringLiteral("Change Attribute(s)"), QStringLiteral("Entity style configuration") }));
    QCOMPARE(m_fixture->function.entityAttributeValue(kPenWidth).toDouble(), width + 3);

    dialog->show();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();

    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->undoText(), QStringLiteral("Edit Function - Alpha"));
    undoStack()->undo();
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("Aprop")).toString(), QStringLiteral("a"));
    QVERIFY(!m_fixture->function.entityAttribute(kPenWidth).isValid());
}

void tst_PropertiesDialog::cancelAfterStyleChange()
{
    const QHash<QString, EntityAttribute> before = m_fixture->function.entityAttributes();
    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    dialog->penWidth()->setValue(dialog->penWidth()->value() + 2);
    dialog->penWidth()->setValue(dialog->penWidth()->value() + 2);
    QVERIFY(m_fixture->function.entityAttribute(kPenWidth).isValid());

    dialog->show();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    dialog.reset();

    QCOMPARE(m_fixture->function.entityAttributes(), before);
    QCOMPARE(undoStack()->count(), 0);
    QVERIFY(!undoStack()->canRedo());
}

void tst_PropertiesDialog::acceptWithoutChange()
{
    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    dialog->done(QDialog::Accepted);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();
    QCOMPARE(undoStack()->count(), 0);
}

// As an editor runs it: modal, then deleted.
void tst_PropertiesDialog::modalRun()
{
    auto dialog = new FunctionDialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    testsupport::whenModalShown(
            dialog, [dialog](QWidget *modal) { return modal == dialog; },
            [](QWidget *modal) {
                auto shown = static_cast<FunctionDialog *>(modal);
                shown->setValue(QStringLiteral("period"), QStringLiteral("250"));
                shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    delete dialog;
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("period")).toString(), QStringLiteral("250"));
}

void tst_PropertiesDialog::itemGone()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    m_item.reset();
    QCOMPARE(dialog.dataObject(), nullptr);
    dialog.init();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.commandMacro(), nullptr);
    dialog.initStyleView();
    QCOMPARE(dialog.getTabCount(), 0);

    dialog.show();
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Without a macro a style change goes straight onto the stack; once the stack is gone, nowhere.
void tst_PropertiesDialog::styleWithoutMacro()
{
    auto stack = std::make_unique<testsupport::RecordingStack>();
    FunctionDialog dialog(&m_fixture->config, m_item.get(), stack.get());
    dialog.initStyleView();
    QDoubleSpinBox *width = dialog.penWidth();
    width->setValue(width->value() + 1);
    QCOMPARE(stack->pushed, QStringList { QStringLiteral("Entity style configuration") });
    QCOMPARE(stack->undoStack()->count(), 1);
    const QVariant stored = m_fixture->function.entityAttributeValue(kPenWidth);

    stack.reset();
    QCOMPARE(dialog.commandStack(), nullptr);
    width->setValue(width->value() + 1);
    QCOMPARE(m_fixture->function.entityAttributeValue(kPenWidth), stored);
}

void tst_PropertiesDialog::tabs()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    QWidget first;
    QWidget second;
    QWidget stranger;
    dialog.insertTab(&first, QStringLiteral("First"), 0);
    dialog.insertTab(&second, QStringLiteral("Second"), 0);
    QCOMPARE(dialog.getTabCount(), 2);
    auto tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->widget(0), &second);

    dialog.removeTab(&stranger);
    QCOMPARE(dialog.getTabCount(), 2);
    dialog.setCurrentTabIndex(1);
    QCOMPARE(tabs->currentWidget(), &first);
    dialog.removeTab(&second);
    QCOMPARE(dialog.getTabCount(), 1);
    dialog.removeTab(&first);
}

// Visiting every editor of the table and leaving it changes nothing: the editors show the values
// as stored (no clamping to a default range, no rounding, no first entry for an unknown choice).
void tst_PropertiesDialog::valuesKeptWithoutEdit()
{
    testsupport::TestConfig config(kTypedDefinitions);
    testsupport::TestEntity function { testsupport::TestScopes::Function };
    using Type = EntityAttribute::Type;
    for (const EntityAttribute &attribute :
            { EntityAttribute(QStringLiteral("name"), QStringLiteral("Alpha"), Type::Attribute),
                    EntityAttribute(QStringLiteral("count"), 1000, Type::Attribute),
                    EntityAttribute(QStringLiteral("ratio"), 0.125, Type::Attribute),
                    EntityAttribute(QStringLiteral("kind"), QStringLiteral("Weekly"), Type::Attribute),
                    EntityAttribute(QStringLiteral("enabled"), true, Type::Attribute) }) {
        function.setEntityAttribute(attribute);
    }
    const QHash<QString, EntityAttribute> before = function.entityAttributes();
    testsupport::TestBox item(&function);
    testsupport::RecordingStack stack;

    auto dialog = std::make_unique<FunctionDialog>(&config, &item, &stack);
    dialog->build();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto table = dialog->findChild<QTableView *>();
    const auto editorOf = [&](const QString &name) -> QWidget * {
        for (int row = 0; row < dialog->model->rowCount(); ++row) {
            const QModelIndex cell = dialog->model->index(row, 1);
            if (PropertiesListModel::tokenNameFromIndex(cell) == name) {
                return table->indexWidget(cell);
            }
        }
        return nullptr;
    };

    auto count = qobject_cast<QSpinBox *>(editorOf(QStringLiteral("count")));
    auto ratio = qobject_cast<QDoubleSpinBox *>(editorOf(QStringLiteral("ratio")));
    auto kind = qobject_cast<QComboBox *>(editorOf(QStringLiteral("kind")));
    auto enabled = qobject_cast<QCheckBox *>(editorOf(QStringLiteral("enabled")));
    QVERIFY(count && ratio && kind && enabled);
    QCOMPARE(count->text(), QStringLiteral("1000"));
    QCOMPARE(ratio->text(), QStringLiteral("0.125"));
    QCOMPARE(kind->currentText(), QStringLiteral("Weekly"));
    QVERIFY(enabled->isChecked());

    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QVERIFY(dialog->grab().save(QDir(folder).filePath(QStringLiteral("property-dialog.png"))));
    }

    QWidget *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    for (QWidget *editor : { editorOf(QStringLiteral("name")), static_cast<QWidget *>(count),
                 static_cast<QWidget *>(ratio), static_cast<QWidget *>(kind), static_cast<QWidget *>(enabled), ok }) {
        editor->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editor->hasFocus());
    }
    QCOMPARE(stack.pushed, QStringList());

    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();
    QCOMPARE(function.entityAttributes(), before);
    QCOMPARE(stack.undoStack()->count(), 0);
}

void tst_PropertiesDialog::modelSignalsAgreeWithCounts_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("accepted") << int(QDialogButtonBox::Ok);
    QTest::newRow("cancelled") << int(QDialogButtonBox::Cancel);
}

// A model tester that stops the process on the first disagreement watches the table from its
// start through every kind of change the dialog makes, and its end.
void tst_PropertiesDialog::modelSignalsAgreeWithCounts()
{
    QFETCH(int, ending);

    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->testModel = true;
    dialog->build();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    PropertiesListModel *model = dialog->model;
    const auto rowOf = [model](const QString &name) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (PropertiesListModel::tokenNameFromIndex(model->index(row, 0)) == name) {
                return row;
            }
        }
        return -1;
    };

    dialog->setValue(QStringLiteral("Aprop"), QStringLiteral("changed"));
    QVERIFY(model->createProperty(QStringLiteral("fresh")));
    QVERIFY(rowOf(QStringLiteral("fresh")) >= 0);
    QVERIFY(model->setData(model->index(rowOf(QStringLiteral("fresh")), 0), QStringLiteral("renamed")));
    QCOMPARE(rowOf(QStringLiteral("fresh")), -1);
    dialog->setValue(QStringLiteral("renamed"), QStringLiteral("value"));
    QVERIFY(model->removeProperty(model->index(rowOf(QStringLiteral("bprop")), 0)));
    const int cprop = rowOf(QStringLiteral("Cprop"));
    QVERIFY(model->moveRows(QModelIndex(), cprop, 1, QModelIndex(), cprop - 1));
    QCOMPARE(rowOf(QStringLiteral("Cprop")), cprop - 1);
    // Refused and plain item-data changes.
    QVERIFY(!model->setData(model->index(rowOf(QStringLiteral("period")), 1), QStringLiteral("12a"),
            PropertiesListModel::PropertyDataRole));
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("tip"), Qt::ToolTipRole));
    QCOMPARE(model->flags(QModelIndex()) & (Qt::ItemIsEditable | Qt::ItemIsEnabled), Qt::ItemFlags());

    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::StandardButton(ending))->click();
    dialog.reset();
    QCOMPARE(undoStack()->count(), ending == QDialogButtonBox::Ok ? 1 : 0);
}

QTEST_MAIN(tst_PropertiesDialog)

#include "tst_propertiesdialog.moc"
