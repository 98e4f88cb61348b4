/*
 * Checks which colour and weight the XML highlighter gives each character, and that the
 * highlighter belongs to its document. colours() runs once per row of colours_data(): it
 * highlights the row's text in a fresh document, turns the formats into one letter per character
 * through kCodes and compares the strings. The other two tests look at the raw format ranges and
 * at ownership.
 */
#include "templating/xmlhighlighter.h"

#include "formatcodes.h"

#include <QPointer>
#include <QTest>
#include <QTextDocument>

namespace {

const QList<FormatCode> kCodes = {
    { QLatin1Char('k'), QColor(0x00, 0x00, 0x00), true }, // text between tags
    { QLatin1Char('r'), QColor(0xff, 0x00, 0x00), true }, // delimiters
    { QLatin1Char('b'), QColor(0x00, 0x00, 0xff), false }, // element names
    { QLatin1Char('g'), QColor(0x00, 0x80, 0x00), false }, // attribute names
    { QLatin1Char('y'), QColor(0xa0, 0xa0, 0xa4), false }, // comments
    { QLatin1Char('m'), QColor(0xff, 0x00, 0xff), true }, // attribute values
};

} // namespace

class tst_XMLHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void normalRulesLeaveTheWeightUnset();
    void ownedByTheDocument();
};

void tst_XMLHighlighter::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // In the expected string a dot is a character that gets none of the six formats, here the
    // space and the equals sign; a line break stays a line break.
    QTest::newRow("element with attribute and body") << R"(<item name="a">body</item>)"
                                                     << "rbbbb.gggg.mmmrkkkkrrbbbbr";
    QTest::newRow("comment on one line") << "<!-- note -->" << "yyyyyyyyyyyyy";
    // Neither half matches as a comment, so only the element rules act: the first < and the tag
    // <a> are coloured, then the closing > on the second line.
    QTest::newRow("comment over two lines is grey on neither") << "<!-- x <a>\ny --> <b/>"
                                                               << "r......rbr\n....r.rbrr";
    // Grey runs from the first opening mark to the last closing one, so the text between is
    // coloured as comment too.
    QTest::newRow("two comments with text between") << "<!-- a --> text <!-- b -->"
                                                    << "yyyyyyyyyyyyyyyyyyyyyyyyyy";
    QTest::newRow("empty element") << "<empty/>" << "rbbbbbrr";
    QTest::newRow("XML declaration") << R"(<?xml version="1.0"?>)" << "rrrrr.ggggggg.mmmmmrr";
    QTest::newRow("two attribute values stay apart") << R"(<a x="1" y="2"/>)" << "rb.g.mmm.g.mmmrr";
    QTest::newRow("value in a comment wins") << R"(<!-- a="b" -->)" << "yyyyyyymmmyyyy";
    QTest::newRow("quoted body") << R"(<a>"q"</a>)" << "rbrmmmrrbr";
    QTest::newRow("plain text") << "just some words" << "...............";
}

void tst_XMLHighlighter::colours()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QTextDocument document;
    highlight<shared::XMLHighlighter>(&document, text);

    QCOMPARE(formatCodes(document, kCodes), expected);
}

void tst_XMLHighlighter::normalRulesLeaveTheWeightUnset()
{
    QTextDocument document;
    highlight<shared::XMLHighlighter>(&document, QStringLiteral("<a b=\"c\"/>"));

    const auto ranges = document.begin().layout()->formats();
    QVERIFY(!ranges.isEmpty());
    for (const QTextLayout::FormatRange &range : ranges) {
        const bool bold = range.format.fontWeight() == QFont::Bold;
        // A rule that set normal weight explicitly would carry the property without being bold,
        // and fail here.
        QCOMPARE(range.format.hasProperty(QTextFormat::FontWeight), bold);
    }
}

void tst_XMLHighlighter::ownedByTheDocument()
{
    auto document = new QTextDocument;
    QPointer<shared::XMLHighlighter> highlighter = new shared::XMLHighlighter(document);
    QCOMPARE(highlighter->document(), document);
    QCOMPARE(highlighter->parent(), document);
    delete document;
    QVERIFY(highlighter.isNull());
}

QTEST_MAIN(tst_XMLHighlighter)

#include "tst_xmlhighlighter.moc"
