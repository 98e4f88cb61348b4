/*
 * Binds the form for a new review to NewIssueDialog, handing it the widgets and the "#revid"
 * marker.
 */
#include "tracking/addnewreviewdialog.h"

#include "ui_addnewreviewdialog.h"

#include "tracking/issuedraft.h"
#include "tracking/reviewsmodelbase.h"

namespace reviews {

AddNewReviewDialog::AddNewReviewDialog(ReviewsModelBase *model, QWidget *parent)
    : tracecommon::NewIssueDialog(parent)
    , ui(new Ui::reviews__AddNewReviewDialog)
    , m_model(model)
{
    ui->setupUi(this);
    // The widgets exist only after setupUi().
    setUpFields({ ui->titleLineEdit, ui->idLineEdit, ui->notUniqueIDLabel, ui->descriptionTextEdit, ui->methodBox,
                        ui->buttonBox },
            QStringLiteral("#revid"));
    followRows(model);
}

AddNewReviewDialog::~AddNewReviewDialog() = default;

QString AddNewReviewDialog::reviewId() const
{
    return draft().id;
}

bool AddNewReviewDialog::idTaken(const QString &id) const
{
    // Without a model, or after its deletion, which clears the QPointer, no id counts as taken.
    return m_model && m_model->reviewIDExists(id);
}

} // namespace reviews
