#pragma once

#include "geometry/flatindex_p.h"
#include "geometry/routinghelpers_p.h"
#include "geometry/searchkeys_p.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>
#include <vector>

// What the route search fills while it runs, and how a thread keeps it between searches.
namespace topohelp {
namespace geom {
namespace detail {

// The elbow from a partial route's last segment to the end stub, or the obstacle in its way.
struct Elbow {
    std::array<QPointF, 4> points;
    int size = 0; // 0 when the elbow is blocked or cannot be built
    int built = 0; // points it was built with and filed under, blocked or not
    QRectF hit;

    // Whether the two were built with the very same points, and so are filed as one.
    bool builtAlike(const Elbow &other) const
    {
        if (built != other.built) {
            return false;
        }
        for (int i = 0; i < built; ++i) {
            if (bitsOf(points[size_t(i)].x()) != bitsOf(other.points[size_t(i)].x())
                    || bitsOf(points[size_t(i)].y()) != bitsOf(other.points[size_t(i)].y())) {
                return false;
            }
        }
        return true;
    }

    bool operator==(const Elbow &other) const
    {
        if (size != other.size || bitsOf(hit.x()) != bitsOf(other.hit.x()) || bitsOf(hit.y()) != bitsOf(other.hit.y())
                || bitsOf(hit.width()) != bitsOf(other.hit.width())
                || bitsOf(hit.height()) != bitsOf(other.hit.height())) {
            return false;
        }
        for (int i = 0; i < size; ++i) {
            if (bitsOf(points[size_t(i)].x()) != bitsOf(other.points[size_t(i)].x())
                    || bitsOf(points[size_t(i)].y()) != bitsOf(other.points[size_t(i)].y())) {
                return false;
            }
        }
        return true;
    }
};

// The steps from the corners of an obstacle's clearance on to the end stub, corners in the
// order of cornerOrder.
struct Onward {
    std::array<qreal, 4> lengths;
    int blocked = 0; // bit k: the step from corner k runs through the obstacle
};

// A partial route: the points it adds to its parent's, and what the search asks of it.
struct Partial {
    int parent = -1;
    int added = 0; // points this route adds to its parent's
    QPointF points[2];
    QPointF previous; // the last segment runs from previous to last
    QPointF last;
    int size = 0;
    qreal length = 0;
    // Border crossings of this route other than its start point. The route was kept, so
    // each one is its last point; a continuation that ends elsewhere crosses there.
    std::vector<QPointF> excused;
    bool alive = true;
    int pass = 0; // in which it was found
    int sameArrival = -1; // the route kept before it with the same arrivalKey
    int elbow = -1; // into SearchTables::elbows once asked for
    // Bounds of all its points, so that most points are known not to be among them at once.
    qreal minX = 0;
    qreal maxX = 0;
    qreal minY = 0;
    qreal maxY = 0;
};

struct SearchTables {
    std::vector<int> scratch;
    std::vector<Partial> partials; // every route kept, parents before children
    std::vector<int> next; // the routes of the next pass
    // The last route kept of each arrivalKey, the others chained by Partial::sameArrival.
    FlatIndex<PointPair, PointPairHash> groups;
    // Each elbow once, by its points: last segments that differ only where they start often
    // give the very same elbow, and its hit test is the dear part.
    std::vector<Elbow> elbows;
    FlatIndex<ElbowPoints, ElbowPointsHash> elbowsByPoints; // into elbows
    FlatIndex<PointPair, PointPairHash> elbowsBySegment; // by segmentKey, into elbows
    // What a detour around an obstacle needs of the end stub, once per obstacle met: many
    // routes meet the same one.
    std::vector<Onward> onwards;
    FlatIndex<PointPair, PointPairHash> onwardsByObstacle; // by its rectangle bit for bit, into onwards

    // Empties every table and keeps its memory.
    void clear();
};

// The tables of one search: the thread's kept ones when they are free, otherwise new ones (a
// search started while another is alive). Freed memory goes back to the system, and on a long
// route touching fresh pages again cost more than the search itself; so a thread keeps one set,
// emptied, from the end of one search to the next, at most the size the bound on kept partial
// routes allows.
class SearchTablesLease
{
public:
    SearchTablesLease();
    ~SearchTablesLease();
    SearchTablesLease(const SearchTablesLease &) = delete;
    SearchTablesLease &operator=(const SearchTablesLease &) = delete;

    SearchTables &tables() { return *m_tables; }

private:
    std::unique_ptr<SearchTables> m_tables; // handed back to the thread when the lease ends
};

} // namespace detail
} // namespace geom
} // namespace topohelp
