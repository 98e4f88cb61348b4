/*
 * Checks the parts an editor gets from EditorCore: its actions, tool bar, mini map, undoable URLs,
 * dialogs and shared settings, along with two small widgets. Most tests run in this process on a
 * TestEditor, which supplies a document, an undo stack and a view. The settings cases need a fresh
 * home each, so settingActions() runs every case in a child process and passes the case name. In
 * the child, main() leads to runChildCase(), which reports through its exit code, with 0 for
 * success.
 */
#include "childprocess.h"
#include "editorframe/actionsbar.h"
#include "editorframe/breadcrumbwidget.h"
#include "editorframe/editorcore.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/vemodel.h"
#include "filecontent.h"
#include "modalanswer.h"
#include "scene/minimap.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <functional>

using shared::EditorCore;
using shared::SettingsManager;

namespace {

// Answers the questions the core asks through virtual functions. The accessors lend plain pointers
// while the members keep ownership. They are public so that a test can push commands or take the
// view away. Without a document, document() returns null.
class TestEditor : public EditorCore
{
public:
    explicit TestEditor(bool withDocument = true)
    {
        if (withDocument) {
            m_document = std::make_unique<shared::VEModel>();
        }
    }
    shared::DataModel *document() const override { return m_document.get(); }
    QGraphicsView *graphicsView() const override { return m_view.get(); }
    QUndoStack *undoStack() const override { return m_stack.get(); }

    std::unique_ptr<shared::VEModel> m_document;
    std::unique_ptr<QUndoStack> m_stack = std::make_unique<QUndoStack>();
    std::unique_ptr<QGraphicsView> m_view = std::make_unique<QGraphicsView>();
};

// Has a text but no effect on undo or redo. It also keeps the default id of QUndoCommand, which
// means it does not merge with its neighbours, and urls() builds on that.
class NamedCommand : public QUndoCommand
{
public:
    explicit NamedCommand(const QString &text) { setText(text); }
};

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Has to be a slot, because QDesktopServices calls the handler by its name, "openUrl".
    void openUrl(const QUrl &url) { urls << url; }
};

using ActionAccessor = std::function<QAction *(EditorCore &)>;
using UrlSetter = std::function<void(EditorCore &, const QUrl &)>;
using UrlGetter = std::function<QUrl(const EditorCore &)>;

// Child cases: each settings case needs a process of its own, with a home of its own.
int runChildCase(const QStringList &arguments);

} // namespace

// Lets std::function values travel in test data columns. The macro has to stand outside any
// namespace, which is why the unnamed one is closed before it and opened again further down.
Q_DECLARE_METATYPE(ActionAccessor)
Q_DECLARE_METATYPE(UrlSetter)
Q_DECLARE_METATYPE(UrlGetter)

class tst_EditorCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actions_data();
    void actions();
    void undoActionFollowsStack();
    void mainToolBar();
    void minimapAction();
    void miniMap();
    void miniMapStartsHidden();
    void urls_data();
    void urls();
    void urlWithoutChange_data();
    void urlWithoutChange();
    void requirementsProperty();
    void help();
    void about();
    void buildConstants();
    void settingActions_data();
    void settingActions();
    void actionsBar();
    void breadcrumb();

private:
    QTemporaryDir m_home;
};

