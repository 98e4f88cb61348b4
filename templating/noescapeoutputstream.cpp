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
    return escaped;
}

QSharedPointer<Grantlee::OutputStream> NoEscapeOutputStream::clone(QTextStream *stream) const
{
    return QSharedPointer<NoEscapeOutputStream>::create(stream, m_doEscape);
}

} // namespace templating
