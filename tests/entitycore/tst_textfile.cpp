/*
 * Checks how TextFile reads bytes into text with plain "\n" line ends and writes an edited text
 * back into the same bytes' style. Most tests are a table of rows plus one function that runs a
 * row through fromBytes(), compares what was read, then calls encode() and compares the bytes.
 * Untouched lines must come back byte for byte, and edited or added ones must take a line end by
 * fixed rules. Where an edit can't be written, encode() must fail with a reason and leave the
 * output alone. The helpers build the expected bytes by hand, so they don't lean on the codecs
 * under test.
 */
#include "entitycore/textfile.h"

#include <QObject>
#include <QTest>

#include <algorithm>

using shared::TextFile;

// Qt Test pairs a slot with its data by name: edit() runs once for each row that edit_data() adds.
// Rename both together, or the test runs without its rows and QFETCH fails.
class tst_TextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void edit_data();
    void edit();
    void unencodableCharacter_data();
    void unencodableCharacter();
    void wideEncodings_data();
    void wideEncodings();
    void refusedWrites_data();
    void refusedWrites();
};

namespace {

// Adds no byte-order mark; callers put U+FEFF into the text when they want one. A character
// outside the basic plane stays the two surrogate units QString holds. U+20AC gives 20 AC in
// big-endian order and AC 20 in little-endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar character : text) {
        const char high = char(character.unicode() >> 8);
        const char low = char(character.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

QByteArray utf32(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    // toUcs4() joins surrogate pairs, so a character outside the basic plane becomes one four-byte
    // unit. U+1F600 gives 00 01 F6 00, reversed below to 00 F6 01 00 for little-endian.
    for (const uint value : text.toUcs4()) {
        QByteArray unit;
        for (int shift = 24; shift >= 0; shift -= 8) {
            unit += char((value >> shift) & 0xFF);
        }
        if (!bigEndian) {
            std::reverse(unit.begin(), unit.end());
        }
        bytes += unit;
    }
    return bytes;
}

// The template takes the length from the array type, because QByteArray built from a plain pointer
// would stop at the first NUL inside the literal. N also counts the terminator the compiler adds,
// hence N - 1.
template<int N>
QByteArray withNul(const char (&bytes)[N])
{
    return QByteArray(bytes, N - 1);
}

// No two indexes give the same line, so a line's content alone tells where it came from.
QByteArray uniqueLine(int i)
{
    return "<Attr name=\"a" + QByteArray::number(i) + "\"/>";
}

// Half the lines are one of two repeated texts: out of 10,000, 2,500 are closing tags and 2,500
// are blank. Equal content then doesn't say which line is meant, and a wrong match shows up as a
// wrong line end.
QByteArray lineWithRepeats(int i)
{
    switch (i % 4) {
    case 0:
        return " </Attr>";
    case 1:
        return "";
    default:
        return "<Attr name=\"a" + QByteArray::number(i) + "\">";
    }
}

// before and after carry the mixed line ends, while text has only "\n", as an editor would hand it
// over.
struct LargeEdit {
    QByteArray before;
    QString text;
    QByteArray after;
};

// 10,000 lines with mixed line ends; the text has a line inserted after the first and every
// third line changed.
LargeEdit everyThirdChanged(QByteArray (*lineAt)(int))
{
    LargeEdit edit;
    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray line = lineAt(i);
        const QByteArray end = i % 7 == 3 || i % 5 == 1 ? "\r\n" : "\n";
        // Appended piece by piece: a string builder appended reserves exactly what it adds, and
        // 10,000 lines would copy the whole text each time.
        edit.before.append(line).append(end);
        if (i == 1) {
            edit.after += "<!-- inserted -->\n"; // the first line's end
            lines << QStringLiteral("<!-- inserted -->");
        }
        const QByteArray written = i % 3 == 2 ? line + " <!-- changed -->" : line;
        edit.after.append(written).append(end);
        lines << QString::fromLatin1(written);
    }
    // The empty last entry makes join() finish with "\n", matching the line end after the last
    // line in before.
    lines << QString();
    edit.text = lines.join(QLatin1Char('\n'));
    return edit;
}

} // namespace

