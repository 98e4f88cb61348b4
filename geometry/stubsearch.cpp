#include "geometry/stubsearch_p.h"

#include "geometry/searchkeys_p.h"
#include "geometry/searchtables_p.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <utility>

namespace topohelp {
namespace geom {
namespace detail {

Polyline elbowRoute(
        const ObstacleIndex &index, const QLineF &last, const QLineF &endStub, QRectF *hit, std::vector<int> *scratch)
{
    const Polyline points = linesElbow(last, endStub);
    const QRectF blocking = nearestHit(index, points, IntersectionType::Single, scratch);
    if (blocking.isValid()) {
        if (hit) {
            *hit = blocking;
        }
        return {};
    }
    return points;
}

namespace {

// True when b is shorter than a by more than rounding could ever take back: both get the same
// segments added later, and a tie must still go to the one found first.
bool clearlyShorter(qreal b, qreal a)
{
    return b < a - 1e-6 * qMax(qreal(1), qAbs(a));
}

// The search of path(obstacles, start stub, end stub): breadth first, pass by pass, over partial
// routes. Taken plainly, partial routes that end in the same segment are all kept and expanded
// alike, so their number grows exponentially with the passes. Here a partial route is dropped
// when its future cannot give a better result than one already kept:
// - one kept in an earlier pass ends in the same point, reached from the same side, with the
//   same elbow to the end stub: everything this one leads to, the other one led to a pass
//   earlier, and the search ends at the first pass that completes a route;
// - an earlier one of this pass ends alike with no more points and no greater length (a later
//   one drops an earlier one only when strictly better): of two completed routes the one with
//   fewer points wins, then the shorter, then the one found first.
// A route's future also depends on its border crossings that only its end point excuses (kept
// with it, see Partial::excused), so a route drops another only when its excused points are
// among the other's. It depends on the points the route holds too, as a detour leaves out a
// point the route already has; that is not compared: routes that arrive alike seldom meet
// their earlier points again, and the test against the plain search shows no difference.
// Dropping routes leaves the no-progress test blind: the plain search ends there only after
// every route it holds gave back itself, copies of dropped ones included. So a search that
// runs out of routes without completing one is run again without dropping any, which gives
// the plain search's partial route, or nothing once the bounds are reached.
class StubSearch
{
public:
    enum class Outcome
    {
        Completed,
        NoRoutesLeft,
        Bounded
    };

    StubSearch(const ObstacleIndex &index, const QLineF &startStub, const QLineF &endStub, bool pruned)
        : m_index(index)
        , m_scratch(m_lease.tables().scratch)
        , m_partials(m_lease.tables().partials)
        , m_next(m_lease.tables().next)
        , m_groups(m_lease.tables().groups)
        , m_elbows(m_lease.tables().elbows)
        , m_elbowsByPoints(m_lease.tables().elbowsByPoints)
        , m_elbowsBySegment(m_lease.tables().elbowsBySegment)
        , m_onwards(m_lease.tables().onwards)
        , m_onwardsByObstacle(m_lease.tables().onwardsByObstacle)
        , m_endStub(endStub)
        , m_s1(startStub.p1())
        , m_e1(endStub.p1())
        , m_e2(endStub.p2())
    {
        // A detour is dropped when the nearest obstacle it hits is valid; an obstacle that is
        // not valid can hide a valid one behind it, so then every candidate is tested whole,
        // and as that makes a route's future depend on all of it, no route is dropped.
        m_wholeTest = index.hasHiding();
        m_pruned = pruned && !m_wholeTest;

        Partial first;
        first.added = 2;
        first.points[0] = m_s1;
        first.points[1] = startStub.p2();
        first.previous = m_s1;
        first.last = startStub.p2();
        first.size = 2;
        first.length = polylineLength({ m_s1, startStub.p2() });
        // The start stub is tested with every candidate, as part of it.
        m_stubOrthogonal = isOrthogonal({ m_s1, startStub.p2() });
        const QLineF stub(m_s1, startStub.p2());
        if (stub.length() > kZeroLength) {
            forEachCrossing(
                    m_index, stub, &m_scratch,
                    [&first, this](int, const QPointF *crossings, int count) {
                        for (int k = 0; k < count; ++k) {
                            if (!(crossings[k] == m_s1)) {
                                first.excused.push_back(crossings[k]);
                            }
                        }
                    },
                    [](qreal) { return true; });
        }
        first.pass = -1;
        first.minX = qMin(m_s1.x(), startStub.p2().x());
        first.maxX = qMax(m_s1.x(), startStub.p2().x());
        first.minY = qMin(m_s1.y(), startStub.p2().y());
        first.maxY = qMax(m_s1.y(), startStub.p2().y());
        m_partials.push_back(std::move(first));
        m_groups.insert(arrivalKey(m_s1, startStub.p2()), 0);
    }

