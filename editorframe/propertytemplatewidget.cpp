#include "editorframe/propertytemplatewidget.h"

#include "editorframe/addpropertytemplatedialog.h"
#include "entitycore/diskutils.h"
#include "entitycore/documenttext.h"
#include "entitycore/errorhub.h"
#include "entitycore/overwritecheck.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "entitycore/textfile.h"
#include "entitycore/wheelguard.h"
#include "templating/xmlhighlighter.h"

#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

namespace shared {

namespace {

// Attributes in name order: a DOM element keeps them in hash order, which must not reach the text.
void writeElement(QXmlStreamWriter &writer, const QDomElement &element)
{
    writer.writeStartElement(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    QMap<QString, QString> sorted;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        sorted.insert(attribute.name(), attribute.value());
    }
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) {
        writer.writeAttribute(it.key(), it.value());
    }
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            writeElement(writer, node.toElement());
        } else if (node.isCDATASection()) {
            writer.writeCDATA(node.toCDATASection().data());
        } else if (node.isText()) {
            writer.writeCharacters(node.toText().data());
        }
    }
    writer.writeEndElement();
}

/*
 * The text written out anew with one space of indentation per level and addition as the last
 * child of the root element. The attributes of the text keep their order. Empty when the text
 * is no XML document.
 */
QString withAppendedElement(const QString &text, const QDomElement &addition)
{
    // Read as the configuration reads it: no external entities, no namespace processing.
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QString result;
    QXmlStreamWriter writer(&result);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);

    int depth = 0;
    bool hasRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: {
            const QString version =
                    reader.documentVersion().isEmpty() ? QStringLiteral("1.0") : reader.documentVersion().toString();
            // The writer leaves the encoding out of a declaration written to a text: kept by hand.
            if (reader.documentEncoding().isEmpty()) {
                writer.writeStartDocument(version);
            } else {
                writer.writeProcessingInstruction(QStringLiteral("xml"),
                        QStringLiteral("version=\"%1\" encoding=\"%2\"").arg(version, reader.documentEncoding()));
            }
            break;
        }
        case QXmlStreamReader::DTD:
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::StartElement: {
            ++depth;
            hasRoot = true;
            writer.writeStartElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (--depth == 0) {
                writeElement(writer, addition);
            }
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                writer.writeCDATA(reader.text().toString());
            } else if (!reader.isWhitespace()) {
                writer.writeCharacters(reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(
                    reader.processingInstructionTarget().toString(), reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !hasRoot) {
        return {};
    }
    writer.writeEndDocument();
    // Auto-formatting puts a line break before a hand-written declaration.
    if (result.startsWith(QLatin1Char('\n'))) {
        result.remove(0, 1);
    }
    return result;
}

// An attribute as the writer puts it into the text: name, equals sign and the escaped value in
// double quotes.
QString writtenAttribute(const QString &name, const QString &value)
{
    QString element;
    QXmlStreamWriter writer(&element);
    writer.writeEmptyElement(QStringLiteral("x"));
    writer.writeAttribute(name, value);
    writer.writeEndDocument();
    // element is <x name="value"/>
    const int start = element.indexOf(QLatin1Char(' ')) + 1;
    return element.mid(start, element.lastIndexOf(QLatin1Char('"')) + 1 - start);
}

// Runs a box over parent; Cancel, when offered, is the default and the escape. On the heap: one on
// the stack would be deleted a second time if the parent went while it waits. -1 when it went.
int runMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons)
{
    const QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    if (buttons.testFlag(QMessageBox::Cancel)) {
        box->setDefaultButton(QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
    }
    const int answer = box->exec();
    if (!box) {
        return -1;
    }
    delete box;
    return answer;
}

} // namespace

class PropertyTemplateWidgetPrivate
{
public:
    QList<PropertyTemplateConfig *> configs; // not owned
    // All children of the widget.
    QPlainTextEdit *textEdit = nullptr;
    QComboBox *configChooser = nullptr;
    QPushButton *newPropertyButton = nullptr;
    QLabel *messageLabel = nullptr;
    QStringList knownNames;
    bool hasError = false;
    // The chosen configuration's file when it could not be read: the text is not its content.
    QString unreadPath;
    // The file last read into the editor, as it was read or last written: an unedited text is not
    // written back, and an edited one does not silently replace a change made on disk meanwhile.
    QString readPath;
    OverwriteCheck readFile;
    // The configuration whose file the text is (not owned): the one to save before another is shown.
    PropertyTemplateConfig *shownConfig = nullptr;

    bool hasUnsavedEdits() const
    {
        const QString text = documentText(textEdit->document());
        if (!unreadPath.isEmpty() || readPath.isEmpty()) {
            return !text.isEmpty();
        }
        return readFile.read().isEdited(text);
    }
};

