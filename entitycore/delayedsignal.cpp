#include "entitycore/delayedsignal.h"

#include <QTimer>

namespace shared {

class DelayedSignalPrivate
{
public:
    QTimer *timer = nullptr; // child of the DelayedSignal
};

DelayedSignal::DelayedSignal(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<DelayedSignalPrivate>())
{
    d->timer = new QTimer(this);
    d->timer->setSingleShot(true);
    connect(d->timer, &QTimer::timeout, this, &DelayedSignal::triggerNow);
}

DelayedSignal::~DelayedSignal() = default;

void DelayedSignal::triggerSignal()
{
    // Later triggers of a burst must not push the signal further out.
    if (!d->timer->isActive()) {
        d->timer->start();
    }
}

void DelayedSignal::setInterval(int msec)
{
    d->timer->setInterval(msec);
}

void DelayedSignal::stop()
{
    d->timer->stop();
}

void DelayedSignal::triggerNow()
{
    Q_EMIT triggered(parent());
}

} // namespace shared
