#include "entitycore/textfile.h"

#include <QCoreApplication>
#include <QHash>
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

struct WideEncoding {
    int unitSize = 1;
    bool bigEndian = false;
    int markSize = 0;
};

// UTF-16 or UTF-32 by the byte-order mark, else by the start of an XML declaration ("<?").
WideEncoding wideEncoding(const QByteArray &bytes)
{
    const auto startsWith = [&bytes](const char *prefix, int size) {
        return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.constData());
    };
    if (startsWith("\xFF\xFE\0\0", 4)) {
        return { 4, false, 4 };
    }
    if (startsWith("\0\0\xFE\xFF", 4)) {
        return { 4, true, 4 };
    }
    if (startsWith("\xFF\xFE", 2)) {
        return { 2, false, 2 };
    }
    if (startsWith("\xFE\xFF", 2)) {
        return { 2, true, 2 };
    }
    if (startsWith("<\0\0\0?\0\0\0", 8)) {
        return { 4, false, 0 };
    }
    if (startsWith("\0\0\0<\0\0\0?", 8)) {
        return { 4, true, 0 };
    }
    if (startsWith("<\0?\0", 4)) {
        return { 2, false, 0 };
    }
    if (startsWith("\0<\0?", 4)) {
        return { 2, true, 0 };
    }
    return {};
}

uint codeUnit(const char *data, int size, bool bigEndian)
{
    uint value = 0;
    for (int i = 0; i < size; ++i) {
        const uint byte = uchar(data[bigEndian ? i : size - 1 - i]);
        value = (value << 8) | byte;
    }
    return value;
}

void appendCodeUnit(QByteArray *bytes, uint value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        bytes->append(char((value >> shift) & 0xFF));
    }
}

bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// The common lines of two runs too long for a table, by the greedy search for the fewest lines
// removed and inserted, which is quick when they are few; none once that costs too much.
QVector<QPair<int, int>> fewestEditsCommonLines(const QStringList &a, const QStringList &b)
{
    const int n = a.size();
    const int m = b.size();
    const int maxEdits = 2000;
    const qint64 maxWork = 50'000'000;
    const int offset = maxEdits + 1;
    // furthest[offset + k]: the furthest line of a reached on diagonal k (line of a minus line of b).
    QVector<int> furthest(2 * offset + 1, 0);
    QVector<QVector<int>> trace; // furthest before each step, for the way back
    qint64 work = 0;
    for (int d = 0; d <= maxEdits; ++d) {
        trace.append(furthest.mid(offset - d, 2 * d + 1));
        for (int k = -d; k <= d; k += 2) {
            const bool down = k == -d || (k != d && furthest[offset + k - 1] < furthest[offset + k + 1]);
            int x = down ? furthest[offset + k + 1] : furthest[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a.at(x) == b.at(y)) {
                ++x;
                ++y;
            }
            work += x - furthest[offset + k] + 1;
            furthest[offset + k] = x;
            if (x < n || y < m) {
                continue;
            }
            QVector<QPair<int, int>> pairs;
            for (int step = d; step > 0; --step) {
                const QVector<int> &before = trace.at(step); // indexes from -step
                const auto at = [&before, step](int diagonal) { return before.at(diagonal + step); };
                const int diagonal = x - y;
                const bool cameDown = diagonal == -step || (diagonal != step && at(diagonal - 1) < at(diagonal + 1));
                const int previous = cameDown ? diagonal + 1 : diagonal - 1;
                const int previousX = at(previous);
                const int previousY = previousX - previous;
                while (x > previousX && y > previousY) {
                    pairs.append({ --x, --y });
                }
                x = previousX;
                y = previousY;
            }
            while (x > 0 && y > 0) {
                pairs.append({ --x, --y });
            }
            std::reverse(pairs.begin(), pairs.end());
            return pairs;
        }
        if (work > maxWork) {
            break;
        }
    }
    return {};
}