// Each row holds a pointer to the member function that returns the action, so one test body can
// serve all of them.
void tst_EditorCore::actions_data()
{
    QTest::addColumn<ActionAccessor>("accessor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("hasIcon");

    QTest::newRow("new") << ActionAccessor(&EditorCore::actionNewFile) << QStringLiteral("&New file")
                         << QKeySequence(QKeySequence::New) << true;
    QTest::newRow("open") << ActionAccessor(&EditorCore::actionOpenFile) << QStringLiteral("&Open file...")
                          << QKeySequence(QKeySequence::Open) << true;
    QTest::newRow("save") << ActionAccessor(&EditorCore::actionSaveFile) << QStringLiteral("&Save file")
                          << QKeySequence(QKeySequence::Save) << true;
    // No theme here and no fallback: no icon.
    QTest::newRow("save as") << ActionAccessor(&EditorCore::actionSaveFileAs) << QStringLiteral("Save file &as...")
                             << QKeySequence(QKeySequence::SaveAs) << false;
    QTest::newRow("quit") << ActionAccessor(&EditorCore::actionQuit) << QStringLiteral("&Quit")
                          << QKeySequence(QKeySequence::Quit) << false;
    QTest::newRow("undo") << ActionAccessor(&EditorCore::actionUndo) << QStringLiteral("Undo")
                          << QKeySequence(QKeySequence::Undo) << true;
    QTest::newRow("redo") << ActionAccessor(&EditorCore::actionRedo) << QStringLiteral("Redo")
                          << QKeySequence(QKeySequence::Redo) << true;
    QTest::newRow("mini map") << ActionAccessor(&EditorCore::actionToggleMinimap) << QStringLiteral("&Mini map")
                              << QKeySequence() << true;
}

void tst_EditorCore::actions()
{
    QFETCH(ActionAccessor, accessor);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, hasIcon);

    TestEditor editor;
    QAction *action = accessor(editor);
    QVERIFY(action);
    // The second call must return the same action. Menus and tool bars that ask for it separately
    // then share one state.
    QCOMPARE(accessor(editor), action);
    // The editor is the parent, so the action is deleted together with it.
    QCOMPARE(action->parent(), &editor);
    QCOMPARE(action->text(), text);
    QVERIFY2(action->shortcut() == shortcut, qPrintable(action->shortcut().toString()));
    // The fallback drawings load: the SVG image plugin is there.
    QCOMPARE(!action->icon().pixmap(22, 22).isNull(), hasIcon);

    // Creating and destroying a second editor must leave this one's action alone, which shows that
    // actions belong to one editor and are not shared.
    QPointer<QAction> guard(action);
    {
        TestEditor other;
    }
    QVERIFY(guard);
}

// Follows one command through the stack. Pushing it enables undo and adds its text there, while
// redo still has nothing to name. Triggering undo takes the index from 1 to 0, and the text moves
// over to redo.
void tst_EditorCore::undoActionFollowsStack()
{
    TestEditor editor;
    QAction *undo = editor.actionUndo();
    QVERIFY(!undo->isEnabled());
    editor.m_stack->push(new NamedCommand(QStringLiteral("Move Function")));
    QCOMPARE(undo->text(), QStringLiteral("Undo Move Function"));
    QVERIFY(undo->isEnabled());
    QCOMPARE(editor.actionRedo()->text(), QStringLiteral("Redo"));
    undo->trigger();
    QCOMPARE(editor.m_stack->index(), 0);
    QCOMPARE(editor.actionRedo()->text(), QStringLiteral("Redo Move Function"));
}

void tst_EditorCore::mainToolBar()
{
    TestEditor editor;
    QPointer<QToolBar> toolBar = editor.mainToolBar();
    QCOMPARE(toolBar->objectName(), QStringLiteral("mainToolBar"));
    QCOMPARE(toolBar->parent(), nullptr);
    const QList<QAction *> entries = toolBar->actions();
    // The separator is an action too: New, Open, Save, separator, Undo and Redo make six.
    QCOMPARE(entries.size(), 6);
    QCOMPARE(entries.at(0), editor.actionNewFile());
    QCOMPARE(entries.at(1), editor.actionOpenFile());
    QCOMPARE(entries.at(2), editor.actionSaveFile());
    QVERIFY(entries.at(3)->isSeparator());
    QCOMPARE(entries.at(4), editor.actionUndo());
    QCOMPARE(entries.at(5), editor.actionRedo());
    QCOMPARE(editor.mainToolBar(), toolBar.data());

    // The bar has no parent and anybody may delete it. The core must notice that and build a new
    // one on the next call instead of returning a dead pointer.
    delete toolBar.data();
    QToolBar *rebuilt = editor.mainToolBar();
    QVERIFY(rebuilt);
    QCOMPARE(rebuilt->actions().size(), 6);

    // The core leaves the tool bar to whoever placed it.
    QPointer<QToolBar> placed = rebuilt;
    {
        TestEditor other;
        // This bar comes from an editor that ends with the block, so it must outlive the core that
        // made it.
        placed = other.mainToolBar();
    }
    QVERIFY(placed);
    // Neither bar has a parent, so the test has to delete both.
    delete placed.data();
    delete rebuilt;
}

