#pragma once

#include <QItemSelection>
#include <QStringList>
#include <QUrl>
#include <QWidget>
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
    void setUrl(const QUrl &url);
    void setToken(const QString &token);
    QHeaderView *horizontalTableHeader() const;

    // The project URL last taken from the credential fields or the manager.
    QString requirementsUrl() const;
    void setRequirementsUrl(const QString &url);

Q_SIGNALS:
    void requirementsUrlChanged(const QString &requirementsUrl);
    void requirementsCredentialsChanged(const QUrl &url, const QString &token);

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
    void showConnectionError(const QString &errorString);
    void showTableModel(QAbstractItemModel *model);

    std::unique_ptr<RequirementsWidgetPrivate> const d;
};

} // namespace requirement
