// Times typing into the text filter of a tracker panel that lists N issues: each key is sent to
// the filter field as a user types it, and timed until the table shows its rows, the event loop's
// passes after it (a filter that waits for a pause, painting) included. Prints, for the best of
// the runs (each figure its own best), the processor time (user + system) of the slowest key and the mean per key, and
// the longest time the event loop did not come round while keys were typed (the longest the window stays unresponsive),
// as processor time and as wall time, in ms.
//
//   QT_QPA_PLATFORM=offscreen [FILTERBENCH_EACH=1] filterbench requirements|reviews <count> [runs]

#include "trackerpanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <ctime>

namespace {

constexpr int kPageSize = 80;
// Typed, then taken back with Backspace: narrowing keys, then widening ones.
const char kTyped[] = "number 1234";
constexpr int kErased = 4;

double clockMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double processorMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Ticks every millisecond while it lives and keeps the longest gap between two ticks: how long
// the event loop was held by one piece of work. Its own ticks cost a few microseconds each.
class BlockProbe
{
public:
    BlockProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { tick(); });
        m_lastProcessor = clockMs(CLOCK_THREAD_CPUTIME_ID);
        m_wall.start();
        m_timer.start();
    }

    double longestProcessor() const { return m_longestProcessor; }
    double longestWall() const { return m_longestWall; }

private:
    void tick()
    {
        const double processor = clockMs(CLOCK_THREAD_CPUTIME_ID);
        const double wall = double(m_wall.nsecsElapsed()) / 1e6;
        m_longestProcessor = std::max(m_longestProcessor, processor - m_lastProcessor);
        m_longestWall = std::max(m_longestWall, wall - m_lastWall);
        m_lastProcessor = processor;
        m_lastWall = wall;
    }

    QTimer m_timer;
    QElapsedTimer m_wall;
    double m_lastProcessor = 0;
    double m_lastWall = 0;
    double m_longestProcessor = 0;
    double m_longestWall = 0;
};

// The event loop runs for longer than a filter may wait for a pause in the typing (300 ms): what
// the key set off has run by then. Waiting costs no processor time.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Keys {
    double slowest = 0;
    double total = 0;
    int count = 0;
    double longestBlock = 0;
    double longestBlockWall = 0;
};

// The processor time of the key, less what the quiet wait of settle() itself costs (next to
// nothing: it sleeps).
void press(QLineEdit *field, int key, const QString &text, Keys *keys)
{
    const double start = processorMs();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    settle();
    const double spent = processorMs() - start;
    if (qEnvironmentVariableIsSet("FILTERBENCH_EACH")) {
        QTextStream(stderr) << "key " << (text.isEmpty() ? QStringLiteral("<-") : text) << ' ' << spent << " ms\n";
    }
    keys->slowest = std::max(keys->slowest, spent);
    keys->total += spent;
    ++keys->count;
}

template<typename Panel, typename Item, typename Emit>
Keys typeInto(int count, Emit emitPage)
{
    Panel panel;
    for (int first = 0; first < count; first += kPageSize) {
        QList<Item> page;
        for (int n = first; n < std::min(count, first + kPageSize); ++n) {
            page << bench::trackerItem<Item>(n);
        }
        emitPage(panel, page);
    }
    settle();
    auto *field = panel.widget.template findChild<QLineEdit *>(QStringLiteral("filterLineEdit"));
    field->setFocus();
    Keys keys;
    BlockProbe probe;
    for (const char c : QByteArray(kTyped)) {
        const int key = c == ' ' ? Qt::Key_Space : c >= 'a' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0');
        press(field, key, QString(QLatin1Char(c)), &keys);
    }
    const int shown = panel.widget.template findChild<QAbstractItemView *>()->model()->rowCount();
    for (int n = 0; n < kErased; ++n) {
        press(field, Qt::Key_Backspace, QString(), &keys);
    }
    if (field->text() != QLatin1String(kTyped).left(int(sizeof(kTyped)) - 1 - kErased) || shown < 1) {
        qFatal("typed \"%s\", %d rows shown", qPrintable(field->text()), shown);
    }
    keys.longestBlock = probe.longestProcessor();
    keys.longestBlockWall = probe.longestWall();
    return keys;
}

Keys typeIntoRequirements(int count)
{
    return typeInto<bench::RequirementsPanel, requirement::Requirement>(
            count, [](bench::RequirementsPanel &panel, const QList<requirement::Requirement> &page) {
                Q_EMIT panel.manager.listOfRequirements(page);
            });
}

Keys typeIntoReviews(int count)
{
    return typeInto<bench::ReviewsPanel, reviews::Review>(
            count, [](bench::ReviewsPanel &panel, const QList<reviews::Review> &page) {
                Q_EMIT panel.manager.listOfReviews(page);
            });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || (args.at(1) != QLatin1String("requirements") && args.at(1) != QLatin1String("reviews"))) {
        QTextStream(stderr) << "usage: filterbench requirements|reviews <count> [runs]\n";
        return 2;
    }
    const int count = args.at(2).toInt();
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;
    Keys best;
    for (int run = 0; run < runs; ++run) {
        const Keys keys =
                args.at(1) == QLatin1String("requirements") ? typeIntoRequirements(count) : typeIntoReviews(count);
        if (run == 0 || keys.slowest < best.slowest) {
            const Keys blocks = best;
            best = keys;
            if (run > 0) {
                best.longestBlock = std::min(best.longestBlock, blocks.longestBlock);
                best.longestBlockWall = std::min(best.longestBlockWall, blocks.longestBlockWall);
            }
        } else {
            best.longestBlock = std::min(best.longestBlock, keys.longestBlock);
            best.longestBlockWall = std::min(best.longestBlockWall, keys.longestBlockWall);
        }
    }
    QTextStream(stdout) << args.at(1) << ' ' << count << " slowest key " << QString::number(best.slowest, 'f', 1)
                        << " ms, mean " << QString::number(best.total / best.count, 'f', 1) << " ms, longest block "
                        << QString::number(best.longestBlock, 'f', 1) << " ms ("
                        << QString::number(best.longestBlockWall, 'f', 1) << " ms wall)\n";
    return 0;
}
