#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

// Answers the next modal dialog of type T that the code under test opens: the dialog's own
// event loop runs the polling timer. Stops polling once it has answered.
template<typename T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T *)> answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_answered = true;
                m_answer(dialog);
            }
        });
        m_timer.start(10);
    }

    bool answered() const { return m_answered; }

private:
    std::function<void(T *)> m_answer;
    QTimer m_timer;
    bool m_answered = false;
};
