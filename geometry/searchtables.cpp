#include "geometry/searchtables_p.h"

namespace topohelp {
namespace geom {
namespace detail {

namespace {

// The set a thread keeps between searches; empty while a search holds it.
std::unique_ptr<SearchTables> &keptTables()
{
    thread_local std::unique_ptr<SearchTables> kept;
    return kept;
}

} // namespace

void SearchTables::clear()
{
    scratch.clear();
    partials.clear();
    next.clear();
    groups.clear();
    elbows.clear();
    elbowsByPoints.clear();
    elbowsBySegment.clear();
    onwards.clear();
    onwardsByObstacle.clear();
}

SearchTablesLease::SearchTablesLease()
    : m_tables(std::move(keptTables()))
{
    if (!m_tables) {
        m_tables = std::make_unique<SearchTables>();
    }
}

SearchTablesLease::~SearchTablesLease()
{
    m_tables->clear();
    std::unique_ptr<SearchTables> &kept = keptTables();
    if (!kept) {
        kept = std::move(m_tables);
    }
}

} // namespace detail
} // namespace geom
} // namespace topohelp