// The longest common subsequence of two runs of lines, as pairs of indexes, by a table of every
// pair of lines: for runs short enough to hold it.
QVector<QPair<int, int>> tableCommonLines(const QStringList &a, const QStringList &b)
{
    QVector<QPair<int, int>> pairs;
    const int width = b.size() + 1;
    QVector<int> length((a.size() + 1) * width, 0);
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

struct LineRange {
    int aBegin = 0;
    int aEnd = 0;
    int bBegin = 0;
    int bEnd = 0;
};

// The lines found exactly once in each run of range, as pairs of indexes, reduced to the longest
// chain that is in order in both runs.
QVector<QPair<int, int>> uniqueLineAnchors(const QStringList &a, const QStringList &b, const LineRange &range)
{
    struct Seen {
        int inA = 0;
        int inB = 0;
        int indexB = -1;
    };
    QHash<QString, Seen> seen;
    for (int i = range.aBegin; i < range.aEnd; ++i) {
        ++seen[a.at(i)].inA;
    }
    for (int j = range.bBegin; j < range.bEnd; ++j) {
        const auto it = seen.find(b.at(j));
        if (it != seen.end()) {
            ++it->inB;
            it->indexB = j;
        }
    }
    QVector<QPair<int, int>> candidates; // in the order of a, never in the hash's
    for (int i = range.aBegin; i < range.aEnd; ++i) {
        const Seen &line = seen.value(a.at(i));
        if (line.inA == 1 && line.inB == 1) {
            candidates.append({ i, line.indexB });
        }
    }

    // Longest increasing run of the indexes in b, by patience sorting.
    QVector<int> pileTops; // for each pile, the candidate on top
    QVector<int> previous(candidates.size(), -1);
    for (int c = 0; c < candidates.size(); ++c) {
        const auto pile = std::lower_bound(pileTops.begin(), pileTops.end(), candidates.at(c).second,
                [&candidates](int top, int indexB) { return candidates.at(top).second < indexB; });
        if (pile != pileTops.begin()) {
            previous[c] = *(pile - 1);
        }
        if (pile == pileTops.end()) {
            pileTops.append(c);
        } else {
            *pile = c;
        }
    }
    QVector<QPair<int, int>> anchors;
    for (int c = pileTops.isEmpty() ? -1 : pileTops.constLast(); c >= 0; c = previous.at(c)) {
        anchors.append(candidates.at(c));
    }
    std::reverse(anchors.begin(), anchors.end());
    return anchors;
}

// Common lines of two runs, as pairs of indexes in order. Equal lines at both ends are paired
// first; a part short enough is matched exactly by a table; a longer one is split at the lines
// found once in each run and its gaps matched alike, so that the cost stays near linear in the
// lines however many were edited. Lines of a run without a pair are written anew.
QVector<QPair<int, int>> commonLines(const QStringList &a, const QStringList &b)
{
    QVector<QPair<int, int>> pairs;
    QVector<LineRange> pending { { 0, int(a.size()), 0, int(b.size()) } };
    while (!pending.isEmpty()) {
        LineRange range = pending.takeLast();
        while (range.aBegin < range.aEnd && range.bBegin < range.bEnd && a.at(range.aBegin) == b.at(range.bBegin)) {
            pairs.append({ range.aBegin++, range.bBegin++ });
        }
        while (range.aBegin < range.aEnd && range.bBegin < range.bEnd && a.at(range.aEnd - 1) == b.at(range.bEnd - 1)) {
            pairs.append({ --range.aEnd, --range.bEnd });
        }
        const int aSize = range.aEnd - range.aBegin;
        const int bSize = range.bEnd - range.bBegin;
        if (aSize == 0 || bSize == 0) {
            continue;
        }
        const bool small = qint64(aSize + 1) * (bSize + 1) <= 4'000'000;
        const QVector<QPair<int, int>> anchors = small ? QVector<QPair<int, int>>() : uniqueLineAnchors(a, b, range);
        if (anchors.isEmpty()) {
            const QStringList aPart = a.mid(range.aBegin, aSize);
            const QStringList bPart = b.mid(range.bBegin, bSize);
            const auto found = small ? tableCommonLines(aPart, bPart) : fewestEditsCommonLines(aPart, bPart);
            for (const auto &pair : found) {
                pairs.append({ range.aBegin + pair.first, range.bBegin + pair.second });
            }
            continue;
        }
        int aFrom = range.aBegin;
        int bFrom = range.bBegin;
        for (const auto &anchor : anchors) {
            pending.append({ aFrom, anchor.first, bFrom, anchor.second });
            pairs.append(anchor);
            aFrom = anchor.first + 1;
            bFrom = anchor.second + 1;
        }
        pending.append({ aFrom, range.aEnd, bFrom, range.bEnd });
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

TextFile TextFile::fromBytes(const QByteArray &bytes)
{
    TextFile file;
    file.m_bytes = bytes;
    const WideEncoding wide = wideEncoding(bytes);
    if (wide.unitSize > 1) {
        file.m_unitSize = wide.unitSize;
        file.m_bigEndian = wide.bigEndian;
        file.m_byteOrderMark = bytes.left(wide.markSize);
        file.m_encoding = QByteArray(wide.unitSize == 2 ? "UTF-16" : "UTF-32") + (wide.bigEndian ? "BE" : "LE");
    } else {
        file.m_byteOrderMark = bytes.startsWith(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark : QByteArray();
    }
    const int bodyStart = file.m_byteOrderMark.size();
    // A last character cut short would be lost on the way back.
    const int bodyEnd = bytes.size() - (bytes.size() - bodyStart) % file.m_unitSize;
    file.m_encodingKept = bodyEnd == bytes.size();

    QTextCodec *codec = nullptr;
    if (file.m_unitSize == 1) {
        const QByteArray body = bytes.mid(bodyStart);
        codec = file.hasByteOrderMark() ? nullptr : declaredCodec(body);
        if (!codec) {
            codec = QTextCodec::codecForMib(file.hasByteOrderMark() || isUtf8(body) ? 106 : 4); // UTF-8, ISO-8859-1
        }
        file.m_encoding = codec->name();
        file.m_codec = codec;
        // NUL bytes are no text in any single-byte encoding: most likely UTF-16 without its mark.
        file.m_encodingKept = !body.contains('\0');
    }
    file.m_lineEnd = file.encodeLine(codec, QStringLiteral("\n"));

    // Every kind of line end ends a line, as a text editor's document reads them.
    const int unit = file.m_unitSize;
    const auto unitAt = [&](int pos) { return codeUnit(bytes.constData() + pos, unit, file.m_bigEndian); };
    QStringList texts;
    int start = bodyStart;
    for (int pos = bodyStart; pos <= bodyEnd; pos += unit) {
        const bool atEnd = pos == bodyEnd;
        const uint value = atEnd ? 0 : unitAt(pos);
        if (!atEnd && value != '\n' && value != '\r') {
            continue;
        }
        Line line;
        line.start = start;
        line.length = pos - start;
        line.lineEndLength =
                atEnd ? 0 : (value == '\r' && pos + unit < bodyEnd && unitAt(pos + unit) == '\n' ? 2 : 1) * unit;
        int undecoded = 0;
        line.text = file.decode(bytes.constData() + start, line.length, &undecoded);
        file.m_hasUndecodedBytes = file.m_hasUndecodedBytes || undecoded > 0;
        if (file.m_lines.isEmpty() && line.lineEndLength > 0) {
            file.m_lineEnd = bytes.mid(pos, line.lineEndLength);
        }
        texts.append(line.text);
        file.m_lines.append(line);
        pos += std::max(0, line.lineEndLength - unit);
        start = pos + unit;
        if (atEnd) {
            break;
        }
    }
    file.m_text = texts.join(QLatin1Char('\n'));
    return file;
}

QString TextFile::encodingNotKeptMessage(const QString &path)
{
    return QCoreApplication::translate(
            "shared::TextFile", "%1 is in an encoding this editor cannot write back: it is not changed")
            .arg(path);
}

QTextCodec *TextFile::singleByteCodec() const
{
    return m_codec ? m_codec : QTextCodec::codecForMib(106);
}

QString TextFile::decode(const char *data, int size, int *undecoded) const
{
    *undecoded = 0;
    if (m_unitSize == 1) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        QString text = singleByteCodec()->toUnicode(data, size, &state);
        *undecoded = state.invalidChars;
        // A UTF-8 sequence cut short by the line's end is held back as the start of a next
        // character, neither shown nor counted: its bytes would go unseen from an edited line.
        // Other multi-byte decoders drop such bytes without a count: their line does not encode
        // back to them.
        const int mib = singleByteCodec()->mibEnum();
        if (state.remainingChars > 0
                || (*undecoded == 0 && mib != 106 && mib != 4
                        && encodeLine(singleByteCodec(), text) != QByteArray::fromRawData(data, size))) {
            text.append(QChar(QChar::ReplacementCharacter));
            ++*undecoded;
        }
        return text;
    }
    // By hand: Qt's converters drop a U+FEFF at the start of what they are given, which here is
    // the start of a line, not of the file.
    QString text;
    text.reserve(size / m_unitSize);
    for (int pos = 0; pos + m_unitSize <= size; pos += m_unitSize) {
        const uint value = codeUnit(data + pos, m_unitSize, m_bigEndian);
        if (m_unitSize == 2) {
            text.append(QChar(ushort(value)));
        } else if (value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
            text.append(QChar(QChar::ReplacementCharacter));
            ++*undecoded;
        } else if (QChar::requiresSurrogates(value)) {
            text.append(QChar(QChar::highSurrogate(value)));
            text.append(QChar(QChar::lowSurrogate(value)));
        } else {
            text.append(QChar(ushort(value)));
        }
    }
    return text;
}

QByteArray TextFile::encodeLine(QTextCodec *codec, const QString &line) const
{
    if (m_unitSize == 1) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return codec->fromUnicode(line.constData(), line.size(), &state);
    }
    QByteArray bytes;
    bytes.reserve(line.size() * m_unitSize);
    for (int pos = 0; pos < line.size(); ++pos) {
        uint value = line.at(pos).unicode();
        if (m_unitSize == 4 && line.at(pos).isHighSurrogate() && pos + 1 < line.size()
                && line.at(pos + 1).isLowSurrogate()) {
            value = QChar::surrogateToUcs4(line.at(pos), line.at(pos + 1));
            ++pos;
        }
        appendCodeUnit(&bytes, value, m_unitSize, m_bigEndian);
    }
    return bytes;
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

bool TextFile::encode(const QString &text, QByteArray *bytes, QString *errorText, EncodeFault *fault) const
{
    const auto fail = [errorText, fault](EncodeFault kind, const QString &why) {
        if (errorText) {
            *errorText = why;
        }
        if (fault) {
            *fault = kind;
        }
        return false;
    };
    if (fault) {
        *fault = EncodeFault::None;
    }
    if (!m_encodingKept) {
        return fail(EncodeFault::EncodingNotKept,
                QCoreApplication::translate("shared::TextFile", "its encoding can't be written back"));
    }
    QTextCodec *codec = m_unitSize == 1 ? singleByteCodec() : nullptr;
    const QStringList newLines = text.split(QLatin1Char('\n'));
    // Which old line each new line is (-1 for a line written anew), and which old line a line
    // written anew stands in place of, whose line end it takes.
    const QVector<int> kept = keptLines(newLines);
    const QVector<int> replaced = replacedLines(kept);

    QByteArray result = m_byteOrderMark;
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
        // Written as it is shown, the replacement character would stand where the file had bytes
        // of its own, which nobody typed.
        if (m_hasUndecodedBytes && line.contains(QChar(QChar::ReplacementCharacter))) {
            return fail(EncodeFault::UndecodedBytes,
                    QCoreApplication::translate("shared::TextFile", "line %1 holds bytes that are not %2")
                            .arg(i + 1)
                            .arg(QString::fromLatin1(m_encoding)));
        }
        if (codec && !canEncode(codec, line, errorText)) {
            return fail(EncodeFault::Unencodable, errorText ? *errorText : QString());
        }
        result += encodeLine(codec, line);
        if (!last) {
            result += lineEndOf(replaced.at(i));
        }
    }
    *bytes = result;
    return true;
}

} // namespace shared
