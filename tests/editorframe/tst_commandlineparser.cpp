/*
 * Checks the command line parser that builds its options from an enumeration. A table lists the
 * number, names, value name and help text of the options, and each row is compared with the built
 * option and then parsed from a command line. Further tests cover translation, the order of
 * results, repeated registration, help output, switches and values outside the table. An option
 * has to be handed to handlePositional before parse can recognise it, and isSet, value and
 * positionalsSet are read after parsing. Expected warnings are announced before the call that
 * prints them.
 */
#include "editorframe/commandlineparser.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

using shared::CommandLineParser;
using Positional = CommandLineParser::Positional;

// Lets the enumeration travel through QVariant, which addColumn and QFETCH need; Qt then covers
// QList of it as well. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(Positional)

namespace {

// ignoreMessage compares the whole text when given a plain string, so the signature at the front
// is part of the match. A change to the signature of positionalArg has to be repeated here.
const char unknownWarning[] = "static QCommandLineOption "
                              "shared::CommandLineParser::positionalArg(shared::CommandLineParser::Positional) "
                              "It seems the new option type is not handled here.";

// Marks every text it is asked for, so a test sees which texts go through translation and how.
class MarkingTranslator : public QTranslator
{
public:
    // Puts the context in brackets before the source text, so "file" asked for in the context
    // CommandLineParser comes back as "[CommandLineParser] file". A text that skips translation
    // stays without the brackets.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("[%1] %2").arg(QLatin1String(context), QString::fromUtf8(sourceText));
    }
    // A QTranslator without a loaded file reports itself as empty. This one makes up its texts on
    // request, so it has to count as filled.
    bool isEmpty() const override { return false; }
};

} // namespace

// Every test creates its own options and parsers; what they share is the application object with
// its name and version.
class tst_CommandLineParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void optionTable_data();
    void optionTable();
    void translatedTexts();
    void givenOptionsInEnumerationOrder_data();
    void givenOptionsInEnumerationOrder();
    void handlingTwiceAddsOnce();
    void helpOutput();
    void switchHasNoValue();
    void unknownOption();
    void optionNeverHandledIsNotSet();
};

// Runs before the other tests, since the parser takes its description from the application name,
// which helpOutput compares.
void tst_CommandLineParser::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
}

