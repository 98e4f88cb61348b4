#include "vlreviewswidget.h"

#include "tracking/credentialstore.h"
#include "tracking/trackersettings.h"

namespace shared {
namespace ui {

namespace {

const QString kHeaderStateKey = QStringLiteral("ComponentReviewsHeaderState");

} // namespace

VLReviewsWidget::VLReviewsWidget(QWidget *parent)
    : reviews::ReviewsWidget(parent)
{
    if (loadSavedCredentials()) {
        setLoginData();
    }
    connect(this, &reviews::ReviewsWidget::reviewsCredentialsChanged, this, &VLReviewsWidget::onCredentialsChange);
    loadSavedTableGeometry();
}

VLReviewsWidget::~VLReviewsWidget()
{
    saveHeaderState(horizontalTableHeader(), kHeaderStateKey);
}

void VLReviewsWidget::setUrl(const QUrl &url)
{
    const QString previousHost = tokenHost(shownUrl());
    reviews::ReviewsWidget::setUrl(url);
    if (url.isEmpty()) {
        return;
    }
    // A token typed for the host the form showed already stays; another host brings its own
    // saved token, or none.
    if (tokenHost(url) == previousHost) {
        return;
    }
    const QString saved = CredentialStore::instance()->readToken(tokenHost(url));
    setToken(saved);
    if (!saved.isEmpty()) {
        onCredentialsChange(url, saved);
    }
}

bool VLReviewsWidget::loadSavedTableGeometry()
{
    return restoreHeaderState(horizontalTableHeader(), kHeaderStateKey);
}

void VLReviewsWidget::onCredentialsChange(const QUrl &url, const QString &newToken)
{
    if (!url.isValid()) {
        return;
    }
    CredentialStore *store = CredentialStore::instance();
    const QString host = tokenHost(url);
    if (store->readToken(host) != newToken || url != this->url()) {
        store->saveToken(host, newToken);
    }
    Q_EMIT reviewsUrlChanged(url);
    if (!url.isEmpty() && !newToken.isEmpty()) {
        setLoginData();
    }
}

bool VLReviewsWidget::loadSavedCredentials()
{
    const QUrl formUrl = url();
    const QString saved = CredentialStore::instance()->readToken(tokenHost(formUrl));
    if (formUrl.isEmpty() || saved.isEmpty()) {
        return false;
    }
    setUrl(formUrl);
    setToken(saved);
    return true;
}

} // namespace ui
} // namespace shared