    Outcome outcome() const { return m_outcome; }
    bool pruned() const { return m_pruned; }
    // Whether a partial route kept so far ends at the end interface.
    bool partialAtEnd() const { return m_partialAtEnd; }

    QList<QPointF> run()
    {
        m_outcome = Outcome::Completed;
        std::vector<int> current { 0 };
        for (int pass = 0; pass < kMaxSearchPasses; ++pass) {
            m_pass = pass;
            m_next.clear();
            m_complete.clear();
            m_unchanged = true;
            m_current = &current;
            m_compared = 0;
            // When some route completes in this pass the search ends with it, and of the detours
            // only those that complete matter.
            m_lastPass = std::any_of(current.cbegin(), current.cend(), [this](int partial) {
                return m_partials[size_t(partial)].size >= 2 && m_elbows[size_t(elbowOf(partial))].size > 0;
            });
            for (const int partial : current) {
                if (m_partials[size_t(partial)].size < 2) {
                    return {};
                }
                if (!expand(partial)) {
                    m_outcome = Outcome::Bounded;
                    return {};
                }
            }

            if (!m_complete.isEmpty()) {
                return best();
            }
            // No progress: each route of the pass gave back exactly itself and nothing else.
            if (!m_pruned && m_unchanged && m_compared == current.size()) {
                return current.empty() ? QList<QPointF>() : toList(polyline(current.front()));
            }

            current.clear();
            for (const int partial : m_next) {
                if (m_partials[size_t(partial)].alive) {
                    current.push_back(partial);
                }
            }
            if (current.empty()) {
                m_outcome = Outcome::NoRoutesLeft;
                return {};
            }
        }
        m_outcome = Outcome::Bounded;
        return {};
    }

private:
    Polyline polyline(int partial) const
    {
        Polyline points(m_partials[size_t(partial)].size);
        int k = points.size();
        for (int node = partial; node >= 0; node = m_partials[size_t(node)].parent) {
            const Partial &p = m_partials[size_t(node)];
            for (int j = p.added - 1; j >= 0; --j) {
                points[--k] = p.points[j];
            }
        }
        return points;
    }

    bool holds(int partial, const QPointF &point) const
    {
        // Equal coordinates differ by less than 1e-12 of the larger one, or of 1.
        const Partial &route = m_partials[size_t(partial)];
        const qreal xSlack = 1e-9 * (1 + qAbs(point.x()));
        const qreal ySlack = 1e-9 * (1 + qAbs(point.y()));
        if (point.x() < route.minX - xSlack || point.x() > route.maxX + xSlack || point.y() < route.minY - ySlack
                || point.y() > route.maxY + ySlack) {
            return false;
        }
        // Points that are equal lie within the slack of each other on both axes; the exact
        // comparison is dear, and nearly every point of a long route lies far off.
        for (int node = partial; node >= 0; node = m_partials[size_t(node)].parent) {
            const Partial &p = m_partials[size_t(node)];
            for (int j = 0; j < p.added; ++j) {
                const QPointF &held = p.points[j];
                if (qAbs(held.x() - point.x()) <= xSlack && qAbs(held.y() - point.y()) <= ySlack && held == point) {
                    return true;
                }
            }
        }
        return false;
    }

    // The elbow from a last segment, into m_elbows.
    int elbowFrom(const QPointF &previous, const QPointF &last)
    {
        // Many routes share a last segment.
        const PointPair key = segmentKey(previous, last);
        if (const int *known = m_elbowsBySegment.find(key)) {
            return *known;
        }
        Elbow elbow;
        elbow.size = linesElbow(QLineF(previous, last), m_endStub, elbow.points.data());
        elbow.built = elbow.size;
        const int id = filed(elbow);
        m_elbowsBySegment.insert(key, id);
        return id;
    }

