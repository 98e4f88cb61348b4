// The longest time the GUI thread stands still while the bug-report dialog takes in a large log:
// once with the log arriving on its own in the shown dialog, once with Apply pressed at once (the
// report then goes to a closed port on 127.0.0.1 and fails). A 5 ms timer ticks meanwhile; the
// longest gap between ticks is printed, in milliseconds.
//
// With "nul" the log is one line and then a NUL run, as a crash leaves it.
//
//   QT_QPA_PLATFORM=offscreen logstallbench <megabytes> [arrives|apply] [nul]

#include "tracking/bugreportdialog.h"
#include "scratchhome.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace {

// Runs \a start, then turns the event loop until \a finished holds (or a minute passed); the
// longest stall, in ms.
qint64 longestStall(const std::function<void()> &start, const std::function<bool()> &finished)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    const auto tick = [&]() {
        longest = qMax(longest, clock.elapsed() - last);
        last = clock.elapsed();
    };
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, tick);
    ticks.start(5);
    clock.start();
    start();
    tick();
    while (!finished() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick();
    }
    return longest;
}

void writeLog(const QString &path, int megabytes, bool nulRun)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    if (nulRun) {
        file.write("2026-12-16 12:00:00 [debug] saving\n");
        file.write(QByteArray(megabytes * 1024 * 1024, '\0'));
        return;
    }
    const QByteArray line = "2026-12-16 12:00:00 [debug] a line of the application's log, written often\n";
    for (qint64 written = 0; written < qint64(megabytes) * 1024 * 1024; written += line.size()) {
        file.write(line);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The dialog reads and writes settings: never the real ones.
    QTemporaryDir home;
    bench::useScratchHome(home);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: logstallbench <megabytes> [arrives|apply] [nul]\n";
        return 2;
    }
    const int megabytes = args.at(1).toInt();
    const bool apply = args.size() > 2 && args.at(2) == QLatin1String("apply");
    const QString path = home.filePath(QStringLiteral("velmora.log"));
    const bool nulRun = args.size() > 3 && args.at(3) == QLatin1String("nul");
    writeLog(path, megabytes, nulRun);

    // Opening a first window costs the same with any log: it is not counted.
    auto dialog = std::make_unique<reports::BugreportDialog>(path, QList<QPixmap>());
    dialog->show();
    QCoreApplication::processEvents();
    auto *log = dialog->findChild<QTextEdit *>(QStringLiteral("logTextEdit"));
    auto *status = dialog->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QElapsedTimer sinceChange;
    int lastCount = 0;
    const qint64 longest = longestStall(
            [&]() {
                if (apply) {
                    dialog->findChild<QLineEdit *>(QStringLiteral("hostLineEdit"))->setText("https://127.0.0.1:1");
                    dialog->findChild<QLineEdit *>(QStringLiteral("accessTokenLineEdit"))->setText("token");
                    dialog->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"))->setText("Large log");
                    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply)->click();
                }
            },
            [&]() {
                if (apply) {
                    return !status->text().startsWith(QLatin1String("Sending report..."));
                }
                // The log is in once the field has text that stopped growing for half a second.
                const int count = log->document()->characterCount();
                if (count != lastCount || !sinceChange.isValid()) {
                    lastCount = count;
                    sinceChange.start();
                }
                return count > 1 && sinceChange.elapsed() > 500;
            });
    QTextStream(stdout) << megabytes << " MB " << (nulRun ? "of NULs " : "") << (apply ? "apply" : "arrives") << ' '
                        << longest << " ms\n";
    return 0;
}