void tst_TextFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");

    // The literal is split because a hex escape takes in as many hex digits as follow: "\x9Fe"
    // would be read as one escape. The other split literals here have the same reason.
    QTest::newRow("UTF-8") << QByteArray("Gr\xC3\xB6\xC3\x9F"
                                         "e\n")
                           << QStringLiteral("Gr\u00F6\u00DFe\n") << QByteArray("UTF-8");
    QTest::newRow("not UTF-8: ISO-8859-1") << QByteArray("Gr\xF6\xDF"
                                                         "e\r\n")
                                           << QStringLiteral("Gr\u00F6\u00DFe\n") << QByteArray("ISO-8859-1");
    // C3 A9 would be one character in UTF-8, but the declaration wins and gives two. The encoding
    // is reported in upper case although the declaration spells it in lower case.
    QTest::newRow("declared ISO-8859-1, bytes also valid UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\xC3\xA9")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\u00C3\u00A9")
            << QByteArray("ISO-8859-1");
    // 0x80 is the euro sign in windows-1252 and a control character in ISO-8859-1, so this row
    // tells the two apart.
    QTest::newRow("declared windows-1252")
            << QByteArray("<?xml version='1.0' encoding='windows-1252'?>\x80")
            << QStringLiteral("<?xml version='1.0' encoding='windows-1252'?>\u20AC") << QByteArray("windows-1252");
    QTest::newRow("declared UTF-16 but bytes of one byte per character: the declaration is not usable")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") << QByteArray("UTF-8");
    QTest::newRow("unknown declaration, valid UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"nonsense\"?>\xC3\xA9")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"nonsense\"?>\u00E9") << QByteArray("UTF-8");
    // The mark is not part of the text and a lone "\r" counts as a line end. Writing the text back
    // must restore both.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a\rb")
                                     << QStringLiteral("a\nb") << QByteArray("UTF-8");
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray("UTF-8");
}

void tst_TextFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);

    const TextFile file = TextFile::fromBytes(bytes);
    QCOMPARE(file.text(), text);
    QCOMPARE(file.encoding(), encoding);
    // Unedited, the same bytes.
    QByteArray written;
    QVERIFY(file.encode(text, &written, nullptr));
    QCOMPARE(written, bytes);
}

void tst_TextFile::edit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");

    // Holds all three line end styles, so a line that gets its neighbour's end instead of its own
    // is noticed.
    const QByteArray mixed("a\r\nb\nc\rd\r\n");
    QTest::newRow("mixed line ends, one line edited")
            << mixed << QStringLiteral("a\nB\nc\nd\n") << QByteArray("a\r\nB\nc\rd\r\n");
    // The new line stands between a "\n" and a "\r" line but gets "\r\n", the end of line "a".
    QTest::newRow("mixed line ends, line inserted: the first line end's style")
            << mixed << QStringLiteral("a\nb\nnew\nc\nd\n") << QByteArray("a\r\nb\nnew\r\nc\rd\r\n");
    QTest::newRow("mixed line ends, lines removed") << mixed << QStringLiteral("a\nd\n") << QByteArray("a\r\nd\r\n");
    QTest::newRow("edits at both ends and in the middle")
            << QByteArray("1\n2\r\n3\n4\r\n5\n6\r\n7") << QStringLiteral("one\n2\n3\nfour\n5\n6\nseven")
            << QByteArray("one\n2\r\n3\nfour\r\n5\n6\r\nseven");
    // The old last line has no end to keep once a line follows it, so it takes the first one's
    // "\r\n". The new last line stays without an end.
    QTest::newRow("line appended to a last line without line end")
            << QByteArray("a\r\nb") << QStringLiteral("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("last line end removed") << QByteArray("a\nb\r\n") << QStringLiteral("a\nb") << QByteArray("a\nb");
    // E9 followed by a line end is not valid UTF-8, which is why these undeclared bytes are read
    // as ISO-8859-1.
    QTest::newRow("ISO-8859-1 kept on an untouched line and written on an edited one")
            << QByteArray("\xE9\n\xE8\n") << QStringLiteral("\u00E9\n\u00E8\u00E0\n") << QByteArray("\xE9\n\xE8\xE0\n");
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBFx\r\ny") << QStringLiteral("x\n\u00E9")
                                                << QByteArray("\xEF\xBB\xBFx\r\n\xC3\xA9");
    QTest::newRow("everything replaced") << QByteArray("a\r\nb\r\n") << QStringLiteral("x\ny") << QByteArray("x\r\ny");
    QTest::newRow("repeated lines") << QByteArray("x\r\nx\nx\r\n") << QStringLiteral("x\nx\n")
                                    << QByteArray("x\r\nx\n");

    // Edits so far apart that the lines between them are too many to compare pairwise.
    QByteArray large;
    QByteArray largeAfter("<!-- new -->\r\n");
    QStringList largeLines { QStringLiteral("<!-- new -->") };
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        const QByteArray line = "<Attr name=\"a" + QByteArray::number(i) + "\"/>";
        const QByteArray end = i % 3 == 1 ? "\n" : "\r\n";
        // Piece by piece, as in everyThirdChanged().
        large.append(line).append(end);
        // The edited line is 2998, and 2998 % 3 is 1, so it ends in "\n". Giving it the first
        // line's "\r\n" by mistake would fail the comparison.
        largeAfter.append(i == count - 2 ? line + " " : line).append(end);
        largeLines << QString::fromLatin1(i == count - 2 ? line + " " : line);
    }
    largeLines << QString();
    QTest::newRow("mixed line ends, a line inserted at the top and one edited at the bottom of 3,000")
            << large << largeLines.join(QLatin1Char('\n')) << largeAfter;

    // Too many edits for the fewest-edits search: every untouched line keeps its line end all the
    // same, and an edited one takes the end of the line it replaces.
    const LargeEdit unique = everyThirdChanged(uniqueLine);
    QTest::newRow("mixed line ends, every third of 10,000 lines changed, one inserted")
            << unique.before << unique.text << unique.after;
    const LargeEdit repeated = everyThirdChanged(lineWithRepeats);
    QTest::newRow("mixed line ends, every third of 10,000 lines changed, one inserted, blank and closing lines")
            << repeated.before << repeated.text << repeated.after;
}

