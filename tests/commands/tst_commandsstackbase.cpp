/*
 * Tests a command stack that wraps a QUndoStack, and the scoped macro that groups several pushes
 * into one undo step. JournalCommand objects write each redo and undo into a Document, so a test
 * reads the effect of the stack from the Document and not from the commands. Except where the
 * stack dies first, a macro test opens the Macro in an inner block, pushes into it, sets whether
 * it is complete and lets the block end it. What the stack and the Document hold afterwards shows
 * whether the group was kept or rolled back.
 */
#include "commands/commandsstackbase.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

using shared::cmd::CommandsStackBase;

namespace {

// A document that is a list of applied names; undo must take back the last one, so the list
// also shows whether commands were undone in reverse order.
struct Document {
    QStringList applied;
    // Unlike applied, this also grows on undo and on a redo that drops its command, so a test
    // clears it before the part it wants to look at.
    QStringList journal;
    // Counted up by the command destructors, which makes ownership visible: a leaked command
    // leaves the number short.
    int deletedCommands = 0;
    // Set by undo() and reset by nothing, so one check at the end covers the undos before it.
    bool outOfOrder = false;
};

// A command whose text doubles as its data: redo() appends it to the document and undo() takes it
// off the end again.
class JournalCommand : public QUndoCommand
{
public:
    JournalCommand(Document *doc, const QString &name, bool dropOnRedo = false)
        : QUndoCommand(name)
        , m_doc(doc)
        , m_dropOnRedo(dropOnRedo)
    {
    }
    // Writes through m_doc, so the document has to be alive whenever a stack or a macro deletes a
    // command.
    ~JournalCommand() override { ++m_doc->deletedCommands; }

    void redo() override
    {
        m_doc->journal << QStringLiteral("redo ") + text();
        if (m_dropOnRedo) {
            // QUndoStack looks at the obsolete flag after redo() and deletes the command instead
            // of keeping it. Nothing was applied, so there is nothing to undo.
            setObsolete(true);
            return;
        }
        m_doc->applied << text();
    }
    void undo() override
    {
        m_doc->journal << QStringLiteral("undo ") + text();
        // A wrong order is recorded and the list left alone. With "a", "b" applied, undoing "a"
        // first finds "b" at the end and sets the flag.
        if (m_doc->applied.isEmpty() || m_doc->applied.last() != text()) {
            m_doc->outOfOrder = true;
        } else {
            m_doc->applied.removeLast();
        }
    }

private:
    Document *m_doc; // not owned
    bool m_dropOnRedo;
};

// Counts the calls that arrive through the virtual push(), then leaves the work to the base class,
// so the stack behaves as usual.
class CountingStack : public CommandsStackBase
{
public:
    bool push(QUndoCommand *command) override
    {
        ++pushes;
        return CommandsStackBase::push(command);
    }
    int pushes = 0;
};

} // namespace

class tst_CommandsStackBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mirrorsTheUndoStack();
    void macroEnd_data();
    void macroEnd();
    void completeMacroUndoesInReverseAndRedoesInOrder();
    void commandsPushedByAnyRouteJoinTheOpenMacro();
    void macroPushesThroughTheVirtualPush();
    void destroyingTheStackDeletesItsCommands();
    void macroOutlivedByNothing();
};

void tst_CommandsStackBase::mirrorsTheUndoStack()
{
    // Declared before the stack, and so destroyed after it: the commands still write to the
    // document while the stack deletes them.
    Document doc;
    CommandsStackBase stack;
    QSignalSpy index(&stack, &CommandsStackBase::indexChanged);
    QSignalSpy clean(&stack, &CommandsStackBase::cleanChanged);
    QSignalSpy canUndo(&stack, &CommandsStackBase::canUndoChanged);
    QSignalSpy canRedo(&stack, &CommandsStackBase::canRedoChanged);
    QSignalSpy undoText(&stack, &CommandsStackBase::undoTextChanged);
    QSignalSpy redoText(&stack, &CommandsStackBase::redoTextChanged);

    // The limit is set while the stack is empty, since QUndoStack refuses to change it once it
    // holds commands.
    QVERIFY(stack.setProperty("undoLimit", 7));
    QCOMPARE(stack.undoStack()->undoLimit(), 7);
    QCOMPARE(stack.property("active").toBool(), true);

    QVERIFY(stack.push(new JournalCommand(&doc, QStringLiteral("a"))));
    QCOMPARE(doc.applied, QStringList { QStringLiteral("a") });
    // takeLast() returns the latest emission and removes it from the spy, so a later check on the
    // same spy looks at another one. The list must not be empty, so these lines rely on the signal
    // having been emitted.
    QCOMPARE(index.takeLast().at(0).toInt(), 1);
    QCOMPARE(clean.takeLast().at(0).toBool(), false);
    QCOMPARE(canUndo.takeLast().at(0).toBool(), true);
    QCOMPARE(undoText.takeLast().at(0).toString(), QStringLiteral("a"));
    QCOMPARE(stack.property("undoText").toString(), QStringLiteral("a"));
    QCOMPARE(stack.property("clean").toBool(), false);

    stack.undo();
    QVERIFY(doc.applied.isEmpty());
    QCOMPARE(index.takeLast().at(0).toInt(), 0);
    QCOMPARE(canRedo.takeLast().at(0).toBool(), true);
    QCOMPARE(redoText.takeLast().at(0).toString(), QStringLiteral("a"));
    QCOMPARE(stack.property("canRedo").toBool(), true);
    QCOMPARE(stack.property("canUndo").toBool(), false);
    QCOMPARE(stack.property("redoText").toString(), QStringLiteral("a"));

    // Redo brings the index back to 1 and setClean() marks that position. resetClean() then
    // forgets the mark without moving the index, so isClean() turns false while "a" is still
    // applied.
    stack.redo();
    stack.setClean();
    QCOMPARE(stack.isClean(), true);
    QCOMPARE(clean.takeLast().at(0).toBool(), true);
    stack.resetClean();
    QCOMPARE(stack.isClean(), false);
    stack.setIndex(0);
    QVERIFY(doc.applied.isEmpty());
}

