// Times a move of the requirements panel to another project while the listing of a large one
// runs: from the finished edit of the URL to the new project's rows in the table. The GitLab
// stand-in runs on a thread of its own at 127.0.0.1:443 and answers every request after a fixed
// pace, as a server of ordinary speed does. Prints, for the best of the runs, the wall time and
// the processor time (user + system) of the panel's thread and of the whole process, in seconds.
//
//   QT_QPA_PLATFORM=offscreen movebench <old project's issues> [pace in ms] [runs]

#include "gitlabstandin.h"
#include "tracking/requirementsmanager.h"
#include "tracking/requirementsmodelbase.h"
#include "tracking/requirementswidget.h"
#include "trackerpanel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace {

const QString kToken = QStringLiteral("glpat-MoveBench");
const QString kAlpha = QStringLiteral("https://127.0.0.1/team/alpha");
const QString kBeta = QStringLiteral("https://127.0.0.1/team/beta");
constexpr int kBetaIssues = 20;

double seconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Times {
    double wall = 0;
    double thread = 0;
    double process = 0;
};

// Runs the event loop until \a done holds, looking every 2 ms: a loop that spins would count
// its own processor time.
bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&]() {
        if (done()) {
            loop.quit();
        }
    });
    look.start(2);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
    return done();
}

// The stand-in lives on \a thread; everything it is asked runs there.
template<typename Call>
void onServer(testsupport::GitlabStandIn *server, Call call)
{
    QMetaObject::invokeMethod(server, call, Qt::BlockingQueuedConnection);
}

Times moveOnce(testsupport::GitlabStandIn *server)
{
    bench::RequirementsPanel panel;
    panel.widget.setUrl(QUrl(kAlpha));
    panel.widget.setToken(kToken);
    panel.widget.findChild<QPushButton *>(QStringLiteral("refreshButton"))->click();
    if (!waitFor([&]() { return panel.model.rowCount() >= 80; }, 60000)) {
        qFatal("the old project's first page never came");
    }
    auto *urlField = panel.widget.findChild<QLineEdit *>(QStringLiteral("urlLineEdit"));
    urlField->setFocus();
    urlField->setText(kBeta);

    Times start { 0, seconds(CLOCK_THREAD_CPUTIME_ID), seconds(CLOCK_PROCESS_CPUTIME_ID) };
    QElapsedTimer wall;
    wall.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(urlField, &press);
    const bool moved = waitFor(
            [&]() {
                return panel.model.rowCount() == kBetaIssues
                        && panel.model.index(0, 0).data().toString().startsWith(QLatin1String("B-"));
            },
            600000);
    Times spent { double(wall.nsecsElapsed()) / 1e9, seconds(CLOCK_THREAD_CPUTIME_ID) - start.thread,
        seconds(CLOCK_PROCESS_CPUTIME_ID) - start.process };
    if (!moved) {
        qFatal("the new project's rows never came");
    }
    // Whatever is still under way ends before the next run.
    waitFor([&]() { return !panel.manager.isBusy(); }, 600000);
    onServer(server, [server]() { server->clearRequests(); });
    return spent;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: movebench <old project's issues> [pace in ms] [runs]\n";
        return 2;
    }
    const int count = args.at(1).toInt();
    const int pace = args.size() > 2 ? args.at(2).toInt() : 50;
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QString data = QStringLiteral(VELMORA_TRACKING_TEST_DATA);
    if (!testsupport::trustOnlyCertificateAuthority(data + QStringLiteral("/ca.pem"))) {
        qFatal("no test CA");
    }
    QThread thread;
    auto *server = new testsupport::GitlabStandIn; // deleted on its thread when it ends
    server->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();
    bool listening = false;
    onServer(server, [&]() {
        server->useTls(data + QStringLiteral("/server.pem"), data + QStringLiteral("/server.key"));
        // Another program may hold the port for a moment.
        const QDeadlineTimer deadline(120000);
        while (!(listening = server->start(443)) && !deadline.hasExpired()) {
            QThread::msleep(200);
        }
        server->setToken(kToken);
        server->addProject(3, QStringLiteral("alpha"), kAlpha);
        server->addProject(4, QStringLiteral("beta"), kBeta);
        for (int n = 0; n < count; ++n) {
            server->addIssue(3,
                    QJsonObject { { QStringLiteral("title"), QStringLiteral("Row %1").arg(n) },
                            { QStringLiteral("description"), QStringLiteral("#reqid A-%1\n\nText").arg(n) },
                            { QStringLiteral("labels"), QJsonArray { QStringLiteral("requirement") } } });
        }
        for (int n = 0; n < kBetaIssues; ++n) {
            server->addIssue(4,
                    QJsonObject { { QStringLiteral("title"), QStringLiteral("Beta %1").arg(n) },
                            { QStringLiteral("description"), QStringLiteral("#reqid B-%1").arg(n) },
                            { QStringLiteral("labels"), QJsonArray { QStringLiteral("requirement") } } });
        }
        server->addLabel(3, QStringLiteral("requirement"));
        server->addLabel(4, QStringLiteral("requirement"));
        server->setAnswerDelay(pace);
    });
    if (!listening) {
        qFatal("port 443 on 127.0.0.1 is taken");
    }

    Times best { -1, -1, -1 };
    for (int run = 0; run < runs; ++run) {
        const Times spent = moveOnce(server);
        best.wall = best.wall < 0 ? spent.wall : std::min(best.wall, spent.wall);
        best.thread = best.thread < 0 ? spent.thread : std::min(best.thread, spent.thread);
        best.process = best.process < 0 ? spent.process : std::min(best.process, spent.process);
    }
    thread.quit();
    thread.wait();
    QTextStream(stdout) << "issues " << count << " pace " << pace << "ms wall " << QString::number(best.wall, 'f', 3)
                        << " cpu-panel " << QString::number(best.thread, 'f', 3) << " cpu-process "
                        << QString::number(best.process, 'f', 3) << '\n';
    return 0;
}
