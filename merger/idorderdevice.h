#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QUuid>

namespace fendrill {

/*!
 * Passes what is written on to another device and notes the order in which the written view
 * first names each id, so that a large view need not be held whole to learn it.
 *
 * A write the other device cuts short is taken as complete: what follows is dropped, failed()
 * says so, and the other device's errorString() tells why. A rendering so never reports the
 * failure as its own.
 */
class IdOrderDevice : public QIODevice
{
public:
    // The device is not owned and must be open for writing while this one is written.
    explicit IdOrderDevice(QIODevice *out);

    bool failed() const { return m_failed; }
    // Each id by the position of its first appearance: every object element carries
    // ` id="{...}"`, which no value in it can hold, as a value's quotes would break the file.
    const QHash<QUuid, int> &positions() const { return m_positions; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void scan(const char *data, qint64 size);

    QIODevice *m_out; // not owned
    bool m_failed = false;
    // The end of what was written that may begin an id cut by the end of a write.
    QByteArray m_tail;
    QHash<QUuid, int> m_positions;
};

} // namespace fendrill
