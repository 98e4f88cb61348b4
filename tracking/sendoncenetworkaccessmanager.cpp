#include "tracking/sendoncenetworkaccessmanager.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tracecommon {

namespace {

// A request body that can be read once and never rewound.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_bytes.size() - m_read);
        memcpy(data, m_bytes.constData() + m_read, static_cast<size_t>(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace

SendOnceNetworkAccessManager::SendOnceNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply *SendOnceNetworkAccessManager::createRequest(
        Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    if (op != PostOperation || !outgoingData) {
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
    const QByteArray bytes = outgoingData->readAll();
    auto *body = new OneShotBody(bytes);
    QNetworkRequest once(request);
    // With the length known and buffering off, Qt streams the body and cannot rewind it.
    once.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, once, body);
    body->setParent(reply); // the body lives as long as the reply
    return reply;
}

} // namespace tracecommon