PropertyTemplateWidget::PropertyTemplateWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<PropertyTemplateWidgetPrivate>())
{
    d->textEdit = new QPlainTextEdit(this);
    new XMLHighlighter(d->textEdit->document()); // owned by the document
    d->configChooser = new QComboBox(this);
    shared::WheelGuard::guard(d->configChooser);
    d->newPropertyButton = new QPushButton(tr("New Property"), this);
    d->messageLabel = new QLabel(this);

    auto layout = new QGridLayout(this);
    layout->addWidget(d->textEdit, 0, 0, 3, 1);
    layout->addWidget(d->configChooser, 0, 1);
    layout->addWidget(d->newPropertyButton, 1, 1);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    layout->addWidget(d->messageLabel, 3, 0, 1, 2);

    connect(d->textEdit, &QPlainTextEdit::textChanged, this, &PropertyTemplateWidget::updateErrorInfo);
    connect(d->configChooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        PropertyTemplateConfig *config = currentTemplateConfig();
        if (!config) {
            return;
        }
        if (d->shownConfig && d->configs.contains(d->shownConfig) && d->hasUnsavedEdits()) {
            // Asked with the edited configuration chosen again, which the check and Save work on.
            {
                const QSignalBlocker blocker(d->configChooser);
                d->configChooser->setCurrentIndex(d->configs.indexOf(d->shownConfig));
            }
            if (!settleUnsavedEdits(tr("Save the changes to the definitions of %1 before opening %2?")
                                .arg(d->shownConfig->title(), config->title()))
                    || !d->configs.contains(config)) {
                return;
            }
            const QSignalBlocker blocker(d->configChooser);
            d->configChooser->setCurrentIndex(index);
        }
        d->shownConfig = config;
        d->unreadPath.clear();
        if (!readConfig(config->configPath())) {
            // Another configuration's text must not pass for this one's, nor be saved into it.
            d->unreadPath = config->configPath();
            d->textEdit->clear();
        }
    });
    connect(d->newPropertyButton, &QPushButton::clicked, this, &PropertyTemplateWidget::createProperty);
}

PropertyTemplateWidget::~PropertyTemplateWidget() = default;

void PropertyTemplateWidget::setPropertyTemplateConfigs(const QList<PropertyTemplateConfig *> &configs)
{
    // A new list is the host's decision: its first configuration is loaded without a question.
    d->shownConfig = nullptr;
    d->configChooser->clear();
    d->configs = configs;
    for (const PropertyTemplateConfig *config : configs) {
        d->configChooser->addItem(config->title());
    }
    d->configChooser->setCurrentIndex(0);
}

bool PropertyTemplateWidget::settleUnsavedEdits(const QString &question)
{
    if (!d->shownConfig || !d->configs.contains(d->shownConfig) || !d->hasUnsavedEdits()) {
        return true;
    }
    const QPointer<PropertyTemplateWidget> self(this);
    const int answer = runMessageBox(this, QMessageBox::Question, tr("Unsaved changes"), question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (!self || !d->configs.contains(d->shownConfig)) {
        return false;
    }
    return answer == QMessageBox::Discard
            || (answer == QMessageBox::Save && save(tr("Save again to write them over that change.")));
}

PropertyTemplateConfig *PropertyTemplateWidget::currentTemplateConfig() const
{
    return d->configs.value(d->configChooser->currentIndex(), nullptr);
}

bool PropertyTemplateWidget::readConfig(const QString &path)
{
    if (path.isEmpty()) {
        return false;
    }
    QByteArray bytes;
    QString readError;
    if (!readBytes(path, &bytes, &readError)) {
        ErrorHub::addError(ErrorItem::Error, tr("File opening failed: %1").arg(readError), path, -1);
        return false;
    }
    if (path == d->unreadPath) {
        d->unreadPath.clear();
    }
    d->readPath = path;
    d->readFile = OverwriteCheck(TextFile::fromBytes(bytes));
    d->textEdit->setPlainText(d->readFile.read().text());
    return true;
}

bool PropertyTemplateWidget::save()
{
    return save(tr("Press OK again to write them over that change."));
}

bool PropertyTemplateWidget::save(const QString &again)
{
    PropertyTemplateConfig *config = currentTemplateConfig();
    if (!config) {
        return false;
    }

    const QString path = config->configPath();
    // OK is disabled meanwhile, but a question's Save still gets here.
    if (d->hasError) {
        const QString message = tr("Can't save file %1 - %2").arg(path, d->messageLabel->text());
        qWarning() << message;
        runMessageBox(this, QMessageBox::Warning, tr("Saving..."), message, QMessageBox::Ok);
        return false;
    }
    if (path == d->unreadPath) {
        const QString message = tr("Can't save file %1 - %2").arg(path, tr("its content could not be read"));
        qWarning() << message;
        runMessageBox(this, QMessageBox::Warning, tr("Saving..."), message, QMessageBox::Ok);
        return false;
    }
    const QString text = documentText(d->textEdit->document());
    const bool fromFile = path == d->readPath;
    if (fromFile && !d->readFile.read().isEdited(text)) {
        config->init(path);
        return true;
    }
    if (fromFile) {
        switch (d->readFile.check(path, text)) {
        case OverwriteCheck::Verdict::ChangedOnDisk: {
            const QString message =
                    tr("The file %1 was changed on disk since it was read: the edits are not saved.").arg(path)
                    + QLatin1Char(' ') + again;
            qWarning() << message;
            runMessageBox(this, QMessageBox::Warning, tr("Saving..."), message, QMessageBox::Ok);
            return false;
        }
        case OverwriteCheck::Verdict::AlreadyOnDisk:
            config->init(path);
            return true;
        case OverwriteCheck::Verdict::Write:
            break;
        }
    }
    QByteArray content = text.toUtf8();
    QString encodingError;
    TextFile::EncodeFault fault = TextFile::EncodeFault::None;
    if (fromFile && !d->readFile.read().encode(text, &content, &encodingError, &fault)) {
        const QString message = fault == TextFile::EncodeFault::EncodingNotKept
                ? TextFile::encodingNotKeptMessage(path)
                : tr("Can't save file %1 - %2").arg(path, encodingError);
        qWarning() << message;
        runMessageBox(this, QMessageBox::Warning, tr("Saving..."), message, QMessageBox::Ok);
        return false;
    }
    // Written aside and moved into place: a failed write leaves the old file whole.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
        if (shared::commitSaveFile(file)) {
            d->readPath = path;
            d->readFile.written(content);
            config->init(path);
            return true;
        }
    }

    const QString message = tr("Can't save file %1 - %2").arg(path, file.errorString());
    qWarning() << message;
    runMessageBox(this, QMessageBox::Warning, tr("Saving..."), message, QMessageBox::Ok);
    return false;
}