void tst_TextFile::edit()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);

    QByteArray written;
    QString error;
    QVERIFY2(TextFile::fromBytes(before).encode(text, &written, &error), qPrintable(error));
    QCOMPARE(written, after);
    // Reading the result again must give the edited text, so the edit may not change which
    // encoding the bytes are taken for.
    QCOMPARE(TextFile::fromBytes(written).text(), text);
}

void tst_TextFile::unencodableCharacter_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("euro sign in ISO-8859-1")
            << QByteArray("\xE9\n") << QStringLiteral("\u00E9\n5 \u20AC")
            << QStringLiteral("The character \"\u20AC\" (U+20AC) can't be written in the "
                              "file's encoding ISO-8859-1");
    // The character is two units in a QString, but the message must name it as one, with its full
    // code point. The declaration is needed because the bytes are plain ASCII, which would
    // otherwise be read as UTF-8.
    QTest::newRow("character outside the basic plane")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\U0001F600")
            << QStringLiteral(
                       "The character \"\U0001F600\" (U+1F600) can't be written in the file's encoding ISO-8859-1");
}

void tst_TextFile::unencodableCharacter()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QString, error);

    // Filled beforehand so that a failing encode() which clears or half fills the output is
    // caught.
    QByteArray written("untouched");
    QString reason;
    QVERIFY(!TextFile::fromBytes(before).encode(text, &written, &reason));
    QCOMPARE(reason, error);
    QCOMPARE(written, QByteArray("untouched"));
}

void tst_TextFile::wideEncodings_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text"); // as read
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("after");

    // A U+FEFF inside the text is a character of it, not a mark.
    const QString text = QStringLiteral("<a>\r\n\uFEFFGr\u00F6\u00DFe \U0001F600\n</a>");
    const QString read = QStringLiteral("<a>\n\uFEFFGr\u00F6\u00DFe \U0001F600\n</a>");
    // Changes the middle line, which keeps its "\n", and gives the last line an end it didn't
    // have.
    const QString edited = QStringLiteral("<a>\n\u20AC \U0001F601\n</a>\n");
    // The line added takes the first line end's style.
    const QString written = QStringLiteral("<a>\r\n\u20AC \U0001F601\n</a>\r\n");
    for (const bool bigEndian : { false, true }) {
        const QByteArray order = bigEndian ? "BE" : "LE";
        const QString mark { QChar(QChar::ByteOrderMark) };
        QTest::addRow("UTF-16%s with mark", order.constData())
                << utf16(mark + text, bigEndian) << read << QByteArray("UTF-16" + order) << edited
                << utf16(mark + written, bigEndian);
        QTest::addRow("UTF-32%s with mark", order.constData())
                << utf32(mark + text, bigEndian) << read << QByteArray("UTF-32" + order) << edited
                << utf32(mark + written, bigEndian);
        const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>\n");
        // Nothing names the encoding here; the zero bytes of the declaration have to show it. The
        // declaration's own "\n" is now the first line end, so the added end is "\n" and not
        // "\r\n" as in the rows with a mark.
        QTest::addRow("UTF-16%s without mark, an XML declaration", order.constData())
                << utf16(declaration + text, bigEndian) << declaration + read << QByteArray("UTF-16" + order)
                << declaration + edited
                << utf16(declaration + QStringLiteral("<a>\r\n\u20AC \U0001F601\n</a>\n"), bigEndian);
    }
}

