/*
 * Checks that fillComboBox appends the keys of an enum to a combo box, with the key as text and
 * its number as item data, and leaves existing items in place.
 */
#include "entitycore/colorhandler.h"
#include "entitycore/common.h"

#include <QComboBox>
#include <QFont>
#include <QTest>

class tst_FillComboBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendsKeysInDeclarationOrder();
    void nullBox();
};

void tst_FillComboBox::appendsKeysInDeclarationOrder()
{
    // Given a box that already holds two items
    QComboBox box;
    box.addItem("first");
    box.addItem("second");

    shared::fillComboBox<shared::ColorHandler::Alignment>(&box);

    // Two items from before plus ten keys of the enum; the new ones therefore start at index 2.
    QCOMPARE(box.count(), 12);
    QCOMPARE(box.itemText(0), QStringLiteral("first"));
    QCOMPARE(box.itemText(1), QStringLiteral("second"));
    QCOMPARE(box.itemText(2), QStringLiteral("Default"));
    QCOMPARE(box.itemData(2), QVariant(0));
    QCOMPARE(box.itemText(3), QStringLiteral("Left"));
    // This key stands for a combination of flags, so the data must hold the combined number rather
    // than the key's position.
    QCOMPARE(box.itemData(3).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(box.itemText(11), QStringLiteral("Center"));
    QVERIFY(box.itemIcon(2).isNull());

    QComboBox pens;
    shared::fillComboBox<Qt::PenStyle>(&pens);
    QCOMPARE(pens.itemText(1), QStringLiteral("SolidLine"));
    QCOMPARE(pens.itemData(1).toInt(), int(Qt::SolidLine));

    QComboBox weights;
    shared::fillComboBox<QFont::Weight>(&weights);
    QCOMPARE(weights.count(), QMetaEnum::fromType<QFont::Weight>().keyCount());
    QCOMPARE(weights.findText("Bold"), weights.findData(int(QFont::Bold)));
}

void tst_FillComboBox::nullBox()
{
    // Must come before the call. The test fails if this exact warning does not arrive.
    QTest::ignoreMessage(QtWarningMsg, "shared::fillComboBox(): no combo box");
    shared::fillComboBox<Qt::PenStyle>(static_cast<QComboBox *>(nullptr));
}

// Combo boxes are widgets and need a full QApplication, so the variant without a GUI will not do.
QTEST_MAIN(tst_FillComboBox)

#include "tst_fillcombobox.moc"
