/*
 * Checks that shared::setWidgetFontColor recolours the text of a widget in each colour group,
 * leaves the other palette roles checked here alone and ignores an invalid colour.
 */
#include "entitycore/diskutils.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

class tst_WidgetFontColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setsTextInEveryGroup();
    void invalidColourChangesNothing();
};

void tst_WidgetFontColor::setsTextInEveryGroup()
{
    QLineEdit edit;
    // A copy, so it keeps the original brushes after the widget's palette changes.
    const QPalette before = edit.palette();

    // As callers hold it: a plain widget pointer and a colour constant.
    QWidget *widget = &edit;
    shared::setWidgetFontColor(widget, Qt::red);

    const QPalette after = edit.palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        QCOMPARE(after.brush(group, QPalette::Text).color(), QColor(Qt::red));
        // A colour shows only through a brush with a pattern, so the style is checked too.
        QCOMPARE(after.brush(group, QPalette::Text).style(), Qt::SolidPattern);
        // Only the text changes.
        QCOMPARE(after.brush(group, QPalette::Base), before.brush(group, QPalette::Base));
        QCOMPARE(after.brush(group, QPalette::WindowText), before.brush(group, QPalette::WindowText));
    }
}

void tst_WidgetFontColor::invalidColourChangesNothing()
{
    QLineEdit edit;
    const QPalette before = edit.palette();
    shared::setWidgetFontColor(&edit, QColor());
    QCOMPARE(edit.palette(), before);
}

// QLineEdit is a widget and needs the application object this macro creates.
QTEST_MAIN(tst_WidgetFontColor)

#include "tst_widgetfontcolor.moc"
