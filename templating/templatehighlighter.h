#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace templating {

/*!
 * Colours export templates: first the tag, variable and comment regions of each
 * line, then finer rules inside them, then long comments that may span lines.
 */
class TemplateHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    struct HighlightingRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    // A region of a line; with rules, only the rules colour it, not its own format.
    struct Highlighting {
        QRegularExpression pattern;
        QTextCharFormat format;
        QList<HighlightingRule> rules;
    };

    // The document becomes the highlighter's parent and owns it.
    explicit TemplateHighlighter(QTextDocument *parent);
    ~TemplateHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    void highlightMultiLineComments(const QString &text);

    QList<Highlighting> m_highlightings;
    QTextCharFormat m_multiLineCommentFormat;
    QRegularExpression m_commentStartExpression;
    QRegularExpression m_commentEndExpression;
};

} // namespace templating
