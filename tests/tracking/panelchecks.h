#pragma once

// Checks shared by the tests of both tracker panels.

#include "gitlabstandin.h"
#include "tracking/issuesmanager.h"
#include "tracking/widgetbar.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// A picture of \a widget for a look by eye, only when VELMORA_TEST_PICTURES names a folder.
inline void grabForLook(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Whether the server status label shows the status icon \a name ("check_icon", "uncheck_icon")
// as the panels show it.
inline bool showsStatusIcon(const QLabel *status, const QString &name)
{
    const QPixmap *shown = status->pixmap();
    const QImage expected = QPixmap(QStringLiteral(":/tracecommonresources/icons/%1.svg").arg(name))
                                    .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .toImage();
    return shown && !shown->isNull() && !expected.isNull() && shown->toImage() == expected;
}

// After the form moved to \a url on another host: nothing went out (a request would have
// made the manager busy at once), and nothing of the old project is left to act on, also not
// by Refresh. Check QTest::currentTestFailed() afterwards.
inline void verifyOldProjectDropped(QWidget *panel, const tracecommon::IssuesManager &manager,
        const QAbstractItemModel &model, const QString &url, const testsupport::GitlabStandIn &server,
        const char *createButton, const char *removeButton)
{
    QVERIFY(!manager.isBusy());
    QCOMPARE(manager.projectUrl(), url);
    QVERIFY(manager.token().isEmpty());
    QCOMPARE(manager.projectID(), -1);
    QCOMPARE(model.rowCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(panel->findChild<tracecommon::WidgetBar *>()->findChildren<QToolButton *>().isEmpty());
    const QLabel *status = panel->findChild<QLabel *>("serverStatusLabel");
    QVERIFY(!status->pixmap() || status->pixmap()->isNull());
    QVERIFY(status->toolTip().isEmpty());
    QVERIFY(!panel->findChild<QPushButton *>(QLatin1String(createButton))->isEnabled());
    QVERIFY(!panel->findChild<QPushButton *>(QLatin1String(removeButton))->isEnabled());
    QTest::mouseClick(panel->findChild<QPushButton *>("refreshButton"), Qt::LeftButton);
    QVERIFY(!manager.isBusy());
    QVERIFY(server.requests().isEmpty());
}
