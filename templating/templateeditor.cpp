#include "templating/templateeditor.h"

#include "templating/stringtemplate.h"
#include "templating/templatehighlighter.h"
#include "templating/templatesyntaxhelpdialog.h"
#include "templating/xmlhighlighter.h"

#include "entitycore/diskutils.h"
#include "entitycore/documenttext.h"
#include "entitycore/errorhub.h"
#include "entitycore/overwritecheck.h"
#include "entitycore/textfile.h"
#include "entitycore/wheelguard.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace templating {

namespace {

struct WriteResult {
    bool opened = false;
    bool committed = false;
    QString errorString;
};

// Replaces the file only once everything is written.
WriteResult writeTextFile(const QString &path, const QByteArray &content)
{
    WriteResult result;
    if (path.isEmpty()) {
        // QSaveFile would make its temporary file in the working folder.
        result.errorString = QCoreApplication::translate("templating::TemplateEditor", "No file name specified");
        return result;
    }
    QSaveFile file(path);
    result.opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (result.opened) {
        file.write(content);
        result.committed = shared::commitSaveFile(file);
    }
    result.errorString = file.errorString();
    return result;
}

// Why an edited page cannot be written to path.
QString unwritablePageMessage(const QString &path, shared::TextFile::EncodeFault fault, const QString &reason)
{
    switch (fault) {
    case shared::TextFile::EncodeFault::EncodingNotKept:
        return shared::TextFile::encodingNotKeptMessage(path);
    case shared::TextFile::EncodeFault::UndecodedBytes:
        return QCoreApplication::translate("templating::TemplateEditor", "Unable to write template file: %1 (%2)")
                .arg(path, reason);
    case shared::TextFile::EncodeFault::Unencodable:
    case shared::TextFile::EncodeFault::None:
        break;
    }
    return QCoreApplication::translate("templating::TemplateEditor", "Template file %1 is not saved: %2")
            .arg(path, reason);
}

// Runs a file dialog over parent and gives the first file chosen, or an empty path. On the heap: a
// dialog on the stack would be deleted a second time if parent went while it waits; then the
// path is empty too.
QString chooseFile(QWidget *parent, QFileDialog::AcceptMode mode, const QString &title, const QString &start,
        const QString &filter = QString(), const QString &suffix = QString())
{
    const QPointer<QFileDialog> dialog = new QFileDialog(parent, title, start, filter);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (!suffix.isEmpty()) {
        dialog->setDefaultSuffix(suffix);
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog) {
        return {};
    }
    const QStringList files = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    return files.value(0);
}

// Loading a file that cannot be read leaves the pages as they are: nothing to ask about then.
bool replacesPages(const QString &templateFile)
{
    const QFileInfo info(templateFile);
    return info.isFile() && info.isReadable();
}

} // namespace

struct TemplateEditorPrivate {
    StringTemplate *renderer = nullptr; // child of the editor
    QTabWidget *templateTabs = nullptr; // child; owns the pages
    QPlainTextEdit *resultView = nullptr; // child
    QCheckBox *validateXml = nullptr; // child
    QSpinBox *indent = nullptr; // child
    QHash<QString, QVariant> context;
    QString templateFile;
    QHash<QString, QString> templatePaths; // file path by tab title
    // Each page's file as it was read or last written, and what was told about it.
    QHash<const QPlainTextEdit *, shared::OverwriteCheck> readFiles;
    QPointer<TemplateSyntaxHelpDialog> helpDialog; // child, made on the first request
    QString resultFile;
    // The result view's text as rendered, re-indented or last saved: any other text was typed.
    QString resultShown;
    QFont viewFont;

    QPlainTextEdit *page(int index) const { return qobject_cast<QPlainTextEdit *>(templateTabs->widget(index)); }

    // What saving a page writes: a page whose text is still the one read goes back byte for
    // byte, an edited one in the encoding, line ends and byte-order mark of its file, with the
    // lines it left as they were unchanged. False, with the reason, when the encoding cannot
    // hold a character typed.
    bool pageContent(
            int index, QByteArray *content, QString *errorText, shared::TextFile::EncodeFault *fault = nullptr) const
    {
        const QPlainTextEdit *edit = page(index);
        if (!edit) {
            *content = {};
            return true;
        }
        const QString text = shared::documentText(edit->document());
        const shared::TextFile read = readFiles.value(edit).read();
        if (!read.isEdited(text)) {
            *content = read.bytes();
            return true;
        }
        return read.encode(text, content, errorText, fault);
    }

