#include "tracking/sendoncenetworkaccessmanager.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace tracecommon {

namespace {

// A request body that can be read once and never rewound: the caller's body, passed through
// piece by piece as Qt asks for it, so that a body of many megabytes is never copied whole on
// this thread. The caller's body lives as long as the reply, as Qt asks of it.
class OneShotBody : public QIODevice
{
public:
    OneShotBody(QIODevice *source, qint64 size)
        : m_source(source)
        , m_size(size)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_size - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_source) {
            return -1;
        }
        const qint64 count = m_source->read(data, qMin(maxSize, m_size - m_read));
        if (count > 0) {
            m_read += count;
        }
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QPointer<QIODevice> m_source;
    const qint64 m_size;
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
    QIODevice *source = outgoingData;
    std::unique_ptr<QBuffer> copy; // a body whose length only reading tells
    if (source->isSequential()) {
        copy = std::make_unique<QBuffer>();
        copy->setData(source->readAll());
        copy->open(QIODevice::ReadOnly);
        source = copy.get();
    }
    const qint64 size = source->size() - source->pos();
    auto *body = new OneShotBody(source, size);
    QNetworkRequest once(request);
    // With the length known and buffering off, Qt streams the body and cannot rewind it.
    once.setHeader(QNetworkRequest::ContentLengthHeader, size);
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, once, body);
    body->setParent(reply); // the body lives as long as the reply
    if (copy) {
        copy.release()->setParent(reply); // and so does the copy it reads
    }
    return reply;
}

} // namespace tracecommon
