#include "entitycore/textfile.h"

namespace shared {

namespace {

const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");

} // namespace

TextFile TextFile::fromBytes(const QByteArray &bytes)
{
    TextFile file;
    file.m_bytes = bytes;
    file.m_byteOrderMark = bytes.startsWith(kUtf8ByteOrderMark);
    const QByteArray body = file.m_byteOrderMark ? bytes.mid(kUtf8ByteOrderMark.size()) : bytes;

    const int lineBreak = body.indexOf('\n');
    const int carriageReturn = body.indexOf('\r');
    if (carriageReturn >= 0 && (lineBreak < 0 || carriageReturn < lineBreak)) {
        file.m_lineEnd = carriageReturn + 1 == lineBreak ? LineEnd::CrLf : LineEnd::Cr;
    }

    // Every kind of line end becomes a line feed, as a text editor's document reads them.
    QString text = QString::fromUtf8(body);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    file.m_text = text;
    return file;
}

QByteArray TextFile::encoded(const QString &text) const
{
    QString withLineEnds = text;
    if (m_lineEnd == LineEnd::CrLf) {
        withLineEnds.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    } else if (m_lineEnd == LineEnd::Cr) {
        withLineEnds.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    const QByteArray content = withLineEnds.toUtf8();
    return m_byteOrderMark ? kUtf8ByteOrderMark + content : content;
}

} // namespace shared