// The reference list of options. Names and texts are compared literally, so a changed wording in
// the parser has to be changed here too. The number pins the enumeration value, which makes an
// entry inserted in the middle show up in the rows after it.
void tst_CommandLineParser::optionTable_data()
{
    QTest::addColumn<Positional>("positional");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("help");

    // An empty short name stands for an option with a long name only, an empty value name for a
    // switch. The long name doubles as the name of the row, so a failure report tells which option
    // is meant.
    auto row = [](Positional p, int number, const char *shortName, const char *longName, const char *valueName,
                       const char *help) {
        QTest::newRow(longName) << p << number << QString::fromLatin1(shortName) << QString::fromLatin1(longName)
                                << QString::fromLatin1(valueName) << QString::fromLatin1(help);
    };
    row(Positional::OpenFileMsc, 0, "m", "open-msc", "file", "Open the MSC <file> on startup");
    row(Positional::DbgOpenMscExamplesChain, 1, "e", "examples-chain", "dir",
            "Open all MSC files in the <dir> one-by-one");
    row(Positional::StartRemoteControl, 2, "p", "remote-control-port", "port", "Start remote control using <port>");
    row(Positional::OpenXMLFile, 3, "o", "open-xml", "file", "The xml document to load document");
    row(Positional::ListScriptableActions, 4, "l", "list-actions", "", "List scriptable actions and exit.");
    row(Positional::OpenStringTemplateFile, 5, "t", "template", "file", "Template to use for storing the file");
    row(Positional::ExportToFile, 6, "x", "export", "file",
            "Export the doc to the <file> using the template set by -t or the default template.");
    row(Positional::DropUnsavedChangesSilently, 7, "d", "drop-changes-silently", "",
            "Do not propose to save changes when closing a document");
    // The last option with a one-letter name; from number 9 on there are long names only, which
    // optionNeverHandledIsNotSet checks again without the table.
    row(Positional::SedsConverterInputFilepaths, 8, "i", "in", "file", "Specify input <files> separated with comma");
    row(Positional::SedsConverterOutputFilepath, 9, "", "out", "file", "Specify main output <file>");
    row(Positional::SedsConverterModelsFrom, 10, "", "from", "list",
            "Specify <list> of source models for conversion from: ASN.1, SEDS, InterfaceView, e.g. model1,model2");
    row(Positional::SedsConverterModelTo, 11, "", "to", "model",
            "Specify target <model> for conversion from: ASN.1, SDL, InterfaceView");
    row(Positional::SedsConverterModelsAux, 12, "", "aux-models", "list",
            "<list> of auxillary models for conversion, e.g. model1,model2,...");
    row(Positional::SedsConverterIvConfig, 13, "", "iv-config", "file", "Specify config xml <file> for InterfaceView");
    row(Positional::SedsConverterIvGenerateParentFunctions, 14, "", "iv-generate-parent-functions", "",
            "Generate parent functions for each SEDS package");
    row(Positional::SedsConverterIvDataTypesSedsFilepath, 15, "", "iv-data-types-seds-filepath", "filepath",
            "Path to the SEDS file containing data types used in output IV");
    row(Positional::SedsConverterSedsPreprocessedFilepath, 16, "", "seds-preprocessed-filepath", "filepath",
            "Path to the intermediate file that will be created during preprocessing");
    row(Positional::SedsConverterSedsSchemaFilepath, 17, "", "seds-schema", "file", "Specify schema <file> for SEDS");
    row(Positional::SedsConverterSedsExtRef, 18, "", "seds-ext-ref", "references",
            "Specify external <references> for SEDS, e.g. foo:bar,foo2:bar2,foo3:bar3,...");
    row(Positional::SedsConverterSedsExtRefFilepath, 19, "", "seds-ext-ref-file", "file",
            "Specify <file> with an external references for SEDS");
    // A switch in the middle of options with values: its empty value name makes optionTable leave
    // out the value and expect an empty one back.
    row(Positional::SedsConverterSkipValidation, 20, "", "skip-validation", "", "Skip validation for SEDS");
    row(Positional::SedsConverterKeepIntermediateFiles, 21, "", "keep-intermediate-files", "",
            "Keep SEDS intermediate files");
    row(Positional::SedsConverterAcnFilepathPrefix, 22, "", "acn-filepath-prefix", "prefix",
            "<prefix> to add at the beginning of the ACN output filepath");
    row(Positional::SedsConverterAsn1FilepathPrefix, 23, "", "asn1-filepath-prefix", "prefix",
            "<prefix> to add at the beginning of the ASN1 output filepath");
    row(Positional::SedsConverterAsn1SequenceSizeThreshold, 24, "", "asn1-sequence-size-threshold", "threshold",
            "Maximum SEQUENCE size (values will be clamped)");
    row(Positional::SedsConverterPatcherFunctionsFilepathPrefix, 25, "", "patcher-functions-filepath-prefix", "prefix",
            "<prefix> to add at the beginning of the patcher functions output filepath");
    row(Positional::SedsConverterMappingFunctionsModuleFileName, 26, "", "mapping-functions-module-filename", "prefix",
            "Name of the header including all other patcher function files");
    row(Positional::SedsConverterSdlFilepathPrefix, 27, "", "sdl-filepath-prefix", "prefix", "SDL filepath <prefix>");
    row(Positional::SedsConverterNoMangling, 28, "", "no-mangling", "",
            "No mangling for interfaces names in SEDS to IV translation");
    row(Positional::SedsConverterMultipleAsnModels, 29, "", "multiple-asn-models", "",
            "Enable translation of single asn file with multiple asn models - DataSheet as an output");
    row(Positional::SedsConverterFunctionToConvert, 30, "", "function-to-convert", "functions",
            "Enable translation of single IV function in IV to SEDS translation");
    row(Positional::SedsConverterFlatPackage, 31, "", "flat-package", "packagename",
            "Enable translation of single asn file with multiple models to single flat package");
    row(Positional::SedsConverterSkipEmptySequences, 32, "", "skip-empty-sequences", "",
            "Enable skipping of empty asn sequences during asn to seds translation");
    row(Positional::SedsConverterKorvoTranslation, 33, "", "korvo", "", "Seds Korvo translation option");
    row(Positional::SedsConverterTransactionNameType, 34, "", "seds-transaction-name-type", "type",
            "Specify which ASN.1 <type> should be used for SEDS transaction name");
    row(Positional::SedsConverterEnableFailureReporting, 35, "", "seds-enable-failure-reporting", "",
            "Enable SEDS failure reporting");
    row(Positional::SedsConverterFailureReportingType, 36, "", "seds-failure-reporting-type", "type",
            "Specify which ASN.1 <type> should be used for SEDS failure reporting");
    row(Positional::SedsConverterArrayDimensionBaseIndexingType, 37, "", "seds-array-dimension-indexing-type", "type",
            "Specify which ASN.1 <type> should be used for creating index type in SEDS ArrayDimension");
}

