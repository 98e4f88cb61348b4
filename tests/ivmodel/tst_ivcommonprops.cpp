/*
 * Pins the mapping between property tokens and their texts in both directions. tokenTable lists
 * the 55 texts in token order, starting at number 1, and checks each one by text, by number and
 * against the enum key. Further tests try texts and numbers outside the table. The last one walks
 * TokensByName itself, so that no number is missing or used twice.
 */
#include "ivmodel/ivcommonprops.h"

#include <QMetaEnum>
#include <QTest>

using ivm::meta::Props;

class tst_IVCommonProps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenTable_data();
    void tokenTable();
    void namesOutsideTheVocabulary_data();
    void namesOutsideTheVocabulary();
    void tokensWithoutName_data();
    void tokensWithoutName();
    void everyTokenHasExactlyOneName();
};

void tst_IVCommonProps::tokenTable_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");

    // The position decides the token number, so a new token has to be inserted at its place in the
    // enum order, not simply appended.
    const QStringList names { "InterfaceView", "Function", "Property", "ContextParameter", "Provided_Interface",
        "Input_Parameter", "Output_Parameter", "Required_Interface", "Connection", "ConnectionGroup", "Comment",
        "Source", "Target", "Implementations", "Implementation", "Layer", "ArchetypeReference",
        "ArchetypeLibraryReference", "name", "comment", "url", "is_type", "instance_of", "value", "kind", "type",
        "encoding", "ri_name", "pi_name", "group_name", "func_name", "is_visible", "language", "type_language",
        "default_implementation", "enable_multicast", "layer", "archetype_library", "archetype_function", "path",
        "fixed_system_element", "required_system_element", "is_simulink_interface", "simulink_interface_type",
        "simulink_full_interface_ref", "iface_id", "reference", "requirement_ids", "review_ids", "QGenC", "Full",
        "Korvo::coordinates", "Korvo::RootCoordinates", "Korvo::InheritPI", "Korvo::Autonamed" };
    // Catches a name lost or doubled while editing the list, before the shifted numbers produce a
    // row of confusing failures.
    QCOMPARE(names.size(), 55);
    for (int i = 0; i < names.size(); ++i) {
        // Tokens start at 1, so index 0, "InterfaceView", becomes 1 and index 54,
        // "Korvo::Autonamed", becomes 55.
        QTest::newRow(qPrintable(names.at(i))) << i + 1 << names.at(i);
    }
}

void tst_IVCommonProps::tokenTable()
{
    QFETCH(int, number);
    QFETCH(QString, name);

    const auto token = static_cast<Props::Token>(number);
    // The two calls are different overloads: text to token here, token to text in the next line.
    QCOMPARE(static_cast<int>(Props::token(name)), number);
    QCOMPARE(Props::token(token), name);

    // The key name equals the name text except for the four prefixed properties.
    const QString key = QString::fromLatin1(QMetaEnum::fromType<Props::Token>().valueToKey(number));
    // Number 51 is "Full", the last text equal to its key. From 52 on, key "coordinates" belongs
    // to the text "Korvo::coordinates".
    if (number <= 51) {
        QCOMPARE(key, name);
    } else {
        QVERIFY(name.startsWith(QLatin1String("Korvo::")));
        QCOMPARE(QStringLiteral("Korvo::") + key, name);
    }
}

void tst_IVCommonProps::namesOutsideTheVocabulary_data()
{
    QTest::addColumn<QString>("name");

    // "name" is token 19. The lookup respects letter case and, as the next two rows show, does not
    // trim blanks.
    QTest::newRow("other letter case") << "Name";
    QTest::newRow("leading blank") << " name";
    QTest::newRow("trailing blank") << "name ";
    // The lookup goes by the full text, so a key without its prefix is not found.
    QTest::newRow("key name of a prefixed property") << "coordinates";
    QTest::newRow("empty") << "";
    QTest::newRow("requirement ids of the definition files") << "requests_ids";
    QTest::newRow("defined property without token") << "Korvo::InnerCoordinates";
    QTest::newRow("timing attribute") << "period";
    QTest::newRow("key name of the unknown token") << "Unknown";
}

void tst_IVCommonProps::namesOutsideTheVocabulary()
{
    QFETCH(QString, name);
    QCOMPARE(Props::token(name), Props::Token::Unknown);
}

void tst_IVCommonProps::tokensWithoutName_data()
{
    QTest::addColumn<int>("number");

    QTest::newRow("unknown") << 0;
    // The table ends at 55, so this is the first number above it.
    QTest::newRow("one past the table") << 56;
    QTest::newRow("negative") << -1;
}

void tst_IVCommonProps::tokensWithoutName()
{
    QFETCH(int, number);
    // The cast yields values that no text belongs to; the answer must be an empty string.
    QVERIFY(Props::token(static_cast<Props::Token>(number)).isEmpty());
}

void tst_IVCommonProps::everyTokenHasExactlyOneName()
{
    // 55 entries, all within 1 to 55 and none repeated, together mean that each number occurs
    // exactly once.
    QCOMPARE(Props::TokensByName.size(), 55);
    // The table is keyed by text, so two texts could share a token without the container
    // objecting. This set finds such a pair.
    QSet<int> seen;
    for (auto it = Props::TokensByName.cbegin(); it != Props::TokensByName.cend(); ++it) {
        const int number = static_cast<int>(it.value());
        QVERIFY2(number >= 1 && number <= 55, qPrintable(it.key()));
        QVERIFY2(!seen.contains(number), qPrintable(it.key()));
        seen.insert(number);
    }
}

QTEST_GUILESS_MAIN(tst_IVCommonProps)

#include "tst_ivcommonprops.moc"
