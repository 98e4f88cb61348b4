/*
 * Installs itself as event filter on a view and its viewport and turns what arrives into calls of
 * the concrete tool's press, release and move handlers, into a context menu, or into the Escape
 * handling. The handlers build up shared preview state: two preview items, a list of points and
 * the marked diagram items. clearPreviewItem() takes all of that down again and is the common end
 * of a tool change, a finished action, an Escape with an active tool and a closed menu. A preview
 * item may also be deleted by its scene, so each one carries a marker child that resets the tool's
 * pointers when it dies.
 */
#include "editorframe/creatortool.h"

#include "editorframe/editorcore.h"
#include "editorframe/editorframeresources.h"
#include "entitycore/veobject.h"
#include "scene/gesturestate.h"
#include "scene/graphicsviewbase.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/veinteractiveobject.h"
#include "scene/veitemmodel.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <utility>

namespace shared {
namespace ui {

namespace {

// Item data key of a substitute preview: the id of the diagram item it stands for.
constexpr int kSubstitutedIdKey = 256;

/*
 * An empty child of a preview item that reports its destruction, so that the tool learns when a
 * scene deletes the preview (a cleared or destroyed scene) and never deletes it a second time.
 */
class LifetimeMarker : public QGraphicsItem
{
public:
    // As a child item the marker is deleted from within its parent's destructor. The callback
    // therefore runs while the preview is half gone, and may reset pointers to it but not call
    // into it.
    LifetimeMarker(QGraphicsItem *parent, std::function<void()> onDestroyed)
        : QGraphicsItem(parent)
        , m_onDestroyed(std::move(onDestroyed))
    {
        setFlag(QGraphicsItem::ItemHasNoContents);
    }
    ~LifetimeMarker() override
    {
        // Empty after release(), which is how a deliberate deletion keeps quiet.
        if (m_onDestroyed) {
            m_onDestroyed();
        }
    }
    // To be called before the owner deletes the preview itself, or before the variables that the
    // callback writes to go away.
    void release() { m_onDestroyed = nullptr; }

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { }

private:
    std::function<void()> m_onDestroyed;
};

} // namespace

// The tool's state. Markers hold the addresses of the preview fields below, so this object must
// stay in place for as long as an unreleased marker exists.
class CreatorToolPrivate
{
public:
    // Guarded one by one, since a diagram item may be deleted between being marked and the preview
    // being cleared.
    QList<QPointer<VEInteractiveObject>> markedItems;
    QPointer<GraphicsViewBase> view;
    // The same view and its viewport as plain widgets: events still arrive while the view is
    // being destroyed, when it is no longer a GraphicsViewBase.
    QPointer<QWidget> viewWidget;
    QPointer<QWidget> viewport;
    QPointer<VEItemModel> model;
    QGraphicsItem *previewItem = nullptr; // owned while set
    LifetimeMarker *previewMarker = nullptr; // child of previewItem
    QGraphicsItem *substitutePreviewItem = nullptr; // owned while set
    LifetimeMarker *substituteMarker = nullptr; // child of substitutePreviewItem
    // Handed out by reference through previewPoints(); emptied together with the preview.
    QList<QPointF> previewPoints;
    int toolType = 0;

    // Takes a preview item out of its scene and deletes it.
    static void dispose(QGraphicsItem *&item, LifetimeMarker *&marker)
    {
        if (!item) {
            return;
        }
        // Silences the marker first: the delete below destroys it along with the item, and the
        // pointers are reset here instead.
        marker->release();
        // An item in a scene belongs to that scene. removeItem() gives the ownership back, so that
        // the delete below is the one that counts.
        if (QGraphicsScene *scene = item->scene()) {
            scene->removeItem(item);
        }
        delete item;
        item = nullptr;
        marker = nullptr;
    }