    // The elbow's place in m_elbows, filed with its hit test when it is new.
    int filed(Elbow &elbow)
    {
        const ElbowPoints key = elbowPointsKey(elbow.points.data(), elbow.size);
        if (const int *known = m_elbowsByPoints.find(key)) {
            return *known;
        }
        const QRectF blocking =
                nearestHit(m_index, elbow.points.data(), elbow.size, IntersectionType::Single, &m_scratch);
        if (blocking.isValid()) {
            elbow.hit = blocking;
            elbow.size = 0;
        }
        const int id = int(m_elbows.size());
        m_elbows.push_back(elbow);
        m_elbowsByPoints.insert(key, id);
        return id;
    }

    int elbowOf(int partial)
    {
        Partial &p = m_partials[size_t(partial)];
        if (p.elbow < 0) {
            p.elbow = elbowFrom(p.previous, p.last);
        }
        return p.elbow;
    }

    // Elbows filed apart are alike only when both are blocked by the same obstacle.
    bool sameElbow(int a, int b) const { return a == b || m_elbows[size_t(a)] == m_elbows[size_t(b)]; }

    // False when the bound on kept routes is reached.
    bool expand(int partial)
    {
        const QPointF from = m_partials[size_t(partial)].last;
        // A copy: filing elbows below moves them.
        const Elbow elbow = m_elbows[size_t(elbowOf(partial))];
        if (elbow.size > 0) {
            Polyline whole = Polyline { m_s1 } + polyline(partial);
            for (int i = 0; i < elbow.size; ++i) {
                whole.append(elbow.points[size_t(i)]);
            }
            whole.append(m_e1);
            m_complete.append(whole);
            return true;
        }
        const QRectF &hit = elbow.hit;
        if (!hit.isValid() || from == m_e2) {
            return true;
        }

        const QRectF clearance = hit.adjusted(-kClearance, -kClearance, kClearance, kClearance);
        if (m_lastPass && !mayEndAtStub(clearance, from)) {
            return true;
        }
        const BorderTest border(hit);
        const std::array<QPointF, 4> corners { clearance.topLeft(), clearance.topRight(), clearance.bottomLeft(),
            clearance.bottomRight() };
        const Onward &onward = onwardFrom(hit, border, corners);
        for (const int k : cornerOrder(corners, from, onward.lengths)) {
            const QPointF &corner = corners[size_t(k)];
            if ((onward.blocked & (1 << k)) != 0 || from == corner) {
                continue;
            }
            std::array<QPointF, 2> knees;
            int kneeCount = 0;
            if (sameCoordinate(from.x(), corner.x()) || sameCoordinate(from.y(), corner.y())) {
                knees[kneeCount++] = corner; // no knee: the elbow is the straight step
            } else {
                knees[kneeCount++] = QPointF(from.x(), corner.y());
                knees[kneeCount++] = QPointF(corner.x(), from.y());
            }
            const bool straight = kneeCount == 1;
            for (int e = 0; e < kneeCount; ++e) {
                const QPointF &knee = knees[size_t(e)];
                if (border.crosses(QLineF(from, knee)) || (!straight && border.crosses(QLineF(knee, corner)))) {
                    continue;
                }
                // The elbow's points, each unless the route already holds it.
                std::array<QPointF, 2> added;
                int count = 0;
                if (!straight && !holds(partial, knee)) {
                    added[size_t(count++)] = knee;
                }
                if (!holds(partial, corner) && !(count == 1 && added[0] == corner)) {
                    added[size_t(count++)] = corner;
                }
                if (!consider(partial, added, count)) {
                    return false;
                }
            }
        }
        return true;
    }

    // The steps from the corners on to the end stub, worked out once per obstacle.
    const Onward &onwardFrom(const QRectF &obstacle, const BorderTest &border, const std::array<QPointF, 4> &corners)
    {
        const PointPair key { { bitsOf(obstacle.x()), bitsOf(obstacle.y()), bitsOf(obstacle.width()),
                bitsOf(obstacle.height()) } };
        if (const int *known = m_onwardsByObstacle.find(key)) {
            return m_onwards[size_t(*known)];
        }
        Onward onward;
        for (size_t k = 0; k < corners.size(); ++k) {
            onward.lengths[k] = stepLength(corners[k], m_e2);
            if (border.crosses(QLineF(corners[k], m_e2))) {
                onward.blocked |= 1 << k;
            }
        }
        m_onwardsByObstacle.insert(key, int(m_onwards.size()));
        m_onwards.push_back(onward);
        return m_onwards.back();
    }

