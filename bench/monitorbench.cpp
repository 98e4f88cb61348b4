// The process monitor under output it cannot show as fast as it comes. A 5 ms timer ticks
// meanwhile; stalls are the longest gaps between its ticks, in milliseconds. Processor time is
// this process's own (user and system), without the program's.
//
//   QT_QPA_PLATFORM=offscreen monitorbench kill [seconds]   a program prints digits without line
//       feeds as fast as it can for that long (10 s by default), then Kill as the user answers
//       the question: resident memory, stalls while it runs and after Kill, and how long after
//       Kill the log shows the program's end and all its output; MONITORBENCH_TEXT is printed over and over in
//       place of the digits
//   QT_QPA_PLATFORM=offscreen monitorbench lines N           a program prints the numbers 1 to N,
//       one a line: how long until the log shows its end and all its output, and the longest
//       stall
//   QT_QPA_PLATFORM=offscreen monitorbench long-line N       a program prints N characters
//       without a line feed: the same
//   QT_QPA_PLATFORM=offscreen monitorbench stop N            a script starts N programs, each under
//       setsid, then Kill as the user answers the question: how long Kill took, its processor
//       time, and how many of the programs still run 2 s after it

#include "editorframe/externalprocrocessmonitor.h"
#include "scratchhome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Processor time of this process (user and system), in ms.
qint64 processorMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : -1;
}

double peakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The longest gap between calls of tick(), from the last reset().
class Stalls
{
public:
    Stalls() { m_clock.start(); }
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    qint64 reset()
    {
        tick();
        return std::exchange(m_longest, 0);
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace

namespace {

// A monitor that keeps its log once the program ends, and the event loop's stalls from then on,
// ticked every 5 ms and wherever the benchmark waits.
struct Watched {
    static const QTextDocument *keepLog(shared::ExternalProcrocessMonitor &monitor)
    {
        monitor.setCloseOnSuccessfulFinish(false);
        return monitor.findChild<QTextBrowser *>()->document();
    }

    Watched()
    {
        QObject::connect(&ticks, &QTimer::timeout, [this] { stalls.tick(); });
        ticks.start(5);
    }

    shared::ExternalProcrocessMonitor monitor;
    const QTextDocument *log = keepLog(monitor);
    Stalls stalls;
    QTimer ticks;
};

// A program that prints and ends: until the log shows the end.
int runToEnd(const QString &command)
{
    Watched watched;
    const qint64 processorBefore = processorMs();
    watched.monitor.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
    while ((!watched.log->lastBlock().text().startsWith(QLatin1String("Exit:"))
                   || watched.monitor.waitingOutputLength() > 0)
            && watched.stalls.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watched.stalls.tick();
    }
    QTextStream(stdout) << "end shown after " << watched.stalls.elapsed() << " ms, longest stall "
                        << watched.stalls.reset() << " ms, processor time " << processorMs() - processorBefore
                        << " ms\n";
    return 0;
}

// Answers "Kill" to the close question once it is shown.
void answerKillSoon()
{
    QTimer::singleShot(0, [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (auto box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                const QList<QAbstractButton *> buttons = box->buttons();
                for (QAbstractButton *button : buttons) {
                    if (button->text() == QLatin1String("Kill")) {
                        button->click();
                    }
                }
            }
        }
    });
}

int killAfterEndlessOutput(int seconds)
{
    QTextStream out(stdout);
    const double residentBefore = residentMb();
    Watched watched;
    const qint64 processorBefore = processorMs();
    // Digits by default: one word without end, the hardest to lay out.
    const QString text = qEnvironmentVariableIsSet("MONITORBENCH_TEXT") ? qEnvironmentVariable("MONITORBENCH_TEXT")
                                                                        : QStringLiteral("0123456789");
    watched.monitor.start(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("yes '%1' | tr -d '\\n'").arg(text) });
    while (watched.stalls.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watched.stalls.tick();
    }
    const qint64 runningStall = watched.stalls.reset();
    const double residentRunning = residentMb();
    const qint64 processorRunning = processorMs() - processorBefore;

    answerKillSoon();
    QElapsedTimer sinceKill;
    sinceKill.start();
    const qint64 processorAtKill = processorMs();
    watched.monitor.close();
    watched.stalls.tick();
    const qint64 closeMs = sinceKill.elapsed();
    while (!watched.log->lastBlock().text().endsWith(QLatin1String("- Crash")) && sinceKill.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watched.stalls.tick();
    }
    const qint64 endShownMs = sinceKill.elapsed();
    while (watched.monitor.waitingOutputLength() > 0 && sinceKill.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watched.stalls.tick();
    }
    const qint64 outputInMs = sinceKill.elapsed();
    const qint64 killStall = watched.stalls.reset();
    const qint64 processorAfterKill = processorMs() - processorAtKill;

    out << "program ran " << seconds << " s; resident memory before " << residentBefore << " MB, while running "
        << residentRunning << " MB, at the end " << residentMb() << " MB, peak " << peakResidentMb() << " MB\n"
        << "while running: longest stall " << runningStall << " ms, processor time " << processorRunning << " ms\n"
        << "after Kill: close() returned after " << closeMs << " ms, end shown after " << endShownMs
        << " ms, all output in after " << outputInMs << " ms, longest stall " << killStall << " ms, processor time "
        << processorAfterKill << " ms\n"
        << "log: " << watched.log->blockCount() << " paragraphs, " << watched.log->characterCount() << " characters\n";
    return 0;
}

// Whether the process runs: it is in the process table and not a zombie.
bool running(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() && line.at(nameEnd + 2) != 'Z';
}

int stopStartedPrograms(int count)
{
    QTemporaryDir folder;
    const QString idsPath = folder.filePath(QStringLiteral("ids"));
    Watched watched;
    watched.monitor.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                    QStringLiteral("for i in $(seq 1 %1); do setsid sleep 600 & echo $! >> \"$0\"; done; wait")
                            .arg(count),
                    idsPath });
    QList<qint64> ids;
    while (ids.size() < count && watched.stalls.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QFile file(idsPath);
        ids.clear();
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    ids << line.toLongLong();
                }
            }
        }
    }

    answerKillSoon();
    QElapsedTimer sinceKill;
    sinceKill.start();
    const qint64 processorAtKill = processorMs();
    watched.monitor.close();
    const qint64 closeMs = sinceKill.elapsed();
    const qint64 processorKill = processorMs() - processorAtKill;
    // A killed process ends once it is scheduled again: a moment on a busy machine.
    const auto anyRunning = [&ids] {
        return std::any_of(ids.cbegin(), ids.cend(), [](qint64 processId) { return running(processId); });
    };
    QElapsedTimer grace;
    grace.start();
    while (anyRunning() && grace.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    int left = 0;
    for (const qint64 processId : qAsConst(ids)) {
        if (processId > 1 && running(processId)) {
            ++left;
            ::kill(pid_t(processId), SIGKILL);
        }
    }
    QTextStream(stdout) << ids.size() << " programs under setsid; after Kill: close() returned after " << closeMs
                        << " ms, processor time " << processorKill << " ms, programs left running 2 s later " << left
                        << " (ended by the benchmark)\n";
    return left == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::useScratchHome(home);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    const int number = args.value(2).toInt();
    if (mode == QLatin1String("kill")) {
        return killAfterEndlessOutput(number > 0 ? number : 10);
    }
    if (mode == QLatin1String("lines") && number > 0) {
        return runToEnd(QStringLiteral("seq 1 %1").arg(number));
    }
    if (mode == QLatin1String("long-line") && number > 0) {
        return runToEnd(QStringLiteral("head -c %1 /dev/zero | tr '\\0' 7").arg(number));
    }
    if (mode == QLatin1String("stop") && number > 0) {
        return stopStartedPrograms(number);
    }
    QTextStream(stderr) << "usage: monitorbench kill [seconds] | lines N | long-line N | stop N\n";
    return 2;
}
