/*
 * Stores a document's two URLs and its creator hash, and signals each real change. Every setter
 * drops an equal value first, then stores, then emits, so a listener that calls the getter sees
 * the new value and one that sets it again starts no loop.
 */
#include "entitycore/datamodel.h"

namespace shared {

namespace {
// Undoing the first URL ever set must be able to restore the empty one.
bool acceptUrl(const QUrl &url, const QUrl &stored)
{
    // An empty URL counts as invalid in Qt, hence the separate test; clearing a URL that is
    // already empty changes nothing.
    return (url.isEmpty() || url.isValid()) && url != stored;
}
} // namespace

DataModel::DataModel(QObject *parent)
    : QObject(parent)
{
}

const QUrl &DataModel::requirementsURL() const
{
    return m_requirementsURL;
}

void DataModel::setRequirementsURL(const QUrl &url)
{
    if (!acceptUrl(url, m_requirementsURL)) {
        return;
    }
    m_requirementsURL = url;
    Q_EMIT requirementsURLChanged(m_requirementsURL);
}

const QUrl &DataModel::reviewsURL() const
{
    return m_reviewsURL;
}

void DataModel::setReviewsURL(const QUrl &url)
{
    if (!acceptUrl(url, m_reviewsURL)) {
        return;
    }
    m_reviewsURL = url;
    Q_EMIT reviewsURLChanged(m_reviewsURL);
}

QString DataModel::creatorGitHash() const
{
    return m_creatorGitHash;
}

void DataModel::setCreatorGitHash(const QString &hash)
{
    if (hash == m_creatorGitHash) {
        return;
    }
    m_creatorGitHash = hash;
    Q_EMIT creatorGitHashChanged(m_creatorGitHash);
}

} // namespace shared
