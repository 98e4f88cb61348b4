// The export dialog of the exporters lives apart from the rest of ObjectsExporter,
// in the widgets library, so that the command-line road links no QtWidgets.

#include "templating/objectsexporter.h"

#include "templating/templateeditor.h"

#include <QPointer>

namespace templating {

bool ObjectsExporter::showExportDialog(const QHash<QString, QVariant> &content, const QString &templatePath,
        const QString &exportFilePath, QWidget *parent)
{
    // One editor window for all exporters, until the user closes it.
    static QPointer<TemplateEditor> editor;
    if (!editor) {
        editor = new TemplateEditor(exportFilePath, parent); // deletes itself when closed
        editor->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor, &TemplateEditor::fileSaved, this, &ObjectsExporter::exported);
    }
    return editor->parseTemplate(content, templatePath);
}

} // namespace templating
