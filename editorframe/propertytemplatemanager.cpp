/*
 * Wraps the definition editor in a dialog and lets the editor decide whether it may close:
 * accept() needs a successful save, reject() needs unsaved edits to be saved or discarded first.
 */
#include "editorframe/propertytemplatemanager.h"

#include "editorframe/propertytemplatewidget.h"
#include "entitycore/propertytemplateconfig.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace shared {

PropertyTemplateManager::PropertyTemplateManager(const QList<PropertyTemplateConfig *> &configs, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Attribute Definitions"));
    m_widget = new PropertyTemplateWidget(this);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyTemplateManager::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyTemplateManager::reject);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    connect(m_widget, &PropertyTemplateWidget::hasErrorChanged, ok, [ok](bool hasError) { ok->setEnabled(!hasError); });

    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_widget);
    layout->addWidget(buttons);
    resize(800, 600);

    // Comes after the connection to OK: loading the first configuration sets the text, whose check
    // emits hasErrorChanged, so a file that already has an error disables OK from the start.
    m_widget->setPropertyTemplateConfigs(configs);
}

PropertyTemplateWidget *PropertyTemplateManager::templateWidget() const
{
    return m_widget;
}

void PropertyTemplateManager::accept()
{
    if (m_widget->save()) {
        QDialog::accept();
    }
}

void PropertyTemplateManager::reject()
{
    const PropertyTemplateConfig *config = m_widget->currentTemplateConfig();
    // With no configuration chosen there is nothing to ask about and the dialog closes; Cancel or
    // a failed save makes settleUnsavedEdits() return false, which keeps it open.
    if (config
            && !m_widget->settleUnsavedEdits(
                    tr("Save the changes to the definitions of %1 before closing?").arg(config->title()))) {
        return;
    }
    QDialog::reject();
}

} // namespace shared