// Files in UTF-16 and UTF-32 read as their characters and written back in their encoding, the
// mark and the untouched lines' line ends kept.
void tst_TextFile::wideEncodings()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, edited);
    QFETCH(QByteArray, after);

    const TextFile file = TextFile::fromBytes(before);
    QCOMPARE(file.text(), text);
    QCOMPARE(file.encoding(), encoding);
    QVERIFY(file.isEncodingKept());
    QByteArray written;
    QString error;
    QVERIFY2(file.encode(text, &written, &error), qPrintable(error));
    QCOMPARE(written, before);
    QVERIFY2(file.encode(edited, &written, &error), qPrintable(error));
    QCOMPARE(written, after);
    QCOMPARE(TextFile::fromBytes(written).text(), edited);
}

void tst_TextFile::refusedWrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("error");

    const int notKept = int(TextFile::EncodeFault::EncodingNotKept);
    const int undecoded = int(TextFile::EncodeFault::UndecodedBytes);
    // After the mark come five bytes, so "b" lacks its second half and the file as a whole can't
    // be written back.
    QTest::newRow("UTF-16 cut in the middle of a character") << withNul(
            "\xFF\xFE"
            "a\0\n\0b") << QStringLiteral("a\nc") << notKept << QStringLiteral("its encoding can't be written back");
    QTest::newRow("NUL bytes without a mark") << withNul("a\0b\0\n\0") << QStringLiteral("x") << notKept
                                              << QStringLiteral("its encoding can't be written back");
    const QByteArray declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // The two bytes that can't be decoded read as two U+FFFD, which no longer tell which bytes
    // they were. Writing the edited line would lose them, so it is refused with its line number.
    QTest::newRow("declared UTF-8, an ISO-8859-1 byte on the edited line")
            << QByteArray(declared
                       + "<a>Gr\xF6\xDF"
                         "e</a>\n")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>Gr\uFFFD\uFFFDen</a>\n") << undecoded
            << QStringLiteral("line 2 holds bytes that are not UTF-8");
    // Held back by the decoder as the start of a character that the line's end cuts short.
    QTest::newRow("declared UTF-8, an ISO-8859-1 byte ending the edited line")
            << QByteArray(declared + "<a>\ncaf\xE9\n</a>\n")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\ncaf\uFFFD!\n</a>\n") << undecoded
            << QStringLiteral("line 3 holds bytes that are not UTF-8");
    QTest::newRow("declared UTF-8, an ISO-8859-1 byte ending the file")
            << QByteArray(declared + "caf\xE9")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\ncaf\uFFFD!") << undecoded
            << QStringLiteral("line 2 holds bytes that are not UTF-8");
    // This decoder drops such a byte without counting it.
    QTest::newRow("declared Shift_JIS, a lead byte ending the edited line")
            << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\nx\x82\n")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\nx\uFFFD!\n") << undecoded
            << QStringLiteral("line 2 holds bytes that are not Shift_JIS");
    // The mark FF FE 00 00 begins like the UTF-16 one. The last unit is 0x00FFFFFF in
    // little-endian order, above Unicode's limit of 0x10FFFF.
    QTest::newRow("UTF-32 value outside Unicode, on the edited line")
            << withNul("\xFF\xFE\0\0"
                       "x\0\0\0\xFF\xFF\xFF\0")
            << QStringLiteral("y\uFFFD") << undecoded << QStringLiteral("line 1 holds bytes that are not UTF-32LE");
}

// Bytes that an edit cannot be written around are refused, with the reason, and nothing is made.
void tst_TextFile::refusedWrites()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(int, fault);
    QFETCH(QString, error);

    const TextFile file = TextFile::fromBytes(before);
    QByteArray written("untouched");
    QString reason;
    TextFile::EncodeFault kind = TextFile::EncodeFault::None;
    QVERIFY(!file.encode(text, &written, &reason, &kind));
    QCOMPARE(int(kind), fault);
    QCOMPARE(reason, error);
    QCOMPARE(written, QByteArray("untouched"));
    // Undecoded bytes don't clear the flag: such a file can still be written as long as the lines
    // holding them are untouched.
    QCOMPARE(file.isEncodingKept(), fault != int(TextFile::EncodeFault::EncodingNotKept));
    // Unedited, the bytes as they are.
    if (file.isEncodingKept()) {
        // The text may hold U+FFFD here, so the original bytes can come back only if untouched
        // lines are copied from them and not encoded anew.
        QVERIFY(file.encode(file.text(), &written, &reason));
        QCOMPARE(written, before);
    }
}

QTEST_GUILESS_MAIN(tst_TextFile)

#include "tst_textfile.moc"
