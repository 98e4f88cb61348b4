#include "timerbarrier.h"

#include <QObject>
#include <QTest>
#include <QTimer>

namespace testsupport {

bool passTimerBarrier(int msec)
{
    bool fired = false;
    QObject context; // stops the timer when the wait gives up
    QTimer::singleShot(msec, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, qMax(5000, 10 * msec));
}

} // namespace testsupport
