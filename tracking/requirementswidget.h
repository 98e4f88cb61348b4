#pragma once

#include <QItemSelection>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QHeaderView;

namespace requirement {

class RequirementsManager;
class RequirementsModelBase;
class RequirementsWidgetPrivate;

/*!
 * The requirements panel: connects to a tracker project, lists its requirements, filters them
 * by text, tag and use, and creates and removes them. The host gives it its manager and table
 * model; the panel owns neither.
 */
class RequirementsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RequirementsWidget(QWidget *parent = nullptr);
    ~RequirementsWidget() override;

    void setManager(RequirementsManager *manager);
    void setModel(RequirementsModelBase *model);

    QUrl url() const;
    QString token() const;
    // Writes into the URL field unless it shows the same already. Subclasses may fill in and
    // use a token kept for the URL's host.
    virtual void setUrl(const QUrl &url);
    void setToken(const QString &token);
    QHeaderView *horizontalTableHeader() const;

    // The project URL last taken from the credential fields or the manager.
    QString requirementsUrl() const;
    void setRequirementsUrl(const QString &url);

Q_SIGNALS:
    void requirementsUrlChanged(const QString &requirementsUrl);
    void requirementsCredentialsChanged(const QUrl &url, const QString &token);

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
    bool eventFilter(QObject *watched, QEvent *event) override;

protected Q_SLOTS:
    void setLoginData();
    void updateServerStatus();
    void updateProjectReady();
    void requestRequirements();
    void openIssueLink(const QModelIndex &index);
    void toggleShowUsedRequirements();
    void showNewRequirementDialog();
    void removeRequirement();
    void modelSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void fillTagBar(const QStringList &tags);

private:
    void onChangeOfCredentials();
    void showTableModel(QAbstractItemModel *model);
    // The form shows \a url; what belonged to another host is dropped.
    void followHost(const QUrl &url);
    void leaveHost(const QUrl &url);
    void updateRemoveButton();
    // Keeps the check column inside the view: the title column gives way.
    void fitTitleColumn();

    std::unique_ptr<RequirementsWidgetPrivate> const d;
};

} // namespace requirement