    // Watches a new preview item so that its deletion by a scene is noticed.
    static void adopt(QGraphicsItem *&slot, LifetimeMarker *&marker, QGraphicsItem *item)
    {
        // Setting the item that is already held must change nothing: going on would delete it and
        // then store the dangling pointer.
        if (slot == item) {
            return;
        }
        // The former preview is deleted before the new one takes its place. With a null item this
        // is all that happens, so setting null is a way to delete a preview.
        dispose(slot, marker);
        slot = item;
        if (item) {
            // The addresses of the fields are captured, not their values, so that the callback
            // resets whatever the tool reads later.
            QGraphicsItem **watched = &slot;
            LifetimeMarker **watchedMarker = &marker;
            marker = new LifetimeMarker(item, [watched, watchedMarker] {
                *watched = nullptr;
                *watchedMarker = nullptr;
            });
        }
    }
};

// Mouse events are delivered to the viewport, key events and keyboard menu requests to the view,
// hence a filter on both. Without a view nothing is installed and the tool stays idle.
CreatorTool::CreatorTool(GraphicsViewBase *view, VEItemModel *model, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<CreatorToolPrivate>())
{
    initEditorFrameResources();
    d->view = view;
    d->viewWidget = view;
    d->model = model;
    if (view && view->viewport()) {
        d->viewport = view->viewport();
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
}

CreatorTool::~CreatorTool()
{
    // Previews in a scene stay there and must not report to a tool that is gone; one in no
    // scene has no other owner.
    for (auto preview : { std::make_pair(&d->previewItem, &d->previewMarker),
                 std::make_pair(&d->substitutePreviewItem, &d->substituteMarker) }) {
        if (!*preview.first) {
            continue;
        }
        if ((*preview.first)->scene()) {
            (*preview.second)->release();
        } else {
            CreatorToolPrivate::dispose(*preview.first, *preview.second);
        }
    }
}

int CreatorTool::toolType() const
{
    return d->toolType;
}

void CreatorTool::setCurrentToolType(int type)
{
    // Choosing the active tool again leaves a preview in progress untouched.
    if (type == d->toolType) {
        return;
    }
    d->toolType = type;
    clearPreviewItem();
    if (d->view) {
        // Key events go to the widget with the focus: without this, an Escape after picking a tool
        // elsewhere would not reach the filter on the view.
        d->view->setFocus(Qt::OtherFocusReason);
    }
}

// Neither argument is used and the result is true in every case. The tool type stays as it is;
// changing it is left to setCurrentToolType().
bool CreatorTool::handleToolType(int, const QPointF &)
{
    clearPreviewItem();
    Q_EMIT created();
    return true;
}

void CreatorTool::clearPreviewItem()
{
    // The list is emptied before the loop, which walks a local copy. An item marked as a
    // consequence of enableHighlight() would go into the new list and not disturb the walk.
    const QList<QPointer<VEInteractiveObject>> marked = std::exchange(d->markedItems, {});
    for (const QPointer<VEInteractiveObject> &item : marked) {
        if (item) {
            item->enableHighlight();
        }
    }
    d->previewPoints.clear();

    if (d->substitutePreviewItem) {
        // The id is stored on the substitute itself, so it has to be read before dispose() deletes
        // that item. With a null id, no model or no item of that id, the substitute is just
        // deleted.
        const QUuid id = d->substitutePreviewItem->data(kSubstitutedIdKey).toUuid();
        if (!id.isNull() && d->model) {
            if (QGraphicsItem *substituted = d->model->getItem(id)) {
                substituted->setVisible(true);
            }
        }
        CreatorToolPrivate::dispose(d->substitutePreviewItem, d->substituteMarker);
    }
    CreatorToolPrivate::dispose(d->previewItem, d->previewMarker);
}

// The point goes from screen to viewport to scene. mapToScene() expects viewport coordinates;
// mapping through the view instead would be off by its frame. Without a view the result is (0, 0).
QPointF CreatorTool::cursorInScene(const QPoint &globalPos) const
{
    if (!d->view) {
        return {};
    }
    return d->view->mapToScene(d->view->viewport()->mapFromGlobal(globalPos));
}

QPointF CreatorTool::cursorInScene() const
{
    return cursorInScene(QCursor::pos());
}

QPointF CreatorTool::cursorInScene(const QMouseEvent *event) const
{
    // Starts from the screen position, so the result does not depend on which widget the event was
    // sent to. The position is rounded to whole pixels.
    return cursorInScene(event->screenPos().toPoint());
}

bool CreatorTool::showContextMenu(const QPoint &globalPos)
{
    auto menu = new QMenu(d->view); // deletes itself once closed
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Taken once, before the menu opens: the entries act on the place where the menu was asked
    // for, not on where the cursor has moved to by the time one is chosen.
    const QPointF scenePos = cursorInScene(globalPos);

    populateContextMenu_head(menu, scenePos);
    populateContextMenu_commonEdit(menu, scenePos);
    populateContextMenu_propertiesDialog(menu);
    populateContextMenu_tail(menu, scenePos);

    // A menu that was never shown is never closed either, so WA_DeleteOnClose would not free it.
    if (menu->isEmpty()) {
        delete menu;
        return false;
    }
    // The preview is just hidden at this point, not deleted: the chosen entry's handler can run
    // after the menu hides and may still need it. The deletion follows once exec() has returned.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        if (d->previewItem) {
            d->previewItem->hide();
        }
    });
    menu->exec(globalPos);
    clearPreviewItem();
    return true;
}

