/*
 * Checks the small shared helpers: conversion between enum values and key names, the key tables of
 * the colour handler, style attribute names, the pattern for names, ids, model kinds and an
 * attribute read as a gadget. The conversions work on Qt's meta-object data, and a name or value
 * without a match gives a defined result instead of an error. What that result is depends on the
 * enum, which the rows for unknown keys spell out.
 */
#include "entitycore/colorhandler.h"
#include "entitycore/common.h"
#include "entitycore/exportableattribute.h"

#include <QFont>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTest>

using shared::ColorHandler;

class tst_Common : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeNameRoundTrip_data();
    void typeNameRoundTrip();
    void typeFromNameOfUnknownKey_data();
    void typeFromNameOfUnknownKey();
    void typeNameWithoutKey();
    void colorHandlerKeys();
    void styleNamesSplitIntoGroupAndField();
    void namePattern_data();
    void namePattern();
    void ids();
    void modelKinds();
    void exportableAttributeInVariant();
};

void tst_Common::typeNameRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // The converters are templates, so a row names its enum as text and the test picks the
    // matching instantiation by comparing it.
    QTest::addColumn<QString>("enumeration");

    QTest::newRow("pen style") << "SolidLine" << int(Qt::SolidLine) << "PenStyle";
    QTest::newRow("pen style, last key") << "DashDotDotLine" << int(Qt::DashDotDotLine) << "PenStyle";
    QTest::newRow("font weight") << "Bold" << int(QFont::Bold) << "Weight";
    // None is a real key with the value -1, the same number that other enums may give for an
    // unknown name.
    QTest::newRow("fill type None is a key") << "None" << int(ColorHandler::None) << "FillType";
    QTest::newRow("fill type") << "GradientHorizontal" << int(ColorHandler::GradientHorizontal) << "FillType";
    QTest::newRow("alignment default") << "Default" << int(ColorHandler::Default) << "Alignment";
    // A value made of two flags has a key of its own, so it must come back as one name and not as
    // a joined list of flags.
    QTest::newRow("alignment combined flags") << "Center" << int(Qt::AlignCenter) << "Alignment";
}

void tst_Common::typeNameRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, enumeration);

    if (enumeration == QLatin1String("PenStyle")) {
        QCOMPARE(shared::typeName(Qt::PenStyle(value)), name);
        QCOMPARE(int(shared::typeFromName<Qt::PenStyle>(name)), value);
    } else if (enumeration == QLatin1String("Weight")) {
        QCOMPARE(shared::typeName(QFont::Weight(value)), name);
        QCOMPARE(int(shared::typeFromName<QFont::Weight>(name)), value);
    } else if (enumeration == QLatin1String("FillType")) {
        QCOMPARE(shared::typeName(ColorHandler::FillType(value)), name);
        QCOMPARE(int(shared::typeFromName<ColorHandler::FillType>(name)), value);
    } else {
        // This branch takes any text not matched above as Alignment, so a misspelt enumeration in
        // a row ends up here.
        QCOMPARE(shared::typeName(ColorHandler::Alignment(value)), name);
        QCOMPARE(int(shared::typeFromName<ColorHandler::Alignment>(name)), value);
    }
}

void tst_Common::typeFromNameOfUnknownKey_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("empty") << QString();
    // Keys must match exactly: another letter case, a blank in front or a scope prefix each make
    // the name unknown.
    QTest::newRow("lower case") << "solidline";
    QTest::newRow("leading blank") << " SolidLine";
    QTest::newRow("scoped") << "Qt::SolidLine";
    QTest::newRow("not latin-1") << QString::fromUtf8("SolidLin\xc3\xa9");
}

void tst_Common::typeFromNameOfUnknownKey()
{
    QFETCH(QString, name);

    QCOMPARE(int(shared::typeFromName<ColorHandler::Alignment>(name)), -1);
    // -1 is a key of this one, so an unknown name reads as None
    QCOMPARE(shared::typeFromName<ColorHandler::FillType>(name), ColorHandler::None);

    // Qt's own enumerations cannot hold -1; they get a value that no key names
    QCOMPARE(shared::typeName(shared::typeFromName<Qt::PenStyle>(name)), QString());
    // The pen styles with keys run from 0 to 6, which is CustomDashLine, so 7 is the next number
    // and has no name.
    QCOMPARE(int(shared::typeFromName<Qt::PenStyle>(name)), 7);
    QCOMPARE(shared::typeName(shared::typeFromName<QFont::Weight>(name)), QString());
    // Black is the heaviest named weight, so the unnamed value does not lie past the end of the
    // scale.
    QVERIFY(shared::typeFromName<QFont::Weight>(name) < QFont::Black);
}

void tst_Common::typeNameWithoutKey()
{
    QCOMPARE(shared::typeName(Qt::PenStyle(7)), QString());
    // Left, top and bottom together are no declared combination. The name is empty, not a partial
    // match such as "TopLeft".
    QCOMPARE(shared::typeName(ColorHandler::Alignment(int(Qt::AlignLeft | Qt::AlignTop | Qt::AlignBottom))), QString());
    QCOMPARE(shared::typeName(shared::typeFromName<ColorHandler::Alignment>("x")), QString());
}

