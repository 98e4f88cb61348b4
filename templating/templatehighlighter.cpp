/*
 * Colours template text one line at a time with regular expressions, where a later match repaints
 * what an earlier one coloured. The constructor builds an ordered list of regions, some carrying
 * finer rules, and highlightBlock applies that list before handing the line to the comment pass.
 * That pass runs last, so its grey covers tag and variable colours inside a comment, and the block
 * state carries an open comment from one line to the next. Reordering regions, rules or passes
 * changes which colour wins.
 */
#include "templating/templatehighlighter.h"

#include <QDebug>
#include <QFont>

namespace templating {

namespace {

// Block states: whether a line ends inside a comment ... endcomment stretch.
enum BlockState
{
    OutsideComment = 0,
    InsideComment = 1,
};

QTextCharFormat colourFormat(Qt::GlobalColor color, bool bold)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    if (bold) {
        format.setFontWeight(QFont::Bold);
    }
    return format;
}

// A pattern that fails to compile is logged and its region or rule skipped, while the others still
// colour the line.
bool checkPattern(const QRegularExpression &pattern, const char *function)
{
    if (pattern.isValid()) {
        return true;
    }
    qWarning() << function << pattern.errorString() << pattern.pattern();
    return false;
}

} // namespace

TemplateHighlighter::TemplateHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
    , m_multiLineCommentFormat(colourFormat(Qt::darkGray, false))
    , m_commentStartExpression(QStringLiteral(R"({%\s*comment\s*%})"))
    , m_commentEndExpression(QStringLiteral(R"({%\s*endcomment\s*%})"))
{
    // Makes the quantifiers lazy, so a region or string ends at its nearest closing mark: {{ a }}
    // x {{ b }} gives two regions, not one.
    const auto lazy = QRegularExpression::InvertedGreedinessOption;
    const auto none = QRegularExpression::NoPatternOption;

    const QTextCharFormat keywordFormat = colourFormat(Qt::blue, true);
    const HighlightingRule keywords {
        QRegularExpression(
                QStringLiteral(
                        R"(\b(include|extends|for|in|endfor|comment|endcomment|if|elif|else|endif|firstof|block|endblock|)"
                        R"(autoescape\s+(on|off)|endautoescape|cycle|as|silent|filter|endfilter|debug|ifchanged|endifchanged|)"
                        R"(ifequal|endifequal|ifnotequal|endifnotequal|load|from|media_finder|now|range|endrange|by|regroup|)"
                        R"(spaceless|endspaceless|templatetag|widthratio|with|endwith)\b)"),
                lazy),
        keywordFormat
    };
    const HighlightingRule blockSuper { QRegularExpression(QStringLiteral(R"(\bblock.super\b)"), lazy), keywordFormat };
    // The look-behind leaves a name directly after a bar to the filters rule: in user.name|upper
    // only user.name matches here.
    const HighlightingRule variables { QRegularExpression(QStringLiteral(R"((?<!\|)\b[a-zA-Z_]\w*(\.\w+)*\b)"), none),
        colourFormat(Qt::darkGreen, true) };
    const QTextCharFormat filterFormat = colourFormat(Qt::darkRed, true);
    // The closing word boundary makes the shorter name give way: on addslashes, add matches first,
    // fails at the boundary, and the longer alternative is tried.
    const HighlightingRule filters {
        QRegularExpression(
                QStringLiteral(
                        R"((?<=\||filter\s)\s*\b(add|addslashes|capfirst|center|cut|date|default|default_if_none|dictsort|)"
                        R"(divisibleby|escape|escapejs|first|floatformat|force_escape|get_digit|join|last|length|length_is|)"
                        R"(linebreaks|linebreaksbr|linenumbers|ljust|lower|make_list|random|rjust|safe|safeseq|slice|slugify|)"
                        R"(stringformat|striptags|time|timesince|timeuntil|title|truncatewords|unordered_list|upper|wordcount|)"
                        R"(wordwrap|yesno)\b)"),
                lazy),
        filterFormat
    };
    const HighlightingRule separators { QRegularExpression(QStringLiteral(R"((?<=\w)\s*(\||:)\s*)"), none),
        filterFormat };
    const HighlightingRule strings { QRegularExpression(QStringLiteral(R"((".*")|('.*'))"), lazy),
        colourFormat(Qt::magenta, true) };

    // Keywords follow variables, so a word such as for ends up blue instead of green, and strings
    // come last, so words inside quotes turn magenta.
    m_highlightings = {
        { QRegularExpression(QStringLiteral("({{|}}|{%|%}|{#|#})"), none), colourFormat(Qt::red, false), {} },
        { QRegularExpression(QStringLiteral("(?<={%).*(?=%})"), lazy), QTextCharFormat(),
                { variables, filters, separators, keywords, strings } },
        { QRegularExpression(QStringLiteral("(?<={{).*(?=}})"), lazy), QTextCharFormat(),
                { variables, blockSuper, filters, separators, strings } },
        { QRegularExpression(QStringLiteral("(?<={#).+(?=#})"), lazy), m_multiLineCommentFormat, {} },
    };
}