bool PropertyTemplateWidget::hasError() const
{
    return d->hasError;
}

void PropertyTemplateWidget::setTextColor(const QColor &color)
{
    setWidgetFontColor(d->textEdit, color);
}

void PropertyTemplateWidget::updateErrorInfo()
{
    PropertyTemplateConfig *config = currentTemplateConfig();
    if (!config) {
        qCritical() << "There is no valid attributes template config";
        return;
    }

    d->knownNames.clear();
    QString errorText;
    QColor textColor = Qt::black;
    const QString text = documentText(d->textEdit->document());
    if (!text.isEmpty()) {
        QString errorMessage;
        int errorLine = 0;
        int errorColumn = 0;
        const QList<PropertyTemplate *> definitions =
                config->parseAttributesList(text, &errorMessage, &errorLine, &errorColumn);
        if (!errorMessage.isEmpty()) {
            qWarning() << errorMessage << errorLine << errorColumn;
            errorText = errorMessage;
            textColor = Qt::red;
        } else {
            // Run on every key: a list lookup per name made the check quadratic in the definitions.
            QSet<QString> seen;
            seen.reserve(definitions.size());
            for (const PropertyTemplate *definition : definitions) {
                if (seen.contains(definition->name())) {
                    errorText = tr("Duplicate names found: %1").arg(definition->name());
                    break;
                }
                seen.insert(definition->name());
                d->knownNames.append(definition->name());
            }
        }
        qDeleteAll(definitions);
    }

    d->messageLabel->setText(errorText);
    setTextColor(textColor);
    d->newPropertyButton->setEnabled(errorText.isEmpty() || text.isEmpty());
    d->hasError = !errorText.isEmpty();
    Q_EMIT hasErrorChanged(d->hasError);
}

void PropertyTemplateWidget::createProperty()
{
    PropertyTemplateConfig *config = currentTemplateConfig();
    if (!config) {
        qWarning("PropertyTemplateWidget::createProperty(): no configuration chosen");
        return;
    }

    // On the heap, as runMessageBox does with its box.
    const QPointer<AddPropertyTemplateDialog> dialog = new AddPropertyTemplateDialog(config, d->knownNames, this);
    const int result = dialog->exec();
    if (!dialog) {
        return; // gone with this widget
    }
    const auto deleteDialog = qScopeGuard([&dialog] { delete dialog; });
    if (result != QDialog::Accepted || !dialog->attribute()) {
        return;
    }

    QDomDocument scratch;
    const QString text =
            withAppendedElement(documentText(d->textEdit->document()), dialog->attribute()->toXml(&scratch));
    if (text.isEmpty()) {
        runMessageBox(this, QMessageBox::Warning, tr("New Property"),
                tr("The new definition can't be added: the text is not an XML document."), QMessageBox::Ok);
        return;
    }
    d->textEdit->setPlainText(text);

    // The name is looked for as the text holds it: escaped, and in its own case.
    d->textEdit->moveCursor(QTextCursor::Start);
    d->textEdit->find(
            writtenAttribute(QStringLiteral("name"), dialog->attribute()->name()), QTextDocument::FindCaseSensitively);
}

} // namespace shared
