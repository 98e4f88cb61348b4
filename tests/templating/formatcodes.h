#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>

// A format a highlighter applies, spelled as one letter per character in the tests.
struct FormatCode {
    QChar code;
    QColor color;
    bool bold;
};

// One letter per character of the document, lines separated by line feeds: '.' for text
// the highlighter left alone, '?' for a format that no code names.
inline QString formatCodes(const QTextDocument &document, const QList<FormatCode> &codes)
{
    QString result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            result += QLatin1Char('\n');
        }
        QString line(block.length() - 1, QLatin1Char('.'));
        const auto ranges = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : ranges) {
            QChar code = QLatin1Char('?');
            if (!range.format.hasProperty(QTextFormat::ForegroundBrush)) {
                code = QLatin1Char('.');
            }
            const bool bold = range.format.fontWeight() == QFont::Bold;
            for (const FormatCode &candidate : codes) {
                if (range.format.foreground().style() == Qt::SolidPattern
                        && range.format.foreground().color() == candidate.color && bold == candidate.bold) {
                    code = candidate.code;
                }
            }
            for (int i = range.start; i < range.start + range.length && i < line.size(); ++i) {
                line[i] = code;
            }
        }
        result += line;
    }
    return result;
}

// A document without a layout announces no edits: give it one, as a view does.
template<typename Highlighter>
void highlight(QTextDocument *document, const QString &text)
{
    document->documentLayout();
    new Highlighter(document); // owned by the document
    document->setPlainText(text);
}
