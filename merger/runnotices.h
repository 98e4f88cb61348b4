#pragma once

#include <QString>
#include <QStringList>

namespace fendrill {

/*!
 * What the user learns of a run besides its result: what was read but not written back, a
 * layout file that is missing, a lock that could not be taken, a function that moved. Each
 * notice is also a warning of the error channel, so that a failed run lists it with the rest;
 * a successful run prints the notices alone.
 */
class RunNotices
{
public:
    // Adds the notice and its warning.
    static void add(const QString &text);
    // Adds a notice whose warning is in the error channel already.
    static void addWithoutWarning(const QString &text);
    // In order of arrival, since the last clear.
    static QStringList all();
    static void clear();
};

} // namespace fendrill
