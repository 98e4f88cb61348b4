#include "tracking/vlreviewswidget.h"

#include "tracking/credentialstore.h"
#include "tracking/trackersettings.h"

#include <QPointer>

namespace shared {
namespace ui {

namespace {

const QString kReviewsHeaderStateKey = QStringLiteral("ComponentReviewsHeaderState");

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
    saveHeaderState(horizontalTableHeader(), kReviewsHeaderStateKey);
}

void VLReviewsWidget::setUrl(const QUrl &url)
{
    const QUrl previousUrl = tokenUrl();
    // Another host brings its own saved token into the form, or none.
    reviews::ReviewsWidget::setUrl(url);
    // Whatever project the form shows is the one worked on: the panel logs in there.
    const QString loginToken = tokenForNewUrl(previousUrl, url, token());
    if (!loginToken.isEmpty()) {
        onCredentialsChange(url, loginToken);
    }
}

QString VLReviewsWidget::savedToken(const QUrl &url) const
{
    return savedHostToken(url);
}

bool VLReviewsWidget::loadSavedTableGeometry()
{
    return restoreHeaderState(horizontalTableHeader(), kReviewsHeaderStateKey);
}

void VLReviewsWidget::onCredentialsChange(const QUrl &url, const QString &newToken)
{
    if (!url.isValid()) {
        return;
    }
    CredentialStore *store = CredentialStore::instance();
    const QString host = tokenHost(url);
    // The store may run an event loop of its own, in which the panel can go.
    QPointer<VLReviewsWidget> alive(this);
    if (store->readToken(host) != newToken || url != this->url()) {
        const bool saved = store->saveToken(host, newToken);
        if (!alive) {
            return;
        }
        tokenSaved(saved);
    }
    if (!alive) {
        return;
    }
    Q_EMIT reviewsUrlChanged(url);
    if (!url.isEmpty() && !newToken.isEmpty()) {
        // Credentials the manager holds already are not sent again: a focus change in the
        // form lists nothing anew.
        applyCredentials();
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