    // Whether the page holds text other than its file's as read; a page never read counts as edited.
    bool isEdited(int index) const
    {
        const QPlainTextEdit *edit = page(index);
        const auto read = readFiles.constFind(edit);
        return read == readFiles.cend() || read->read().isEdited(shared::documentText(edit->document()));
    }
};

TemplateEditor::TemplateEditor(const QString &fileName, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , d(std::make_unique<TemplateEditorPrivate>())
{
    d->resultFile = fileName;
    d->viewFont = QFont(QStringLiteral("Courier"));
    d->viewFont.setStyleHint(QFont::TypeWriter);

    setWindowTitle(tr("String Template Editor"));
    setWindowState(windowState() | Qt::WindowMaximized);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        setMinimumSize(available.width() * 8 / 10, available.height() * 8 / 10);
    }

    d->renderer = StringTemplate::create(this);
    d->renderer->setNeedValidateXMLDocument(true);

    auto splitter = new QSplitter(Qt::Horizontal, this);
    d->templateTabs = new QTabWidget(splitter);
    d->templateTabs->setTabPosition(QTabWidget::South);
    addTemplateEditor(QString());

    d->resultView = new QPlainTextEdit(splitter);
    d->resultView->setFont(d->viewFont);
    d->resultView->setLineWrapMode(QPlainTextEdit::NoWrap);
    new shared::XMLHighlighter(d->resultView->document()); // owned by the document
    splitter->addWidget(d->templateTabs);
    splitter->addWidget(d->resultView);

    auto templateButtons = new QDialogButtonBox(this);
    QPushButton *saveTemplateButton = templateButtons->addButton(QDialogButtonBox::Save);
    saveTemplateButton->setText(tr("Save &Template As.."));
    QPushButton *openButton = templateButtons->addButton(QDialogButtonBox::Open);
    openButton->setText(tr("&Open Template"));
    QPushButton *applyButton = templateButtons->addButton(QDialogButtonBox::Apply);
    applyButton->setText(tr("&Apply and Save"));
    QPushButton *helpButton = templateButtons->addButton(QDialogButtonBox::Help);

    d->validateXml = new QCheckBox(tr("Validate and Format XML-document"), this);
    d->validateXml->setChecked(true);
    auto indentLabel = new QLabel(tr("Auto-formatting Indent:"), this);
    d->indent = new QSpinBox(this);
    d->indent->setRange(0, 10);
    d->indent->setValue(d->renderer->autoFormattingIndent());
    shared::WheelGuard::guard(d->indent);

    auto resultButtons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);

    // Under the views, one row each: the template's buttons, the result's formatting, the
    // result's buttons. In fewer rows the texts of a window at its minimum size (80 % of a small
    // screen) would be cut.
    auto templateRow = new QHBoxLayout;
    templateRow->addWidget(templateButtons);
    templateRow->addStretch();
    auto formatRow = new QHBoxLayout;
    formatRow->addWidget(d->validateXml);
    formatRow->addWidget(indentLabel);
    formatRow->addWidget(d->indent);
    formatRow->addStretch();
    auto resultRow = new QHBoxLayout;
    resultRow->addStretch();
    resultRow->addWidget(resultButtons);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(templateRow);
    layout->addLayout(formatRow);
    layout->addLayout(resultRow);

    // Reported once the operation that failed has returned.
    connect(d->renderer, &StringTemplate::errorOccurred, this, &TemplateEditor::onErrorOccurred, Qt::QueuedConnection);
    connect(applyButton, &QPushButton::clicked, this, &TemplateEditor::onApplyTemplate);
    connect(saveTemplateButton, &QPushButton::clicked, this, &TemplateEditor::onSaveTemplateAs);
    connect(openButton, &QPushButton::clicked, this, &TemplateEditor::onOpenTemplate);
    connect(helpButton, &QPushButton::clicked, this, &TemplateEditor::onHelpRequested);
    connect(d->validateXml, &QCheckBox::toggled, this, &TemplateEditor::onValidateXMLToggled);
    connect(d->validateXml, &QCheckBox::toggled, d->indent, &QSpinBox::setEnabled);
    connect(d->indent, QOverload<int>::of(&QSpinBox::valueChanged), this, &TemplateEditor::onIndentChanged);
    connect(resultButtons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, &TemplateEditor::onSaveResult);
    connect(resultButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TemplateEditor::~TemplateEditor() = default;

bool TemplateEditor::parseTemplate(const QHash<QString, QVariant> &context, const QString &templateFileName)
{
    open();
    // The export dialog reuses an open editor, whose pages may hold edits.
    if (replacesPages(templateFileName)
            && !settleUnsavedEdits(tr("Save the changes to the templates before opening %1?")
                            .arg(QFileInfo(templateFileName).fileName()))) {
        return false;
    }
    return load(context, templateFileName);
}

bool TemplateEditor::load(const QHash<QString, QVariant> &context, const QString &templateFileName)
{
    d->context = context;
    d->templateFile = templateFileName;
    open();
    return parseTemplate();
}

QString TemplateEditor::resultText() const
{
    return shared::documentText(d->resultView->document());
}

bool TemplateEditor::saveResultToFile(const QString &fileName)
{
    return writeResult(fileName, nullptr);
}

bool TemplateEditor::writeResult(const QString &fileName, QString *refusal)
{
    const WriteResult written = writeTextFile(fileName, resultText().toUtf8());
    if (!written.committed) {
        const QString message = written.opened ? tr("Can't write file: %1") : tr("Can't open file for writing: %1");
        shared::ErrorHub::addError(shared::ErrorItem::Error, message.arg(written.errorString), fileName);
        if (refusal) {
            *refusal = message.arg(written.errorString) + QStringLiteral(" (") + fileName + QLatin1Char(')');
        }
        Q_EMIT fileSaved(fileName, false);
        return false;
    }
    d->resultFile = fileName;
    d->resultShown = resultText();
    Q_EMIT fileSaved(fileName, true);
    return true;
}

bool TemplateEditor::parseTemplate()
{
    // Opened before the pages go, so that a template that cannot be read costs no unsaved edits.
    QByteArray bytes;
    QString readError;
    if (!shared::readBytes(d->templateFile, &bytes, &readError)) {
        const QString message = tr("Can't open template file %1: %2").arg(d->templateFile, readError);
        qWarning() << Q_FUNC_INFO << message;
        onErrorOccurred(message);
        return false;
    }

    d->templatePaths.clear();
    const bool updatesWereEnabled = d->templateTabs->updatesEnabled();
    d->templateTabs->setUpdatesEnabled(false);
    const auto restoreUpdates =
            qScopeGuard([this, updatesWereEnabled] { d->templateTabs->setUpdatesEnabled(updatesWereEnabled); });
    while (d->templateTabs->count() > 1) {
        QWidget *page = d->templateTabs->widget(1);
        d->templateTabs->removeTab(1);
        delete page;
    }
    d->readFiles.clear();

    const shared::TextFile read = shared::TextFile::fromBytes(bytes);
    const QString text = read.text();
    const QFileInfo templateInfo(d->templateFile);
    d->page(0)->setPlainText(text);
    d->readFiles.insert(d->page(0), shared::OverwriteCheck(read));
    d->templatePaths.insert(templateInfo.fileName(), templateInfo.absoluteFilePath());
    d->templateTabs->setTabText(0, templateInfo.fileName());

    openIncludedTemplates(text);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly | QIODevice::Text);
    const bool rendered = d->renderer->parseFile(d->context, d->templateFile, &buffer);
    if (rendered) {
        showResult(QString::fromUtf8(buffer.data()));
    }
    return rendered;
}