VEItemModel *CreatorTool::model() const
{
    return d->model;
}

// True means that the event is used up and the watched widget does not get it; for the viewport's
// mouse events that is the concrete handler's decision. Releases and moves are passed on during a
// gesture too.
bool CreatorTool::eventFilter(QObject *watched, QEvent *event)
{
    if (d->viewWidget.isNull() || !watched) {
        return false;
    }
    // A press during a gesture is another button's: the view keeps it from the scene, and a menu
    // it opened would take the mouse from the gesture.
    const bool gesture = ui::GestureState::instance()->isUnderway();
    if (!d->viewport.isNull() && watched == d->viewport.data()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return gesture ? false : onMousePress(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            return onMouseRelease(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonDblClick: {
            auto mouseEvent = static_cast<QMouseEvent *>(event);
            // The second of two quick right clicks arrives as a double click instead of a press,
            // and is treated as a press so that it isn't lost. Double clicks of other buttons go
            // on to the view.
            return mouseEvent->button() == Qt::RightButton && !gesture ? onMousePress(mouseEvent) : false;
        }
        case QEvent::MouseMove:
            return onMouseMove(static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }
    if (watched == d->viewWidget.data()) {
        if (event->type() == QEvent::ContextMenu) {
            // During a gesture the request is swallowed by returning true, without opening a menu.
            return gesture || onContextMenu(static_cast<QContextMenuEvent *>(event));
        }
        // Escape is not used up: the function goes on to return false, so the view receives the
        // key as well. With an active tool the selection is left alone.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            if (toolType() != 0) {
                clearPreviewItem();
                Q_EMIT created();
            } else if (QGraphicsScene *scene = d->view->scene()) {
                scene->clearSelection();
            }
        }
    }
    return false;
}

bool CreatorTool::onContextMenu(QContextMenuEvent *e)
{
    // A right click is left to the press handler and the view.
    if (!d->view || e->reason() == QContextMenuEvent::Mouse) {
        return false;
    }
    QGraphicsScene *scene = d->view->scene();
    if (!scene) {
        return false;
    }

    QPoint viewPos;
    QPoint globalPos;
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    if (!selected.isEmpty()) {
        const QGraphicsItem *item = selected.constFirst();
        viewPos = d->view->mapFromScene(item->mapToScene(item->boundingRect().bottomRight()));
        globalPos = d->view->mapToGlobal(viewPos);
    } else {
        globalPos = QCursor::pos();
        viewPos = d->view->mapFromGlobal(globalPos);
    }

    // Marked as coming from the keyboard by the extra button.
    QMouseEvent press(QEvent::MouseButtonPress, viewPos, globalPos, Qt::RightButton,
            Qt::RightButton | Qt::ExtraButton24, Qt::NoModifier);
    // The handler sees the press before the menu is filled, so what it changes is in place for the
    // fillers. Its result does not decide whether the menu opens.
    onMousePress(&press);
    return showContextMenu(globalPos);
}

void CreatorTool::populateContextMenu_commonEdit(QMenu *menu, const QPointF &scenePos)
{
    // Worked out once per menu, which is enough because each opening builds a new one.
    const bool hasSelection = d->view && d->view->scene() && !d->view->scene()->selectedItems().isEmpty();

    QAction *copy = menu->addAction(
            QIcon(QStringLiteral(":/toolbar/icns/copy.svg")), tr("Copy"), this, &CreatorTool::copyActionTriggered);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelection);

    QAction *cut = menu->addAction(
            QIcon(QStringLiteral(":/toolbar/icns/cut.svg")), tr("Cut"), this, &CreatorTool::cutActionTriggered);
    cut->setShortcut(QKeySequence::Cut);
    cut->setEnabled(hasSelection);

    // The position is captured by value, since it has to outlive this call until the entry is
    // chosen.
    QAction *paste = menu->addAction(QIcon(QStringLiteral(":/toolbar/icns/paste.svg")), tr("Paste"), this,
            [this, scenePos] { Q_EMIT pasteActionTriggered(scenePos); });
    paste->setShortcut(QKeySequence::Paste);
    // Looks at the clipboard's text alone: one that holds just an image leaves the entry disabled.
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());

    QMenu *viewMenu = menu->addMenu(tr("View"));
    // Owned by the submenu, so that these actions, and their connections to the settings, end with
    // each menu.
    viewMenu->addAction(EditorCore::createHelpLinesAction(viewMenu));
    viewMenu->addAction(EditorCore::createSnapToGridAction(viewMenu));
}