    // Whether some detour from a point around the area can end at the end stub: a step ends
    // at its corner or, when the route holds the corner already, at its knee.
    bool mayEndAtStub(const QRectF &area, const QPointF &from) const
    {
        for (const QPointF &corner : { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() }) {
            if (corner == m_e2 || QPointF(from.x(), corner.y()) == m_e2 || QPointF(corner.x(), from.y()) == m_e2) {
                return true;
            }
        }
        return false;
    }

    // One step of a partial route: the count points added after it. False only when the bound
    // of kept routes is reached; a step that is no route, or no better one, is dropped.
    bool consider(int partial, const std::array<QPointF, 2> &added, int count)
    {
        const Partial &p = m_partials[size_t(partial)];
        const QPointF newLast = count > 0 ? added[size_t(count - 1)] : p.last;
        if (m_lastPass && !(newLast == m_e2)) {
            return true;
        }
        if (!staysOrthogonal(p, added, count)) {
            return true;
        }
        const int size = p.size + count;
        const qreal length = lengthWith(p, added, count);

        // A route kept already that leads wherever this one does and no worse drops it before
        // its hit test, whatever that would say.
        const QPointF previous = count >= 2 ? added[0] : (count == 1 ? p.last : p.previous);
        const PointPair key = arrivalKey(previous, newLast);
        int *const group = m_pruned && !(newLast == m_e2) ? m_groups.find(key) : nullptr;
        const bool grouped = group != nullptr;
        int elbow = -1;
        if (grouped) {
            const PointPair segment = segmentKey(previous, newLast);
            if (const int *known = m_elbowsBySegment.find(segment)) {
                elbow = *known;
            } else {
                Elbow fresh;
                fresh.size = linesElbow(QLineF(previous, newLast), m_endStub, fresh.points.data());
                fresh.built = fresh.size;
                // Nearly every such step is dropped for a route kept before it with the very same
                // elbow; that they share it, the points tell without filing it or its hit test.
                const int alike = dominatedAlike(*group, fresh, size, length);
                if (alike >= 0) {
                    m_elbowsBySegment.insert(segment, alike);
                    return true;
                }
                elbow = filed(fresh);
                m_elbowsBySegment.insert(segment, elbow);
            }
            if (dominated(*group, elbow, size, length, nullptr)) {
                return true;
            }
        }

        std::vector<QPointF> excused;
        if (hitsObstacle(partial, added, count, newLast, &excused)) {
            return true;
        }

        if (!m_pruned) {
            noteForProgress(partial, added, count, size);
        }

        if (newLast == m_e2) {
            Polyline whole = withAdded(partial, added, count);
            whole.append(m_e1);
            m_complete.append(whole);
            return true;
        }

        if (grouped) {
            if (dominated(*group, elbow, size, length, &excused)) {
                return true;
            }
            dropWorseOfThisPass(*group, elbow, size, length, excused);
        }
        if (int(m_partials.size()) >= kMaxPartialPolylines) {
            return false;
        }

        const int index = keep(partial, added, count, previous, size, length, std::move(excused));
        Partial &kept = m_partials[size_t(index)];
        kept.elbow = elbow;
        if (grouped) {
            kept.sameArrival = *group;
            *group = index;
        } else if (m_pruned) {
            m_groups.insert(key, index);
        }
        return true;
    }

    // Dropping a repeated point can leave a slanted segment; such a detour is no orthogonal
    // route and goes the way of one that hits an obstacle.
    bool staysOrthogonal(const Partial &p, const std::array<QPointF, 2> &added, int count) const
    {
        if (!m_stubOrthogonal) {
            return false;
        }
        QPointF at = p.last;
        for (int k = 0; k < count; ++k) {
            const QPointF &next = added[size_t(k)];
            if (!sameCoordinate(at.x(), next.x()) && !sameCoordinate(at.y(), next.y())) {
                return false;
            }
            at = next;
        }
        return true;
    }

    static qreal lengthWith(const Partial &p, const std::array<QPointF, 2> &added, int count)
    {
        qreal length = p.length;
        QPointF at = p.last;
        for (int k = 0; k < count; ++k) {
            length += stepLength(at, added[size_t(k)]);
            at = added[size_t(k)];
        }
        return length;
    }