QPlainTextEdit *TemplateEditor::addTemplateEditor(const QString &name)
{
    auto editor = new QPlainTextEdit(d->templateTabs); // the tabs own their pages
    editor->setFont(d->viewFont);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    new TemplateHighlighter(editor->document()); // owned by the document
    d->templateTabs->addTab(editor, name);
    return editor;
}

// Includes are looked up where the renderer looks for them: in the root template's folder.
void TemplateEditor::openIncludedTemplates(const QString &text)
{
    static const QRegularExpression includedName(QStringLiteral(R"((?<=\b(include|extends)\s")\w+\.?\w*(?="))"));
    const QString folder = QFileInfo(d->templateFile).absolutePath();
    QRegularExpressionMatchIterator names = includedName.globalMatch(text);
    while (names.hasNext()) {
        const QString name = names.next().captured();
        if (d->templatePaths.contains(name)) {
            continue;
        }
        const QString path = folder + QLatin1Char('/') + name;
        QByteArray bytes;
        QString readError;
        if (!shared::readBytes(path, &bytes, &readError)) {
            onErrorOccurred(tr("Can't open included template %1: %2").arg(name, readError));
            continue;
        }
        const shared::TextFile read = shared::TextFile::fromBytes(bytes);
        d->templatePaths.insert(name, path);
        QPlainTextEdit *page = addTemplateEditor(name);
        page->setPlainText(read.text());
        d->readFiles.insert(page, shared::OverwriteCheck(read));
        openIncludedTemplates(read.text());
    }
}

