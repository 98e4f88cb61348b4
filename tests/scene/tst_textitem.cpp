/*
 * Drives an editable text item, and the name item that limits its characters, the way a user
 * would, then compares the resulting text with the signals and warnings it caused. Most editing
 * cases put the item in a small scene, start an edit, send key events through the scene and read
 * signal spies afterwards. Starting an edit gives the item the focus and selects the whole text,
 * so input replaces the old text unless the cursor is moved first. Return, keypad Enter and focus
 * loss keep the change, while Escape puts the earlier text back. The remaining cases work on an
 * item directly to check its size, painting, mouse signals, completion and selection limits.
 */
#include "warningcatcher.h"
#include "entitycore/documenttext.h"
#include "scene/nameitem.h"
#include "scene/textitem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using shared::ui::NameItem;
using shared::ui::TextItem;

namespace {

// An item in a scene, with the scene activated so that it takes focus and keys.
struct EditScene {
    // Pass a newly allocated item: the scene takes ownership of it and deletes it when this struct
    // goes.
    explicit EditScene(TextItem *textItem)
        : item(textItem)
    {
        scene.addItem(item);
        item->setEditable(true);
        // The starting text is set before any edit begins, so "old" is what Escape, an emptied
        // edit and undo have to come back to.
        item->setPlainText(QStringLiteral("old"));
    }

    // The press goes to the scene, which hands it to the item with the focus, so the item must be
    // in edit mode or focused first. No key release is sent.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&scene, &press);
    }
    void type(const QString &text)
    {
        // Steps through UTF-16 units, so a character outside the Basic Multilingual Plane would
        // arrive as two presses. Send such a character whole through key() instead.
        for (const QChar ch : text) {
            // Key code 0 matches no special key, so the event's text alone decides what is
            // inserted.
            key(0, Qt::NoModifier, QString(ch));
        }
    }
    // An edit that adds text at the end, ended with Return.
    void appendAndReturn(const QString &text)
    {
        item->enableEditMode();
        QTextCursor cursor = item->textCursor();
        // Moving without keeping the anchor drops the selection made on entering edit mode.
        // Without this step insertText() would replace the old text instead of adding to it.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        // textCursor() returns a copy, so the item's own cursor moves only when the copy is set
        // back.
        item->setTextCursor(cursor);
        key(Qt::Key_Return);
    }

    QGraphicsScene scene;
    TextItem *item;
};

// Gives the validity test a rule it can trip at will: with accept left at true, "fine" is valid
// and "bad!" is not.
class RejectingItem : public TextItem
{
public:
    using TextItem::TextItem;
    bool accept = true;

protected:
    bool validateText(const QString &text) const override { return accept && !text.contains(QLatin1Char('!')); }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the test of the same name. Each test builds its own items, so none relies on what
// another left behind.
class tst_TextItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameItemFiltersAPaste();
    void defaultPatternKeepsEverything();
    void charactersOutsideTheBmp_data();
    void charactersOutsideTheBmp();
    void nonBreakingSpacesKept();
    void nameHoldsNoLineBreak_data();
    void nameHoldsNoLineBreak();
    void undoAfterFilteredInput_data();
    void undoAfterFilteredInput();
    void patternSignal();
    void endings_data();
    void endings();
    void escapeRestores();
    void focusOutEnds();
    void shiftReturnPasses();
    void emptiedTextIsRestored();
    void multilineReturnBreaksTheLine();
    void editingByFlagsOnly();
    void explicitSize();
    void typingTakesTheNaturalSize();
    void doubleClick();
    void clickSignal();
    void invalidTextBackground();
    void completer();
    void selectionRange();
};

// Inserts through a text cursor, with no scene and no key event, so the filter has to act on
// changes of the document and not just on key presses.
void tst_TextItem::nameItemFiltersAPaste()
{
    NameItem item;
    QCOMPARE(item.inputValidationPattern(), QStringLiteral("[A-Za-z\\d_.\\-`/]"));
    QStringList warnings;
    {
        testsupport::WarningCatcher catcher;
        QTextCursor cursor = item.textCursor();
        cursor.insertText(QStringLiteral("ab c"));
        // Copied out because the catcher ends with this block.
        warnings = catcher.warnings();
    }
    QCOMPARE(item.toPlainText(), QStringLiteral("abc"));
    // The position counts from one and the quoted text stops at the refused character: in "ab c"
    // the space, code 32, is third, which gives #3 and 'ab '.
    QCOMPARE(warnings, QStringList { QStringLiteral("Invalid characted ' ' [32] at #3 filtered out in 'ab '") });

    // Every allowed kind of character stays.
    {
        testsupport::WarningCatcher catcher;
        item.setPlainText(QStringLiteral("A_z.9-`/x"));
        QVERIFY(catcher.warnings().isEmpty());
    }
    QCOMPARE(item.toPlainText(), QStringLiteral("A_z.9-`/x"));
}

