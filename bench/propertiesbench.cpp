// The property dialog over a table of many properties: how long a commit by Tab takes until the
// next row's editor has the focus, and how long Cancel takes with the dialog's deletion, in
// milliseconds as the user waits.
//
//   QT_QPA_PLATFORM=offscreen propertiesbench <properties> [<properties> ...]

#include "editorframe/attributedelegate.h"
#include "editorframe/propertiesdialog.h"
#include "editorframe/propertieslistmodel.h"
#include "editorframe/propertiesviewbase.h"
#include "entitycore/entityattribute.h"
#include "propertiestestsupport.h"
#include "scratchhome.h"
#include "testitems.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// The dialog under test. Its tab is put together in build(), which has to run once after
// construction and before editorOf(), because model is null until then.
class FunctionDialog : public shared::PropertiesDialog
{
public:
    using PropertiesDialog::PropertiesDialog;

    QString objectTypeName() const override { return QStringLiteral("Function"); }

    void build()
    {
        init();
        model = new shared::PropertiesListModel(commandMacro(), propertiesConfig(), this);
        model->setDataObject(dataObject());
        auto view = new shared::AttributesView(this);
        // Column 1 is where editorOf() looks for cell widgets, so the delegate belongs on that
        // column.
        view->tableView()->setItemDelegateForColumn(1, new shared::AttributeDelegate(view));
        view->setModel(model);
        insertTab(view, QStringLiteral("Attributes"), 0);
        setCurrentTabIndex(0);
    }

    // Scans the rows by name on every call and keeps no widget pointer. Null means either that no
    // row has the name or that its cell has no widget yet, so callers poll.
    QWidget *editorOf(const QString &name) const
    {
        auto table = findChild<QTableView *>();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, 1);
            if (shared::PropertiesListModel::tokenNameFromIndex(cell) == name) {
                return table->indexWidget(cell);
            }
        }
        return nullptr;
    }

    shared::PropertiesListModel *model = nullptr; // child of the dialog
};

// Times two commits and one closing, and prints the longer commit. Needs at least five properties,
// because p0005 is the last row waited for. Returns false when a wait runs out or the stack does
// not end up with two commands.
bool measure(int properties, QTextStream &out)
{
    testsupport::TestConfig config(QStringLiteral(
            R"(<Attrs version="1.0"><Attr name="name"><Type><String/></Type><Scopes><Function/></Scopes></Attr></Attrs>)"));
    testsupport::TestEntity function(testsupport::TestScopes::Function);
    function.setEntityAttribute(
            EntityAttribute(QStringLiteral("name"), QStringLiteral("Alpha"), EntityAttribute::Type::Attribute));
    for (int i = 1; i <= properties; ++i) {
        // Padding to four digits keeps text order equal to number order up to p9999: 3 gives
        // p0003, which sorts right after p0002.
        function.setEntityProperty(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("v"));
    }
    testsupport::TestBox item(&function);
    testsupport::RecordingStack stack;
    // Held by pointer so that reset() can delete it inside the timing. Declared last, it is also
    // destroyed before config, item and stack on an early return.
    auto dialog = std::make_unique<FunctionDialog>(&config, &item, &stack);
    dialog->build();
    dialog->resize(680, 480);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    // hasFocus() holds only in the active window, so the waits below depend on this.
    if (!QTest::qWaitForWindowActive(dialog.get())) {
        return false;
    }

    qint64 longestCommit = 0;
    QElapsedTimer clock;
    for (const auto &[row, next] : { std::pair { QStringLiteral("p0002"), QStringLiteral("p0003") },
                 std::pair { QStringLiteral("p0004"), QStringLiteral("p0005") } }) {
        if (!QTest::qWaitFor([&, row = row] { return dialog->editorOf(row) != nullptr; })) {
            return false;
        }
        QWidget *editor = dialog->editorOf(row);
        editor->setFocus(Qt::MouseFocusReason);
        // Selecting everything first makes the typed text replace the old value instead of adding
        // to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("edited"));
        // Typing stays outside the timing; only Tab and the wait for the next editor count.
        clock.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The limit of ten minutes lets a very slow commit still be measured.
        if (!QTest::qWaitFor([&, next = next] { return dialog->editorOf(next) && dialog->editorOf(next)->hasFocus(); },
                    600000)) {
            return false;
        }
        longestCommit = std::max(longestCommit, clock.elapsed());
    }
    clock.start();
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    dialog.reset();
    out << properties << " properties: longest commit " << longestCommit << " ms, Cancel and deletion "
        << clock.elapsed() << " ms\n";
    out.flush();
    // One command per edited row: any other number means the times above are not those of two
    // commits.
    return stack.pushed.size() == 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Done before QApplication exists; home, declared first, is also removed only after the
    // application object is gone.
    bench::useScratchHome(home);
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: propertiesbench <properties> [<properties> ...]\n";
        return 2;
    }
    for (int i = 1; i < args.size(); ++i) {
        if (!measure(args.at(i).toInt(), out)) {
            QTextStream(stderr) << "the run with " << args.at(i) << " properties did not go through\n";
            return 1;
        }
    }
    return 0;
}
