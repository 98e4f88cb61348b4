#include "merger/idorderdevice.h"

#include <QFileDevice>
#include <QLatin1String>

#include <algorithm>

namespace fendrill {

namespace {

const QByteArray kIdStart = QByteArrayLiteral(" id=\"{");
// The id in braces.
constexpr int kUuidLength = 38;

} // namespace

IdOrderDevice::IdOrderDevice(QIODevice *out)
    : m_out(out)
{
    open(QIODevice::WriteOnly);
}

qint64 IdOrderDevice::readData(char *, qint64)
{
    return -1;
}

qint64 IdOrderDevice::writeData(const char *data, qint64 size)
{
    if (m_failed) {
        return size;
    }
    const qint64 written = m_out->write(data, size);
    if (written != size) {
        m_failed = true;
        // A write cut short leaves "Unknown error"; writing the rest once more meets the failure
        // itself (disk full, file too large), which then gives errorString() its reason.
        if (written > 0 && m_out->write(data + written, size - written) >= 0) {
            if (auto file = qobject_cast<QFileDevice *>(m_out)) {
                file->flush();
            }
        }
        return size;
    }
    scan(data, size);
    return size;
}

void IdOrderDevice::scan(const char *data, qint64 size)
{
    const QByteArray text = m_tail + QByteArray::fromRawData(data, int(size));
    int from = 0;
    for (;;) {
        const int at = text.indexOf(kIdStart, from);
        if (at < 0) {
            // A start of the marker may end this piece.
            from = std::max(from, text.size() - (kIdStart.size() - 1));
            break;
        }
        if (at + kIdStart.size() - 1 + kUuidLength > text.size()) {
            from = at;
            break;
        }
        const QUuid id = QUuid::fromString(QLatin1String(text.constData() + at + kIdStart.size() - 1, kUuidLength));
        if (!id.isNull() && !m_positions.contains(id)) {
            m_positions.insert(id, m_positions.size());
        }
        from = at + kUuidLength;
    }
    m_tail = text.mid(from);
}

} // namespace fendrill
