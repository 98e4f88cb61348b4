#pragma once

#include "tracking/requirementswidget.h"

namespace shared {
namespace ui {

/*!
 * The requirements panel as an editor hosts it: remembers the access token of each server host
 * in the platform's credential store and the table's header layout in the default settings,
 * and logs in at once when a token is saved for the document's host.
 */
class VLRequirementsWidget : public requirement::RequirementsWidget
{
    Q_OBJECT

public:
    // \a manager and \a model are not owned.
    VLRequirementsWidget(const QString &requirementsUrl, requirement::RequirementsManager *manager,
            requirement::RequirementsModelBase *model, QWidget *parent = nullptr);
    // Saves the header layout.
    ~VLRequirementsWidget() override;

    // Another host brings its own saved token into the form; the panel then logs in to the
    // project shown.
    void setUrl(const QUrl &url) override;
    bool loadSavedCredentials();
    bool loadSavedRequirementsTableGeometry();

protected:
    QString savedToken(const QUrl &url) const override;

public Q_SLOTS:
    void onCredentialsChange(const QUrl &url, const QString &newToken);
};

} // namespace ui
} // namespace shared
