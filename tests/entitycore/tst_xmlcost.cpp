/*
 * Checks shared::checkXmlCost, which scans XML text and reports the first breach of a limit as a
 * kind and a line. The check table pairs texts at and just past each limit with the expected
 * fault, and runs them through both the byte and the string overload. The encodings table feeds
 * one oversized element in several Unicode encodings to the byte overload. Both build their large
 * elements with the same helper.
 */
#include "entitycore/xmlcost.h"

#include <QObject>
#include <QTest>
#include <QTextCodec>

using shared::XmlCostFault;
using shared::XmlCostLimits;

// Lets QTest use the enum as a column type, and must stand at global scope before the first
// addColumn or QFETCH with it.
Q_DECLARE_METATYPE(XmlCostFault::Kind)

namespace {

// Builds one empty element with distinct attributes a0, a1 and so on. The value goes in double
// quotes unescaped, so it must not contain one itself.
QByteArray element(int attributes, const QByteArray &value = "v")
{
    QByteArray text = "<e";
    for (int i = 0; i < attributes; ++i) {
        // Piece by piece: a string builder appended reserves exactly what it adds.
        text.append(" a").append(QByteArray::number(i)).append("=\"").append(value).append('"');
    }
    return text + "/>";
}

} // namespace

// The look at a text before Qt's reader parses it: what it counts, what it skips, where it stops.
class tst_XmlCost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
    void encodings_data();
    void encodings();
};

void tst_XmlCost::check_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<bool>("refuseDoctype");
    QTest::addColumn<XmlCostFault::Kind>("kind");
    QTest::addColumn<int>("line");

    const auto none = XmlCostFault::Kind::None;
    const auto attributes = XmlCostFault::Kind::TooManyAttributes;
    // Exactly 4096 attributes still pass; the next row has one more.
    QTest::newRow("4,096 attributes") << "<r>\n" + element(4096) + "</r>" << -1 << false << none << 0;
    QTest::newRow("4,097 attributes, on the line of the tag")
            << "<r>\n\n" + element(4097) + "</r>" << -1 << false << attributes << 3;
    QTest::newRow("a tag over several lines is named by its first")
            << "<r>\n" + element(4097).replace(" a1=", "\n a1=") + "</r>" << -1 << false << attributes << 2;
    // Inside quotes, an equals sign must not count as an attribute, nor a greater-than sign or an
    // apostrophe end the tag or value.
    QTest::newRow("marks inside values do not count")
            << "<r>" + element(4096, "x=y>z='") + "</r>" << -1 << false << none << 0;
    QTest::newRow("comments, text, sections and instructions do not count")
            << "<?xml version=\"1.0\"?>\n<r><!-- a=b > c=d --><![CDATA[ <e a=\"1\" b=\"2\"> ]]>a=b<?pi a=b?>"
                    + element(4096) + "</r>"
            << -1 << false << none << 0;
    QTest::newRow("a document type passes when allowed")
            << QByteArray("<!DOCTYPE r [<!ENTITY a \"x>y\">]>\n<r/>") << -1 << false << none << 0;
    QTest::newRow("a document type refused when asked") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r/>")
                                                        << -1 << true << XmlCostFault::Kind::Doctype << 2;
    // Depth falls again on closing tags: five elements, but never more than three open at once.
    QTest::newRow("at the depth bound") << QByteArray("<a><b><c/></b><b><c/></b></a>") << 3 << false << none << 0;
    QTest::newRow("deeper than the bound")
            << QByteArray("<a>\n<b>\n<c>\n<d/></c></b></a>") << 3 << false << XmlCostFault::Kind::TooDeep << 4;
}

void tst_XmlCost::check()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maxDepth);
    QFETCH(bool, refuseDoctype);
    QFETCH(XmlCostFault::Kind, kind);
    QFETCH(int, line);
    XmlCostLimits limits;
    limits.maxDepth = maxDepth;
    limits.refuseDoctype = refuseDoctype;

    for (const XmlCostFault &fault :
            { shared::checkXmlCost(text, limits), shared::checkXmlCost(QString::fromUtf8(text), limits) }) {
        QCOMPARE(fault.kind, kind);
        QCOMPARE(fault.line, qint64(line));
        // A description is present exactly when there is a fault.
        QCOMPARE(fault.description(limits).isEmpty(), kind == XmlCostFault::Kind::None);
    }
}

// checkXmlCost gets only the bytes and no codec name, so it has to work out the encoding itself,
// with or without a mark.
void tst_XmlCost::encodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("byteOrderMark");
    for (const char *codec : { "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" }) {
        QTest::addRow("%s", codec) << QByteArray(codec) << false;
        QTest::addRow("%s with a byte order mark", codec) << QByteArray(codec) << true;
    }
}

void tst_XmlCost::encodings()
{
    QFETCH(QByteArray, codec);
    QFETCH(bool, byteOrderMark);
    const QString text = QStringLiteral("<r>\n") + QString::fromLatin1(element(4097)) + QStringLiteral("</r>");
    QByteArray bytes =
            QTextCodec::codecForName(codec)->fromUnicode((byteOrderMark ? QStringLiteral("\uFEFF") : QString()) + text);
    // Qt's codecs add a byte order mark of their own for some encodings.
    const XmlCostFault fault = shared::checkXmlCost(bytes);
    QCOMPARE(fault.kind, XmlCostFault::Kind::TooManyAttributes);
    // Lines must be counted in characters, since a line break takes two bytes in UTF-16 and four
    // in UTF-32.
    QCOMPARE(fault.line, qint64(2));
}

QTEST_GUILESS_MAIN(tst_XmlCost)

#include "tst_xmlcost.moc"
