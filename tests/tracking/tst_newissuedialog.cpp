#include "tracking/addnewrequirementdialog.h"
#include "tracking/addnewreviewdialog.h"
#include "tracking/issuedraft.h"

#include "closingquestion.h"
#include "modalanswer.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using tracecommon::NewIssueDialog;

class tst_NewIssueDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closingAsksAboutTypedText_data();
    void closingAsksAboutTypedText();
    void destroyedWhileAsking();
};

void tst_NewIssueDialog::closingAsksAboutTypedText_data()
{
    QTest::addColumn<QString>("kind"); // "requirement" or "review"
    QTest::addColumn<bool>("refilled"); // filled with an earlier draft first
    QTest::addColumn<QString>("typed"); // typed into the description
    QTest::addColumn<QString>("closeBy"); // "Escape", "Cancel" (the button) or "window" (its close button)
    QTest::addColumn<QString>("answer"); // on the question: "Discard", "Cancel", "Escape" or "Enter"
    QTest::addColumn<bool>("closed");

    const QString text = QStringLiteral("Starts within 2 s");
    QTest::newRow("requirement, Escape, question cancelled")
            << "requirement" << false << text << "Escape" << "Cancel" << false;
    QTest::newRow("requirement, Cancel, Discard") << "requirement" << false << text << "Cancel" << "Discard" << true;
    QTest::newRow("requirement, window closed, Enter takes the default Cancel")
            << "requirement" << false << text << "window" << "Enter" << false;
    QTest::newRow("review, Escape, Escape on the question")
            << "review" << false << text << "Escape" << "Escape" << false;
    QTest::newRow("review, window closed, Discard") << "review" << false << text << "window" << "Discard" << true;
    QTest::newRow("review, typed after an earlier draft") << "review" << true << text << "Escape" << "Cancel" << false;
    // An earlier draft is kept by the panel that offered it: nothing new to lose.
    QTest::newRow("requirement, earlier draft untouched: no question")
            << "requirement" << true << QString() << "Escape" << QString() << true;
    QTest::newRow("requirement, nothing typed: no question")
            << "requirement" << false << QString() << "Cancel" << QString() << true;
}

// Every way out of a new-item dialog but OK asks before text typed into it goes.
void tst_NewIssueDialog::closingAsksAboutTypedText()
{
    QFETCH(QString, kind);
    QFETCH(bool, refilled);
    QFETCH(QString, typed);
    QFETCH(QString, closeBy);
    QFETCH(QString, answer);
    QFETCH(bool, closed);

    std::unique_ptr<NewIssueDialog> dialog;
    if (kind == QLatin1String("requirement")) {
        dialog = std::make_unique<requirement::AddNewRequirementDialog>(nullptr);
    } else {
        dialog = std::make_unique<reviews::AddNewReviewDialog>(nullptr);
    }
    if (refilled) {
        dialog->setValues(tracecommon::IssueDraft {
                QStringLiteral("Power up"), QStringLiteral("R-2"), QStringLiteral("Within a second"), QString() });
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    auto description = dialog->findChild<QPlainTextEdit *>();
    description->setFocus();
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, typed);
    const QString shown = dialog->description();

    QStringList seen;
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen = testsupport::questionSeen(box);
        if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
            box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("new-item-typed.png")));
        }
        testsupport::answerQuestion(box, answer);
    });
    testsupport::closeWindow(dialog.get(), description, closeBy,
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel));

    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen,
                (QStringList { "Unsaved changes", "Discard the text typed for the new item?", "Cancel", "Cancel",
                        "Cancel", "Discard" }));
    }
    QCOMPARE(dialog->isVisible(), !closed);
    QCOMPARE(finished.size(), closed ? 1 : 0);
    if (closed) {
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
    QCOMPARE(dialog->description(), shown);
}

// The window that opened the dialog may go while the question waits for an answer: the question
// goes with it, and nothing is touched afterwards.
void tst_NewIssueDialog::destroyedWhileAsking()
{
    auto owner = std::make_unique<QWidget>();
    auto dialog = new requirement::AddNewRequirementDialog(nullptr, owner.get()); // owned by owner
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPointer<QDialog> alive(dialog);
    auto description = dialog->findChild<QPlainTextEdit *>();
    QTest::keyClicks(description, QStringLiteral("Starts within 2 s"));

    testsupport::whenModalShown(
            this, [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
            [&owner](QWidget *) { owner.reset(); });
    QTest::keyClick(description, Qt::Key_Escape);
    QVERIFY(!owner);
    QVERIFY(!alive);
}

QTEST_MAIN(tst_NewIssueDialog)
#include "tst_newissuedialog.moc"
