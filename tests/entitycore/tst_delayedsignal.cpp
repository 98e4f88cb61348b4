/*
 * Checks that a delayed signal merges triggers: the first one starts a wait, later ones neither
 * add a signal nor restart the wait, and stopping or deleting drops what is pending. Emissions are
 * counted while the event loop runs, as nothing is sent before it does. Where no signal may come,
 * the test first lets a longer time pass.
 */
#include "entitycore/delayedsignal.h"

#include "timerbarrier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using shared::DelayedSignal;

class tst_DelayedSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void burstGivesOneSignalAfterInterval();
    void steadyTriggersDoNotPostponeSignal();
    void stopCancelsPendingSignal();
    void triggerAfterSignalStartsNewWait();
    void zeroIntervalCoalescesUntilEventLoop_data();
    void zeroIntervalCoalescesUntilEventLoop();
    void deletingDropsPendingSignal();
};

void tst_DelayedSignal::burstGivesOneSignalAfterInterval()
{
    DelayedSignal signal;
    signal.setInterval(100);
    QSignalSpy spy(&signal, &DelayedSignal::triggered);

    QElapsedTimer clock;
    clock.start();
    signal.triggerSignal();
    signal.triggerSignal();
    signal.triggerSignal();

    QTRY_COMPARE(spy.count(), 1);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 90, qPrintable(QString::number(elapsed))); // coarse timers may fire 5% early

    // 150 ms is longer than the interval of 100, so a second signal caused by the other two
    // triggers would have arrived by then.
    QVERIFY(testsupport::passTimerBarrier(150));
    QCOMPARE(spy.count(), 1);
}

void tst_DelayedSignal::steadyTriggersDoNotPostponeSignal()
{
    DelayedSignal signal;
    signal.setInterval(50);
    QSignalSpy spy(&signal, &DelayedSignal::triggered);

    // A trigger that restarted the wait would hold the signal back for as long as this goes on.
    QElapsedTimer clock;
    clock.start();
    // Triggers come about every 5 ms for 400 ms. With an interval of 50 there is room for some
    // eight signals; asking for two leaves slack for a slow machine.
    while (clock.elapsed() < 400) {
        signal.triggerSignal();
        QTest::qWait(5);
    }
    QVERIFY2(spy.count() >= 2, qPrintable(QString::number(spy.count())));
}

void tst_DelayedSignal::stopCancelsPendingSignal()
{
    DelayedSignal signal;
    signal.setInterval(50);
    QSignalSpy spy(&signal, &DelayedSignal::triggered);

    signal.triggerSignal();
    signal.triggerSignal();
    signal.stop();
    QVERIFY(testsupport::passTimerBarrier(150));
    QCOMPARE(spy.count(), 0);

    // Stopping must not disable the object: a later trigger starts a fresh wait.
    signal.triggerSignal();
    QTRY_COMPARE(spy.count(), 1);
}

void tst_DelayedSignal::triggerAfterSignalStartsNewWait()
{
    DelayedSignal signal;
    signal.setInterval(20);
    QSignalSpy spy(&signal, &DelayedSignal::triggered);

    signal.triggerSignal();
    QTRY_COMPARE(spy.count(), 1);
    signal.triggerSignal();
    QTRY_COMPARE(spy.count(), 2);
}

void tst_DelayedSignal::zeroIntervalCoalescesUntilEventLoop_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("with parent") << true;
    QTest::newRow("without parent") << false;
}

void tst_DelayedSignal::zeroIntervalCoalescesUntilEventLoop()
{
    QFETCH(bool, withParent);

    QObject owner;
    auto *signal = new DelayedSignal(withParent ? &owner : nullptr);
    // Gives the object one owner in both rows: its parent, or this pointer when it has none.
    std::unique_ptr<DelayedSignal> unowned(withParent ? nullptr : signal);
    QSignalSpy spy(signal, &DelayedSignal::triggered);

    for (int i = 0; i < 10; ++i) {
        signal->triggerSignal();
    }
    QCOMPARE(spy.count(), 0); // nothing before the event loop runs

    // A zero interval is due at the next pass of the event loop: no clock involved.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    // The signal carries the sender's parent as its argument, or null without one.
    QCOMPARE(spy.at(0).at(0).value<QObject *>(), withParent ? &owner : nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

void tst_DelayedSignal::deletingDropsPendingSignal()
{
    int received = 0;
    {
        QObject owner;
        auto *signal = new DelayedSignal(&owner);
        connect(signal, &DelayedSignal::triggered, this, [&received] { ++received; });
        signal->triggerSignal();
    }
    // The owner has gone and taken the signal with it. No interval was set, so a trigger that
    // survived would be delivered in this pass.
    QCoreApplication::processEvents();
    QCOMPARE(received, 0);
}

QTEST_GUILESS_MAIN(tst_DelayedSignal)

#include "tst_delayedsignal.moc"