void tst_EditorCore::minimapAction()
{
    TestEditor editor;
    QVERIFY(editor.actionToggleMinimap()->isCheckable());
    QVERIFY(editor.actionToggleMinimap()->isChecked());
}

void tst_EditorCore::miniMap()
{
    // Held by pointer so that the editor can be destroyed before the test ends, while the view
    // lives on.
    auto editor = std::make_unique<TestEditor>();
    QGraphicsScene scene;
    editor->graphicsView()->setScene(&scene);
    // The map is made on the first call and returned again on later ones. It is a child of the
    // view, so deleting the view deletes it too.
    QPointer<shared::ui::MiniMap> map = editor->minimapView();
    QVERIFY(map);
    QCOMPARE(editor->minimapView(), map.data());
    QCOMPARE(map->parentWidget(), editor->graphicsView());
    QVERIFY(!map->isHidden());

    // The action shows and hides the map, and the map's announcements reach the action.
    editor->actionToggleMinimap()->setChecked(false);
    QVERIFY(map->isHidden());
    editor->actionToggleMinimap()->setChecked(true);
    QVERIFY(!map->isHidden());
    // Emitted by hand to test the way back, from the map to the action. The map's own visibility
    // plays no part in this step.
    Q_EMIT map->visibilityChanged(false);
    QVERIFY(!editor->actionToggleMinimap()->isChecked());

    // A new map leaves the earlier one in place; the view, not the core, owns both.
    editor->setupMiniMap();
    QVERIFY(editor->minimapView() != map.data());
    QVERIFY(map);
    // The view is moved out of the editor first. Otherwise it would be destroyed with the editor
    // and take both maps along, and the last check could not tell who owns them.
    const std::unique_ptr<QGraphicsView> view = std::move(editor->m_view);
    editor.reset();
    QVERIFY(map);
}

// The action is switched off before any map exists, so setupMiniMap() has to read its state and
// cannot rely on a later signal.
void tst_EditorCore::miniMapStartsHidden()
{
    TestEditor editor;
    editor.actionToggleMinimap()->setChecked(false);
    editor.setupMiniMap();
    QVERIFY(editor.minimapView()->isHidden());
}

// The same test runs for both URLs. The signal travels as the text made by SIGNAL(), since that is
// a form QSignalSpy accepts.
void tst_EditorCore::urls_data()
{
    QTest::addColumn<UrlSetter>("set");
    QTest::addColumn<UrlGetter>("get");
    QTest::addColumn<QByteArray>("changedSignal");

    QTest::newRow("requirements") << UrlSetter(&EditorCore::setRequirementsURL)
                                  << UrlGetter(&EditorCore::requirementsURL)
                                  << QByteArray(SIGNAL(requirementsURLChanged(QUrl)));
    QTest::newRow("reviews") << UrlSetter(&EditorCore::setReviewsURL) << UrlGetter(&EditorCore::reviewsURL)
                             << QByteArray(SIGNAL(reviewsURLChanged(QUrl)));
}

// Checks that a new URL goes through the undo stack and that the signals come in a fixed order:
// first the changed signal of the URL, then editedExternally.
void tst_EditorCore::urls()
{
    QFETCH(UrlSetter, set);
    QFETCH(UrlGetter, get);
    QFETCH(QByteArray, changedSignal);

    TestEditor editor;
    const QUrl first(QStringLiteral("https://gitlab.example/group/project/-/issues"));
    const QUrl second(QStringLiteral("https://gitlab.example/other/project"));
    set(editor, first);
    QCOMPARE(editor.m_stack->count(), 1);
    // Consecutive URL commands merge: another command in between keeps them apart.
    editor.m_stack->push(new NamedCommand(QStringLiteral("Move")));

    QStringList order;
    QSignalSpy changed(&editor, changedSignal.constData());
    connect(&editor, &EditorCore::editedExternally, this, [&](EditorCore *core) {
        QCOMPARE(core, &editor);
        // Notes how often the URL signal had been seen when editedExternally arrived. "1" proves
        // that the URL signal came first; the other order would give "0".
        order << QStringLiteral("edited after %1 change(s)").arg(changed.size());
    });

    set(editor, second);
    // First URL, named command, second URL: three commands. Without the one in between, the two
    // URL commands would merge, and undo() could not stop at the first URL.
    QCOMPARE(editor.m_stack->count(), 3);
    QCOMPARE(get(editor), second);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toUrl(), second);
    QCOMPARE(order, QStringList { QStringLiteral("edited after 1 change(s)") });

    editor.m_stack->undo();
    QCOMPARE(get(editor), first);
}

