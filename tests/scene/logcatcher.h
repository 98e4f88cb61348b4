/*
 * Qt has one message handler per process, so the constructor swaps its own in and the destructor
 * puts the former one back. Warnings go into one static list, and messages of other types are
 * dropped while it is installed.
 */
#pragma once

// Keeps the warnings logged while it lives.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class LogCatcher
{
public:
    LogCatcher()
        : m_previous(qInstallMessageHandler(&LogCatcher::handle))
    {
        messages().clear();
    }
    ~LogCatcher() { qInstallMessageHandler(m_previous); }

    LogCatcher(const LogCatcher &) = delete;
    LogCatcher &operator=(const LogCatcher &) = delete;

    QStringList warnings() const { return messages(); }

private:
    // The handler is a plain function without an object, so the list is static and shared by
    // instances. A new catcher empties it.
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg) {
            messages().append(message);
        }
    }

    QtMessageHandler m_previous;
};

} // namespace testsupport
