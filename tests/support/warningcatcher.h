/*
 * Replaces the process-wide Qt message handler on construction and puts the previous one back on
 * destruction. The messages sit in one static list that every catcher shares.
 */
#pragma once

// Collects the warnings logged while it lives, for checks that something was or was not logged.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class WarningCatcher
{
public:
    WarningCatcher()
        : m_previous(qInstallMessageHandler(&WarningCatcher::handle))
    {
        // The list outlives each catcher, so messages of an earlier one are dropped here.
        caught().clear();
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }

    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList warnings() const { return caught(); }
    QString joined() const { return caught().join(QLatin1Char('\n')); }

private:
    static QStringList &caught()
    {
        static QStringList messages;
        return messages;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Critical messages count as warnings; other types are dropped, and nothing is passed on
        // to the previous handler.
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            caught().append(message);
        }
    }

    QtMessageHandler m_previous;
};

} // namespace testsupport