// A group is expected to be kept only when it was completed and still has at least one command in
// it. undoneBefore must not exceed commandsBefore.
void tst_CommandsStackBase::macroEnd_data()
{
    QTest::addColumn<int>("commandsBefore");
    QTest::addColumn<int>("undoneBefore");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("kept");

    // commandsBefore, undoneBefore, pushes, every pushed command drops itself, complete, kept
    QTest::newRow("nothing pushed, complete") << 1 << 0 << 0 << false << true << false;
    QTest::newRow("nothing pushed, incomplete") << 1 << 0 << 0 << false << false << false;
    QTest::newRow("nothing pushed keeps the redo history") << 2 << 1 << 0 << false << false << false;
    QTest::newRow("complete with one command") << 1 << 0 << 1 << false << true << true;
    QTest::newRow("complete with three commands") << 2 << 0 << 3 << false << true << true;
    QTest::newRow("complete on an empty stack") << 0 << 0 << 2 << false << true << true;
    QTest::newRow("incomplete with three commands") << 2 << 0 << 3 << false << false << false;
    QTest::newRow("incomplete on an empty stack") << 0 << 0 << 1 << false << false << false;
    QTest::newRow("incomplete after an undo") << 3 << 2 << 2 << false << false << false;
    QTest::newRow("complete but every command dropped itself") << 1 << 0 << 2 << true << true << false;
}

void tst_CommandsStackBase::macroEnd()
{
    QFETCH(int, commandsBefore);
    QFETCH(int, undoneBefore);
    QFETCH(int, pushes);
    QFETCH(bool, dropped);
    QFETCH(bool, complete);
    QFETCH(bool, kept);

    Document doc;
    CommandsStackBase stack;
    QUndoStack *undoStack = stack.undoStack();
    for (int i = 0; i < commandsBefore; ++i) {
        stack.push(new JournalCommand(&doc, QStringLiteral("before%1").arg(i)));
    }
    for (int i = 0; i < undoneBefore; ++i) {
        stack.undo();
    }

    // Taken after the setup undos and before the macro opens. indexBefore is also the position
    // where a kept group will land.
    const QStringList docBefore = doc.applied;
    const int indexBefore = undoStack->index();
    const int countBefore = undoStack->count();
    const bool canRedoBefore = undoStack->canRedo();

    QStringList pushed;
    {
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Edit properties"));
        for (int i = 0; i < pushes; ++i) {
            pushed << QStringLiteral("m%1").arg(i);
            // push() reports success even for a command that drops itself during redo().
            QVERIFY(macro.push(new JournalCommand(&doc, pushed.last(), dropped)));
        }
        // Commands take effect when they are pushed, not when the macro ends, so the document
        // shows them while the macro is still open.
        if (pushes > 0 && !dropped) {
            QCOMPARE(doc.applied, docBefore + pushed);
        }
        macro.setComplete(complete);
        QCOMPARE(macro.isComplete(), complete);
    }

    QVERIFY(!doc.outOfOrder);
    if (kept) {
        QCOMPARE(doc.applied, docBefore + pushed);
        // The group is one entry however many commands it holds. With two commands before and
        // three pushes, indexBefore is 2, the count becomes 3 and the entry at 2 has three
        // children.
        QCOMPARE(undoStack->count(), indexBefore + 1);
        QCOMPARE(undoStack->index(), indexBefore + 1);
        QCOMPARE(undoStack->text(indexBefore), QStringLiteral("Edit properties"));
        QCOMPARE(undoStack->command(indexBefore)->childCount(), pushes);
        QVERIFY(!undoStack->canRedo());
    } else {
        QCOMPARE(doc.applied, docBefore);
        QCOMPARE(undoStack->index(), indexBefore);
        if (pushes == 0) {
            // Nothing reached the stack: its redo history is untouched.
            QCOMPARE(undoStack->count(), countBefore);
            QCOMPARE(undoStack->canRedo(), canRedoBefore);
        } else {
            // Compared with the old index and not the old count, because pushing cuts off the redo
            // history for good. Three commands with two undone give index 1 and count 3; after the
            // rollback the count is 1.
            QCOMPARE(undoStack->count(), indexBefore);
            QVERIFY(!undoStack->canRedo());
        }
        // What was there before still undoes cleanly.
        while (undoStack->canUndo()) {
            undoStack->undo();
        }
        QVERIFY(doc.applied.isEmpty());
        QVERIFY(!doc.outOfOrder);
    }
}

