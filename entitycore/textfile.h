#pragma once

#include <QByteArray>
#include <QString>

namespace shared {

/*!
 * A text file as an editor shows it, and the form in which an edit of it is written back.
 * The text has line feeds only and no byte-order mark; what the file had instead is kept, so
 * that writing an edited text changes nothing but the edit. Bytes that are not UTF-8 are read
 * as U+FFFD and written as that character.
 */
class TextFile
{
public:
    enum class LineEnd
    {
        Lf,
        CrLf,
        Cr,
    };

    TextFile() = default;
    static TextFile fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    const QString &text() const { return m_text; }
    // The style of the file's first line end; line feeds for a file without any.
    LineEnd lineEnd() const { return m_lineEnd; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }

    // Whether text is not the one read: only then is the file to be written.
    bool isEdited(const QString &text) const { return text != m_text; }
    // text encoded as UTF-8 with the file's line ends and byte-order mark.
    QByteArray encoded(const QString &text) const;

private:
    QByteArray m_bytes;
    QString m_text;
    LineEnd m_lineEnd = LineEnd::Lf;
    bool m_byteOrderMark = false;
};

} // namespace shared
