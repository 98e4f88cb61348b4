#pragma once

#include <QtGlobal>

#include <map>
#include <set>

namespace shared {

/*!
 * Finds, through the process table, every process that descends from one program, also those
 * that moved to a process group or session of their own, and can end them all.
 *
 * Once seen, a process stays known by its id and the time it started, so that one that loses its
 * parent while it is watched (re-parented to the system) is still found, and a later process
 * that gets the id of one that ended is never taken for it. Whatever is in a process group or
 * session that a known process made is known too: it descends from the program although its
 * parent may have ended. What had left the program's tree before the first update, and is in none of those groups or
 * sessions, cannot be found.
 *
 * Never signals process 1, this process, one of its ancestors or their process groups.
 */
class DescendantTracker
{
public:
    // programId: a running child of this process that has not been waited for.
    explicit DescendantTracker(qint64 programId);

    // Reads the process table and takes in what descends from the known processes now.
    void update();
    // Whether a known process, the program included, still ran at the last update (a zombie
    // has ended).
    bool anyLeft() const { return m_anyLeft; }
    // Stops each known process and group (SIGSTOP: a stopped process starts no other), reads the
    // table again for what they started meanwhile until it shows nothing new, then kills them all.
    void killAll();

private:
    struct Entry {
        qint64 parent = 0;
        qint64 group = 0;
        qint64 session = 0;
        char state = 'X';
        quint64 start = 0;
    };
    // Ordered by id, so that every walk takes processes in one order.
    using Table = std::map<qint64, Entry>;
    struct Known {
        quint64 start = 0;
        qint64 group = 0;
    };

    static bool readEntry(qint64 processId, Entry &entry);
    static Table readTable();
    // Sends signal to the process only if it is still the one that started at start.
    static bool signalProcess(qint64 processId, quint64 start, int signal);

    void takeIn(const Table &table);
    bool isKnown(const Table &table, qint64 processId) const;
    bool madeByKnown(const Table &table, qint64 groupOrSession) const;
    bool runs(const Table &table, qint64 processId) const;
    // The process groups that known processes made and that this process may signal.
    std::set<qint64> knownGroups(const Table &table) const;

    const qint64 m_programId;
    std::map<qint64, Known> m_known; // by id
    std::set<qint64> m_spared; // this process, its ancestors and their groups
    bool m_anyLeft = true;
};

} // namespace shared
