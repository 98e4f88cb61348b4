/*
 * Binds the form for a new requirement to NewIssueDialog, handing it the widgets and the "#reqid"
 * marker.
 */
#include "tracking/addnewrequirementdialog.h"

#include "ui_addnewrequirementdialog.h"

#include "tracking/issuedraft.h"
#include "tracking/requirementsmodelbase.h"

namespace requirement {

AddNewRequirementDialog::AddNewRequirementDialog(RequirementsModelBase *model, QWidget *parent)
    : tracecommon::NewIssueDialog(parent)
    , ui(new Ui::AddNewRequirementDialog)
    , m_model(model)
{
    ui->setupUi(this);
    // Needs setupUi() first, which creates these widgets.
    setUpFields({ ui->titleLineEdit, ui->idLineEdit, ui->notUniqueIDLabel, ui->descriptionTextEdit, ui->testMethodBox,
                        ui->buttonBox },
            QStringLiteral("#reqid"));
    followRows(model);
}

AddNewRequirementDialog::~AddNewRequirementDialog() = default;

QString AddNewRequirementDialog::reqIfId() const
{
    return draft().id;
}

bool AddNewRequirementDialog::idTaken(const QString &id) const
{
    // The QPointer turns null once the model is deleted; without a model no id counts as taken.
    return m_model && m_model->reqIfIDExists(id);
}

} // namespace requirement
