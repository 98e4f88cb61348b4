#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QAction;
class QGraphicsView;
class QToolBar;
class QUndoStack;

namespace shared {

class DataModel;
class EditorCorePrivate;
namespace ui {
class MiniMap;
}

// Build constants: the project version, the short revision hash of the sources, and
// "<version> - githash: #<hash>".
extern const QString velmoraVersion;
extern const QString velmoraGitHash;
extern const QString velmoraVersionAndGit;

/*!
 * The base of a diagram editor's core: the standard file and edit actions, the main tool bar and
 * the document's requirements and reviews URLs, which it changes only through undo commands.
 * A concrete editor supplies the document, the view and the undo stack.
 */
class EditorCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl requirementsURL READ requirementsURL WRITE setRequirementsURL NOTIFY requirementsURLChanged)

public:
    explicit EditorCore(QObject *parent = nullptr);
    // Leaves the tool bar and the mini map alone: whoever placed them owns them.
    ~EditorCore() override;

    virtual shared::DataModel *document() const = 0;
    virtual QGraphicsView *graphicsView() const = 0;
    // Built on first use and again after it was destroyed; the caller that places it owns it.
    virtual QToolBar *mainToolBar();
    virtual QUndoStack *undoStack() const = 0;

    // Through an undo command on undoStack(); nothing without a document or for an equal URL.
    virtual void setRequirementsURL(const QUrl &url);
    virtual QUrl requirementsURL() const;
    virtual void setReviewsURL(const QUrl &url);
    virtual QUrl reviewsURL() const;

    virtual QUrl helpPage() const;

    // Made on first use, owned by the core.
    QAction *actionNewFile();
    QAction *actionOpenFile();
    QAction *actionSaveFile();
    QAction *actionSaveFileAs();
    QAction *actionQuit();
    QAction *actionUndo();
    QAction *actionRedo();
    QAction *actionToggleMinimap();

    // A new mini map bound to graphicsView(), shown as the mini map action says and following it;
    // the view owns the map. Call it once the view exists.
    void setupMiniMap();
    // The mini map, made first when there is none.
    shared::ui::MiniMap *minimapView() const;

    // New checkable actions owned by parent that follow a diagram setting and write it when
    // triggered.
    static QAction *createHelpLinesAction(QObject *parent);
    static QAction *createSnapToGridAction(QObject *parent);

public Q_SLOTS:
    void showHelp();
    void showAboutDialog();

Q_SIGNALS:
    void editedExternally(shared::EditorCore *core);
    void requirementsURLChanged(const QUrl &url);
    void reviewsURLChanged(const QUrl &url);

private:
    std::unique_ptr<EditorCorePrivate> const d;
};

} // namespace shared
