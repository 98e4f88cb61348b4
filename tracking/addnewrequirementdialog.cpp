#include "tracking/addnewrequirementdialog.h"

#include "ui_addnewrequirementdialog.h"

#include "tracking/requirementsmodelbase.h"

#include "entitycore/documenttext.h"
#include "entitycore/wheelguard.h"

#include <QPushButton>

namespace requirement {

AddNewRequirementDialog::AddNewRequirementDialog(RequirementsModelBase *model, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AddNewRequirementDialog)
    , m_model(model)
{
    ui->setupUi(this);
    shared::WheelGuard::guard(ui->testMethodBox);
    QSizePolicy keepSpace = ui->notUniqueIDLabel->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    ui->notUniqueIDLabel->setSizePolicy(keepSpace);
    ui->notUniqueIDLabel->hide();
    connect(ui->titleLineEdit, &QLineEdit::textChanged, this, &AddNewRequirementDialog::updateOkButton);
    connect(ui->idLineEdit, &QLineEdit::textChanged, this, &AddNewRequirementDialog::updateOkButton);
    updateOkButton();
}

AddNewRequirementDialog::~AddNewRequirementDialog() = default;

QString AddNewRequirementDialog::title() const
{
    return ui->titleLineEdit->text();
}

QString AddNewRequirementDialog::reqIfId() const
{
    return ui->idLineEdit->text();
}

QString AddNewRequirementDialog::description() const
{
    return shared::documentText(ui->descriptionTextEdit->document());
}

QString AddNewRequirementDialog::testMethod() const
{
    return ui->testMethodBox->currentText();
}

void AddNewRequirementDialog::setValues(
        const QString &title, const QString &id, const QString &description, const QString &method)
{
    ui->titleLineEdit->setText(title);
    ui->idLineEdit->setText(id);
    ui->descriptionTextEdit->setPlainText(description);
    ui->testMethodBox->setCurrentText(method);
}

void AddNewRequirementDialog::updateOkButton()
{
    const QString id = reqIfId();
    const bool exists = m_model && m_model->reqIfIDExists(id);
    ui->notUniqueIDLabel->setVisible(exists);
    // Ids are stored comma-separated on the objects that use them.
    const bool usable = !title().isEmpty() && !id.isEmpty() && !exists && !id.contains(QLatin1Char(','));
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(usable);
}

} // namespace requirement