    Polyline withAdded(int partial, const std::array<QPointF, 2> &added, int count) const
    {
        Polyline whole = polyline(partial);
        for (int k = 0; k < count; ++k) {
            whole.append(added[size_t(k)]);
        }
        return whole;
    }

    // Whether the step runs through an obstacle. Otherwise *excused gets the border crossings
    // of the route that only its new end point excuses.
    bool hitsObstacle(int partial, const std::array<QPointF, 2> &added, int count, const QPointF &newLast,
            std::vector<QPointF> *excused)
    {
        if (m_wholeTest) {
            return nearestHit(m_index, withAdded(partial, added, count), IntersectionType::Single, &m_scratch)
                    .isValid();
        }

        const Partial &p = m_partials[size_t(partial)];
        for (const QPointF &point : p.excused) {
            if (!(point == newLast)) {
                return true;
            }
        }
        // Only the segments a step adds are new; the rest were tested when it was kept.
        bool crosses = false;
        QPointF at = p.last;
        for (int k = 0; k < count && !crosses; ++k) {
            const QLineF segment(at, added[size_t(k)]);
            at = added[size_t(k)];
            if (stepLength(segment.p1(), segment.p2()) <= kZeroLength) {
                continue;
            }
            forEachCrossing(
                    m_index, segment, &m_scratch,
                    [&](int, const QPointF *crossings, int n) {
                        for (int c = 0; c < n && !crosses; ++c) {
                            if (crossings[c] == m_s1) {
                                continue;
                            }
                            if (!(crossings[c] == newLast)) {
                                crosses = true;
                            } else {
                                excused->push_back(crossings[c]);
                            }
                        }
                    },
                    [&crosses](qreal) { return !crosses; });
        }
        if (crosses) {
            return true;
        }
        excused->insert(excused->begin(), p.excused.cbegin(), p.excused.cend());
        return false;
    }

    // A later route of this pass drops an earlier one only when strictly better.
    void dropWorseOfThisPass(int first, int elbow, int size, qreal length, const std::vector<QPointF> &excused)
    {
        for (int other = first; other >= 0; other = m_partials[size_t(other)].sameArrival) {
            Partial &o = m_partials[size_t(other)];
            const bool better =
                    (size < o.size && length <= o.length) || (size <= o.size && clearlyShorter(length, o.length));
            if (o.alive && o.pass == m_pass && better && excusedWithin(excused, o.excused)
                    && sameElbow(elbowOf(other), elbow)) {
                o.alive = false;
            }
        }
    }

    // Keeps the step as a partial route of the next pass; returns its index.
    int keep(int partial, const std::array<QPointF, 2> &added, int count, const QPointF &previous, int size,
            qreal length, std::vector<QPointF> excused)
    {
        const Partial &p = m_partials[size_t(partial)];
        Partial kept;
        kept.parent = partial;
        kept.added = count;
        for (int k = 0; k < count; ++k) {
            kept.points[k] = added[size_t(k)];
        }
        kept.previous = previous;
        kept.last = count > 0 ? added[size_t(count - 1)] : p.last;
        kept.size = size;
        kept.length = length;
        kept.excused = std::move(excused);
        kept.pass = m_pass;
        kept.minX = p.minX;
        kept.maxX = p.maxX;
        kept.minY = p.minY;
        kept.maxY = p.maxY;
        for (int k = 0; k < count; ++k) {
            kept.minX = qMin(kept.minX, added[size_t(k)].x());
            kept.maxX = qMax(kept.maxX, added[size_t(k)].x());
            kept.minY = qMin(kept.minY, added[size_t(k)].y());
            kept.maxY = qMax(kept.maxY, added[size_t(k)].y());
        }
        m_partialAtEnd = m_partialAtEnd || kept.last == m_e1;
        const int index = int(m_partials.size());
        m_partials.push_back(std::move(kept));
        m_next.push_back(index);
        return index;
    }

    // Whether a route of the chain from first, with the same elbow, leads to everything a
    // route with these points, length and excused points would, and no worse. Without the
    // excused points, only routes that excuse none count.
    bool dominated(int first, int elbow, int size, qreal length, const std::vector<QPointF> *excused)
    {
        for (int other = first; other >= 0; other = m_partials[size_t(other)].sameArrival) {
            if (!sameElbow(elbowOf(other), elbow)) {
                continue;
            }
            const Partial &o = m_partials[size_t(other)];
            if (excused ? !excusedWithin(o.excused, *excused) : !o.excused.empty()) {
                continue;
            }
            if (o.pass < m_pass || (o.alive && o.size <= size && o.length <= length)) {
                return true;
            }
        }
        return false;
    }

