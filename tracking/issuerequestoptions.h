#pragma once

#include "tracking/requestoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gitlab {

// Filters of a project's issue listing; every page asks for 80 issues.
class IssueRequestOptions : public RequestOptions
{
public:
    QUrlQuery urlQuery() const override;

    QString assigneeUsername;
    QString authorUsername;
    // Issue numbers to restrict the listing to; not sent yet, no caller fills it.
    QList<int> iids;
    QStringList labels;
    QString scope;
    QString state;
};

} // namespace gitlab
