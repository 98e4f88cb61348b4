#pragma once

// Answers the next modal window (message box or dialog) from the event loop, since its exec()
// blocks the test until it closes.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

inline void answerNextModal(std::function<void(QWidget *)> answer, int triesLeft = 500)
{
    QTimer::singleShot(10, [answer, triesLeft]() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            answer(modal);
        } else if (triesLeft > 0) {
            answerNextModal(answer, triesLeft - 1);
        }
    });
}