void TemplateEditor::reject()
{
    // The result first: saving the pages renders again, which replaces what was typed there.
    if (settleTypedResult() && settleUnsavedEdits(tr("Save the changes to the templates before closing?"))) {
        QDialog::reject();
    }
}

bool TemplateEditor::settleUnsavedEdits(const QString &question)
{
    if (!hasUnsavedEdits()) {
        return true;
    }
    const int answer = askBeforeLosing(question);
    return answer == QMessageBox::Discard || (answer == QMessageBox::Save && saveTemplates(Asked::InQuestion));
}

bool TemplateEditor::settleTypedResult()
{
    if (resultText() == d->resultShown) {
        return true;
    }
    const int answer = askBeforeLosing(tr("Save the text typed into the result before closing?"));
    return answer == QMessageBox::Discard || (answer == QMessageBox::Save && saveResult(Asked::InQuestion));
}

int TemplateEditor::askBeforeLosing(const QString &question)
{
    // On the heap: a box on the stack would be deleted twice if the editor went meanwhile.
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, tr("Unsaved changes"), question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = box->exec();
    if (!box) {
        return -1; // gone with the editor
    }
    delete box;
    return answer;
}

bool TemplateEditor::hasUnsavedEdits() const
{
    // An empty page that no file was read into holds nothing to lose.
    for (int index = 0; index < d->templateTabs->count(); ++index) {
        if (d->isEdited(index) && !(d->readFiles.isEmpty() && d->page(index)->document()->isEmpty())) {
            return true;
        }
    }
    return false;
}

void TemplateEditor::onApplyTemplate()
{
    saveTemplates(Asked::ByButton);
}

bool TemplateEditor::saveTemplates(Asked asked)
{
    // Every refusal goes to the error channel; after a question's Save it is shown as well, as
    // the user waits there for the window to go and would not look elsewhere.
    QStringList refusals;
    const auto refuse = [this, &refusals](const QString &message) {
        onErrorOccurred(message);
        refusals << message;
    };
    // Only edited pages are written: the files of the others may have been changed meanwhile in
    // another editor, and that change is what the reload below shows.
    for (int index = 0; index < d->templateTabs->count(); ++index) {
        if (!d->isEdited(index)) {
            continue;
        }
        const QString path = d->templatePaths.value(d->templateTabs->tabText(index));
        QPlainTextEdit *page = d->page(index);
        auto check = d->readFiles.find(page);
        if (check != d->readFiles.end()) {
            const auto verdict = check->check(path, shared::documentText(page->document()));
            if (verdict == shared::OverwriteCheck::Verdict::ChangedOnDisk) {
                refuse(asked == Asked::InQuestion
                                ? tr("Template file %1 was changed on disk since it was read: the edits of its page "
                                     "are not saved. Save again to write them over that change.")
                                          .arg(path)
                                : tr("Template file %1 was changed on disk since it was read: the edits of its page "
                                     "are not saved. Apply and Save again to write them over that change.")
                                          .arg(path));
                continue;
            }
            if (verdict == shared::OverwriteCheck::Verdict::AlreadyOnDisk) {
                continue;
            }
        }
        QByteArray content;
        QString encodingError;
        shared::TextFile::EncodeFault fault = shared::TextFile::EncodeFault::None;
        if (!d->pageContent(index, &content, &encodingError, &fault)) {
            refuse(unwritablePageMessage(path, fault, encodingError));
            break;
        }
        const WriteResult written = writeTextFile(path, content);
        if (!written.opened) {
            refuse(tr("Unable to open template file: %1 (%2)").arg(path, written.errorString));
            break;
        }
        if (!written.committed) {
            refuse(tr("Unable to write template file: %1 (%2)").arg(path, written.errorString));
            break;
        }
        if (check == d->readFiles.end()) {
            check = d->readFiles.insert(page, shared::OverwriteCheck());
        }
        check->written(content);
    }
    // Loading again would replace the edits that were not saved by the file's new content.
    if (!refusals.isEmpty()) {
        if (asked == Asked::InQuestion) {
            showRefusal(refusals.join(QLatin1Char('\n'))); // the editor may be gone afterwards
        }
        return false;
    }
    parseTemplate();
    return true;
}

