#include "editorframe/descendanttracker.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace shared {

DescendantTracker::DescendantTracker(qint64 programId)
    : m_programId(programId)
{
}

bool DescendantTracker::readEntry(qint64 processId, Entry &entry)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(processId));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    char line[1024];
    const ssize_t size = ::read(file, line, sizeof line - 1);
    ::close(file);
    if (size <= 0) {
        return false;
    }
    line[size] = '\0';
    // The name in parentheses may hold spaces and parentheses itself; no field after it does.
    const char *nameEnd = std::strrchr(line, ')');
    if (!nameEnd || nameEnd[1] != ' ' || nameEnd[2] == '\0') {
        return false;
    }
    const char *field = nameEnd + 2;
    entry.state = *field;
    // After the state: parent, group, session, then 15 more fields up to the start time.
    qint64 numbers[19];
    for (qint64 &number : numbers) {
        field = std::strchr(field, ' ');
        if (!field) {
            return false;
        }
        char *end = nullptr;
        number = std::strtoll(++field, &end, 10);
        if (end == field) {
            return false;
        }
    }
    entry.parent = numbers[0];
    entry.group = numbers[1];
    entry.session = numbers[2];
    entry.start = quint64(numbers[18]);
    return true;
}

DescendantTracker::Table DescendantTracker::readTable()
{
    Table table;
    DIR *proc = ::opendir("/proc");
    if (!proc) {
        return table;
    }
    while (const dirent *item = ::readdir(proc)) {
        char *end = nullptr;
        const qint64 processId = std::strtoll(item->d_name, &end, 10);
        Entry entry;
        if (processId > 0 && *end == '\0' && readEntry(processId, entry)) {
            table.emplace(processId, entry);
        }
    }
    ::closedir(proc);
    return table;
}

bool DescendantTracker::signalProcess(qint64 processId, quint64 start, int signal)
{
    Entry entry;
#ifdef SYS_pidfd_open
    const int handle = int(::syscall(SYS_pidfd_open, pid_t(processId), 0));
    if (handle >= 0) {
        // The handle holds the process that had the id when it was opened: if that one started at
        // start, the signal cannot reach another that got the id since.
        const bool sent = readEntry(processId, entry) && entry.start == start
                && ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
        ::close(handle);
        return sent;
    }
    if (errno == ESRCH) {
        return false;
    }
#endif
    return readEntry(processId, entry) && entry.start == start && ::kill(pid_t(processId), signal) == 0;
}

bool DescendantTracker::isKnown(const Table &table, qint64 processId) const
{
    const auto known = m_known.find(processId);
    const auto entry = table.find(processId);
    return known != m_known.end() && entry != table.end() && entry->second.start == known->second.start;
}

// Only a process with that id can have made a group or session, and the id is not given to
// another process while the group or session has members: unless a later process holds the id
// now, the group or session is the known process's.
bool DescendantTracker::madeByKnown(const Table &table, qint64 groupOrSession) const
{
    const auto known = m_known.find(groupOrSession);
    if (known == m_known.end()) {
        return false;
    }
    const auto entry = table.find(groupOrSession);
    return entry == table.end() || entry->second.start == known->second.start;
}

bool DescendantTracker::runs(const Table &table, qint64 processId) const
{
    const auto entry = table.find(processId);
    return isKnown(table, processId) && entry->second.state != 'Z' && entry->second.state != 'X';
}

std::set<qint64> DescendantTracker::knownGroups(const Table &table) const
{
    std::set<qint64> groups;
    for (const auto &known : m_known) {
        const qint64 group = known.second.group;
        if (group > 1 && !m_spared.count(group) && madeByKnown(table, group)) {
            groups.insert(group);
        }
    }
    return groups;
}

void DescendantTracker::takeIn(const Table &table)
{
    if (m_known.empty()) {
        const auto program = table.find(m_programId);
        if (program == table.end()) {
            m_anyLeft = false;
            return;
        }
        m_known[m_programId] = { program->second.start, program->second.group };
    }
    m_spared = { 0, 1, qint64(::getpid()), qint64(::getpgrp()) };
    std::set<qint64> ancestors;
    for (auto ancestor = table.find(::getppid()); ancestor != table.end() && ancestors.insert(ancestor->first).second;
            ancestor = table.find(ancestor->second.parent)) {
        m_spared.insert(ancestor->first);
        m_spared.insert(ancestor->second.group);
    }
    // Children come after their parents in most tables, but ids wrap around: repeat until
    // nothing new comes in.
    for (bool added = true; added;) {
        added = false;
        for (const auto &[processId, entry] : table) {
            if (m_spared.count(processId) || isKnown(table, processId)) {
                continue;
            }
            if (isKnown(table, entry.parent) || madeByKnown(table, entry.group) || madeByKnown(table, entry.session)) {
                // An earlier process of that id, if known, has ended.
                m_known[processId] = { entry.start, entry.group };
                added = true;
            }
        }
    }
    m_anyLeft = false;
    for (const auto &known : m_known) {
        m_anyLeft = m_anyLeft || runs(table, known.first);
    }
}

// The table lists the processes first and reads each one's entry after: a child started after
// the listing by a parent that ended before its entry was read is only in the next listing.
// Nothing is left only when two readings in a row say so.
void DescendantTracker::update()
{
    takeIn(readTable());
    if (!m_anyLeft) {
        takeIn(readTable());
    }
}

void DescendantTracker::killAll()
{
    std::set<qint64> stopped;
    std::set<qint64> stoppedGroups;
    // As in update(): two readings in a row without anything new.
    for (int quietReadings = 0; quietReadings < 2;) {
        const Table table = readTable();
        takeIn(table);
        bool found = false;
        // A group is stopped as a whole, also members that the table did not show.
        for (const qint64 group : knownGroups(table)) {
            if (stoppedGroups.insert(group).second) {
                ::kill(-pid_t(group), SIGSTOP);
                found = true;
            }
        }
        // A process with a stop pending forks no more: what it started before is in the next
        // reading of the table.
        for (const auto &known : m_known) {
            if (!stopped.count(known.first) && runs(table, known.first)) {
                signalProcess(known.first, known.second.start, SIGSTOP);
                stopped.insert(known.first);
                found = true;
            }
        }
        quietReadings = found ? 0 : quietReadings + 1;
    }
    for (const qint64 group : stoppedGroups) {
        ::kill(-pid_t(group), SIGKILL);
    }
    for (const qint64 processId : stopped) {
        signalProcess(processId, m_known.at(processId).start, SIGKILL);
    }
}

} // namespace shared
