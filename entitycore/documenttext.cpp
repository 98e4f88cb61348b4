#include "entitycore/documenttext.h"

#include <QTextDocument>

namespace shared {

QString documentText(const QTextDocument *document)
{
    if (!document) {
        return {};
    }
    QString text = document->toRawText();
    // Frame boundaries only come with rich text (a table pasted into a text edit).
    for (const QChar separator : { QChar(QChar::ParagraphSeparator), QChar(0xfdd0), QChar(0xfdd1) }) {
        text.replace(separator, QLatin1Char('\n'));
    }
    return text;
}

} // namespace shared
