/*
 * Checks template syntax colouring by turning the formats of a highlighted QTextDocument into one
 * letter per character, so an expectation lines up with its source text. A table of samples covers
 * fresh documents. A separate test edits a highlighted document and checks that the comment state,
 * carried from block to block in userState(), is worked out again for the blocks below the edit.
 */
#include "templating/templatehighlighter.h"

#include "formatcodes.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A dot in an expected string stands for a character with none of these formats.
const QList<FormatCode> kCodes = {
    { QLatin1Char('r'), QColor(0xff, 0x00, 0x00), false }, // delimiters
    { QLatin1Char('b'), QColor(0x00, 0x00, 0xff), true }, // keywords
    { QLatin1Char('g'), QColor(0x00, 0x80, 0x00), true }, // variables
    { QLatin1Char('R'), QColor(0x80, 0x00, 0x00), true }, // filters and separators
    { QLatin1Char('m'), QColor(0xff, 0x00, 0xff), true }, // strings
    { QLatin1Char('y'), QColor(0x80, 0x80, 0x80), false }, // comments
};

} // namespace

class tst_TemplateHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void commentStateFollowsEdits();
};

void tst_TemplateHighlighter::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The bar takes the filter colour too: user.name gives nine g, |upper gives six R.
    QTest::newRow("variable with filter") << "{{ user.name|upper }}" << "rr.gggggggggRRRRRR.rr";
    QTest::newRow("filter with argument") << R"({{ v|default:"x" }})" << "rr.gRRRRRRRRRmmm.rr";
    QTest::newRow("if tag") << "{% if ready %}" << "rr.bb.ggggg.rr";
    QTest::newRow("filter tag") << "{% filter upper %}" << "rr.bbbbbb.RRRRR.rr";
    QTest::newRow("two tags on one line") << "{% for x in xs %}{% endfor %}" << "rr.bbb.g.bb.gg.rrrr.bbbbbb.rr";
    QTest::newRow("text between tags stays plain") << R"({% if "a" %} "b" {% endif %})"
                                                   << "rr.bb.mmm.rr.....rr.bbbbb.rr";
    QTest::newRow("block super") << "{{ block.super }}" << "rr.bbbbbbbbbbb.rr";
    QTest::newRow("include with quoted name") << R"({% include "a.tmplt" %})" << "rr.bbbbbbb.mmmmmmmmm.rr";
    QTest::newRow("short comment") << "{# note #}" << "rryyyyyyrr";
    QTest::newRow("empty short comment") << "{##}" << "rrrr";
    // Inside the comment {{ v }} is not parsed, so the middle line is nine y, while {{ w }} after
    // the closing tag is coloured again.
    QTest::newRow("comment over lines") << "a {% comment %}\nx {{ v }}\ntext {% endcomment %} b\n{{ w }}"
                                        << "..rr.bbbbbbb.rr\nyyyyyyyyy\nyyyyyrr.bbbbbbbbbb.rr..\nrr.g.rr";
    QTest::newRow("comment within one line") << "{% comment %}x{% endcomment %}{{ w }}"
                                             << "rr.bbbbbbb.rryrr.bbbbbbbbbb.rrrr.g.rr";
    QTest::newRow("plain text") << "plain text, {not a tag}" << ".......................";
}

void tst_TemplateHighlighter::colours()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QTextDocument document;
    highlight<templating::TemplateHighlighter>(&document, text);

    QCOMPARE(formatCodes(document, kCodes), expected);
}

void tst_TemplateHighlighter::commentStateFollowsEdits()
{
    QTextDocument document;
    highlight<templating::TemplateHighlighter>(
            &document, QStringLiteral("{% comment %}\nnote\n{% endcomment %}\nafter"));
    QCOMPARE(formatCodes(document, kCodes).section(QLatin1Char('\n'), 1, 1), QStringLiteral("yyyy"));
    // State 1 marks a block that ends inside a comment and 0 one that ends outside, so the block
    // with the closing tag already has 0.
    QCOMPARE(document.findBlockByNumber(1).userState(), 1);
    QCOMPARE(document.findBlockByNumber(2).userState(), 0);

    // Dropping the closing tag greys everything after the opening one.
    QTextCursor cursor(document.findBlockByNumber(2));
    // The selection stops before the line break, so the block stays as an empty one and later
    // blocks keep their numbers.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The empty third block must still pass the comment state on, or the last line would lose its
    // y codes.
    QCOMPARE(formatCodes(document, kCodes), QStringLiteral("rr.bbbbbbb.rr\nyyyy\n\nyyyyy"));

    // And dropping the opening tag ends the comment everywhere.
    cursor = QTextCursor(document.findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QCOMPARE(formatCodes(document, kCodes), QStringLiteral("\n....\n\n....."));
}

QTEST_MAIN(tst_TemplateHighlighter)

#include "tst_templatehighlighter.moc"
