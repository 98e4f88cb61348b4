#include "tracking/vlrequirementswidget.h"

#include "tracking/credentialstore.h"
#include "tracking/requirementsmanager.h"
#include "tracking/trackersettings.h"

#include <QPointer>

namespace shared {
namespace ui {

namespace {

const QString kRequirementsHeaderStateKey = QStringLiteral("AllRequirementsHeaderState");

} // namespace

VLRequirementsWidget::VLRequirementsWidget(const QString &requirementsUrl, requirement::RequirementsManager *manager,
        requirement::RequirementsModelBase *model, QWidget *parent)
    : requirement::RequirementsWidget(parent)
{
    if (manager && !requirementsUrl.isEmpty()) {
        // The manager's token goes to this host only when it is the one saved for it.
        const QString saved = CredentialStore::instance()->readToken(tokenHost(QUrl(requirementsUrl)));
        const QString token = !manager->token().isEmpty() && manager->token() == saved ? saved : QString();
        manager->setCredentials(requirementsUrl, token);
    }
    setManager(manager);
    setModel(model);
    connect(this, &requirement::RequirementsWidget::requirementsCredentialsChanged, this,
            &VLRequirementsWidget::onCredentialsChange);
    if (loadSavedCredentials()) {
        setLoginData();
    }
    loadSavedRequirementsTableGeometry();
}

VLRequirementsWidget::~VLRequirementsWidget()
{
    saveHeaderState(horizontalTableHeader(), kRequirementsHeaderStateKey);
}

bool VLRequirementsWidget::loadSavedCredentials()
{
    const QString url = requirementsUrl();
    if (url.isEmpty()) {
        return false;
    }
    const QString token = CredentialStore::instance()->readToken(tokenHost(QUrl(url)));
    if (token.isEmpty()) {
        return false;
    }
    setUrl(QUrl(url));
    setToken(token);
    return true;
}

bool VLRequirementsWidget::loadSavedRequirementsTableGeometry()
{
    return restoreHeaderState(horizontalTableHeader(), kRequirementsHeaderStateKey);
}

void VLRequirementsWidget::onCredentialsChange(const QUrl &url, const QString &newToken)
{
    if (!url.isValid()) {
        return;
    }
    CredentialStore *store = CredentialStore::instance();
    const QString host = tokenHost(url);
    // The store may run an event loop of its own, in which the panel can go.
    QPointer<VLRequirementsWidget> alive(this);
    if (store->readToken(host) != newToken || url.toString() != requirementsUrl()) {
        const bool saved = store->saveToken(host, newToken);
        if (!alive) {
            return;
        }
        tokenSaved(saved);
        setRequirementsUrl(url.toString());
    }
    if (!alive) {
        return;
    }
    Q_EMIT requirementsUrlChanged(requirementsUrl());
    if (!requirementsUrl().isEmpty() && !newToken.isEmpty()) {
        // Credentials the manager holds already are not sent again: a focus change in the
        // form lists nothing anew.
        applyCredentials();
    }
}

void VLRequirementsWidget::setUrl(const QUrl &url)
{
    const QUrl previousUrl = tokenUrl();
    requirement::RequirementsWidget::setUrl(url);
    // Whatever project the form shows is the one worked on: the panel logs in there.
    const QString loginToken = tokenForNewUrl(previousUrl, url, token());
    if (!loginToken.isEmpty()) {
        // The URL is taken from the form as an edit takes it; the token is saved for its host.
        setRequirementsUrl(url.toString());
        onCredentialsChange(url, loginToken);
    }
}

QString VLRequirementsWidget::savedToken(const QUrl &url) const
{
    return savedHostToken(url);
}

} // namespace ui
} // namespace shared