void tst_Common::colorHandlerKeys()
{
    const QMetaEnum alignment = QMetaEnum::fromType<ColorHandler::Alignment>();
    const QStringList expectedKeys { "Default", "Left", "TopLeft", "Top", "TopRight", "Right", "BottomRight", "Bottom",
        "BottomLeft", "Center" };
    // Keys and values are paired by index, in the order the enum declares them. A plain side also
    // centres on the other axis: "Left" is AlignLeft with AlignVCenter.
    const QList<int> expectedValues {
        0,
        int(Qt::AlignLeft | Qt::AlignVCenter),
        int(Qt::AlignTop | Qt::AlignLeft),
        int(Qt::AlignTop | Qt::AlignHCenter),
        int(Qt::AlignTop | Qt::AlignRight),
        int(Qt::AlignRight | Qt::AlignVCenter),
        int(Qt::AlignBottom | Qt::AlignRight),
        int(Qt::AlignBottom | Qt::AlignHCenter),
        int(Qt::AlignBottom | Qt::AlignLeft),
        int(Qt::AlignCenter),
    };
    // Checked before the loop, which would read past the end of the lists if the enum had gained a
    // key.
    QCOMPARE(alignment.keyCount(), expectedKeys.size());
    for (int i = 0; i < alignment.keyCount(); ++i) {
        QCOMPARE(QString::fromLatin1(alignment.key(i)), expectedKeys.at(i));
        QCOMPARE(alignment.value(i), expectedValues.at(i));
    }

    const QMetaEnum fill = QMetaEnum::fromType<ColorHandler::FillType>();
    QCOMPARE(fill.keyCount(), 4);
    QCOMPARE(fill.key(0), "None");
    QCOMPARE(fill.value(0), -1);
    QCOMPARE(fill.key(3), "GradientHorizontal");
}

void tst_Common::styleNamesSplitIntoGroupAndField()
{
    using namespace shared::StyleAttribute;
    QCOMPARE(kTextAlignment.split(shared::kStringDelemiter), QStringList({ "Style", "Text", "alignment" }));
    const QStringList groups { "Pen", "Pen", "Pen", "Brush", "Brush", "Brush", "Text", "Text", "Font", "Font", "Font" };
    const QStringList names { kPenWidth, kPenColor, kPenStyle, kBrushFillType, kBrushColor0, kBrushColor1, kTextColor,
        kTextAlignment, kFontFamily, kFontPointSize, kFontWeight };
    // Names and groups run in step: index 3 is kBrushFillType and "Brush". The first part is
    // "Style" throughout.
    for (int i = 0; i < names.size(); ++i) {
        const QStringList parts = names.at(i).split(shared::kStringDelemiter);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0), QStringLiteral("Style"));
        QCOMPARE(parts.at(1), groups.at(i));
    }
}

void tst_Common::namePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("letters, digits, underscore, space") << "Pump_2 main " << true;
    // A name may end with a space but not with an underscore.
    QTest::newRow("ends with underscore") << "pump_" << false;
    QTest::newRow("starts with digit") << "2pump" << false;
    QTest::newRow("single letter") << "p" << true;
}

void tst_Common::namePattern()
{
    QFETCH(QString, name);
    QFETCH(bool, matches);

    const QRegularExpression pattern(shared::namePatternUI);
    // An invalid pattern matches nothing, which would let the two rows that expect no match pass,
    // so validity comes first.
    QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));
    QCOMPARE(pattern.match(name).hasMatch(), matches);
}

void tst_Common::ids()
{
    QVERIFY(shared::InvalidId.isNull());
    const shared::Id a = shared::createId();
    const shared::Id b = shared::createId();
    QVERIFY(!a.isNull());
    QVERIFY(a != b);
    // Ids are random UUIDs, so nothing about their order of creation can be read from them.
    QCOMPARE(a.version(), QUuid::Random);
}

void tst_Common::modelKinds()
{
    using namespace conversion;
    // The same properties are reached by model class and by enum value, and both ways must agree.
    QCOMPARE(ModelProperties<ivm::IVModel>::name, ModelTypeProperties<ModelType::InterfaceView>::name);
    QCOMPARE(ModelProperties<ivm::IVModel>::name, QStringLiteral("InterfaceView"));
    QCOMPARE(ModelProperties<ivm::IVModel>::extensions, QStringList { ".xml" });
    QCOMPARE(ModelTypeProperties<ModelType::Asn1>::extensions, QStringList({ ".asn", ".asn1", ".acn" }));
    // Pins the number behind the name, so that a change of it cannot go unnoticed.
    QCOMPARE(int(ModelType::SimulatorTrail), 12);
}

void tst_Common::exportableAttributeInVariant()
{
    // The templates read name and value back through the gadget's properties.
    const QVariant v = QVariant::fromValue(shared::ExportableAttribute("label", 42));
    QVERIFY(QMetaType::typeFlags(v.userType()) & QMetaType::IsGadget);
    QCOMPARE(QMetaType::type("shared::ExportableAttribute"), v.userType());

    const QMetaObject *mo = QMetaType::metaObjectForType(v.userType());
    QVERIFY(mo);
    // A renamed property gives the index -1 and then an invalid property, whose value reads as
    // empty and fails the comparisons below.
    const QMetaProperty name = mo->property(mo->indexOfProperty("name"));
    const QMetaProperty value = mo->property(mo->indexOfProperty("value"));
    QVERIFY(!name.isWritable());
    // readOnGadget takes an untyped pointer, so the property must come from the meta-object of the
    // very type the variant holds, as it does here.
    QCOMPARE(name.readOnGadget(v.constData()).toString(), QStringLiteral("label"));
    QCOMPARE(value.readOnGadget(v.constData()).toInt(), 42);
    QCOMPARE(v.value<shared::ExportableAttribute>().name(), QStringLiteral("label"));
}

// No GUI application is needed, since fonts and colours take part here as enum values alone.
QTEST_GUILESS_MAIN(tst_Common)

#include "tst_common.moc"