    // As dominated without excused points, for an elbow not filed yet: only routes whose elbow
    // was built with the same points count, as its filing would give that elbow. Returns the
    // elbow of the route that drops it, or -1.
    int dominatedAlike(int first, const Elbow &elbow, int size, qreal length)
    {
        for (int other = first; other >= 0; other = m_partials[size_t(other)].sameArrival) {
            const Partial &o = m_partials[size_t(other)];
            if (!o.excused.empty() || !(o.pass < m_pass || (o.alive && o.size <= size && o.length <= length))) {
                continue;
            }
            const int filedElbow = elbowOf(other);
            if (m_elbows[size_t(filedElbow)].builtAlike(elbow)) {
                return filedElbow;
            }
        }
        return -1;
    }

    static bool excusedWithin(const std::vector<QPointF> &some, const std::vector<QPointF> &all)
    {
        return std::all_of(some.cbegin(), some.cend(), [&all](const QPointF &point) {
            return std::any_of(all.cbegin(), all.cend(), [&point](const QPointF &other) { return other == point; });
        });
    }

    // Follows whether the accepted candidates, in order, repeat the routes of the pass.
    void noteForProgress(int partial, const std::array<QPointF, 2> &added, int count, int size)
    {
        if (!m_unchanged) {
            return;
        }
        if (m_compared >= m_current->size()) {
            m_unchanged = false;
            return;
        }
        const int counterpart = (*m_current)[m_compared++];
        if (count == 0 && counterpart == partial) {
            return;
        }
        if (m_partials[size_t(counterpart)].size != size) {
            m_unchanged = false;
            return;
        }
        Polyline candidate = polyline(partial);
        for (int k = 0; k < count; ++k) {
            candidate.append(added[size_t(k)]);
        }
        m_unchanged = samePolyline(candidate, polyline(counterpart));
    }

    QList<QPointF> best() const
    {
        // Fewest points first, then shortest; equal ones keep the order they were found in.
        std::vector<std::pair<int, qreal>> keys;
        std::vector<int> order;
        for (int i = 0; i < m_complete.size(); ++i) {
            keys.emplace_back(m_complete.at(i).size(), polylineLength(m_complete.at(i)));
            order.push_back(i);
        }
        std::stable_sort(
                order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        return toList(m_complete.at(order.front()));
    }

    const ObstacleIndex &m_index; // not owned
    SearchTablesLease m_lease;
    // The lease's tables.
    std::vector<int> &m_scratch;
    std::vector<Partial> &m_partials;
    std::vector<int> &m_next;
    FlatIndex<PointPair, PointPairHash> &m_groups;
    std::vector<Elbow> &m_elbows;
    FlatIndex<ElbowPoints, ElbowPointsHash> &m_elbowsByPoints;
    FlatIndex<PointPair, PointPairHash> &m_elbowsBySegment;
    std::vector<Onward> &m_onwards;
    FlatIndex<PointPair, PointPairHash> &m_onwardsByObstacle;
    bool m_pruned = true;
    Outcome m_outcome = Outcome::Completed;
    const QLineF m_endStub;
    const QPointF m_s1;
    const QPointF m_e1;
    const QPointF m_e2;
    bool m_wholeTest = false;
    bool m_stubOrthogonal = true;
    bool m_partialAtEnd = false;
    bool m_lastPass = false;
    int m_pass = 0;
    QVector<Polyline> m_complete;
    const std::vector<int> *m_current = nullptr; // not owned
    size_t m_compared = 0;
    bool m_unchanged = true;
};

} // namespace

QList<QPointF> stubRoute(const ObstacleIndex &index, const QLineF &startStub, const QLineF &endStub, bool partialWanted)
{
    QList<QPointF> route;
    bool again = false;
    {
        // Ended before the plain search starts, which then has the thread's tables.
        StubSearch search(index, startStub, endStub, true);
        route = search.run();
        again = search.pruned() && search.outcome() == StubSearch::Outcome::NoRoutesLeft
                && (partialWanted || search.partialAtEnd());
    }
    return again ? StubSearch(index, startStub, endStub, false).run() : route;
}

} // namespace detail
} // namespace geom
} // namespace topohelp
