/*
 * Scans XML text once, without building a tree, and stops at the first element or declaration that
 * breaks a limit. The checkXmlCost overloads pick a view of the input, and CostScanner reads it
 * through the matching charAt. The scan loop looks for '<' and passes its index by reference to
 * the markup handlers, which move it to the end of what they consumed. Line number and depth build
 * up in the scanner over the pass, so each check makes a new one.
 */
#include "entitycore/xmlcost.h"

#include <QCoreApplication>

namespace shared {

namespace {

// The code units of an encoded text, read in place: only ASCII marks matter to the scan.
struct EncodedText {
    const QByteArray *bytes = nullptr; // not owned
    int width = 1; // bytes per code unit
    bool bigEndian = false;
    int offset = 0; // past a byte order mark

    // Rounds down, so a cut-off last unit is never read: 7 bytes of width 2 give 3 units.
    int size() const { return (bytes->size() - offset) / width; }
};

inline ushort charAt(const QByteArray &text, int i)
{
    // Through uchar, since a signed char would turn byte 0xE9 into 0xFFE9.
    return uchar(text.constData()[i]);
}

inline ushort charAt(const EncodedText &text, int i)
{
    const char *unit = text.bytes->constData() + text.offset + i * text.width;
    uint value = 0;
    for (int k = 0; k < text.width; ++k) {
        const uint byte = uchar(unit[k]);
        value = text.bigEndian ? (value << 8) | byte : value | (byte << (8 * k));
    }
    // Capped rather than cut to 16 bits: U+1003C would otherwise become 0x3C and pass for a '<'.
    return value > 0xFFFF ? ushort(0xFFFF) : ushort(value);
}

inline ushort charAt(const QString &text, int i)
{
    return text.at(i).unicode();
}

template<typename Text>
class CostScanner
{
public:
    CostScanner(const Text &text, const XmlCostLimits &limits)
        : m_text(text)
        , m_size(text.size())
        , m_limits(limits)
    {
    }

    XmlCostFault scan()
    {
        for (int i = 0; i < m_size; ++i) {
            const ushort c = charAt(m_text, i);
            if (c == '\n') {
                ++m_line;
            } else if (c == '<' && i + 1 < m_size) {
                // Moves i past the whole markup, so the helpers must count the line breaks inside
                // it themselves.
                const XmlCostFault fault = markup(i);
                if (fault) {
                    return fault;
                }
            }
        }
        return {};
    }

private:
    bool startsWith(int at, const char *text) const
    {
        for (int k = 0; text[k]; ++k) {
            if (at + k >= m_size || charAt(m_text, at + k) != ushort(uchar(text[k]))) {
                return false;
            }
        }
        return true;
    }

    // The position of the last character of the end mark, counting lines on the way.
    int skipTo(int from, const char *end)
    {
        for (int i = from; i < m_size; ++i) {
            if (startsWith(i, end)) {
                return i + int(qstrlen(end)) - 1;
            }
            if (charAt(m_text, i) == '\n') {
                ++m_line;
            }
        }
        // An end mark that never comes puts the index at the end of the text, which ends the scan
        // without a fault.
        return m_size;
    }

    // A declaration's end: the first '>' outside quotes and an internal subset.
    int skipDeclaration(int from)
    {
        // In <!DOCTYPE a [<!ENTITY b "c">]> the first '>' comes while brackets is 1, so only the
        // last one ends the declaration.
        ushort quote = 0;
        int brackets = 0;
        for (int i = from; i < m_size; ++i) {
            const ushort c = charAt(m_text, i);
            if (c == '\n') {
                ++m_line;
            } else if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return i;
            }
        }
        return m_size;
    }

