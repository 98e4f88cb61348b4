#pragma once

// Answers modal windows (dialogs, message boxes) that a tested call runs with exec().

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStringList>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <functional>
#include <memory>

namespace testsupport {

// Acts on the modal window once it is shown and condition holds; gives up after some seconds so
// that a failing test cannot hang in a modal loop (the window is then closed). Stops at the latest
// when context goes.
inline void whenModalShown(
        QObject *context, std::function<bool(QWidget *)> condition, std::function<void(QWidget *)> action)
{
    auto timer = new QTimer(context);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && condition(modal)) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            qWarning("No modal window to answer");
            if (modal) {
                modal->hide();
            }
        }
    });
    timer->start(10);
}

// Notes "<title>: <text>" of the next message box in seen and closes it with its first button.
inline void closeNextMessageBox(QObject *context, QStringList *seen)
{
    whenModalShown(
            context, [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
            [seen](QWidget *modal) {
                auto box = qobject_cast<QMessageBox *>(modal);
                seen->append(box->windowTitle() + QStringLiteral(": ") + box->text());
                box->buttons().constFirst()->click();
            });
}

// Acts on the next popup menu once it is shown; closes it after some seconds at the latest.
inline void whenPopupShown(QObject *context, std::function<void(QWidget *)> action)
{
    auto timer = new QTimer(context);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *popup = QApplication::activePopupWidget();
        if (popup && popup->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(popup);
        } else if (started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            qWarning("No popup to answer");
        }
    });
    timer->start(10);
}

// Acts on the next modal window of any kind.
inline void answerNextModal(std::function<void(QWidget *)> answer)
{
    whenModalShown(qApp, [](QWidget *) { return true; }, std::move(answer));
}

// Answers the next modal window of type T while it lives, and tells whether it did.
template<typename T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T *)> answer)
    {
        whenModalShown(
                &m_context, [](QWidget *modal) { return qobject_cast<T *>(modal) != nullptr; },
                [this, answer = std::move(answer)](QWidget *modal) {
                    m_answered = true;
                    answer(qobject_cast<T *>(modal));
                });
    }

    bool answered() const { return m_answered; }

private:
    QObject m_context; // owns the polling timer
    bool m_answered = false;
};

} // namespace testsupport
