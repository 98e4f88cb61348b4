#pragma once

#include <QString>
#include <QStringList>

namespace fendrill {

/*!
 * What the user learns of a run besides its result: what was read but not written back, a
 * layout file that is missing, a lock that could not be taken, a function that moved, and
 * apart from those the connections the run dropped or did not carry. Each is also a warning of
 * the error channel, so that a failed run lists it with the rest; a successful run prints these
 * alone. One per run (MergeRun): two runs never see each other's.
 */
class RunNotices
{
public:
    // Adds the notice and its warning.
    void add(const QString &text);
    // Adds a notice whose warning is in the error channel already.
    void addWithoutWarning(const QString &text);
    // In order of arrival, since the last clear.
    QStringList all() const { return m_notices; }

    // Adds the report of a connection dropped or not carried, and its warning.
    void addDropped(const QString &text);
    // In order of arrival, since the last clear of either.
    QStringList dropped() const { return m_dropped; }
    void clearDropped();

    void clear();

private:
    QStringList m_notices;
    QStringList m_dropped;
};

} // namespace fendrill