void tst_CommandsStackBase::completeMacroUndoesInReverseAndRedoesInOrder()
{
    Document doc;
    CommandsStackBase stack;
    {
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Group"));
        for (const char *name : { "a", "b", "c" }) {
            macro.push(new JournalCommand(&doc, QString::fromLatin1(name)));
        }
        macro.setComplete(true);
    }
    // Drops the three redo entries written by the pushes, so the journal holds just the undo that
    // follows.
    doc.journal.clear();

    stack.undo();
    QCOMPARE(doc.journal, (QStringList { "undo c", "undo b", "undo a" }));
    QVERIFY(doc.applied.isEmpty());
    QVERIFY(!doc.outOfOrder);

    doc.journal.clear();
    stack.redo();
    QCOMPARE(doc.journal, (QStringList { "redo a", "redo b", "redo c" }));
    QCOMPARE(doc.applied, (QStringList { "a", "b", "c" }));
}

// A push made directly on the stack while a macro is open becomes part of that macro. Rolling back
// takes both commands away, and the one pushed earlier remains.
void tst_CommandsStackBase::commandsPushedByAnyRouteJoinTheOpenMacro()
{
    Document doc;
    CommandsStackBase stack;
    stack.push(new JournalCommand(&doc, QStringLiteral("kept")));
    {
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Dialog"));
        macro.push(new JournalCommand(&doc, QStringLiteral("through macro")));
        stack.push(new JournalCommand(&doc, QStringLiteral("straight onto the stack")));
        macro.setComplete(false);
    }
    QCOMPARE(doc.applied, QStringList { QStringLiteral("kept") });
    QCOMPARE(stack.undoStack()->count(), 1);
    QVERIFY(!doc.outOfOrder);
}

// The macro is handed a subclass. A count of 2 shows that it calls push() on the stack by virtual
// dispatch and does not go straight to the inner QUndoStack, which an override of push() depends
// on.
void tst_CommandsStackBase::macroPushesThroughTheVirtualPush()
{
    Document doc;
    CountingStack stack;
    {
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Dialog"));
        macro.push(new JournalCommand(&doc, QStringLiteral("a")));
        macro.push(new JournalCommand(&doc, QStringLiteral("b")));
        macro.setComplete(true);
    }
    QCOMPARE(stack.pushes, 2);
}

void tst_CommandsStackBase::destroyingTheStackDeletesItsCommands()
{
    Document doc;
    {
        CommandsStackBase stack;
        stack.push(new JournalCommand(&doc, QStringLiteral("a")));
        stack.push(new JournalCommand(&doc, QStringLiteral("b")));
        stack.undo(); // still on the stack, as redo history
        // Declared after the stack, so it ends first, while the stack still exists.
        CommandsStackBase::Macro macro(&stack, QStringLiteral("Group"));
        macro.push(new JournalCommand(&doc, QStringLiteral("c")));
        macro.push(new JournalCommand(&doc, QStringLiteral("d")));
        macro.setComplete(true);
    }
    // "b" goes when the macro's push cuts off the redo history; "a" and the group with "c" and "d"
    // go with the stack, which makes four.
    QCOMPARE(doc.deletedCommands, 4);
}

void tst_CommandsStackBase::macroOutlivedByNothing()
{
    // Given a macro whose stack is destroyed while the macro is still open
    Document doc;
    auto *stack = new CommandsStackBase;
    CommandsStackBase::Macro macro(stack, QStringLiteral("Dialog"));
    QVERIFY(macro.push(new JournalCommand(&doc, QStringLiteral("a"))));
    // The open group already owns "a", so the stack deletes it too. Deleting is not undoing: "a"
    // stays in the document's list.
    delete stack;
    QCOMPARE(doc.deletedCommands, 1);

    // Then later pushes are refused and the command is not leaked nor applied
    QVERIFY(!macro.push(new JournalCommand(&doc, QStringLiteral("b"))));
    // The macro deletes a command it refuses, so a caller must not delete it after push() returns
    // false.
    QCOMPARE(doc.deletedCommands, 2);
    QCOMPARE(doc.applied, QStringList { QStringLiteral("a") });
    // and ending the macro undoes nothing and deletes nothing more.
    macro.setComplete(false);
    QCOMPARE(doc.applied, QStringList { QStringLiteral("a") });
    QCOMPARE(doc.deletedCommands, 2);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_CommandsStackBase)

#include "tst_commandsstackbase.moc"
