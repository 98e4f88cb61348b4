#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QTextCodec;

namespace shared {

/*!
 * A text file as an editor shows it, and the form in which an edit of it is written back.
 * A byte-order mark, or the start of an XML declaration in UTF-16 or UTF-32, gives the encoding;
 * otherwise the file is read in the encoding its XML declaration names, else as UTF-8 when its
 * bytes are UTF-8, else as ISO-8859-1. The text has line feeds only and no byte-order mark; an
 * edited text is written in the file's encoding, with its mark, and every line that the edit left
 * as it was keeps its bytes and its line end, so that writing changes nothing but the edit.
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
    bool hasByteOrderMark() const { return !m_byteOrderMark.isEmpty(); }

    // False for bytes that are no whole text in any encoding read here (UTF-16 or UTF-32 cut in
    // the middle of a character, or NUL bytes without a mark that tells their encoding): an edit
    // written in place of the text read would change bytes nobody edited.
    bool isEncodingKept() const { return m_encodingKept; }
    // "%1 is in an encoding this editor cannot write back: it is not changed"
    static QString encodingNotKeptMessage(const QString &path);

    // Whether text is not the one read: only then is the file to be written.
    bool isEdited(const QString &text) const { return text != m_text; }

    enum class EncodeFault
    {
        None,
        EncodingNotKept,
        Unencodable, // a character typed that the encoding cannot hold
        UndecodedBytes, // a line written anew holds the replacement for bytes that were no text
    };
    // The file's bytes with text in place of the text read. False, with errorText saying why and
    // fault telling the kind, when they cannot be written; bytes is then unchanged.
    bool encode(const QString &text, QByteArray *bytes, QString *errorText, EncodeFault *fault = nullptr) const;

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
    // Text and bytes in the file's encoding; undecoded counts what was no text.
    QTextCodec *singleByteCodec() const; // UTF-8 for a file never read
    QString decode(const char *data, int size, int *undecoded) const;
    QByteArray encodeLine(QTextCodec *codec, const QString &line) const;

    QByteArray m_bytes;
    QString m_text;
    QByteArray m_encoding = "UTF-8";
    QTextCodec *m_codec = nullptr; // not owned (Qt keeps its codecs); null for UTF-16 and UTF-32
    QByteArray m_lineEnd = "\n"; // for new lines: the style of the file's first line end
    QByteArray m_byteOrderMark;
    int m_unitSize = 1; // bytes per code unit: 2 for UTF-16, 4 for UTF-32
    bool m_bigEndian = false;
    bool m_encodingKept = true;
    bool m_hasUndecodedBytes = false;
    QVector<Line> m_lines;
};

} // namespace shared
