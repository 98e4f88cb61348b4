#include "templating/noescapeoutputstream.h"

#include <algorithm>

namespace templating {

NoEscapeOutputStream::NoEscapeOutputStream(QTextStream *stream, bool doEscape)
    : Grantlee::OutputStream(stream)
    , m_doEscape(doEscape)
{
}

NoEscapeOutputStream::~NoEscapeOutputStream() = default;

QString NoEscapeOutputStream::escape(const QString &input) const
{
    if (!m_doEscape) {
        return input;
    }
    static const auto cannotBeWritten = [](QChar c) {
        const char16_t code = c.unicode();
        return (code < 0x20 && code != '\n' && code != '\r' && code != '\t') || code == 0xfffe || code == 0xffff;
    };
    // Most values need nothing: one scan instead of several replacing passes.
    static const auto needsEscaping = [](QChar c) {
        if (cannotBeWritten(c)) {
            return true;
        }
        switch (c.unicode()) {
        case '&':
        case '<':
        case '>':
        case '\'':
        case '"':
        case '\n':
        case '\r':
        case '\t':
            return true;
        default:
            return false;
        }
    };
    if (std::none_of(input.cbegin(), input.cend(), needsEscaping)) {
        return input;
    }
    // The base escapes "&" first, so the entity added here is not escaped twice.
    QString escaped = Grantlee::OutputStream::escape(input);
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // Written raw inside an attribute value, these would come back as spaces.
    escaped.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    escaped.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    // XML has no form at all for these, not even a reference: left in, they would make the
    // whole file unreadable.
    std::replace_if(escaped.begin(), escaped.end(), cannotBeWritten, QChar(QChar::ReplacementCharacter));
    return escaped;
}

QSharedPointer<Grantlee::OutputStream> NoEscapeOutputStream::clone(QTextStream *stream) const
{
    return QSharedPointer<NoEscapeOutputStream>::create(stream, m_doEscape);
}

} // namespace templating
