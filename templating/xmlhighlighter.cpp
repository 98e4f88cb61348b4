/*
 * Colours one line of XML at a time by running an ordered list of patterns over it. The
 * constructor fills the list, and highlightBlock applies each rule to the whole line, so the list
 * order decides the final colour. Broad rules such as the text between tags therefore come first,
 * and narrower ones repaint parts of them.
 */
#include "templating/xmlhighlighter.h"

#include <QDebug>
#include <QFont>

namespace shared {

namespace {

QTextCharFormat ruleFormat(Qt::GlobalColor color, bool bold)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    if (bold) {
        format.setFontWeight(QFont::Bold);
    }
    return format;
}

} // namespace

XMLHighlighter::XMLHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    const auto lazy = QRegularExpression::InvertedGreedinessOption;
    const auto none = QRegularExpression::NoPatternOption;
    // In a="1" b="2" the lazy value rule finds two matches; a greedy one would run from the first
    // quote to the last. As it comes after the comment rule, a quoted value behind an equals sign
    // is magenta even inside a comment.
    m_highlightingRules = {
        // Text between tags.
        { QRegularExpression(QStringLiteral(">[^\n]*</"), lazy), ruleFormat(Qt::black, true) },
        // Markup delimiters.
        { QRegularExpression(QStringLiteral(R"((<\?xml\b|\?>|</?|/?>))"), none), ruleFormat(Qt::red, true) },
        // Element names.
        { QRegularExpression(QStringLiteral(R"((?<=[<\/])\b[A-Za-z0-9_]+)"), none), ruleFormat(Qt::blue, false) },
        // Attribute names.
        { QRegularExpression(QStringLiteral(R"(\b[A-Za-z0-9_]+(?=\=))"), none), ruleFormat(Qt::darkGreen, false) },
        // Comments, from the first opening to the last closing on the line.
        { QRegularExpression(QStringLiteral("<!--[^\n]*-->"), none), ruleFormat(Qt::gray, false) },
        // Attribute values.
        { QRegularExpression(QStringLiteral(R"re((?<=[=>])".*")re"), lazy), ruleFormat(Qt::magenta, true) },
    };
}

XMLHighlighter::~XMLHighlighter() = default;

void XMLHighlighter::highlightBlock(const QString &text)
{
    for (const HighlightingRule &rule : qAsConst(m_highlightingRules)) {
        // An invalid pattern is reported and skipped, so the other rules still colour the line.
        if (!rule.pattern.isValid()) {
            qWarning() << Q_FUNC_INFO << rule.pattern.errorString() << rule.pattern.pattern();
            continue;
        }
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }
}

} // namespace shared
