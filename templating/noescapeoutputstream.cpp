#include "templating/noescapeoutputstream.h"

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
    // The base escapes "&" first, so the entity added here is not escaped twice.
    QString escaped = Grantlee::OutputStream::escape(input);
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // Written raw inside an attribute value, these would come back as spaces.
    escaped.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    escaped.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    return escaped;
}

QSharedPointer<Grantlee::OutputStream> NoEscapeOutputStream::clone(QTextStream *stream) const
{
    return QSharedPointer<NoEscapeOutputStream>::create(stream, m_doEscape);
}

} // namespace templating
