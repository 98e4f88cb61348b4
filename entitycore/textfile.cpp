#include "entitycore/textfile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace shared {

namespace {

const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");

// The encoding named by an XML declaration at the start, when Qt knows it and it writes line
// ends and ASCII as single bytes, as the line-wise writing needs.
QTextCodec *declaredCodec(const QByteArray &body)
{
    if (!body.startsWith("<?xml")) {
        return nullptr;
    }
    const int end = body.indexOf("?>");
    static const QRegularExpression encoding(QStringLiteral(R"(\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(body.left(end < 0 ? 200 : end)));
    QTextCodec *codec = match.hasMatch() ? QTextCodec::codecForName(match.captured(1).toLatin1()) : nullptr;
    if (codec && codec->fromUnicode(QStringLiteral("<?xml\n")) != "<?xml\n") {
        return nullptr;
    }
    return codec;
}

bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// The longest common subsequence of two runs of lines, as pairs of indexes; a run too long for
// the table gives none, and its lines are then written anew.
QVector<QPair<int, int>> commonLines(const QStringList &a, const QStringList &b)
{
    QVector<QPair<int, int>> pairs;
    const qint64 cells = qint64(a.size() + 1) * (b.size() + 1);
    if (a.isEmpty() || b.isEmpty() || cells > 4'000'000) {
        return pairs;
    }
    QVector<int> length(int(cells), 0);
    const int width = b.size() + 1;
    for (int i = a.size() - 1; i >= 0; --i) {
        for (int j = b.size() - 1; j >= 0; --j) {
            length[i * width + j] = a.at(i) == b.at(j)
                    ? length[(i + 1) * width + j + 1] + 1
                    : std::max(length[(i + 1) * width + j], length[i * width + j + 1]);
        }
    }
    for (int i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a.at(i) == b.at(j)) {
            pairs.append({ i++, j++ });
        } else if (length[(i + 1) * width + j] >= length[i * width + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

} // namespace

TextFile TextFile::fromBytes(const QByteArray &bytes)
{
    TextFile file;
    file.m_bytes = bytes;
    file.m_byteOrderMark = bytes.startsWith(kUtf8ByteOrderMark);
    const int bodyStart = file.m_byteOrderMark ? kUtf8ByteOrderMark.size() : 0;
    const QByteArray body = bytes.mid(bodyStart);

    QTextCodec *codec = file.m_byteOrderMark ? nullptr : declaredCodec(body);
    if (!codec) {
        codec = QTextCodec::codecForMib(file.m_byteOrderMark || isUtf8(body) ? 106 : 4); // UTF-8, ISO-8859-1
    }
    file.m_encoding = codec->name();

    // Every kind of line end ends a line, as a text editor's document reads them.
    QStringList texts;
    int start = bodyStart;
    for (int pos = bodyStart; pos <= bytes.size(); ++pos) {
        const bool atEnd = pos == bytes.size();
        if (!atEnd && bytes.at(pos) != '\n' && bytes.at(pos) != '\r') {
            continue;
        }
        Line line;
        line.start = start;
        line.length = pos - start;
        line.lineEndLength =
                atEnd ? 0 : (bytes.at(pos) == '\r' && pos + 1 < bytes.size() && bytes.at(pos + 1) == '\n' ? 2 : 1);
        line.text = codec->toUnicode(bytes.constData() + start, line.length);
        if (file.m_lines.isEmpty() && line.lineEndLength > 0) {
            file.m_lineEnd = bytes.mid(pos, line.lineEndLength);
        }
        texts.append(line.text);
        file.m_lines.append(line);
        pos += std::max(0, line.lineEndLength - 1);
        start = pos + 1;
        if (atEnd) {
            break;
        }
    }
    file.m_text = texts.join(QLatin1Char('\n'));
    return file;
}

QVector<int> TextFile::keptLines(const QStringList &newLines) const
{
    QStringList oldLines;
    for (const Line &line : m_lines) {
        oldLines.append(line.text);
    }
    if (oldLines.isEmpty()) {
        oldLines.append(QString());
    }

    QVector<int> source(newLines.size(), -1);
    int head = 0;
    while (head < newLines.size() && head < m_lines.size() && newLines.at(head) == oldLines.at(head)) {
        source[head] = head;
        ++head;
    }
    int tail = 0;
    while (tail < newLines.size() - head && tail < m_lines.size() - head
            && newLines.at(newLines.size() - 1 - tail) == oldLines.at(m_lines.size() - 1 - tail)) {
        source[newLines.size() - 1 - tail] = m_lines.size() - 1 - tail;
        ++tail;
    }
    const auto middle = commonLines(
            oldLines.mid(head, m_lines.size() - head - tail), newLines.mid(head, newLines.size() - head - tail));
    for (const auto &pair : middle) {
        source[head + pair.second] = head + pair.first;
    }
    return source;
}

QVector<int> TextFile::replacedLines(const QVector<int> &kept) const
{
    // The old lines between two kept ones stand, in order, for the new lines between them.
    QVector<int> replaced(kept.size(), -1);
    for (int i = 0, oldStart = 0; i < kept.size();) {
        if (kept.at(i) >= 0) {
            oldStart = kept.at(i) + 1;
            ++i;
            continue;
        }
        int end = i;
        while (end < kept.size() && kept.at(end) < 0) {
            ++end;
        }
        const int oldEnd = end < kept.size() ? kept.at(end) : m_lines.size();
        for (int k = i; k < end && oldStart + (k - i) < oldEnd; ++k) {
            replaced[k] = oldStart + (k - i);
        }
        i = end;
    }
    return replaced;
}

bool TextFile::canEncode(QTextCodec *codec, const QString &line, QString *errorText) const
{
    for (int pos = codec->canEncode(line) ? line.size() : 0; pos < line.size(); ++pos) {
        const int size = line.at(pos).isHighSurrogate() && pos + 1 < line.size() ? 2 : 1;
        const QString character = line.mid(pos, size);
        if (!codec->canEncode(character)) {
            if (errorText) {
                *errorText = QCoreApplication::translate("shared::TextFile",
                        "The character \"%1\" (U+%2) can't be written in "
                        "the file's encoding %3")
                                     .arg(character)
                                     .arg(QString::number(character.toUcs4().value(0), 16)
                                                     .toUpper()
                                                     .rightJustified(4, QLatin1Char('0')))
                                     .arg(QString::fromLatin1(m_encoding));
            }
            return false;
        }
        pos += size - 1;
    }
    return true;
}

QByteArray TextFile::lineEndOf(int oldLine) const
{
    if (oldLine < 0 || m_lines.at(oldLine).lineEndLength <= 0) {
        return m_lineEnd;
    }
    const Line &old = m_lines.at(oldLine);
    return m_bytes.mid(old.start + old.length, old.lineEndLength);
}

bool TextFile::encode(const QString &text, QByteArray *bytes, QString *errorText) const
{
    QTextCodec *codec = QTextCodec::codecForName(m_encoding);
    const QStringList newLines = text.split(QLatin1Char('\n'));
    // Which old line each new line is (-1 for a line written anew), and which old line a line
    // written anew stands in place of, whose line end it takes.
    const QVector<int> kept = keptLines(newLines);
    const QVector<int> replaced = replacedLines(kept);

    QByteArray result = m_byteOrderMark ? kUtf8ByteOrderMark : QByteArray();
    for (int i = 0; i < newLines.size(); ++i) {
        const bool last = i + 1 == newLines.size();
        if (kept.at(i) >= 0 && kept.at(i) < m_lines.size()) {
            const Line &old = m_lines.at(kept.at(i));
            result += m_bytes.mid(old.start, old.length);
            if (!last) {
                result += lineEndOf(kept.at(i));
            }
            continue;
        }
        const QString &line = newLines.at(i);
        if (!canEncode(codec, line, errorText)) {
            return false;
        }
        result += codec->fromUnicode(line);
        if (!last) {
            result += lineEndOf(replaced.at(i));
        }
    }
    *bytes = result;
    return true;
}

} // namespace shared
