#pragma once

#include <QString>

class QTextDocument;

namespace shared {

/*!
 * The text of a plain-text document exactly as it is shown: its raw characters with only the
 * paragraph separators between blocks (and the frame boundaries of rich text) turned into line
 * feeds. QTextDocument::toPlainText() would also turn every non-breaking space into a plain one.
 * Empty for a null document.
 */
QString documentText(const QTextDocument *document);

} // namespace shared
