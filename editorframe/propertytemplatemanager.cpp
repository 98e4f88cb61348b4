#include "editorframe/propertytemplatemanager.h"

#include "editorframe/propertytemplatewidget.h"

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

} // namespace shared
