#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class reviews__AddNewReviewDialog;
}

namespace reviews {

class ReviewsModelBase;

// Asks for a new review item; OK needs a title and an id that is not listed yet.
class AddNewReviewDialog : public QDialog
{
    Q_OBJECT

public:
    // \a model (not owned, may be null) holds the listed reviews the id must differ from.
    explicit AddNewReviewDialog(ReviewsModelBase *model, QWidget *parent = nullptr);
    ~AddNewReviewDialog() override;

    QString title() const;
    QString reviewId() const;
    QString description() const;
    // The chosen criticality.
    QString testMethod() const;
    // Fills the form again with what was typed before (a create that failed).
    void setValues(const QString &title, const QString &id, const QString &description, const QString &method);

private Q_SLOTS:
    void updateOkButton();

private:
    std::unique_ptr<Ui::reviews__AddNewReviewDialog> const ui;
    ReviewsModelBase *m_model; // not owned
};

} // namespace reviews