// Every option of the table is built as listed and parsed from a real command line, under each
// of its names, while the others stay unset.
void tst_CommandLineParser::optionTable()
{
    QFETCH(Positional, positional);
    QFETCH(int, number);
    QFETCH(QString, shortName);
    QFETCH(QString, longName);
    QFETCH(QString, valueName);
    QFETCH(QString, help);

    QCOMPARE(static_cast<int>(positional), number);

    const QCommandLineOption option = CommandLineParser::positionalArg(positional);
    // The order counts, as the lists are compared element by element: the short name comes first,
    // for example "m" before "open-msc".
    const QStringList expectedNames =
            shortName.isEmpty() ? QStringList { longName } : QStringList { shortName, longName };
    QCOMPARE(option.names(), expectedNames);
    QCOMPARE(option.valueName(), valueName);
    QCOMPARE(option.description(), help);
    // With a default, value would return text for an option nobody gave, and the other tests
    // expect an empty string there.
    QVERIFY(option.defaultValues().isEmpty());

    // Space, comma and slash have to come through unchanged. The parser hands over a comma
    // separated list as one string and leaves the splitting to its user.
    const QString givenValue = QStringLiteral("some value, with/slash");
    for (const QString &name : expectedNames) {
        // A fresh parser for each name, so a result can't come from the name tried before.
        CommandLineParser parser;
        // Registers every option below Unknown, so the one given is recognised among all the
        // others. This counts on the enumeration running from 0 without gaps and on Unknown
        // standing after the real options.
        for (int p = 0; p < static_cast<int>(Positional::Unknown); ++p) {
            parser.handlePositional(static_cast<Positional>(p));
        }
        // One letter takes one dash and a longer name takes two: "m" becomes "-m" and "open-msc"
        // becomes "--open-msc". In its default mode the base parser reads a word after a single
        // dash as a row of one-letter options.
        const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        // The first word is the program name, which parse skips; without it the option itself
        // would be passed over.
        QStringList arguments { QStringLiteral("editor"), dashes + name };
        if (!valueName.isEmpty()) {
            arguments << givenValue;
        }
        // parse reports a failure by its result and errorText, whereas process would end the
        // program on an error and take the test run with it.
        QVERIFY2(parser.parse(arguments), qPrintable(parser.errorText()));

        QVERIFY(parser.isSet(positional));
        QCOMPARE(parser.value(positional), valueName.isEmpty() ? QString() : givenValue);
        // The list holds this one option and nothing else, which also proves that the others
        // registered above are unset.
        QCOMPARE(parser.positionalsSet(), QList<Positional> { positional });
    }
}

// Value names and descriptions have to go through translation, while the option names must stay as
// they are, or command lines would depend on the language.
void tst_CommandLineParser::translatedTexts()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const QCommandLineOption option = CommandLineParser::positionalArg(Positional::OpenFileMsc);
    const QCommandLineOption aSwitch = CommandLineParser::positionalArg(Positional::ListScriptableActions);
    // The texts were fixed when the options were built, so the translator can go before they are
    // compared.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(option.names(), (QStringList { QStringLiteral("m"), QStringLiteral("open-msc") }));
    QCOMPARE(option.valueName(), QStringLiteral("[CommandLineParser] file"));
    QCOMPARE(option.description(), QStringLiteral("[CommandLineParser] Open the MSC <file> on startup"));
    // An empty value name must not be sent to the translator. It would come back as
    // "[CommandLineParser] ", and a value name that is not empty turns a switch into an option
    // that expects a value.
    QCOMPARE(aSwitch.valueName(), QString());
}

