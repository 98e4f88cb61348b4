#pragma once

#include <QString>

namespace tracecommon {

/*!
 * The id written on the first line of \a description that starts with \a marker (after
 * trimming): the rest of that line, trimmed, without one leading ":" and one pair of enclosing
 * double quotes. Without such a line, \a issueIID in decimal.
 */
QString idFromMarkerLine(const QString &description, const QString &marker, int issueIID);

} // namespace tracecommon
