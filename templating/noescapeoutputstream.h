#pragma once

#include <grantlee/outputstream.h>

#include <QSharedPointer>
#include <QString>

class QTextStream;

namespace templating {

/*!
 * Output stream of one rendering. With escaping on it escapes like the engine's
 * default stream and, unlike it, the double quote too, so that a printed value
 * cannot end a double-quoted XML attribute. With escaping off the text passes
 * unchanged.
 */
class NoEscapeOutputStream : public Grantlee::OutputStream
{
public:
    NoEscapeOutputStream(QTextStream *stream, bool doEscape);
    ~NoEscapeOutputStream() override;

    QString escape(const QString &input) const override;
    // The returned pointer owns the new stream.
    QSharedPointer<Grantlee::OutputStream> clone(QTextStream *stream) const override;

private:
    bool m_doEscape;
};

} // namespace templating
