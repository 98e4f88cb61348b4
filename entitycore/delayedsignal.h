#pragma once

#include <QObject>

#include <memory>

namespace shared {

class DelayedSignalPrivate;

/*!
 * Turns a burst of triggerSignal() calls into one triggered() after the interval
 * (0 ms by default: once control is back in the event loop). Needs an event loop.
 */
class DelayedSignal : public QObject
{
    Q_OBJECT
public:
    explicit DelayedSignal(QObject *parent = nullptr);
    ~DelayedSignal() override;

public Q_SLOTS:
    void triggerSignal();
    void setInterval(int msec);
    void stop();

Q_SIGNALS:
    // Carries this object's parent, null when it has none.
    void triggered(QObject *parent);

private Q_SLOTS:
    void triggerNow();

private:
    std::unique_ptr<DelayedSignalPrivate> const d;
};

} // namespace shared
