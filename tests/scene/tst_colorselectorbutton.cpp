/*
 * Checks a colour button from the outside: its state when new, the rule by which setColor() takes
 * or ignores a colour, and what a click does with the answer of the colour dialog. Both
 * data-driven tests set a starting colour first and attach the signal spy afterwards, so that the
 * spy counts just the change under test. No user is needed, because a runner function set on the
 * button receives the dialog, fills it in and returns the result code.
 */
#include "scene/colorselectorbutton.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>

using shared::ColorSelectorButton;

class tst_ColorSelectorButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsTransparentWithoutIcon();
    void setColor_data();
    void setColor();
    void dialogAnswers_data();
    void dialogAnswers();
};

void tst_ColorSelectorButton::startsTransparentWithoutIcon()
{
    ColorSelectorButton button;
    QCOMPARE(button.color(), QColor(Qt::transparent));
    QVERIFY(button.icon().isNull());
}

void tst_ColorSelectorButton::setColor_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("given");
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("taken");

    const QColor red(Qt::red);
    // The current colour is ignored even under AcceptAny, while an invalid colour is taken under
    // that policy alone.
    QTest::newRow("same colour") << red << red << int(ColorSelectorButton::AcceptAny) << false;
    QTest::newRow("another colour") << red << QColor(Qt::blue) << int(ColorSelectorButton::AcceptValidOnly) << true;
    // Differs from the start in alpha only, 128 against 255, so alpha has to count as a change.
    QTest::newRow("half transparent") << red << QColor(255, 0, 0, 128) << int(ColorSelectorButton::AcceptAny) << true;
    QTest::newRow("invalid, valid only") << red << QColor() << int(ColorSelectorButton::AcceptValidOnly) << false;
    QTest::newRow("invalid, any") << red << QColor() << int(ColorSelectorButton::AcceptAny) << true;
}

void tst_ColorSelectorButton::setColor()
{
    QFETCH(QColor, start);
    QFETCH(QColor, given);
    QFETCH(int, policy);
    QFETCH(bool, taken);

    ColorSelectorButton button;
    button.setColor(start, ColorSelectorButton::AcceptAny);
    // An unchanged cache key later shows that a refused colour did not cause the icon to be drawn
    // again.
    const qint64 iconKey = button.icon().cacheKey();
    QSignalSpy spy(&button, &ColorSelectorButton::colorChanged);

    button.setColor(given, ColorSelectorButton::AcceptPolicy(policy));

    if (!taken) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(button.color(), start);
        QCOMPARE(button.icon().cacheKey(), iconKey);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QColor>(), given);
    QCOMPARE(button.color(), given);
    QCOMPARE(button.icon().availableSizes(), QList<QSize> { QSize(48, 48) });
    // An invalid colour has no pixel value to compare with. For the others, opposite corners show
    // that the fill reaches the edges of the 48 by 48 icon.
    if (given.isValid()) {
        const QImage image = button.icon().pixmap(48, 48).toImage();
        QCOMPARE(image.pixelColor(0, 0), given);
        QCOMPARE(image.pixelColor(47, 47), given);
    }
}

void tst_ColorSelectorButton::dialogAnswers_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<QColor>("expected");

    const QColor start(10, 20, 30);
    // Green is set in the dialog before it is rejected, so the row fails if the button takes the
    // colour without looking at the result.
    QTest::newRow("cancelled") << int(QDialog::Rejected) << QColor(Qt::green) << start;
    QTest::newRow("accepted") << int(QDialog::Accepted) << QColor(0, 255, 0, 100) << QColor(0, 255, 0, 100);
    QTest::newRow("accepted unchanged") << int(QDialog::Accepted) << start << start;
}

void tst_ColorSelectorButton::dialogAnswers()
{
    QFETCH(int, result);
    QFETCH(QColor, picked);
    QFETCH(QColor, expected);

    ColorSelectorButton button;
    const QColor start(10, 20, 30);
    button.setColor(start, ColorSelectorButton::AcceptAny);
    const qint64 iconKey = button.icon().cacheKey();
    QSignalSpy spy(&button, &ColorSelectorButton::colorChanged);

    QString title;
    QColor shown;
    bool alphaShown = false;
    QWidget *dialogParent = nullptr;
    // Runs inside click(), which is why the locals captured by reference are filled in by the time
    // they are compared.
    button.setDialogRunner([&](QDialog *dialog) {
        auto colorDialog = qobject_cast<QColorDialog *>(dialog);
        title = dialog->windowTitle();
        dialogParent = dialog->parentWidget();
        shown = colorDialog->currentColor();
        alphaShown = colorDialog->testOption(QColorDialog::ShowAlphaChannel);
        colorDialog->setCurrentColor(picked);
        return result;
    });
    button.click();

    QCOMPARE(title, QStringLiteral("Select the color"));
    QCOMPARE(dialogParent, &button);
    QCOMPARE(shown, start);
    QVERIFY(alphaShown);
    QCOMPARE(button.color(), expected);
    QCOMPARE(spy.count(), expected == start ? 0 : 1);
    if (expected == start) {
        QCOMPARE(button.icon().cacheKey(), iconKey);
    }
    // The dialog had the button as its parent, so one left over after the click would be found
    // here.
    QVERIFY(button.findChildren<QColorDialog *>().isEmpty());
}

QTEST_MAIN(tst_ColorSelectorButton)

#include "tst_colorselectorbutton.moc"