// Three reasons for a setter to do nothing: no document to store the URL in, a URL equal to the
// stored one, and an invalid one. The last is invalid because its bracket is never closed.
void tst_EditorCore::urlWithoutChange_data()
{
    QTest::addColumn<bool>("withDocument");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("no document") << false << QUrl(QStringLiteral("https://gitlab.example/a"));
    QTest::newRow("equal to the current one") << true << QUrl(QStringLiteral("https://gitlab.example/current"));
    QTest::newRow("not a valid address") << true << QUrl(QStringLiteral("http://[::1"));
}

void tst_EditorCore::urlWithoutChange()
{
    QFETCH(bool, withDocument);
    QFETCH(QUrl, url);

    TestEditor editor(withDocument);
    if (withDocument) {
        editor.setRequirementsURL(QUrl(QStringLiteral("https://gitlab.example/current")));
        editor.setReviewsURL(QUrl(QStringLiteral("https://gitlab.example/current")));
    }
    // Setting the starting URLs has already put commands on the stack, so the test compares with
    // this count and not with zero.
    const int commands = editor.m_stack->count();
    QSignalSpy requirements(&editor, &EditorCore::requirementsURLChanged);
    QSignalSpy reviews(&editor, &EditorCore::reviewsURLChanged);
    QSignalSpy edited(&editor, &EditorCore::editedExternally);

    editor.setRequirementsURL(url);
    editor.setReviewsURL(url);
    QCOMPARE(editor.m_stack->count(), commands);
    QCOMPARE(requirements.size() + reviews.size() + edited.size(), 0);
    // Without a document the getters must still answer, with an empty URL.
    if (!withDocument) {
        QCOMPARE(editor.requirementsURL(), QUrl());
        QCOMPARE(editor.reviewsURL(), QUrl());
    }
}

// Goes through the meta-object by name. setProperty() returns false for a property that the class
// does not declare, so this also guards the declaration. The value must reach the document itself.
void tst_EditorCore::requirementsProperty()
{
    TestEditor editor;
    const QUrl url(QStringLiteral("https://gitlab.example/requirements"));
    QVERIFY(editor.setProperty("requirementsURL", url));
    QCOMPARE(editor.property("requirementsURL").toUrl(), url);
    QCOMPARE(editor.document()->requirementsURL(), url);
}

void tst_EditorCore::help()
{
    UrlCatcher catcher;
    // Only https addresses are caught, so the help page has to use that scheme to be seen here.
    // The handler applies to the whole process and the catcher is a local object, which is why the
    // handler is removed again before any check can leave the function.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "openUrl");
    TestEditor editor;
    editor.showHelp();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, QList<QUrl> { editor.helpPage() });
    QVERIFY(editor.helpPage().isValid());
}

void tst_EditorCore::about()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
    TestEditor editor;
    QStringList seen;
    // Set up before the dialog opens, because its texts are compared as soon as showAboutDialog()
    // returns.
    testsupport::closeNextMessageBox(&editor, &seen);
    editor.showAboutDialog();
    QCOMPARE(seen, QStringList { QStringLiteral("About: Velmora Editor 2.1 @") + shared::velmoraGitHash });
}

// The version is written out here, so it has to be changed together with the build's version. The
// combined text reads "0.1.0 - githash: #" followed by the hash.
void tst_EditorCore::buildConstants()
{
    QCOMPARE(shared::velmoraVersion, QStringLiteral("0.1.0"));
    QVERIFY(!shared::velmoraGitHash.isEmpty());
    QCOMPARE(shared::velmoraVersionAndGit,
            shared::velmoraVersion + QStringLiteral(" - githash: #") + shared::velmoraGitHash);
}

// The strings must match the names that runChildCase() compares. An unknown one makes the child
// return 100, which fails the row.
void tst_EditorCore::settingActions_data()
{
    QTest::addColumn<QString>("childCase");
    QTest::newRow("absent key checks both") << QStringLiteral("absent");
    QTest::newRow("triggering writes and syncs, others follow") << QStringLiteral("trigger");
    QTest::newRow("announced change followed without writing") << QStringLiteral("announced");
    QTest::newRow("stored texts") << QStringLiteral("stored");
}