// The rows vary the order of registration and the order on the command line; the expected result
// is the same for all of them.
void tst_CommandLineParser::givenOptionsInEnumerationOrder_data()
{
    QTest::addColumn<QList<Positional>>("handlingOrder");
    QTest::addColumn<QStringList>("arguments");

    // Here the port follows as a word of its own, while the second list attaches it with an equals
    // sign. Both forms have to give the same value.
    const QStringList shortThenLong { QStringLiteral("editor"), QStringLiteral("-m"), QStringLiteral("chart.msc"),
        QStringLiteral("--remote-control-port"), QStringLiteral("34622") };
    const QStringList longThenShort { QStringLiteral("editor"), QStringLiteral("--remote-control-port=34622"),
        QStringLiteral("-m"), QStringLiteral("chart.msc") };
    QTest::newRow("handled in enumeration order")
            << QList<Positional> { Positional::OpenFileMsc, Positional::StartRemoteControl } << shortThenLong;
    QTest::newRow("handled in reverse order")
            << QList<Positional> { Positional::StartRemoteControl, Positional::OpenFileMsc } << shortThenLong;
    QTest::newRow("given in reverse order")
            << QList<Positional> { Positional::StartRemoteControl, Positional::OpenFileMsc } << longThenShort;
}

// Results come in the order of the enumeration: OpenFileMsc is number 0 and StartRemoteControl
// number 2, so the first leads however the options were registered or typed.
void tst_CommandLineParser::givenOptionsInEnumerationOrder()
{
    QFETCH(QList<Positional>, handlingOrder);
    QFETCH(QStringList, arguments);

    CommandLineParser parser;
    for (Positional p : qAsConst(handlingOrder)) {
        parser.handlePositional(p);
    }
    // Registered but not given, so it has to read as unset, with an empty value and without a
    // place in positionalsSet.
    parser.handlePositional(Positional::OpenXMLFile);
    QVERIFY2(parser.parse(arguments), qPrintable(parser.errorText()));

    QVERIFY(parser.isSet(Positional::OpenFileMsc));
    QVERIFY(parser.isSet(Positional::StartRemoteControl));
    QVERIFY(!parser.isSet(Positional::OpenXMLFile));
    QCOMPARE(parser.value(Positional::OpenFileMsc), QStringLiteral("chart.msc"));
    QCOMPARE(parser.value(Positional::StartRemoteControl), QStringLiteral("34622"));
    QCOMPARE(parser.value(Positional::OpenXMLFile), QString());
    QCOMPARE(parser.positionalsSet(), (QList<Positional> { Positional::OpenFileMsc, Positional::StartRemoteControl }));
}

// The parser remembers which options it has handled, and a second call for the same one changes
// nothing. Callers can therefore register an option without asking first.
void tst_CommandLineParser::handlingTwiceAddsOnce()
{
    CommandLineParser parser;
    parser.handlePositional(Positional::OpenFileMsc);
    parser.handlePositional(Positional::OpenFileMsc);
    QVERIFY(parser.isPositionalHandled(Positional::OpenFileMsc));
    QVERIFY(!parser.isPositionalHandled(Positional::OpenXMLFile));
    // The base parser would list a second option of the same name twice in its help.
    QCOMPARE(parser.helpText().count(QStringLiteral("--open-msc")), 1);
}

void tst_CommandLineParser::helpOutput()
{
    CommandLineParser parser;
    parser.handlePositional(Positional::OpenFileMsc);
    const QString help = parser.helpText();

    // The pattern leaves the indentation and the gap between the columns open, as they depend on
    // the width of the names. Within the description the spaces are fixed, so it has to stay on
    // one line.
    QVERIFY2(help.contains(QRegularExpression(
                     QStringLiteral(R"(\n\s*-m, --open-msc <file>\s+Open the MSC <file> on startup\n)"))),
            qPrintable(help));
    // The test registers neither help nor version, so the parser has to add both by itself.
    QVERIFY(help.contains(QStringLiteral("--help")));
    QVERIFY(help.contains(QStringLiteral("--version")));
    QCOMPARE(parser.applicationDescription(), QStringLiteral("velmora-editor"));
    QVERIFY(help.contains(QStringLiteral("velmora-editor")));
}