TemplateHighlighter::~TemplateHighlighter() = default;

void TemplateHighlighter::highlightBlock(const QString &text)
{
    for (const Highlighting &region : qAsConst(m_highlightings)) {
        if (!checkPattern(region.pattern, Q_FUNC_INFO)) {
            continue;
        }
        QRegularExpressionMatchIterator regions = region.pattern.globalMatch(text);
        while (regions.hasNext()) {
            const QRegularExpressionMatch regionMatch = regions.next();
            if (region.rules.isEmpty()) {
                setFormat(regionMatch.capturedStart(), regionMatch.capturedLength(), region.format);
                continue;
            }
            // Rules see the region alone: their look-arounds stop at its ends.
            const QString content = regionMatch.captured();
            // Rule matches count from the region's start, not the line's. In {{ a|upper }} the
            // region starts at 2 and upper at 3 within it, so column 5 is coloured.
            const int offset = regionMatch.capturedStart();
            for (const HighlightingRule &rule : region.rules) {
                if (!checkPattern(rule.pattern, Q_FUNC_INFO)) {
                    continue;
                }
                QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(content);
                while (matches.hasNext()) {
                    const QRegularExpressionMatch match = matches.next();
                    setFormat(offset + match.capturedStart(), match.capturedLength(), rule.format);
                }
            }
        }
    }
    highlightMultiLineComments(text);
}

// Greys the text between comment and endcomment tags; the tags keep their colours.
void TemplateHighlighter::highlightMultiLineComments(const QString &text)
{
    // Qt highlights the following line again when this state changes, which is how opening or
    // closing a comment recolours the lines below.
    setCurrentBlockState(OutsideComment);

    int start = 0;
    // The document's first line has a previous state of -1, which counts as outside. A line that
    // begins inside a comment is grey from column 0.
    if (previousBlockState() != InsideComment) {
        const QRegularExpressionMatch opening = m_commentStartExpression.match(text);
        start = opening.hasMatch() ? opening.capturedEnd() : -1;
    }
    // In "a {% comment %} b {% endcomment %} c" the opening tag ends at 15 and the closing one
    // starts at 18, so three characters turn grey.
    while (start >= 0) {
        const QRegularExpressionMatch closing = m_commentEndExpression.match(text, start);
        int length = 0;
        if (closing.hasMatch()) {
            length = closing.capturedStart() - start;
        } else {
            setCurrentBlockState(InsideComment);
            length = text.length() - start;
        }
        setFormat(start, length, m_multiLineCommentFormat);
        // Finds a further comment on the same line. After an unclosed one the search starts at the
        // line's end, finds nothing and ends the loop.
        const QRegularExpressionMatch opening = m_commentStartExpression.match(text, start + length);
        start = opening.hasMatch() ? opening.capturedEnd() : -1;
    }
}

} // namespace templating
