#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QTextCodec;

namespace shared {

/*!
 * A text file as an editor shows it, and the form in which an edit of it is written back.
 * The file is read in the encoding its XML declaration names, else as UTF-8 when its bytes are
 * UTF-8, else as ISO-8859-1. The text has line feeds only and no byte-order mark; an edited text
 * is written in the file's encoding, and every line that the edit left as it was keeps its bytes
 * and its line end, so that writing changes nothing but the edit.
 */
class TextFile
{
public:
    TextFile() = default;
    static TextFile fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    const QString &text() const { return m_text; }
    // The name of the encoding the file was read in and an edit is written in.
    const QByteArray &encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }

    // Whether text is not the one read: only then is the file to be written.
    bool isEdited(const QString &text) const { return text != m_text; }
    // The file's bytes with text in place of the text read. False, with errorText naming the first
    // character that the file's encoding cannot hold, when there is one; bytes is then unchanged.
    bool encode(const QString &text, QByteArray *bytes, QString *errorText) const;

private:
    struct Line {
        QString text;
        int start = 0; // in m_bytes
        int length = 0; // without the line end
        int lineEndLength = 0; // 0 on the last line only
    };

    // Steps of encode(): for each new line the old line it is, unchanged, or -1; for each line
    // written anew the old line it stands in place of, or -1; whether the codec holds a line
    // (else errorText names the first character it cannot); the line end an old line had.
    QVector<int> keptLines(const QStringList &newLines) const;
    QVector<int> replacedLines(const QVector<int> &kept) const;
    bool canEncode(QTextCodec *codec, const QString &line, QString *errorText) const;
    QByteArray lineEndOf(int oldLine) const;

    QByteArray m_bytes;
    QString m_text;
    QByteArray m_encoding = "UTF-8";
    QByteArray m_lineEnd = "\n"; // for new lines: the style of the file's first line end
    bool m_byteOrderMark = false;
    QVector<Line> m_lines;
};

} // namespace shared
