#pragma once

#include <QString>

namespace tracecommon {

// What the user typed into a creation dialog, kept until the server has the new issue.
struct IssueDraft {
    QString title;
    QString id;
    QString description;
    QString method; // test method or criticality
};

} // namespace tracecommon
