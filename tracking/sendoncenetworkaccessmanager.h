#pragma once

#include <QNetworkAccessManager>

namespace tracecommon {

/*!
 * A network access manager that sends a POST at most once. Qt re-sends a request, POST
 * included, when the connection closes before an answer came; the server may have acted on the
 * first one already, so a create would be made twice or more. Here the body of a POST cannot be
 * rewound: such a request fails instead (and its caller decides what to do). The bytes on the
 * wire are those Qt would send: same headers, Content-Length and body.
 */
class SendOnceNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit SendOnceNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(
            Operation op, const QNetworkRequest &request, QIODevice *outgoingData = nullptr) override;
};

} // namespace tracecommon
