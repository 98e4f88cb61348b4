#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace shared {

/*!
 * Colours XML text line by line. Keeps no state between lines, so a comment or a
 * quoted text broken over lines is coloured only where one line matches a rule.
 */
class XMLHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    struct HighlightingRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    // The document becomes the highlighter's parent and owns it.
    explicit XMLHighlighter(QTextDocument *parent);
    ~XMLHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    // A later rule wins where matches overlap.
    QList<HighlightingRule> m_highlightingRules;
};

} // namespace shared
