/*
 * Maps option enumerators to rows of a static table and builds Qt command line options from them.
 * handlePositional() turns a row into an option, adds it to the Qt parser and notes the
 * enumerator; once the arguments are parsed, isSet() and value() build the same option again and
 * ask the base class by its name. The enumerator's number is the row index, so the two lists must
 * stay parallel. Texts are translated while an option is built, so a translator has to be
 * installed before that.
 */
#include "editorframe/commandlineparser.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QStringList>
#include <QtDebug>

#include <iterator>

namespace shared {

namespace {

// One option as plain C strings, so the table needs no running application when it is initialised.
// QT_TRANSLATE_NOOP merely marks the texts for the translation tools; translated() looks them up
// later.
struct OptionRow {
    const char *shortName; // null when the option has none
    // Written without dashes. Each row has one, so an option built from a row has at least one
    // name.
    const char *longName;
    const char *valueName; // null for a switch
    const char *help;
};

// In the order of CommandLineParser::Positional, Unknown excluded.
const OptionRow optionTable[] = {
    { "m", "open-msc", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Open the MSC <file> on startup") },
    { "e", "examples-chain", QT_TRANSLATE_NOOP("CommandLineParser", "dir"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Open all MSC files in the <dir> one-by-one") },
    { "p", "remote-control-port", QT_TRANSLATE_NOOP("CommandLineParser", "port"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Start remote control using <port>") },
    { "o", "open-xml", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "The xml document to load document") },
    { "l", "list-actions", nullptr, QT_TRANSLATE_NOOP("CommandLineParser", "List scriptable actions and exit.") },
    { "t", "template", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Template to use for storing the file") },
    { "x", "export", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser",
                    "Export the doc to the <file> using the template set by -t or the default template.") },
    { "d", "drop-changes-silently", nullptr,
            QT_TRANSLATE_NOOP("CommandLineParser", "Do not propose to save changes when closing a document") },
    { "i", "in", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Specify input <files> separated with comma") },
    { nullptr, "out", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Specify main output <file>") },
    { nullptr, "from", QT_TRANSLATE_NOOP("CommandLineParser", "list"),
            QT_TRANSLATE_NOOP("CommandLineParser",
                    "Specify <list> of source models for conversion from: ASN.1, SEDS, InterfaceView, e.g. "
                    "model1,model2") },
    { nullptr, "to", QT_TRANSLATE_NOOP("CommandLineParser", "model"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "Specify target <model> for conversion from: ASN.1, SDL, InterfaceView") },
    { nullptr, "aux-models", QT_TRANSLATE_NOOP("CommandLineParser", "list"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "<list> of auxillary models for conversion, e.g. model1,model2,...") },
    { nullptr, "iv-config", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Specify config xml <file> for InterfaceView") },
    { nullptr, "iv-generate-parent-functions", nullptr,
            QT_TRANSLATE_NOOP("CommandLineParser", "Generate parent functions for each SEDS package") },
    { nullptr, "iv-data-types-seds-filepath", QT_TRANSLATE_NOOP("CommandLineParser", "filepath"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Path to the SEDS file containing data types used in output IV") },
    { nullptr, "seds-preprocessed-filepath", QT_TRANSLATE_NOOP("CommandLineParser", "filepath"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "Path to the intermediate file that will be created during preprocessing") },
    { nullptr, "seds-schema", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Specify schema <file> for SEDS") },
    { nullptr, "seds-ext-ref", QT_TRANSLATE_NOOP("CommandLineParser", "references"),
            QT_TRANSLATE_NOOP("CommandLineParser",
                    "Specify external <references> for SEDS, e.g. foo:bar,foo2:bar2,foo3:bar3,...") },
    { nullptr, "seds-ext-ref-file", QT_TRANSLATE_NOOP("CommandLineParser", "file"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Specify <file> with an external references for SEDS") },
    { nullptr, "skip-validation", nullptr, QT_TRANSLATE_NOOP("CommandLineParser", "Skip validation for SEDS") },
    { nullptr, "keep-intermediate-files", nullptr,
            QT_TRANSLATE_NOOP("CommandLineParser", "Keep SEDS intermediate files") },
    { nullptr, "acn-filepath-prefix", QT_TRANSLATE_NOOP("CommandLineParser", "prefix"),
            QT_TRANSLATE_NOOP("CommandLineParser", "<prefix> to add at the beginning of the ACN output filepath") },
    { nullptr, "asn1-filepath-prefix", QT_TRANSLATE_NOOP("CommandLineParser", "prefix"),
            QT_TRANSLATE_NOOP("CommandLineParser", "<prefix> to add at the beginning of the ASN1 output filepath") },
    { nullptr, "asn1-sequence-size-threshold", QT_TRANSLATE_NOOP("CommandLineParser", "threshold"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Maximum SEQUENCE size (values will be clamped)") },
    { nullptr, "patcher-functions-filepath-prefix", QT_TRANSLATE_NOOP("CommandLineParser", "prefix"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "<prefix> to add at the beginning of the patcher functions output filepath") },
    { nullptr, "mapping-functions-module-filename", QT_TRANSLATE_NOOP("CommandLineParser", "prefix"),
            QT_TRANSLATE_NOOP("CommandLineParser", "Name of the header including all other patcher function files") },
    { nullptr, "sdl-filepath-prefix", QT_TRANSLATE_NOOP("CommandLineParser", "prefix"),
            QT_TRANSLATE_NOOP("CommandLineParser", "SDL filepath <prefix>") },
    { nullptr, "no-mangling", nullptr,
            QT_TRANSLATE_NOOP("CommandLineParser", "No mangling for interfaces names in SEDS to IV translation") },
    { nullptr, "multiple-asn-models", nullptr,
            QT_TRANSLATE_NOOP("CommandLineParser",
                    "Enable translation of single asn file with multiple asn models - DataSheet as an output") },
    { nullptr, "function-to-convert", QT_TRANSLATE_NOOP("CommandLineParser", "functions"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "Enable translation of single IV function in IV to SEDS translation") },
    { nullptr, "flat-package", QT_TRANSLATE_NOOP("CommandLineParser", "packagename"),
            QT_TRANSLATE_NOOP("CommandLineParser",
                    "Enable translation of single asn file with multiple models to single flat package") },
    { nullptr, "skip-empty-sequences", nullptr,
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "Enable skipping of empty asn sequences during asn to seds translation") },
    { nullptr, "korvo", nullptr, QT_TRANSLATE_NOOP("CommandLineParser", "Seds Korvo translation option") },
    { nullptr, "seds-transaction-name-type", QT_TRANSLATE_NOOP("CommandLineParser", "type"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "Specify which ASN.1 <type> should be used for SEDS transaction name") },
    { nullptr, "seds-enable-failure-reporting", nullptr,
            QT_TRANSLATE_NOOP("CommandLineParser", "Enable SEDS failure reporting") },
    { nullptr, "seds-failure-reporting-type", QT_TRANSLATE_NOOP("CommandLineParser", "type"),
            QT_TRANSLATE_NOOP(
                    "CommandLineParser", "Specify which ASN.1 <type> should be used for SEDS failure reporting") },
    { nullptr, "seds-array-dimension-indexing-type", QT_TRANSLATE_NOOP("CommandLineParser", "type"),
            QT_TRANSLATE_NOOP("CommandLineParser",
                    "Specify which ASN.1 <type> should be used for creating index type in SEDS ArrayDimension") },
};

// Compares counts, not order: Unknown comes last, so its number, 38, equals the number of rows. A
// missing or surplus row stops the build, but two swapped rows would compile and give each
// enumerator the other's option.
static_assert(std::size(optionTable) == static_cast<size_t>(CommandLineParser::Positional::Unknown),
        "every option but Unknown has a row");

// The context must be the one the table's texts are marked with, or the lookup finds nothing and
// the source text is shown. A null text gives a null string, so a switch's valueName can be passed
// without a check.
QString translated(const char *text)
{
    return text ? QCoreApplication::translate("CommandLineParser", text) : QString();
}

} // namespace

// The description takes the application name as it is now; a name set later does not reach it.
// Help and version claim -h and -v, so no table row may use these short names.
CommandLineParser::CommandLineParser()
{
    addHelpOption();
    addVersionOption();
    setApplicationDescription(QCoreApplication::applicationName());
}

// Has to run before parsing, since Qt treats an argument whose name was not added as an unknown
// option.
void CommandLineParser::handlePositional(Positional p)
{
    // A second call for the same option ends here: Qt would refuse the names already in use with a
    // warning, and m_handled would get a duplicate.
    if (isPositionalHandled(p)) {
        return;
    }
    addOption(positionalArg(p));
    m_handled.append(p);
}

// Tells whether handlePositional() was called for p, not whether the user gave the option, so it
// can be asked before parsing.
bool CommandLineParser::isPositionalHandled(Positional p) const
{
    return m_handled.contains(p);
}

// Qt searches by the option's first name and resolves aliases: for OpenFileMsc it asks for "m" and
// also finds --open-msc. The arguments must be parsed before. For an option that was not handled
// Qt logs a warning and the answer is false.
bool CommandLineParser::isSet(Positional p) const
{
    // Answered here because Unknown has no row, and positionalArg() would log a warning.
    if (p == Positional::Unknown) {
        return false;
    }
    return QCommandLineParser::isSet(positionalArg(p));
}

// Gives the last value when the option occurs several times, and an empty string when it is
// absent, as no row sets a default. A list such as model1,model2 comes back as one string;
// splitting is left to the caller.
QString CommandLineParser::value(Positional p) const
{
    if (p == Positional::Unknown) {
        return {};
    }
    return QCommandLineParser::value(positionalArg(p));
}

// Walks the enumerators through Qt's meta-object, so a new one is included without a change here.
// If out (9) was handled before in (8) and both are given, the result is still in, then out.
QList<CommandLineParser::Positional> CommandLineParser::positionalsSet() const
{
    QList<Positional> result;
    const QMetaEnum positionals = QMetaEnum::fromType<Positional>();
    for (int i = 0; i < positionals.keyCount(); ++i) {
        const auto p = static_cast<Positional>(positionals.value(i));
        // The handled check comes first because asking Qt about an option that was not added logs
        // a warning. Unknown is among the keys too, but isSet() answers false for it.
        if (isPositionalHandled(p) && isSet(p)) {
            result.append(p);
        }
    }
    return result;
}

QCommandLineOption CommandLineParser::positionalArg(Positional p)
{
    const int index = static_cast<int>(p);
    // Unknown, being 38, equals the table size and lands here, as does a number cast from outside
    // the enumeration. The check keeps the row access below within the table.
    if (index < 0 || index >= static_cast<int>(std::size(optionTable))) {
        qWarning() << "static QCommandLineOption "
                      "shared::CommandLineParser::positionalArg(shared::CommandLineParser::Positional)"
                   << "It seems the new option type is not handled here.";
        return QCommandLineOption(QStringLiteral("Unknown option"));
    }

    const OptionRow &row = optionTable[index];
    QStringList names;
    // The short name goes first when there is one: index 0 gives "m" and "open-msc", index 9 gives
    // "out" alone.
    if (row.shortName) {
        names.append(QLatin1String(row.shortName));
    }
    names.append(QLatin1String(row.longName));
    // An empty value name makes Qt treat the option as a switch: --list-actions stands alone,
    // whereas --out consumes a value.
    return QCommandLineOption(names, translated(row.help), translated(row.valueName));
}

} // namespace shared
