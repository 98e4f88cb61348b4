#pragma once

#include <QPoint>
#include <QTreeView>

namespace shared {
namespace ui {

/*!
 * The tree of a component library. Dragging a row out carries a shared::DropData with the row's
 * component id and kind of drop; the view itself accepts no drops.
 */
class ComponentTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ComponentTreeView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_dragStartPosition;
};

} // namespace ui
} // namespace shared
