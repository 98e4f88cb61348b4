#pragma once

#include "tracking/reviewswidget.h"

namespace shared {
namespace ui {

/*!
 * The review-items panel as an editor embeds it: remembers the access token of each server host
 * in the platform's credential store and the table's header layout in the default settings.
 * Setting a URL on another host fills in the token saved for that host.
 */
class VLReviewsWidget : public reviews::ReviewsWidget
{
    Q_OBJECT

public:
    explicit VLReviewsWidget(QWidget *parent = nullptr);
    // Saves the header layout.
    ~VLReviewsWidget() override;

    void setUrl(const QUrl &url) override;
    bool loadSavedTableGeometry();

protected:
    QString savedToken(const QUrl &url) const override;

public Q_SLOTS:
    void onCredentialsChange(const QUrl &url, const QString &newToken);
    bool loadSavedCredentials();
};

} // namespace ui
} // namespace shared
