#include "entitycore/documenttext.h"

#include <QTextDocument>

namespace shared {

QString documentText(const QTextDocument *document)
{
    if (!document) {
        return {};
    }
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace shared
