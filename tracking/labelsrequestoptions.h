#pragma once

#include "tracking/requestoptions.h"

#include <QString>

namespace gitlab {

// Filters of a project's label listing; the server's default page size applies.
class LabelsRequestOptions : public RequestOptions
{
public:
    QUrlQuery urlQuery() const override;

    QString search;
    bool withCounts = false;
};

} // namespace gitlab
