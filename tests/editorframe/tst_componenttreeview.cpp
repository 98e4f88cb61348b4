/*
 * Checks when a press and a move in the component tree start a drag, and what that drag carries.
 * init() shows a view over two rows, one with id, drop type and cursor picture and one with a
 * title only. The tests send mouse events to the viewport and then look for QDrag objects among
 * the view's children, which works as a count because each test gets a new view.
 */
#include "editorframe/componentmodel.h"
#include "editorframe/componenttreeview.h"
#include "scene/dropdata.h"

#include "mouseevents.h"

#include <QApplication>
#include <QDrag>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTest>
#include <QUuid>

using shared::ComponentModel;
using shared::DropData;
using shared::ui::ComponentTreeView;
using testsupport::sendMouseMove;

namespace {

QList<QDrag *> drags(const QWidget *view)
{
    return view->findChildren<QDrag *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class tst_ComponentTreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dragOnly();
    void startDragDistance_data();
    void startDragDistance();
    void payload_data();
    void payload();
    void noDragWithoutButtonOrRow();

private:
    // In viewport coordinates, which the mouse events need as well.
    QPoint rowCenter(int row) const { return m_view->visualRect(m_model->index(row, 0)).center(); }

    // The view does not own its model, so the model is declared first and outlives the view, here
    // and in cleanup().
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<ComponentTreeView> m_view;
    const QUuid m_id = QUuid::createUuid();
};

void tst_ComponentTreeView::init()
{
    m_model = std::make_unique<QStandardItemModel>();
    auto full = new QStandardItem(QStringLiteral("full"));
    full->setData(QVariant::fromValue(m_id), ComponentModel::IdRole);
    full->setData(int(DropData::Type::InstantiatableType), ComponentModel::DropTypeRole);
    // Size and colour do not matter: payload() only asks whether the drag has a cursor picture.
    QPixmap cursor(8, 8);
    cursor.fill(Qt::red);
    full->setData(cursor, ComponentModel::CursorPixmapRole);
    m_model->appendRow(full);
    m_model->appendRow(new QStandardItem(QStringLiteral("bare")));

    m_view = std::make_unique<ComponentTreeView>();
    m_view->setModel(m_model.get());
    m_view->resize(300, 300);
    m_view->show();
    // The row positions used by the tests come from the view's layout, so wait until it is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void tst_ComponentTreeView::cleanup()
{
    m_view.reset();
    m_model.reset();
}

void tst_ComponentTreeView::dragOnly()
{
    QVERIFY(m_view->dragEnabled());
    QCOMPARE(m_view->dragDropMode(), QAbstractItemView::DragOnly);
    QVERIFY(!m_view->acceptDrops());
}

void tst_ComponentTreeView::startDragDistance_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("expectedDrags");

    QTest::newRow("equal to the distance") << 0 << 0;
    QTest::newRow("one pixel more") << 1 << 1;
}

// Measured as a Manhattan length: the move goes both ways.
void tst_ComponentTreeView::startDragDistance()
{
    QFETCH(int, extra);
    QFETCH(int, expectedDrags);

    const int distance = QApplication::startDragDistance();
    const QPoint start = rowCenter(0);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // With a distance of 10 the move is 5 across and 5 down, 10 in all, which is not enough; one
    // extra pixel makes 11 and starts the drag. An odd distance works too: 9 splits into 4 and 5.
    const int across = distance / 2;
    sendMouseMove(m_view->viewport(), start + QPoint(across, distance - across + extra), Qt::LeftButton);
    QCOMPARE(drags(m_view.get()).size(), expectedDrags);
}

void tst_ComponentTreeView::payload_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<DropData::Type>("type");
    QTest::addColumn<bool>("cursor");

    QTest::newRow("row with every role") << 0 << m_id << DropData::Type::InstantiatableType << true;
    // Missing roles do not prevent the drag; they give a null id, the type None and no cursor
    // picture.
    QTest::newRow("row without roles") << 1 << QUuid() << DropData::Type::None << false;
}

void tst_ComponentTreeView::payload()
{
    QFETCH(int, row);
    QFETCH(QUuid, id);
    QFETCH(DropData::Type, type);
    QFETCH(bool, cursor);

    const QPoint start = rowCenter(row);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    sendMouseMove(m_view->viewport(), start + QPoint(QApplication::startDragDistance() + 1, 0), Qt::LeftButton);

    const QList<QDrag *> started = drags(m_view.get());
    QCOMPARE(started.size(), 1);
    // The drag has to carry a DropData object itself, since the id and type are read from its
    // fields.
    auto data = qobject_cast<DropData *>(started.constFirst()->mimeData());
    QVERIFY(data);
    QCOMPARE(data->entityId, id);
    QCOMPARE(data->type, type);
    QCOMPARE(!started.constFirst()->dragCursor(Qt::CopyAction).isNull(), cursor);
    QCOMPARE(started.constFirst()->supportedActions(), Qt::CopyAction);
}

void tst_ComponentTreeView::noDragWithoutButtonOrRow()
{
    const QPoint start = rowCenter(0);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The button was pressed before, but the move reports none held, and that decides.
    sendMouseMove(m_view->viewport(), start + QPoint(50, 0), Qt::NoButton);
    QCOMPARE(drags(m_view.get()).size(), 0);

    // Far below the last row there is nothing to drag.
    const QPoint empty(10, 250);
    QVERIFY(!m_view->indexAt(empty).isValid());
    // The press is at (10, 210) and the move ends at (10, 250). With Qt's default distance of 10
    // pixels, those 40 would be enough, so it is the missing row that prevents the drag.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, empty + QPoint(0, -40));
    sendMouseMove(m_view->viewport(), empty, Qt::LeftButton);
    QCOMPARE(drags(m_view.get()).size(), 0);
}

QTEST_MAIN(tst_ComponentTreeView)

#include "tst_componenttreeview.moc"
