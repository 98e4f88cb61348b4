/*
 * Starts component drags itself instead of leaving them to the base class. A left press stores its
 * position; a move far enough from there, over a valid row, packs the row's id and drop type into
 * a DropData and runs the drag. Other moves go to the base class.
 */
#include "editorframe/componenttreeview.h"

#include "editorframe/componentmodel.h"
#include "scene/dropdata.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPixmap>
#include <QUuid>

namespace shared {
namespace ui {

ComponentTreeView::ComponentTreeView(QWidget *parent)
    : QTreeView(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void ComponentTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragStartPosition = event->pos();
    }
    QTreeView::mousePressEvent(event);
}

void ComponentTreeView::mouseMoveEvent(QMouseEvent *event)
{
    const bool farEnough = (event->pos() - m_dragStartPosition).manhattanLength() > QApplication::startDragDistance();
    const QModelIndex index = indexAt(event->pos());
    if (!(event->buttons() & Qt::LeftButton) || !farEnough || !index.isValid()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    event->accept();

    auto payload = new DropData; // the drag takes it
    payload->entityId = index.data(ComponentModel::IdRole).toUuid();
    payload->type = static_cast<DropData::Type>(index.data(ComponentModel::DropTypeRole).toInt());

    auto drag = new QDrag(this);
    drag->setMimeData(payload);
    const QVariant cursor = index.data(ComponentModel::CursorPixmapRole);
    // With a null pixmap Qt shows its standard copy cursor.
    drag->setDragCursor(cursor.canConvert<QPixmap>() ? cursor.value<QPixmap>() : QPixmap(), Qt::CopyAction);
    drag->exec(Qt::CopyAction);
    // exec() returns once the drag is over, and the drag consumed the mouse release, so the view's
    // state is reset here.
    setState(QAbstractItemView::NoState);
}

} // namespace ui
} // namespace shared