// With no pattern set, spaces, tabs, punctuation and letters beyond ASCII all stay, and nothing is
// warned about.
void tst_TextItem::defaultPatternKeepsEverything()
{
    TextItem item;
    QCOMPARE(item.inputValidationPattern(), QStringLiteral(".*"));
    testsupport::WarningCatcher catcher;
    item.textCursor().insertText(QStringLiteral("a b\tc, ü ?"));
    QCOMPARE(item.toPlainText(), QStringLiteral("a b\tc, ü ?"));
    QVERIFY(catcher.warnings().isEmpty());
}

// The four text item rows expect the text unchanged by each way in. The name item row expects both
// characters outside the plane to be dropped, with one warning for each.
void tst_TextItem::charactersOutsideTheBmp_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("nameItem");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString extensionB = QString::fromUcs4(U"\U00020BB7");
    // Six UTF-16 units for four characters: one for "a", two for the emoji, one for "b" and two
    // for the last.
    const QString text = QStringLiteral("a") + emoji + QStringLiteral("b") + extensionB;
    for (const char *how : { "typed", "pasted", "plain text set", "rich text set" }) {
        QTest::newRow(qPrintable(QStringLiteral("%1 into a text item").arg(QLatin1String(how))))
                << QString::fromLatin1(how) << false << text << QStringList();
    }
    // Positions count UTF-16 units of the text as pasted, including those already refused: "a" is
    // #1, the emoji takes #2 and #3, "b" is #4, so the last character starts at #5. The codes are
    // whole code points, 0x1F600 = 128512 and 0x20BB7 = 134071, not surrogate halves.
    QTest::newRow("pasted into a name item")
            << QStringLiteral("pasted") << true << QStringLiteral("ab")
            << QStringList { QStringLiteral("Invalid characted '%1' [128512] at #2 filtered out in 'a%1'").arg(emoji),
                   QStringLiteral("Invalid characted '%2' [134071] at #5 filtered out in 'a%1b%2'")
                           .arg(emoji, extensionB) };
}

// A character outside the Basic Multilingual Plane is two UTF-16 units, checked as one character.
void tst_TextItem::charactersOutsideTheBmp()
{
    QFETCH(QString, how);
    QFETCH(bool, nameItem);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);

    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString extensionB = QString::fromUcs4(U"\U00020BB7");
    const QString text = QStringLiteral("a") + emoji + QStringLiteral("b") + extensionB;
    EditScene setup(nameItem ? new NameItem : new TextItem);
    QSignalSpy edited(setup.item, &TextItem::edited);
    testsupport::WarningCatcher catcher;
    if (how == QLatin1String("typed")) {
        setup.item->enableEditMode();
        // One press for each character, with both halves of a surrogate pair in the same event.
        for (const QString &character : { QStringLiteral("a"), emoji, QStringLiteral("b"), extensionB }) {
            setup.key(0, Qt::NoModifier, character);
        }
    } else if (how == QLatin1String("pasted")) {
        setup.item->enableEditMode();
        QTextCursor cursor = setup.item->textCursor();
        // The cursor still holds the selection made on entering edit mode, so the insertion
        // replaces "old" and the expected text does not contain it.
        cursor.insertText(text);
        setup.item->setTextCursor(cursor);
    } else if (how == QLatin1String("plain text set")) {
        setup.item->setPlainText(text);
    } else {
        setup.item->setHtml(QStringLiteral("<b>%1</b>").arg(text));
    }
    QCOMPARE(setup.item->toPlainText(), expected);
    QCOMPARE(catcher.warnings(), warnings);

    // The next edit hands the whole text on.
    setup.appendAndReturn(QStringLiteral("c"));
    // In the typed and pasted rows the item was already being edited when appendAndReturn()
    // entered edit mode again. That must not end the first edit, or the count would be two.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toString(), expected + QStringLiteral("c"));
}

