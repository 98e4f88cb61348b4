#pragma once

#include "tracking/issuesmanager.h"
#include "tracking/requirement.h"

namespace requirement {

/*!
 * Lists, creates and closes the requirement issues of the tracker project. Every request
 * operation returns true when the request was sent and false when it was not (client busy, no
 * back end, or refused input).
 */
class RequirementsManager : public tracecommon::IssuesManager
{
    Q_OBJECT

public:
    explicit RequirementsManager(REPO_TYPE type = GITLAB, QObject *parent = nullptr);
    ~RequirementsManager() override;

    bool requestAllRequirements();
    /*!
     * Creates an issue labelled "requirement" and \a testMethod whose description starts with
     * the "#reqid" line. An id holding "," is refused: ids are stored comma-separated.
     */
    bool createRequirement(
            const QString &title, const QString &reqIfId, const QString &description, const QString &testMethod);
    // Closes the requirement's issue; it is never deleted.
    bool removeRequirement(const Requirement &requirement);

Q_SIGNALS:
    void startingFetchingRequirements();
    void listOfRequirements(const QList<requirement::Requirement> &requirements);
    void fetchingRequirementsEnded();
    void requirementAdded();
    void requirementClosed();
};

} // namespace requirement
