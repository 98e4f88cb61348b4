#pragma once

// Closes a window the ways a user does and answers the question it may ask about unsaved text.

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace testsupport {

// Title, text, default and escape button, then every button in name order, without mnemonics.
inline QStringList questionSeen(const QMessageBox *box)
{
    const auto plain = [](const QAbstractButton *button) {
        return button ? button->text().remove(QLatin1Char('&')) : QString();
    };
    QStringList buttons;
    for (const QAbstractButton *button : box->buttons()) {
        buttons << plain(button);
    }
    std::sort(buttons.begin(), buttons.end());
    return QStringList { box->windowTitle(), box->text(), plain(box->defaultButton()), plain(box->escapeButton()) }
    + buttons;
}

// Answers box by a button's text ("Save", "Discard", "Cancel"), "Escape" or "Enter".
inline void answerQuestion(QMessageBox *box, const QString &answer)
{
    if (answer == QLatin1String("Escape")) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else if (answer == QLatin1String("Enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == answer) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }
}

// "Escape" typed into focus, "window" through the window's close button, anything else a click on
// button (Cancel, Close).
inline void closeWindow(QWidget *window, QWidget *focus, const QString &how, QAbstractButton *button)
{
    if (how == QLatin1String("Escape")) {
        QTest::keyClick(focus, Qt::Key_Escape);
    } else if (how == QLatin1String("window")) {
        window->close();
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

} // namespace testsupport