// The home is new for each row, so no case sees settings written by another one, and none touches
// the settings of the user.
void tst_EditorCore::settingActions()
{
    QFETCH(QString, childCase);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const testsupport::ChildResult child = testsupport::runChild(home.path(), { childCase });
    // Asked first, because an exit code says nothing about a child that did not start. The child's
    // own messages are passed on, since they name the check that failed.
    QVERIFY2(child.started, qPrintable(child.err));
    QVERIFY2(child.exitCode == 0, qPrintable(child.out + child.err));
}

void tst_EditorCore::actionsBar()
{
    shared::ActionsBar bar;
    QAction open(QStringLiteral("Open"));
    QAction save(QStringLiteral("Save"));
    bar.addAction(&open);
    bar.addSeparator();
    bar.addAction(&save);

    auto layout = qobject_cast<QVBoxLayout *>(bar.layout());
    QCOMPARE(layout->contentsMargins(), QMargins());
    // Two buttons, the line between them and the stretch at the end.
    QCOMPARE(layout->count(), 4);
    auto first = qobject_cast<QToolButton *>(layout->itemAt(0)->widget());
    auto line = qobject_cast<QFrame *>(layout->itemAt(1)->widget());
    auto second = qobject_cast<QToolButton *>(layout->itemAt(2)->widget());
    QVERIFY(first && line && second);
    QCOMPARE(first->defaultAction(), &open);
    QCOMPARE(second->defaultAction(), &save);
    QCOMPARE(line->frameShape(), QFrame::HLine);
    QVERIFY(first->autoRaise());
    QCOMPARE(first->focusPolicy(), Qt::NoFocus);
    QCOMPARE(first->iconSize(), QSize(22, 22));
    QVERIFY(layout->itemAt(3)->spacerItem());
    QCOMPARE(layout->stretch(3), 1);

    // A removed action keeps its button.
    bar.removeAction(&open);
    QCOMPARE(layout->count(), 4);

    // The bar is made much taller than its two buttons. The spare height has to go to the stretch
    // at the end, so the first button stays at the top and the second ends in the upper half.
    bar.resize(60, 200);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(first->y(), 0);
    QVERIFY(second->geometry().bottom() < 100);
}

void tst_EditorCore::breadcrumb()
{
    shared::BreadcrumbWidget breadcrumb;
    QSignalSpy clicked(&breadcrumb, &shared::BreadcrumbWidget::levelClicked);
    // Emitted by hand in place of a click on a link. The link's text must arrive unchanged as the
    // level.
    Q_EMIT breadcrumb.linkActivated(QStringLiteral("system/function"));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("system/function"));
}

namespace {

// Reads the file on disk and not the values QSettings holds in memory, so a check on this text
// also proves that the change was written out.
QString settingsText()
{
    return testsupport::readText(SettingsManager::instance()->storage()->fileName());
}

// Stands in for the Qt Test macros, as no test is running in the child. A failed check prints the
// condition and the settings file, then returns 1 from the enclosing function, so it can be used
// only where an int is returned. The do-while wrapper makes it a single statement that takes a
// semicolon.
#define CHILD_CHECK(condition)                                                                                         \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            qCritical("Failed: %s (line %d); settings: %s", #condition, __LINE__, qPrintable(settingsText()));         \
            return 1;                                                                                                  \
        }                                                                                                              \
    } while (false)