// An edit hands on the text as shown: a non-breaking space the user did not touch stays one.
void tst_TextItem::nonBreakingSpacesKept()
{
    // QTextDocument::toPlainText() turns a non-breaking space into an ordinary one, so text read
    // that way would differ from what was set.
    const QString nbsp(QChar::Nbsp);
    EditScene setup(new TextItem);
    setup.item->setPlainText(QStringLiteral("10%1kg\nnext").arg(nbsp));
    QSignalSpy edited(setup.item, &TextItem::edited);

    setup.item->enableEditMode();
    setup.key(Qt::Key_Return);
    // Ending an untouched edit must not count as a change, which it would if only one side of the
    // comparison had lost its non-breaking space.
    QCOMPARE(edited.count(), 0);

    setup.appendAndReturn(QStringLiteral("!"));
    QCOMPARE(edited.count(), 1);
    // The two paragraphs come back joined by a line feed, just as they were set.
    QCOMPARE(edited.first().first().toString(), QStringLiteral("10%1kg\nnext!").arg(nbsp));
}

// Each row brings in exactly one line-breaking character, by paste or by key, and all rows share
// the same expected result.
void tst_TextItem::nameHoldsNoLineBreak_data()
{
    QTest::addColumn<QString>("pasted"); // empty: a key instead
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("pasted with a trailing line feed") << QStringLiteral("ab\n") << 0 << 0;
    QTest::newRow("pasted with a line feed inside") << QStringLiteral("a\nb") << 0 << 0;
    QTest::newRow("pasted with a carriage return") << QStringLiteral("ab\r") << 0 << 0;
    QTest::newRow("pasted with a line separator") << QStringLiteral("ab") + QChar(QChar::LineSeparator) << 0 << 0;
    QTest::newRow("pasted with a paragraph separator")
            << QStringLiteral("ab") + QChar(QChar::ParagraphSeparator) << 0 << 0;
    // Enter ends an edit when it carries the keypad modifier, as endings() checks. Without it the
    // key reaches the text as input, so the filter has to stop the break.
    QTest::newRow("Enter without the keypad modifier") << QString() << int(Qt::Key_Enter) << int(Qt::NoModifier);
    QTest::newRow("Shift+Return") << QString() << int(Qt::Key_Return) << int(Qt::ShiftModifier);
}

// Whatever the key or the paste, a name keeps no line or paragraph break.
void tst_TextItem::nameHoldsNoLineBreak()
{
    QFETCH(QString, pasted);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    EditScene setup(new NameItem);
    setup.item->setPlainText(QStringLiteral("xy"));
    QSignalSpy edited(setup.item, &TextItem::edited);
    setup.item->enableEditMode();
    QTextCursor cursor = setup.item->textCursor();
    // Places the cursor between "x" and "y" and drops the selection, so the kept "ab" gives
    // "xaby".
    cursor.setPosition(1);
    setup.item->setTextCursor(cursor);
    {
        testsupport::WarningCatcher catcher;
        if (pasted.isEmpty()) {
            setup.type(QStringLiteral("ab"));
            // The carriage return is the text a real Return or Enter press carries.
            setup.key(key, Qt::KeyboardModifiers(modifiers), QStringLiteral("\r"));
        } else {
            cursor.insertText(pasted);
            setup.item->setTextCursor(cursor);
        }
        // One refused character, one warning: the kept letters cause none.
        QCOMPARE(catcher.warnings().size(), 1);
    }
    // The raw text keeps line and paragraph separators as they are, so a break left behind shows
    // up here as an extra character.
    QCOMPARE(setup.item->document()->toRawText(), QStringLiteral("xaby"));
    QCOMPARE(setup.item->document()->blockCount(), 1);

    // The edit must still be open at this point: had the earlier key or paste ended it, this
    // Return would not report "xaby".
    setup.key(Qt::Key_Return);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toString(), QStringLiteral("xaby"));
}

// The column kept holds what the filter leaves of the input, so every row must end as "old"
// followed by it. One row keeps nothing at all.
void tst_TextItem::undoAfterFilteredInput_data()
{
    QTest::addColumn<bool>("nameItem");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");

    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("name, pasted with a space and a line break")
            << true << QStringLiteral("a b\n") << true << QStringLiteral("ab");
    QTest::newRow("name, pasted outside the plane")
            << true << QStringLiteral("a%1b").arg(emoji) << true << QStringLiteral("ab");
    QTest::newRow("name, typed with a space") << true << QStringLiteral("a b") << false << QStringLiteral("ab");
    QTest::newRow("name, typed with a tab") << true << QStringLiteral("a\tb") << false << QStringLiteral("ab");
    QTest::newRow("name, typed, nothing filtered") << true << QStringLiteral("ab") << false << QStringLiteral("ab");
    QTest::newRow("name, nothing kept") << true << QStringLiteral(" ") << true << QString();
    QTest::newRow("text, nothing filtered")
            << false << QStringLiteral("a b%1").arg(emoji) << true << QStringLiteral("a b%1").arg(emoji);
}

