#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class QPlainTextEdit;

namespace templating {

struct TemplateEditorPrivate;

/*!
 * A window showing an export template and the templates it includes, one page
 * each, beside what they render from a context. Pages can be edited, saved and
 * rendered again, and the result saved. Problems go to the error channel.
 */
class TemplateEditor : public QDialog
{
    Q_OBJECT

public:
    // fileName is the path offered when the result is saved.
    explicit TemplateEditor(const QString &fileName, QWidget *parent = nullptr);
    ~TemplateEditor() override;

    // Shows the window without waiting for it, then loads and renders the template. With unsaved
    // page edits, asks first; false when they are kept.
    bool parseTemplate(const QHash<QString, QVariant> &context, const QString &templateFileName);

    QString resultText() const;
    bool saveResultToFile(const QString &fileName);

    // Escape, Close and the window's close button: with text typed into the result or unsaved page
    // edits, asks first.
    void reject() override;

Q_SIGNALS:
    // A save of the result was attempted; template saves are not announced.
    void fileSaved(const QString &filePath, bool ok);

private Q_SLOTS:
    void onApplyTemplate();
    void onSaveTemplateAs();
    void onOpenTemplate();
    void onHelpRequested();
    void onSaveResult();
    void onErrorOccurred(const QString &errorString);
    void onValidateXMLToggled(bool validate);
    void onIndentChanged(int value);

private:
    // Where a save was asked for: its button, or the Save of a question before pages or text go.
    enum class Asked
    {
        ByButton,
        InQuestion,
    };

    bool parseTemplate();
    bool load(const QHash<QString, QVariant> &context, const QString &templateFileName);
    // Writes the edited pages; false when one of them is still unsaved afterwards, which after a
    // question is also shown in a box: the editor may have been destroyed when this returns false.
    bool saveTemplates(Asked asked);
    // A refusal to save, in a warning box.
    void showRefusal(const QString &message);
    bool hasUnsavedEdits() const;
    // With unsaved page edits, asks question (Save, Discard, Cancel). True when the pages may be
    // replaced: nothing unsaved, Discard, or Save wrote every page. False also when the editor
    // was destroyed meanwhile: the caller must not touch it then.
    bool settleUnsavedEdits(const QString &question);
    // With text typed into the result view, asks whether to save it; Save saves as the result's
    // Save button does. True when the result may go.
    bool settleTypedResult();
    // Asks question (Save, Discard, Cancel; Cancel the default); -1 when the editor was destroyed
    // meanwhile.
    int askBeforeLosing(const QString &question);
    // The result's Save button: true when the result was written. A write refused after a
    // question is also shown in a box: the editor may have been destroyed when this returns false.
    bool saveResult(Asked asked);
    // saveResultToFile, with the refusal's text given back.
    bool writeResult(const QString &fileName, QString *refusal);
    // The result view shows text the editor put there; what the user types counts as unsaved.
    void showResult(const QString &text);
    QPlainTextEdit *addTemplateEditor(const QString &name);
    void openIncludedTemplates(const QString &text);

    std::unique_ptr<TemplateEditorPrivate> const d;
};

} // namespace templating