// Runs one settings case and returns the exit code of the child: 0 when every check held, 1 from
// the first check that failed, 100 when no case has the given name.
int runChildCase(const QStringList &arguments)
{
    const QString childCase = arguments.value(0);
    QSettings *settings = SettingsManager::instance()->storage();
    // Parent of the actions created below, so they are deleted when the function returns.
    QObject owner;

    if (childCase == QLatin1String("absent")) {
        // Makes sure the home is fresh, since the case is about a key that has never been written.
        // Both actions must then start checked.
        CHILD_CHECK(!settings->contains(QStringLiteral("Common/SnapToGrid")));
        QAction *snap = EditorCore::createSnapToGridAction(&owner);
        QAction *helpLines = EditorCore::createHelpLinesAction(&owner);
        CHILD_CHECK(snap->parent() == &owner && snap->isCheckable() && snap->isChecked());
        CHILD_CHECK(snap->text() == QLatin1String("Snap To Grid"));
        CHILD_CHECK(helpLines->text() == QLatin1String("Helplines While Moving") && helpLines->isChecked());
        CHILD_CHECK(!snap->icon().pixmap(22, 22).isNull() && !helpLines->icon().pixmap(22, 22).isNull());
        // Reading writes nothing.
        CHILD_CHECK(!QFile::exists(settings->fileName()) || !settingsText().contains(QLatin1String("SnapToGrid")));
        return 0;
    }
    if (childCase == QLatin1String("trigger")) {
        QAction *earlier = EditorCore::createSnapToGridAction(&owner);
        QAction *helpLines = EditorCore::createHelpLinesAction(&owner);
        // Three actions on two keys: this one shares its key with the first, so those two must
        // move together while the help lines stay as they are.
        QAction *snap = EditorCore::createSnapToGridAction(&owner);
        QSignalSpy announced(SettingsManager::instance(), &SettingsManager::settingChanged);
        // A missing key counts as on, so the first trigger switches the setting to false.
        snap->trigger();
        CHILD_CHECK(!snap->isChecked() && !earlier->isChecked() && helpLines->isChecked());
        CHILD_CHECK(settingsText().contains(QLatin1String("SnapToGrid=false")));
        // Two actions show the new value, but it is announced only once: the one that follows must
        // not announce it again.
        CHILD_CHECK(announced.size() == 1);
        CHILD_CHECK(announced.at(0).at(0).toString() == QLatin1String("Common/SnapToGrid"));
        // The same in the other direction, to show that neither of the two actions is the leading
        // one.
        earlier->trigger();
        CHILD_CHECK(snap->isChecked() && settingsText().contains(QLatin1String("SnapToGrid=true")));
        return 0;
    }
    if (childCase == QLatin1String("announced")) {
        QAction *helpLines = EditorCore::createHelpLinesAction(&owner);
        // Plays the part of another writer: it stores the value, writes the file and then
        // announces the change. The action has to follow the announcement.
        settings->setValue(QStringLiteral("Common/ShowHelpLines"), false);
        settings->sync();
        Q_EMIT SettingsManager::instance()->settingChanged(QStringLiteral("Common/ShowHelpLines"), false);
        CHILD_CHECK(!helpLines->isChecked());
        // Followed, not written back: the file keeps what the other writer left.
        Q_EMIT SettingsManager::instance()->settingChanged(QStringLiteral("Common/ShowHelpLines"), true);
        // The action is now on while the file still says false. Only an action that follows
        // without writing leaves the two apart like this.
        CHILD_CHECK(helpLines->isChecked());
        CHILD_CHECK(settingsText().contains(QLatin1String("ShowHelpLines=false")));
        // Another key changes nothing.
        Q_EMIT SettingsManager::instance()->settingChanged(QStringLiteral("Common/SnapToGrid"), false);
        CHILD_CHECK(helpLines->isChecked());
        return 0;
    }
    if (childCase == QLatin1String("stored")) {
        // A value can come back as text or as a bool, so both forms are tried. "maybe" shows the
        // difference to a missing key: a stored text that is neither true nor false gives false,
        // while a missing key gives true.
        const QList<std::pair<QVariant, bool>> cases { { QStringLiteral("false"), false },
            { QStringLiteral("true"), true }, { QStringLiteral("maybe"), false }, { true, true } };
        for (const auto &stored : cases) {
            settings->setValue(QStringLiteral("Common/SnapToGrid"), stored.first);
            // Storing a value this way announces nothing, so each pass creates a new action, which
            // reads the value when it is made.
            CHILD_CHECK(EditorCore::createSnapToGridAction(&owner)->isChecked() == stored.second);
        }
        return 0;
    }
    return 100;
}

} // namespace

// Takes the place of QTEST_MAIN because the program has two roles: it runs the tests, or a single
// child case when started for one. QApplication is needed since widgets and icons are used.
int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_EditorCore, QApplication>(argc, argv, &runChildCase);
}

#include "tst_editorcore.moc"
