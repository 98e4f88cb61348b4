#pragma once

#include "tracking/review.h"

#include <QModelIndex>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>

class QHeaderView;

namespace reviews {

class ReviewsManager;
class ReviewsModelBase;
class ReviewsWidgetPrivate;

/*!
 * The review-items panel: connects to a tracker project, lists its open review items, filters
 * them by text and tag, and adds and removes them. The host gives it its manager and table
 * model; the panel owns neither. Errors show only as the server status icon.
 */
class ReviewsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReviewsWidget(QWidget *parent = nullptr);
    ~ReviewsWidget() override;

    // Writes into the credential fields unless they show the same already. Subclasses may
    // fill in a token kept for the URL's host.
    virtual void setUrl(const QUrl &url);
    virtual void setToken(const QString &token);

    void setManager(ReviewsManager *manager);
    void setModel(ReviewsModelBase *model);
    QUrl url() const;
    QString token() const;
    QHeaderView *horizontalTableHeader() const;
    void showButtons(bool visible);
    bool tagButtonExists(const QString &tag) const;

Q_SIGNALS:
    void reviewsUrlChanged(const QUrl &reviewsUrl);
    void reviewsCredentialsChanged(const QUrl &url, const QString &token);
    void reviewAdded(const reviews::Review &review);
    void reviewRemoved(const QString &reviewId);

public Q_SLOTS:
    void setLoginData();
    void updateServerStatus();
    void updateProjectReady();

protected:
    // The URL the credential fields showed before the edit being handled.
    QUrl shownUrl() const;

protected Q_SLOTS:
    void onChangeOfCredentials();
    void requestReviews();
    void openIssueLink(const QModelIndex &index);
    void showNewReviewDialog() const;
    void removeReview();
    void fillTagBar(const QStringList &tags);

private:
    std::unique_ptr<ReviewsWidgetPrivate> const d;
};

} // namespace reviews