// Undo inside the item takes back what the user typed or pasted, filtered or not, and redo
// brings back what was kept.
void tst_TextItem::undoAfterFilteredInput()
{
    QFETCH(bool, nameItem);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, kept);

    EditScene setup(nameItem ? new NameItem : new TextItem);
    setup.item->enableEditMode();
    QTextCursor cursor = setup.item->textCursor();
    // Drops the selection, so the input lands after "old" and undo has a known text to return to.
    cursor.movePosition(QTextCursor::End);
    setup.item->setTextCursor(cursor);
    {
        testsupport::WarningCatcher catcher;
        if (pasted) {
            // Goes through the clipboard and Ctrl+V, so that the item's own paste handling and
            // undo history are used.
            QGuiApplication::clipboard()->setText(input);
            setup.key(Qt::Key_V, Qt::ControlModifier);
        } else {
            setup.type(input);
        }
    }
    QCOMPARE(shared::documentText(setup.item->document()), QStringLiteral("old") + kept);

    // Typed characters may take more than one step.
    testsupport::WarningCatcher catcher;
    int steps = 0;
    // The limit of one undo for each UTF-16 unit of input makes a broken undo fail the comparison
    // below instead of looping forever. When nothing was kept the text is already "old", and
    // neither undo nor redo is sent.
    while (shared::documentText(setup.item->document()) != QStringLiteral("old") && steps < input.size()) {
        setup.key(Qt::Key_Z, Qt::ControlModifier);
        ++steps;
    }
    QCOMPARE(shared::documentText(setup.item->document()), QStringLiteral("old"));
    for (int step = 0; step < steps; ++step) {
        // As many redos as there were undos, so the text must return to exactly the filtered
        // state.
        setup.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(shared::documentText(setup.item->document()), QStringLiteral("old") + kept);
    // Replaying the history must not bring a refused character back even briefly, as the filter
    // would then warn again.
    QCOMPARE(catcher.warnings(), QStringList());
}

// An empty pattern stands for the default ".*", so setting it on a new item changes nothing, and
// setting it later announces ".*" and not an empty string. Setting the same pattern twice is
// announced once.
void tst_TextItem::patternSignal()
{
    TextItem item;
    QSignalSpy changed(&item, &TextItem::inputValidationPatternChanged);
    item.setInputValidationPattern(QString());
    QCOMPARE(changed.count(), 0);
    item.setInputValidationPattern(QStringLiteral("[a-z]"));
    item.setInputValidationPattern(QStringLiteral("[a-z]"));
    QCOMPARE(changed.count(), 1);
    item.setInputValidationPattern(QString());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QStringLiteral(".*"));

    // A pattern that does not compile lets nothing in.
    item.setInputValidationPattern(QStringLiteral("[a-"));
    {
        testsupport::WarningCatcher catcher;
        item.textCursor().insertText(QStringLiteral("q"));
    }
    QCOMPARE(item.toPlainText(), QString());
}

void tst_TextItem::endings_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // A real keypad Enter carries this modifier.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void tst_TextItem::endings()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    EditScene setup(new TextItem);
    QSignalSpy edited(setup.item, &TextItem::edited);
    QSignalSpy off(setup.item, &TextItem::editingModeOff);
    setup.item->enableEditMode();
    QVERIFY(setup.item->isEditing());
    // Entering edit mode also takes the focus, which the key events sent through the scene depend
    // on.
    QVERIFY(setup.item->hasFocus());
    setup.type(QStringLiteral("new"));
    // The first typed letter replaces the selected "old", and the others follow it.
    QCOMPARE(setup.item->toPlainText(), QStringLiteral("new"));

    setup.key(key, Qt::KeyboardModifiers(modifiers));
    // The focus loss that follows ends nothing a second time.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toString(), QStringLiteral("new"));
    QCOMPARE(off.count(), 1);
    QVERIFY(!setup.item->isEditing());
    QVERIFY(!setup.item->hasFocus());

    // Unchanged text: the end emits no edit.
    setup.item->enableEditMode();
    // The text to compare with is now "new", taken when this second edit began, and not the "old"
    // of the first.
    setup.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edited.count(), 1);
    // editingModeOff marks the end of an edit whether or not the text changed, while edited is
    // held back when it did not.
    QCOMPARE(off.count(), 2);
}

