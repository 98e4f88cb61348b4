#pragma once

// Collects every message of the Qt log while it lives, for checks on what was or was not logged.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MessageCollector
{
public:
    MessageCollector()
        : m_previous(qInstallMessageHandler(&MessageCollector::handle))
    {
        messages().clear();
    }
    ~MessageCollector() { qInstallMessageHandler(m_previous); }

    MessageCollector(const MessageCollector &) = delete;
    MessageCollector &operator=(const MessageCollector &) = delete;

    QStringList all() const { return messages(); }
    QString joined() const { return messages().join(QLatin1Char('\n')); }

private:
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { messages().append(message); }

    QtMessageHandler m_previous;
};
