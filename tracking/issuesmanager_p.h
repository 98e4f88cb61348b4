#pragma once

#include "tracking/issuesmanager.h"

class QObject;

namespace gitlab {
class QGitlabClient;
}

namespace tracecommon {

/*!
 * What a concrete issue manager creates for its back end and hands to the base with init():
 * the client, and the converter that turns the client's issues into the manager's items. Both
 * exist only for GITLAB. The record owns both; the concrete manager owns the record.
 */
class IssuesManagerPrivate
{
public:
    explicit IssuesManagerPrivate(IssuesManager::REPO_TYPE type);
    ~IssuesManagerPrivate();

    IssuesManagerPrivate(const IssuesManagerPrivate &) = delete;
    IssuesManagerPrivate &operator=(const IssuesManagerPrivate &) = delete;

    IssuesManager::REPO_TYPE repoType;
    gitlab::QGitlabClient *client = nullptr;
    QObject *converter = nullptr;
};

} // namespace tracecommon
