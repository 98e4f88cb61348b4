#pragma once

#include "timerbarrier.h"

#include <QCoreApplication>
#include <QEvent>

namespace testsupport {

/*!
 * Lets the clear-button fades of line edits end: a fade is an animation without parent that
 * deletes itself when it stops, so one still running when the process ends is reported by
 * LeakSanitizer. A fade takes 160 ms in Qt 5.15 and goes by the clock: past a timer barrier
 * well after that, its last step has run, and the deletion it queued is carried out here.
 */
inline bool letClearButtonFadesEnd()
{
    if (!passTimerBarrier(500)) {
        return false;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace testsupport
