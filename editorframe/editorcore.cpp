/*
 * Provides the parts that an editor's main window is assembled from: file, undo and redo actions,
 * a toolbar, a mini map, help and about, and the document's two web addresses. Actions, toolbar
 * and map are made when first asked for and then reused, so menus and toolbar share the same
 * action objects. Address changes go through the undo stack as commands and are announced by
 * signals afterwards. The two setting actions are independent of a core object: each is created
 * for a given parent and kept in step with the settings manager.
 */
#include "editorframe/editorcore.h"

#include "commands/cmdsetrequirementsurl.h"
#include "commands/cmdsetreviewsurl.h"
#include "entitycore/datamodel.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/sharedlibrary.h"
#include "scene/gesturestate.h"
#include "scene/minimap.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QToolBar>
#include <QUndoStack>

#ifndef VELMORA_VERSION
#error "The build sets VELMORA_VERSION"
#endif
#ifndef VELMORA_GIT_HASH
#error "The build sets VELMORA_GIT_HASH"
#endif

namespace shared {

const QString velmoraVersion = QStringLiteral(VELMORA_VERSION);
const QString velmoraGitHash = QStringLiteral(VELMORA_GIT_HASH);
// Joined from adjacent literals at compile time, so both macros must be quoted strings: "1.2" and
// "abc" give "1.2 - githash: #abc".
const QString velmoraVersionAndGit = QStringLiteral(VELMORA_VERSION " - githash: #" VELMORA_GIT_HASH);

namespace {

// The toolchain's online wiki; an override of helpPage() may point elsewhere.
const char kHelpPageUrl[] = "https://wiki.korvo.example/";

// The fallback is a resource path used when the desktop theme lacks the name; with a null fallback
// the icon is then empty.
QIcon themeIcon(const char *name, const char *fallback)
{
    return QIcon::fromTheme(QLatin1String(name), fallback ? QIcon(QLatin1String(fallback)) : QIcon());
}

// An absent key reads as on; a text other than "true" or "1" as off.
bool readFlag(SettingsManager::Common key)
{
    const QVariant value = SettingsManager::instance()->storage()->value(SettingsManager::keyText(key));
    if (!value.isValid()) {
        return true;
    }
    // A settings file in text form gives a stored flag back as a string, so both types have to be
    // understood. " TRUE " and "1" read as on, "0" and "yes" as off.
    if (value.userType() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// Makes a checkable action bound to one setting in both directions. The action is the context
// object of both connections, so they end when it is deleted and the settings manager never calls
// a dead action.
QAction *createSettingAction(QObject *parent, const QString &text, const char *icon, SettingsManager::Common key)
{
    auto action = new QAction(QIcon(QLatin1String(icon)), text, parent);
    action->setCheckable(true);
    action->setChecked(readFlag(key));

    const QString keyText = SettingsManager::keyText(key);
    QObject::connect(SettingsManager::instance(), &SettingsManager::settingChanged, action,
            [action, keyText](const QString &changedKey, const QVariant &value) {
                // The signal covers all settings and names the changed one by its text, hence the
                // comparison with the text form of the key.
                if (changedKey == keyText) {
                    action->setChecked(value.toBool());
                }
            });
    // Uses triggered, not toggled: setChecked() in the handler above does not emit triggered, so a
    // change that came from the settings is not stored again.
    QObject::connect(
            action, &QAction::triggered, action, [action, key] { SettingsManager::store(key, action->isChecked()); });
    return action;
}

} // namespace

class EditorCorePrivate
{
public:
    // Becomes null when its window deletes the toolbar; mainToolBar() then builds a new one around
    // the same actions.
    QPointer<QToolBar> toolBar; // not owned
    // Goes to null with the view, after which minimapView() makes another map.
    QPointer<ui::MiniMap> miniMap; // a child of the view it follows
    // All children of the core.
    QAction *newFile = nullptr;
    QAction *openFile = nullptr;
    QAction *saveFile = nullptr;
    QAction *saveFileAs = nullptr;
    QAction *quit = nullptr;
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    QAction *toggleMinimap = nullptr;
};

EditorCore::EditorCore(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<EditorCorePrivate>())
{
    // The fallback icons live in the entity core's resources.
    initSharedLibrary();
}

EditorCore::~EditorCore() = default;

// The toolbar is created without a parent. Whoever places it in a window gives it an owner.
QToolBar *EditorCore::mainToolBar()
{
    if (d->toolBar) {
        return d->toolBar;
    }
    d->toolBar = new QToolBar;
    d->toolBar->addAction(actionNewFile());
    d->toolBar->addAction(actionOpenFile());
    d->toolBar->addAction(actionSaveFile());
    d->toolBar->addSeparator();
    d->toolBar->addAction(actionUndo());
    d->toolBar->addAction(actionRedo());
    // QMainWindow saves and restores toolbar positions by object name, so changing this text would
    // lose saved layouts.
    d->toolBar->setObjectName(QStringLiteral("mainToolBar"));
    return d->toolBar;
}

void EditorCore::setRequirementsURL(const QUrl &url)
{
    // An address that can't be one would only be dropped by the document.
    if (url == requirementsURL() || !document() || (!url.isEmpty() && !url.isValid())) {
        return;
    }
    // push() runs the command at once, so the signal below, which reads the address back, carries
    // what the document holds and not merely what was asked for.
    undoStack()->push(new cmd::CmdSetRequirementsUrl(document(), url, nullptr));
    Q_EMIT requirementsURLChanged(requirementsURL());
    Q_EMIT editedExternally(this);
}

QUrl EditorCore::requirementsURL() const
{
    return document() ? document()->requirementsURL() : QUrl();
}

void EditorCore::setReviewsURL(const QUrl &url)
{
    // As for the requirements address: an empty one is accepted and clears the value, while an
    // unchanged or malformed one leaves no step on the undo stack.
    if (url == reviewsURL() || !document() || (!url.isEmpty() && !url.isValid())) {
        return;
    }
    undoStack()->push(new cmd::CmdSetReviewsUrl(document(), url, nullptr));
    Q_EMIT reviewsURLChanged(reviewsURL());
    Q_EMIT editedExternally(this);
}

QUrl EditorCore::reviewsURL() const
{
    return document() ? document()->reviewsURL() : QUrl();
}

QUrl EditorCore::helpPage() const
{
    return QUrl(QLatin1String(kHelpPageUrl));
}

// Like the other getters below, returns the same action on each call. Nothing is connected to it
// here; what it does is up to the code that asks for it.
QAction *EditorCore::actionNewFile()
{
    if (!d->newFile) {
        d->newFile =
                new QAction(themeIcon("document-new", ":/sharedresources/icons/newfile.svg"), tr("&New file"), this);
        d->newFile->setShortcut(QKeySequence::New);
    }
    return d->newFile;
}

QAction *EditorCore::actionOpenFile()
{
    if (!d->openFile) {
        d->openFile =
                new QAction(themeIcon("document-open", ":/sharedresources/icons/open.svg"), tr("&Open file..."), this);
        d->openFile->setShortcut(QKeySequence::Open);
    }
    return d->openFile;
}

QAction *EditorCore::actionSaveFile()
{
    if (!d->saveFile) {
        d->saveFile =
                new QAction(themeIcon("document-save", ":/sharedresources/icons/save.svg"), tr("&Save file"), this);
        d->saveFile->setShortcut(QKeySequence::Save);
    }
    return d->saveFile;
}

QAction *EditorCore::actionSaveFileAs()
{
    if (!d->saveFileAs) {
        // Has no fallback icon, so it shows none where the theme lacks one.
        d->saveFileAs = new QAction(themeIcon("document-save-as", nullptr), tr("Save file &as..."), this);
        d->saveFileAs->setShortcut(QKeySequence::SaveAs);
    }
    return d->saveFileAs;
}

QAction *EditorCore::actionQuit()
{
    if (!d->quit) {
        d->quit = new QAction(tr("&Quit"), this);
        d->quit->setShortcut(QKeySequence::Quit);
    }
    return d->quit;
}

// The action is bound to the stack that undoStack() returns on the first call, so that stack must
// exist by then; a different one returned later would not be followed.
QAction *EditorCore::actionUndo()
{
    if (!d->undo) {
        // The stack keeps its text and enabled state up to date. Qt 5's stack sets no shortcut.
        d->undo = undoStack()->createUndoAction(this, QString());
        // A shortcut that the stack has set itself is kept. setShortcuts() takes all of the
        // platform's key bindings for undo, where setShortcut() would take just the first.
        if (d->undo->shortcut().isEmpty()) {
            d->undo->setShortcuts(QKeySequence::Undo);
        }
        d->undo->setIcon(themeIcon("edit-undo", ":/sharedresources/icons/undo.svg"));
        ui::GestureState::holdDuringGestures(d->undo, undoStack(), false);
    }
    return d->undo;
}

QAction *EditorCore::actionRedo()
{
    if (!d->redo) {
        d->redo = undoStack()->createRedoAction(this, QString());
        if (d->redo->shortcut().isEmpty()) {
            d->redo->setShortcuts(QKeySequence::Redo);
        }
        d->redo->setIcon(themeIcon("edit-redo", ":/sharedresources/icons/redo.svg"));
        // The last argument is what distinguishes this call from the one for undo: true here,
        // false there.
        ui::GestureState::holdDuringGestures(d->redo, undoStack(), true);
    }
    return d->redo;
}

QAction *EditorCore::actionToggleMinimap()
{
    if (!d->toggleMinimap) {
        d->toggleMinimap =
                new QAction(QIcon(QStringLiteral(":/sharedresources/icons/minimap.svg")), tr("&Mini map"), this);
        d->toggleMinimap->setCheckable(true);
        // Set before anything is connected; a new map takes its initial visibility from this
        // state, so it starts out shown.
        d->toggleMinimap->setChecked(true);
    }
    return d->toggleMinimap;
}

void EditorCore::setupMiniMap()
{
    // A map made earlier stays where it is.
    d->miniMap = new ui::MiniMap;
    d->miniMap->setupSourceView(graphicsView());
    QAction *toggle = actionToggleMinimap();
    // Applied before the connections are made, so that the map's initial state does not feed back
    // into the action.
    d->miniMap->setVisible(toggle->isChecked());
    // The two connections form a circle that stops by itself: setChecked() emits toggled only when
    // the state really changes.
    connect(toggle, &QAction::toggled, d->miniMap, &QWidget::setVisible);
    connect(d->miniMap, &ui::MiniMap::visibilityChanged, toggle, &QAction::setChecked);
}

ui::MiniMap *EditorCore::minimapView() const
{
    if (!d->miniMap) {
        // Creating the map on demand changes the core, hence the cast; callers of this const
        // getter should expect a widget to appear on first use.
        const_cast<EditorCore *>(this)->setupMiniMap();
    }
    return d->miniMap;
}

// Each call makes a new action that the parent owns, so the context menu can ask for one every
// time it opens.
QAction *EditorCore::createHelpLinesAction(QObject *parent)
{
    return createSettingAction(parent, tr("Helplines While Moving"), ":/sharedresources/icons/helplinesmove.svg",
            SettingsManager::Common::ShowHelpLines);
}

QAction *EditorCore::createSnapToGridAction(QObject *parent)
{
    return createSettingAction(
            parent, tr("Snap To Grid"), ":/sharedresources/icons/griduse.svg", SettingsManager::Common::SnapToGrid);
}

void EditorCore::showHelp()
{
    QDesktopServices::openUrl(helpPage());
}

void EditorCore::showAboutDialog()
{
    // Without an active window the parent is null and the box stands alone. The call blocks until
    // it is closed.
    QMessageBox::information(QApplication::activeWindow(), tr("About"),
            tr("%1 %2 @%3")
                    .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(), velmoraGitHash),
            QMessageBox::Ok);
}

} // namespace shared