    // Looks at the markup starting at i and moves i to its last character.
    XmlCostFault markup(int &i)
    {
        // Taken before anything is skipped, so that a fault in a tag spread over several lines
        // names the line of its '<'.
        const qint64 startLine = m_line;
        const ushort next = charAt(m_text, i + 1);
        if (next == '?') {
            i = skipTo(i + 2, "?>");
        } else if (next == '!') {
            if (startsWith(i, "<!--")) {
                i = skipTo(i + 4, "-->");
            } else if (startsWith(i, "<![CDATA[")) {
                i = skipTo(i + 9, "]]>");
            } else if (m_limits.refuseDoctype && startsWith(i, "<!DOCTYPE")) {
                return { XmlCostFault::Kind::Doctype, startLine };
            } else {
                i = skipDeclaration(i + 2);
            }
        } else if (next == '/') {
            --m_depth;
            i = skipTo(i + 2, ">");
        } else {
            return startTag(i, startLine);
        }
        return {};
    }

    // Counts attributes by the '=' signs outside quotes: a="x=1>2" is one attribute and its '>'
    // does not end the tag. With a limit of 4096 the 4097th '=' returns at once, before the rest
    // of the tag is looked at.
    XmlCostFault startTag(int &i, qint64 startLine)
    {
        int attributes = 0;
        ushort quote = 0;
        int j = i + 1;
        for (; j < m_size; ++j) {
            const ushort c = charAt(m_text, j);
            if (c == '\n') {
                ++m_line;
            } else if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++attributes > m_limits.maxAttributes) {
                    return { XmlCostFault::Kind::TooManyAttributes, startLine };
                }
            } else if (c == '>') {
                break;
            }
        }
        const bool empty = j < m_size && charAt(m_text, j - 1) == '/';
        // An empty element counts as a level too: with a limit of 2, the c in <a><b><c/> is
        // refused, as 2 + 1 > 2.
        if (m_limits.maxDepth >= 0 && m_depth + 1 > m_limits.maxDepth) {
            return { XmlCostFault::Kind::TooDeep, startLine };
        }
        // An empty element has no end tag to lower the depth again.
        if (!empty) {
            ++m_depth;
        }
        i = j;
        return {};
    }

    const Text m_text;
    const int m_size;
    const XmlCostLimits m_limits;
    qint64 m_line = 1;
    int m_depth = 0;
};

} // namespace

// A fault keeps only its kind and line, so pass the limits the check ran with, or the message
// shows another number. Without a fault the text is empty.
QString XmlCostFault::description(const XmlCostLimits &limits) const
{
    switch (kind) {
    case Kind::TooManyAttributes:
        return QCoreApplication::translate("shared::XmlCostFault", "an element has more than %1 attributes")
                .arg(limits.maxAttributes);
    case Kind::TooDeep:
        return QCoreApplication::translate("shared::XmlCostFault", "elements are nested deeper than %1 levels")
                .arg(limits.maxDepth);
    case Kind::Doctype:
        return QCoreApplication::translate("shared::XmlCostFault", "a document type declaration is not allowed");
    case Kind::None:
        break;
    }
    return QString();
}

XmlCostFault checkXmlCost(const QByteArray &bytes, const XmlCostLimits &limits)
{
    // A byte order mark, or the zero bytes of "<" in UTF-16 or UTF-32 without one.
    EncodedText text { &bytes };
    // The size is passed along because the marks contain zero bytes, which would end a plain C
    // string early.
    const auto starts = [&bytes](const char *mark, int size) { return bytes.startsWith(QByteArray(mark, size)); };
    // The four-byte marks go first: FF FE also begins the UTF-32 mark FF FE 00 00, which would
    // otherwise be taken for UTF-16.
    if (starts("\xFF\xFE\0\0", 4) || starts("<\0\0\0", 4)) {
        text.width = 4;
    } else if (starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4)) {
        text.width = 4;
        text.bigEndian = true;
    } else if (starts("\xFF\xFE", 2) || starts("<\0", 2)) {
        text.width = 2;
    } else if (starts("\xFE\xFF", 2) || starts("\0<", 2)) {
        text.width = 2;
        text.bigEndian = true;
    }
    if (text.width == 1) {
        return CostScanner<QByteArray>(bytes, limits).scan();
    }
    // The scanner copies only the pointer to the bytes, which therefore have to outlive the scan.
    return CostScanner<EncodedText>(text, limits).scan();
}

XmlCostFault checkXmlCost(const QString &text, const XmlCostLimits &limits)
{
    return CostScanner<QString>(text, limits).scan();
}

} // namespace shared