void tst_CommandLineParser::switchHasNoValue()
{
    CommandLineParser parser;
    parser.handlePositional(Positional::ListScriptableActions);
    parser.handlePositional(Positional::OpenFileMsc);
    // The file name follows the switch directly, where an option with a value would take it as
    // that value.
    QVERIFY(parser.parse({ QStringLiteral("editor"), QStringLiteral("-l"), QStringLiteral("positional.xml") }));

    QVERIFY(parser.isSet(Positional::ListScriptableActions));
    // A switch that is set still has an empty value, so isSet is the one way to tell it from a
    // switch that is absent.
    QCOMPARE(parser.value(Positional::ListScriptableActions), QString());
    // A switch takes no value: the next word stays a positional argument.
    QCOMPARE(parser.positionalArguments(), QStringList { QStringLiteral("positional.xml") });

    // A value for a switch is an error of the base parser.
    CommandLineParser strict;
    strict.handlePositional(Positional::ListScriptableActions);
    // The equals sign ties the value to the switch, so it can't be kept as a positional argument
    // and parsing has to fail.
    QVERIFY(!strict.parse({ QStringLiteral("editor"), QStringLiteral("--list-actions=yes") }));
}

// Unknown and numbers outside the enumeration give a placeholder option and a warning instead of a
// failure.
void tst_CommandLineParser::unknownOption()
{
    // Has to come before the call. It covers one message, and the test fails if that message
    // doesn't arrive, so each expected warning needs its own line.
    QTest::ignoreMessage(QtWarningMsg, unknownWarning);
    const QCommandLineOption option = CommandLineParser::positionalArg(Positional::Unknown);
    QCOMPARE(option.names(), QStringList { QStringLiteral("Unknown option") });
    QCOMPARE(option.description(), QString());
    QCOMPARE(option.valueName(), QString());

    QTest::ignoreMessage(QtWarningMsg, unknownWarning);
    // 99 is not a value of the table and has to end in the same placeholder as Unknown.
    QCOMPARE(CommandLineParser::positionalArg(static_cast<Positional>(99)).names(),
            QStringList { QStringLiteral("Unknown option") });

    // Handled once: one warning, and nothing further when it is asked for.
    CommandLineParser parser;
    // One announcement for two calls: the second finds Unknown already handled and does not build
    // the option again.
    QTest::ignoreMessage(QtWarningMsg, unknownWarning);
    parser.handlePositional(Positional::Unknown);
    parser.handlePositional(Positional::Unknown);
    parser.handlePositional(Positional::OpenFileMsc);
    QVERIFY(parser.isPositionalHandled(Positional::Unknown));
    // The placeholder does not get in the way of real options registered after it.
    QVERIFY(parser.parse({ QStringLiteral("editor"), QStringLiteral("-m"), QStringLiteral("a.msc") }));
    QVERIFY(!parser.isSet(Positional::Unknown));
    QCOMPARE(parser.value(Positional::Unknown), QString());
    // Unknown counts as handled, yet it doesn't appear among the options that were set.
    QCOMPARE(parser.positionalsSet(), QList<Positional> { Positional::OpenFileMsc });
}

// Asking for an option that was not registered is allowed: it reads as unset and empty, and the
// base parser prints a warning.
void tst_CommandLineParser::optionNeverHandledIsNotSet()
{
    CommandLineParser parser;
    parser.handlePositional(Positional::OpenFileMsc);
    QVERIFY(parser.parse({ QStringLiteral("editor"), QStringLiteral("-m"), QStringLiteral("a.msc") }));

    // isSet and value each cause a warning of their own, so each gets an announcement. A pattern
    // is used because the option's name is also part of the message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("option not defined")));
    QVERIFY(!parser.isSet(Positional::StartRemoteControl));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("option not defined")));
    QCOMPARE(parser.value(Positional::StartRemoteControl), QString());

    // Options 9 and on exist under long names only: a one-letter name cannot reach them.
    for (int p = static_cast<int>(Positional::SedsConverterOutputFilepath); p < static_cast<int>(Positional::Unknown);
            ++p) {
        // Built directly, without a parser, since only the names matter here.
        const QStringList names = CommandLineParser::positionalArg(static_cast<Positional>(p)).names();
        QCOMPARE(names.size(), 1);
        // A single long name is not enough as a check: one name of one letter would also give a
        // count of 1, but would be typed with a single dash.
        QVERIFY2(names.constFirst().size() > 1, qPrintable(names.constFirst()));
    }
}

// Creates a QCoreApplication only, which is enough for parsing and translation and lets the test
// run without a display.
QTEST_GUILESS_MAIN(tst_CommandLineParser)

#include "tst_commandlineparser.moc"