void CreatorTool::populateContextMenu_propertiesDialog(QMenu *menu)
{
    QGraphicsScene *scene = d->view ? d->view->scene() : nullptr;
    const QList<QGraphicsItem *> selected = scene ? scene->selectedItems() : QList<QGraphicsItem *>();
    if (selected.isEmpty()) {
        return;
    }
    // A plain graphics item gives null from toGraphicsObject(), which qobject_cast passes on; such
    // an item adds no entry. Of several selected items the first one alone is looked at.
    auto item = qobject_cast<VEInteractiveObject *>(selected.constFirst()->toGraphicsObject());
    if (!item) {
        return;
    }

    // Guarded: the item may go while the menu is open.
    if (auto connection = qobject_cast<VEConnectionGraphicsItem *>(item)) {
        menu->addSeparator();
        const QPointer<VEConnectionGraphicsItem> guarded(connection);
        menu->addAction(tr("Re-create path"), this, [guarded] {
            if (guarded) {
                guarded->doLayout();
                guarded->updateEntity();
            }
        });
        // A connection gets the path entry in place of Properties, not in addition to it.
        return;
    }
    menu->addSeparator();
    const QPointer<VEInteractiveObject> guarded(item);
    menu->addAction(tr("Properties"), this, [this, guarded] {
        // The entity is looked up when the entry is chosen, not when the menu is built, and just
        // its id leaves the tool.
        if (guarded && guarded->entity()) {
            Q_EMIT propertyEditorRequest(guarded->entity()->id());
        }
    });
}

GraphicsViewBase *CreatorTool::view() const
{
    return d->view;
}

QGraphicsItem *CreatorTool::previewItem() const
{
    return d->previewItem;
}

// Takes ownership of the item and deletes the one held before; null deletes without a replacement.
void CreatorTool::setPreviewItem(QGraphicsItem *item)
{
    CreatorToolPrivate::adopt(d->previewItem, d->previewMarker, item);
}

QGraphicsItem *CreatorTool::substitutePreviewItem() const
{
    return d->substitutePreviewItem;
}

// Replacing a substitute deletes the old one without showing the diagram item it stood for; that
// step belongs to clearPreviewItem().
void CreatorTool::setSubstitutePreviewItem(QGraphicsItem *item)
{
    CreatorToolPrivate::adopt(d->substitutePreviewItem, d->substituteMarker, item);
}

QList<QPointF> &CreatorTool::previewPoints()
{
    return d->previewPoints;
}

void CreatorTool::markItem(VEInteractiveObject *item)
{
    // An item marked repeatedly, as can happen on successive mouse moves, is kept once and
    // highlighted once.
    if (item && !d->markedItems.contains(item)) {
        d->markedItems.append(item);
    }
}

} // namespace ui
} // namespace shared
