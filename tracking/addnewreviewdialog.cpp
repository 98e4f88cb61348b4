#include "tracking/addnewreviewdialog.h"

#include "ui_addnewreviewdialog.h"

#include "tracking/reviewsmodelbase.h"

#include "entitycore/documenttext.h"
#include "entitycore/wheelguard.h"

#include <QPushButton>

namespace reviews {

AddNewReviewDialog::AddNewReviewDialog(ReviewsModelBase *model, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::reviews__AddNewReviewDialog)
    , m_model(model)
{
    ui->setupUi(this);
    shared::WheelGuard::guard(ui->methodBox);
    QSizePolicy keepSpace = ui->notUniqueIDLabel->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    ui->notUniqueIDLabel->setSizePolicy(keepSpace);
    ui->notUniqueIDLabel->hide();
    connect(ui->titleLineEdit, &QLineEdit::textChanged, this, &AddNewReviewDialog::updateOkButton);
    connect(ui->idLineEdit, &QLineEdit::textChanged, this, &AddNewReviewDialog::updateOkButton);
    updateOkButton();
}

AddNewReviewDialog::~AddNewReviewDialog() = default;

QString AddNewReviewDialog::title() const
{
    return ui->titleLineEdit->text();
}

QString AddNewReviewDialog::reviewId() const
{
    return ui->idLineEdit->text();
}

QString AddNewReviewDialog::description() const
{
    return shared::documentText(ui->descriptionTextEdit->document());
}

QString AddNewReviewDialog::testMethod() const
{
    return ui->methodBox->currentText();
}

void AddNewReviewDialog::setValues(
        const QString &title, const QString &id, const QString &description, const QString &method)
{
    ui->titleLineEdit->setText(title);
    ui->idLineEdit->setText(id);
    ui->descriptionTextEdit->setPlainText(description);
    ui->methodBox->setCurrentText(method);
}

void AddNewReviewDialog::updateOkButton()
{
    QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    if (!ok) {
        return;
    }
    const bool taken = m_model && m_model->reviewIDExists(reviewId());
    ui->notUniqueIDLabel->setVisible(taken);
    ok->setEnabled(!title().isEmpty() && !reviewId().isEmpty() && !taken);
}

} // namespace reviews
