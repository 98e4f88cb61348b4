#include "entitycore/textfile.h"

#include <QObject>
#include <QTest>

using shared::TextFile;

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
};

void tst_TextFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");

    QTest::newRow("UTF-8") << QByteArray("Gr\xC3\xB6\xC3\x9F"
                                         "e\n")
                           << QStringLiteral("Gr\u00F6\u00DFe\n") << QByteArray("UTF-8");
    QTest::newRow("not UTF-8: ISO-8859-1") << QByteArray("Gr\xF6\xDF"
                                                         "e\r\n")
                                           << QStringLiteral("Gr\u00F6\u00DFe\n") << QByteArray("ISO-8859-1");
    QTest::newRow("declared ISO-8859-1, bytes also valid UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\xC3\xA9")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\u00C3\u00A9")
            << QByteArray("ISO-8859-1");
    QTest::newRow("declared windows-1252")
            << QByteArray("<?xml version='1.0' encoding='windows-1252'?>\x80")
            << QStringLiteral("<?xml version='1.0' encoding='windows-1252'?>\u20AC") << QByteArray("windows-1252");
    QTest::newRow("declared UTF-16 but bytes of one byte per character: the declaration is not usable")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") << QByteArray("UTF-8");
    QTest::newRow("unknown declaration, valid UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"nonsense\"?>\xC3\xA9")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"nonsense\"?>\u00E9") << QByteArray("UTF-8");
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

    const QByteArray mixed("a\r\nb\nc\rd\r\n");
    QTest::newRow("mixed line ends, one line edited")
            << mixed << QStringLiteral("a\nB\nc\nd\n") << QByteArray("a\r\nB\nc\rd\r\n");
    QTest::newRow("mixed line ends, line inserted: the first line end's style")
            << mixed << QStringLiteral("a\nb\nnew\nc\nd\n") << QByteArray("a\r\nb\nnew\r\nc\rd\r\n");
    QTest::newRow("mixed line ends, lines removed") << mixed << QStringLiteral("a\nd\n") << QByteArray("a\r\nd\r\n");
    QTest::newRow("edits at both ends and in the middle")
            << QByteArray("1\n2\r\n3\n4\r\n5\n6\r\n7") << QStringLiteral("one\n2\n3\nfour\n5\n6\nseven")
            << QByteArray("one\n2\r\n3\nfour\r\n5\n6\r\nseven");
    QTest::newRow("line appended to a last line without line end")
            << QByteArray("a\r\nb") << QStringLiteral("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("last line end removed") << QByteArray("a\nb\r\n") << QStringLiteral("a\nb") << QByteArray("a\nb");
    QTest::newRow("ISO-8859-1 kept on an untouched line and written on an edited one")
            << QByteArray("\xE9\n\xE8\n") << QStringLiteral("\u00E9\n\u00E8\u00E0\n") << QByteArray("\xE9\n\xE8\xE0\n");
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBFx\r\ny") << QStringLiteral("x\n\u00E9")
                                                << QByteArray("\xEF\xBB\xBFx\r\n\xC3\xA9");
    QTest::newRow("everything replaced") << QByteArray("a\r\nb\r\n") << QStringLiteral("x\ny") << QByteArray("x\r\ny");
    QTest::newRow("repeated lines") << QByteArray("x\r\nx\nx\r\n") << QStringLiteral("x\nx\n")
                                    << QByteArray("x\r\nx\n");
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

    QByteArray written("untouched");
    QString reason;
    QVERIFY(!TextFile::fromBytes(before).encode(text, &written, &reason));
    QCOMPARE(reason, error);
    QCOMPARE(written, QByteArray("untouched"));
}

QTEST_GUILESS_MAIN(tst_TextFile)

#include "tst_textfile.moc"
