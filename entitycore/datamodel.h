#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace shared {

// The abstract base of document models: the document's tracker URLs and the build hash of the
// tool that created it.
class DataModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl requirementsURL READ requirementsURL WRITE setRequirementsURL NOTIFY requirementsURLChanged)
    Q_PROPERTY(QUrl reviewsURL READ reviewsURL WRITE setReviewsURL NOTIFY reviewsURLChanged)
    Q_PROPERTY(QString creatorGitHash READ creatorGitHash WRITE setCreatorGitHash NOTIFY creatorGitHashChanged)

public:
    explicit DataModel(QObject *parent = nullptr);

    const QUrl &requirementsURL() const;
    // An empty URL clears the stored one; any other invalid URL is ignored.
    void setRequirementsURL(const QUrl &url);

    const QUrl &reviewsURL() const;
    // An empty URL clears the stored one; any other invalid URL is ignored.
    void setReviewsURL(const QUrl &url);

    QString creatorGitHash() const;
    void setCreatorGitHash(const QString &hash);

    // Empties the document.
    virtual void clear() = 0;

Q_SIGNALS:
    void requirementsURLChanged(const QUrl &url);
    void reviewsURLChanged(const QUrl &url);
    void creatorGitHashChanged(const QString &hash);

private:
    QUrl m_requirementsURL;
    QUrl m_reviewsURL;
    QString m_creatorGitHash;
};

} // namespace shared
