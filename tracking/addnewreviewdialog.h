#pragma once

#include "tracking/newissuedialog.h"

#include <QPointer>
#include <memory>

namespace Ui {
class reviews__AddNewReviewDialog;
}

namespace reviews {

class ReviewsModelBase;

// Asks for a new review item; OK needs a title and an id that is not listed yet.
class AddNewReviewDialog : public tracecommon::NewIssueDialog
{
    Q_OBJECT

public:
    // \a model (not owned, may be null) holds the listed reviews the id must differ from.
    explicit AddNewReviewDialog(ReviewsModelBase *model, QWidget *parent = nullptr);
    ~AddNewReviewDialog() override;

    QString reviewId() const;

protected:
    bool idTaken(const QString &id) const override;

private:
    std::unique_ptr<Ui::reviews__AddNewReviewDialog> const ui;
    QPointer<ReviewsModelBase> m_model;
};

} // namespace reviews