void TemplateEditor::showRefusal(const QString &message)
{
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, tr("Template Editor"), message,
            QMessageBox::Ok, this); // on the heap, as in askBeforeLosing
    box->exec();
    delete box;
}

void TemplateEditor::onSaveTemplateAs()
{
    const int index = d->templateTabs->currentIndex();
    const QString startPath = d->templatePaths.value(d->templateTabs->tabText(index));
    const QString fileName = chooseFile(this, QFileDialog::AcceptSave, tr("Save template as"), startPath);
    if (fileName.isEmpty()) {
        return;
    }
    QByteArray content;
    QString encodingError;
    shared::TextFile::EncodeFault fault = shared::TextFile::EncodeFault::None;
    if (!d->pageContent(index, &content, &encodingError, &fault)) {
        onErrorOccurred(unwritablePageMessage(fileName, fault, encodingError));
        return;
    }
    const WriteResult written = writeTextFile(fileName, content);
    if (!written.opened) {
        onErrorOccurred(tr("Unable to open template file: %1 (%2)").arg(fileName, written.errorString));
    } else if (!written.committed) {
        onErrorOccurred(tr("Unable to write template file: %1 (%2)").arg(fileName, written.errorString));
    }
}

void TemplateEditor::onOpenTemplate()
{
    const QString fileName = chooseFile(this, QFileDialog::AcceptOpen, tr("Choose a template file"), d->templateFile);
    if (fileName.isEmpty()) { // also when the editor went meanwhile
        return;
    }
    // Asked once the file is known, so that cancelling the file dialog asks nothing.
    if (!replacesPages(fileName)
            || settleUnsavedEdits(
                    tr("Save the changes to the templates before opening %1?").arg(QFileInfo(fileName).fileName()))) {
        load(d->context, fileName);
    }
}

void TemplateEditor::onHelpRequested()
{
    if (!d->helpDialog) {
        d->helpDialog = new TemplateSyntaxHelpDialog(this);
        d->helpDialog->setMinimumSize(d->resultView->size());
        QPoint topLeft = d->resultView->mapToGlobal(QPoint(0, 0));
        topLeft.ry() -= y();
        d->helpDialog->move(topLeft);
    }
    d->helpDialog->exec();
}

void TemplateEditor::onSaveResult()
{
    saveResult(Asked::ByButton);
}

bool TemplateEditor::saveResult(Asked asked)
{
    const QString fileName = chooseFile(this, QFileDialog::AcceptSave, tr("Save result to file"), d->resultFile,
            QStringLiteral("*%1").arg(QStringLiteral(".xml")), QStringLiteral(".xml"));
    if (fileName.isEmpty()) { // also when the editor went meanwhile
        return false;
    }
    QString refusal;
    if (writeResult(fileName, &refusal)) {
        return true;
    }
    if (asked == Asked::InQuestion) {
        showRefusal(refusal); // the editor may be gone afterwards
    }
    return false;
}

void TemplateEditor::showResult(const QString &text)
{
    d->resultView->setPlainText(text);
    d->resultShown = resultText();
}

void TemplateEditor::onErrorOccurred(const QString &errorString)
{
    shared::ErrorHub::addError(shared::ErrorItem::Error, errorString, QString(), -1);
}

void TemplateEditor::onValidateXMLToggled(bool validate)
{
    d->renderer->setNeedValidateXMLDocument(validate);
    if (validate) {
        onApplyTemplate();
    }
}

void TemplateEditor::onIndentChanged(int value)
{
    d->renderer->setAutoFormattingIndent(value);
    const bool typed = resultText() != d->resultShown;
    const QString formatted = d->renderer->formatText(resultText());
    if (typed) {
        d->resultView->setPlainText(formatted); // still typed text, not saved
    } else {
        showResult(formatted);
    }
}

} // namespace templating
