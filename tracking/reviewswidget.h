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
 * model; the panel owns neither. Failures show in the server status (icon and tool tip).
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
    // The URL whose host the token in the form was given for.
    QUrl tokenUrl() const;
    // The token kept for the host of \a url; none here. Filled in when the form moves to a host.
    virtual QString savedToken(const QUrl &url) const;
    // Hands the form's URL and token to the manager, which looks the project up when they are
    // new to it; nothing is sent for credentials it holds already.
    void applyCredentials();
    // Tells the user in the panel whether the token typed is remembered.
    void tokenSaved(bool saved);

protected Q_SLOTS:
    void onChangeOfCredentials();
    void requestReviews();
    void openIssueLink(const QModelIndex &index);
    void showNewReviewDialog() const;
    void removeReview();
    void fillTagBar(const QStringList &tags);

private:
    void leaveHost(const QUrl &url);
    void updateRemoveButton();

    std::unique_ptr<ReviewsWidgetPrivate> const d;
};

} // namespace reviews