// Escape drops the typed text and reports no edit, yet still announces that editing is over.
void tst_TextItem::escapeRestores()
{
    EditScene setup(new TextItem);
    QSignalSpy edited(setup.item, &TextItem::edited);
    QSignalSpy off(setup.item, &TextItem::editingModeOff);
    setup.item->enableEditMode();
    setup.type(QStringLiteral("changed"));
    setup.key(Qt::Key_Escape);
    QCOMPARE(setup.item->toPlainText(), QStringLiteral("old"));
    QCOMPARE(edited.count(), 0);
    QCOMPARE(off.count(), 1);
    QVERIFY(!setup.item->isEditing());
}

// Losing the focus keeps the typed text and reports it, as Return does.
void tst_TextItem::focusOutEnds()
{
    EditScene setup(new TextItem);
    QSignalSpy edited(setup.item, &TextItem::edited);
    setup.item->enableEditMode();
    setup.type(QStringLiteral("other"));
    setup.item->clearFocus();
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toString(), QStringLiteral("other"));
    QVERIFY(!setup.item->isEditing());
}

// In a plain text item Shift+Return neither ends the edit nor is filtered, unlike in a name item,
// where nameHoldsNoLineBreak() expects the break to be refused.
void tst_TextItem::shiftReturnPasses()
{
    EditScene setup(new TextItem);
    QSignalSpy off(setup.item, &TextItem::editingModeOff);
    setup.item->enableEditMode();
    setup.type(QStringLiteral("a"));
    setup.key(Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    setup.type(QStringLiteral("b"));
    QCOMPARE(off.count(), 0);
    QVERIFY(setup.item->isEditing());
    // A line break within the paragraph, which the plain text shows as a line feed.
    QCOMPARE(setup.item->document()->toRawText(),
            QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    // A line separator stays inside its paragraph, so there is still one block.
    QCOMPARE(setup.item->document()->blockCount(), 1);
}

void tst_TextItem::emptiedTextIsRestored()
{
    EditScene setup(new TextItem);
    QSignalSpy edited(setup.item, &TextItem::edited);
    QSignalSpy changed(setup.item, &TextItem::textChanged);
    setup.item->enableEditMode();
    // The whole text is selected on entry, so a single Backspace empties it.
    setup.key(Qt::Key_Backspace);
    QCOMPARE(setup.item->toPlainText(), QString());
    // Forgets the change made by Backspace, so that only the restoring is counted below.
    changed.clear();
    setup.key(Qt::Key_Return);
    QCOMPARE(setup.item->toPlainText(), QStringLiteral("old"));
    QCOMPARE(edited.count(), 0);
    // Putting the old text back is announced once, though it counts as no edit.
    QCOMPARE(changed.count(), 1);
}

// With several lines enabled, plain Return adds a line and leaves the edit open, so it no longer
// serves to finish one.
void tst_TextItem::multilineReturnBreaksTheLine()
{
    EditScene setup(new TextItem);
    setup.item->setMultilineEnabled(true);
    QVERIFY(setup.item->isMultilineEnabled());
    setup.item->enableEditMode();
    setup.type(QStringLiteral("a"));
    setup.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    setup.type(QStringLiteral("b"));
    QVERIFY(setup.item->isEditing());
    QCOMPARE(setup.item->toPlainText(), QStringLiteral("a\nb"));
}

void tst_TextItem::editingByFlagsOnly()
{
    EditScene setup(new TextItem);
    // The item is editable, so these flags alone make isEditing() true although enableEditMode()
    // was never called and no earlier text was taken to restore.
    setup.item->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QVERIFY(setup.item->isEditing());
    setup.item->setFocus();
    QSignalSpy edited(setup.item, &TextItem::edited);
    QSignalSpy off(setup.item, &TextItem::editingModeOff);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A new event starts out accepted. Clearing the mark first makes the check below show that the
    // item really took the key.
    escape.setAccepted(false);
    QApplication::sendEvent(&setup.scene, &escape);
    QVERIFY(escape.isAccepted());
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    ret.setAccepted(false);
    QApplication::sendEvent(&setup.scene, &ret);
    QVERIFY(ret.isAccepted());
    // No edit was begun, so none ends: the text stays and nothing is announced.
    QCOMPARE(setup.item->toPlainText(), QStringLiteral("old"));
    QCOMPARE(edited.count(), 0);
    QCOMPARE(off.count(), 0);

    // Not editable: the flags alone do not make an edit.
    TextItem plain;
    plain.setTextInteractionFlags(Qt::TextEditorInteraction);
    QVERIFY(!plain.isEditing());
}

void tst_TextItem::explicitSize()
{
    TextItem item;
    item.setPlainText(QStringLiteral("some text"));
    const QRectF natural = item.boundingRect();

    item.setExplicitSize(QSizeF(100, 20));
    QCOMPARE(item.boundingRect(), QRectF(0, 0, 100, 20));
    QCOMPARE(item.textWidth(), 100.0);

    // A width of zero lifts the forced size even though the height is usable, and the item goes
    // back to its natural size.
    item.setExplicitSize(QSizeF(0, 20));
    QCOMPARE(item.boundingRect(), natural);
    item.setExplicitSize(QSizeF(-1, -1));
    QCOMPARE(item.boundingRect(), natural);
}

// A forced size lasts only until the user types: from then on the item fits itself to its text.
void tst_TextItem::typingTakesTheNaturalSize()
{
    EditScene setup(new TextItem);
    setup.item->setExplicitSize(QSizeF(100, 20));
    setup.item->enableEditMode();
    QSignalSpy changed(setup.item, &TextItem::textChanged);
    setup.type(QStringLiteral("a much longer text than before"));
    QVERIFY(changed.count() > 0);

    // The size the item takes for itself (adjustSize) replaces the forced 100 x 20.
    TextItem reference;
    reference.setPlainText(QStringLiteral("a much longer text than before"));
    // Starts from the same text width as the forced 100 x 20, so both items adjust from the same
    // state.
    reference.setTextWidth(100);
    reference.adjustSize();
    QVERIFY(setup.item->boundingRect().size() != QSizeF(100, 20));
    QCOMPARE(setup.item->boundingRect().size(), reference.boundingRect().size());
}

void tst_TextItem::doubleClick()
{
    QGraphicsScene scene;
    auto *item = new TextItem;
    scene.addItem(item);
    item->setPlainText(QStringLiteral("label"));
    QSignalSpy doubleClicked(item, &TextItem::doubleClicked);

    // The event is built by hand and sent straight to the item, so no view or real mouse is
    // needed.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
    event.setButton(Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    event.setScenePos(QPointF(5, 5));
    event.setPos(QPointF(5, 5));
    scene.sendEvent(item, &event);
    QCOMPARE(doubleClicked.count(), 1);
    // The signal comes even when the item is not editable, but only an editable item starts an
    // edit.
    QVERIFY(!item->isEditing());

    item->setEditable(true);
    scene.sendEvent(item, &event);
    QCOMPARE(doubleClicked.count(), 2);
    QVERIFY(item->isEditing());
}

void tst_TextItem::clickSignal()
{
    QGraphicsScene scene;
    auto *item = new TextItem;
    scene.addItem(item);
    item->setPlainText(QStringLiteral("label"));
    QSignalSpy clicked(item, &TextItem::clicked);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    scene.sendEvent(item, &press);
    // Clicks are not announced until setSendClickEvent() turns them on.
    QCOMPARE(clicked.count(), 0);
    item->setSendClickEvent(true);
    // The same event is sent again, so its accepted mark is cleared to show what the second press
    // does.
    press.setAccepted(false);
    scene.sendEvent(item, &press);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(press.isAccepted());
}

void tst_TextItem::invalidTextBackground()
{
    // The scene, the item and the image are all 80 x 40, so image pixels match item coordinates
    // one to one.
    QGraphicsScene scene(0, 0, 80, 40);
    auto *item = new RejectingItem;
    scene.addItem(item);
    item->setPlainText(QStringLiteral("fine"));
    item->setExplicitSize(QSizeF(80, 40));
    QSignalSpy validity(item, &TextItem::textIsValidChanged);
    QVERIFY(item->textIsValid());

    const auto pixel = [&scene]() {
        QImage image(80, 40, QImage::Format_ARGB32);
        // Black is neither of the expected backgrounds, so a white pixel must have been painted.
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter);
        painter.end();
        // Near the bottom right corner, away from the short text and still clear of a frame 4
        // wide: pixel 75 ends where a frame drawn wholly inside would begin, at 76.
        return image.pixelColor(75, 35);
    };
    QCOMPARE(pixel(), QColor(Qt::white));

    item->setPlainText(QStringLiteral("bad!"));
    QVERIFY(!item->textIsValid());
    QCOMPARE(validity.count(), 1);
    // Read by name through the meta-object, so the property must be declared and not just the
    // getter.
    QCOMPARE(item->property("textIsValid").toBool(), false);
    QCOMPARE(pixel(), QColor(255, 128, 128));

    item->setFramed(true);
    item->setFramePen(QPen(Qt::blue, 4));
    QCOMPARE(pixel(), QColor(255, 128, 128));
    QCOMPARE(
            [&scene]() {
                QImage image(80, 40, QImage::Format_ARGB32);
                QPainter painter(&image);
                scene.render(&painter);
                painter.end();
                // Halfway down the left edge, where a pen 4 wide covers the pixel whether it is
                // drawn inside the edge or centred on it.
                return image.pixelColor(0, 20);
            }(),
            QColor(Qt::blue));
}

void tst_TextItem::completer()
{
    QGraphicsScene scene(0, 0, 300, 200);
    auto *item = new TextItem;
    scene.addItem(item);
    // Away from the origin, so a pop-up placed without mapping the item's position would be
    // noticed.
    item->setPos(40, 30);
    item->setPlainText(QStringLiteral("ALP"));
    QGraphicsView view(&scene);
    view.resize(320, 220);
    view.show();
    // The pop-up's place is compared in global coordinates, so the view has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    item->updateCompleter({ QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("alphabet") });
    auto *completer = item->findChild<QCompleter *>();
    QVERIFY(completer);
    QCOMPARE(completer->widget(), &view);
    // "ALP" finds "alpha" and "alphabet", so case does not matter.
    QCOMPARE(completer->completionModel()->rowCount(), 2);
    QVERIFY(completer->popup()->isVisible());
    // The pop-up belongs under the item's bottom left corner, taken here from item to scene, then
    // to the view and to the screen.
    const QPointF corner = item->mapToScene(item->boundingRect().bottomLeft());
    // The offscreen platform may add its 2-pixel window frame when the pop-up is shown.
    const QPoint offset = completer->popup()->pos() - view.viewport()->mapToGlobal(view.mapFromScene(corner));
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
            qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));

    item->setPlainText(QStringLiteral("bet"));
    Q_EMIT item->textChanged();
    // "bet" finds "beta" and also "alphabet", so a match may lie anywhere in the word and not only
    // at its start.
    QCOMPARE(completer->completionModel()->rowCount(), 2);
    item->setPlainText(QStringLiteral("zzz"));
    Q_EMIT item->textChanged();
    QVERIFY(!completer->popup()->isVisible());

    // Stands for moving through the pop-up: the highlighted entry becomes the item's text at once.
    Q_EMIT completer->highlighted(QStringLiteral("beta"));
    QCOMPARE(item->toPlainText(), QStringLiteral("beta"));

    // An empty list replaces the completer by one over nothing.
    QPointer<QCompleter> old = completer;
    item->updateCompleter({});
    // Waits with the event loop running, so the old completer may be deleted later and not within
    // the call.
    QTRY_VERIFY(old.isNull());
    QList<QCompleter *> completers = item->findChildren<QCompleter *>();
    QCOMPARE(completers.size(), 1);
    QCOMPARE(completers.first()->completionModel()->rowCount(), 0);

    item->removeCompleter();
    QTRY_VERIFY(item->findChildren<QCompleter *>().isEmpty());
}

// Limits both ends to positions the document has: with four characters counted, the last position
// is 3, so -5 and 99 become 0 and 3. A range already inside stays as it is.
void tst_TextItem::selectionRange()
{
    TextItem item;
    item.setPlainText(QStringLiteral("abc")); // four characters with the closing separator
    QCOMPARE(item.prepareSelectionRange(-5, 99), std::make_pair(0, 3));
    QCOMPARE(item.prepareSelectionRange(1, 2), std::make_pair(1, 2));
}

// Creates the application object that the view, the pop-up and the clipboard need.
QTEST_MAIN(tst_TextItem)

#include "tst_textitem.moc"
