#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QObject>
#include <QString>

namespace shared {

/*!
 * The one option table shared by the editors and converters. A program handles the options it
 * understands before parsing, then asks by enumerator whether and with which value one was given.
 */
class CommandLineParser : public QCommandLineParser
{
    Q_GADGET
public:
    // The values are part of the table's interface: append new options before Unknown.
    enum class Positional
    {
        OpenFileMsc,
        DbgOpenMscExamplesChain,
        StartRemoteControl,
        OpenXMLFile,
        ListScriptableActions,
        OpenStringTemplateFile,
        ExportToFile,
        DropUnsavedChangesSilently,
        SedsConverterInputFilepaths,
        SedsConverterOutputFilepath,
        SedsConverterModelsFrom,
        SedsConverterModelTo,
        SedsConverterModelsAux,
        SedsConverterIvConfig,
        SedsConverterIvGenerateParentFunctions,
        SedsConverterIvDataTypesSedsFilepath,
        SedsConverterSedsPreprocessedFilepath,
        SedsConverterSedsSchemaFilepath,
        SedsConverterSedsExtRef,
        SedsConverterSedsExtRefFilepath,
        SedsConverterSkipValidation,
        SedsConverterKeepIntermediateFiles,
        SedsConverterAcnFilepathPrefix,
        SedsConverterAsn1FilepathPrefix,
        SedsConverterAsn1SequenceSizeThreshold,
        SedsConverterPatcherFunctionsFilepathPrefix,
        SedsConverterMappingFunctionsModuleFileName,
        SedsConverterSdlFilepathPrefix,
        SedsConverterNoMangling,
        SedsConverterMultipleAsnModels,
        SedsConverterFunctionToConvert,
        SedsConverterFlatPackage,
        SedsConverterSkipEmptySequences,
        SedsConverterKorvoTranslation,
        SedsConverterTransactionNameType,
        SedsConverterEnableFailureReporting,
        SedsConverterFailureReportingType,
        SedsConverterArrayDimensionBaseIndexingType,
        Unknown,
    };
    Q_ENUM(Positional)

    // Adds the standard help and version options; no option of the table yet.
    CommandLineParser();

    using QCommandLineParser::isSet;
    using QCommandLineParser::value;

    void handlePositional(Positional p);
    bool isPositionalHandled(Positional p) const;

    bool isSet(Positional p) const;
    QString value(Positional p) const;

    // Handled and set, in enumeration order whatever the order of handling.
    QList<Positional> positionalsSet() const;

    static QCommandLineOption positionalArg(Positional p);

private:
    QList<Positional> m_handled;
};

} // namespace shared
