#pragma once

namespace testsupport {

// Waits until a single-shot timer started now has fired; false when it did not within some
// seconds. Due timers fire in the order they fall due, those due at once in the order they were
// started: every timer due no later than the barrier, and every zero-time timer started before
// it, has fired by then. A check that something did not happen waits on this, not on a sleep.
bool passTimerBarrier(int msec = 0);

} // namespace testsupport
