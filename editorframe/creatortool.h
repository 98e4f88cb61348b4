#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <memory>

class QContextMenuEvent;
class QGraphicsItem;
class QMenu;
class QMouseEvent;

namespace shared {
namespace ui {

class GraphicsViewBase;
class VEInteractiveObject;
class VEItemModel;
class CreatorToolPrivate;

/*!
 * The controller through which a diagram editor creates items with the mouse. It watches one
 * view and its viewport, hands their mouse events to a concrete tool, cancels a tool or clears
 * the selection on Escape, keeps a tool's preview items and builds the view's context menu.
 * Edits leave it only as signals. View and item model are guarded, not owned.
 */
class CreatorTool : public QObject
{
    Q_OBJECT
public:
    CreatorTool(shared::ui::GraphicsViewBase *view, shared::ui::VEItemModel *model, QObject *parent = nullptr);
    // Leaves the preview items in their scene; deletes those in none.
    ~CreatorTool() override;

    // 0 while no creation tool is active.
    int toolType() const;
    void setCurrentToolType(int type);
    // The end of a tool action: the preview goes and created() is announced.
    bool handleToolType(int type, const QPointF &scenePos);

    // Removes and deletes the preview items and shows again the item a substitute stood for.
    void clearPreviewItem();

    QPointF cursorInScene(const QPoint &globalPos) const;
    QPointF cursorInScene() const;
    QPointF cursorInScene(const QMouseEvent *event) const;

    // False, with nothing shown, when no filler adds anything.
    bool showContextMenu(const QPoint &globalPos);

    virtual shared::ui::VEItemModel *model() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void created();
    void propertyEditorRequest(shared::Id id);
    void informUser(const QString &title, const QString &message);
    void cutActionTriggered();
    void copyActionTriggered();
    void pasteActionTriggered(const QPointF &scenePos);

protected:
    virtual bool onMousePress(QMouseEvent *e) = 0;
    virtual bool onMouseRelease(QMouseEvent *e) = 0;
    virtual bool onMouseMove(QMouseEvent *e) = 0;
    virtual bool onContextMenu(QContextMenuEvent *e);

    virtual void populateContextMenu_head(QMenu *menu, const QPointF &scenePos) = 0;
    virtual void populateContextMenu_commonEdit(QMenu *menu, const QPointF &scenePos);
    virtual void populateContextMenu_propertiesDialog(QMenu *menu);
    virtual void populateContextMenu_tail(QMenu *menu, const QPointF &scenePos) = 0;

    shared::ui::GraphicsViewBase *view() const;

    // The tool owns a preview item while it is set; one that its scene deletes is forgotten.
    QGraphicsItem *previewItem() const;
    void setPreviewItem(QGraphicsItem *item);
    // A preview that stands for the diagram item whose id it carries under item data key 256.
    QGraphicsItem *substitutePreviewItem() const;
    void setSubstitutePreviewItem(QGraphicsItem *item);
    QList<QPointF> &previewPoints();
    // Items a preview marked; clearing the preview highlights them.
    void markItem(shared::ui::VEInteractiveObject *item);

private:
    friend class CreatorToolPrivate;
    std::unique_ptr<CreatorToolPrivate> const d;
};

} // namespace ui
} // namespace shared
