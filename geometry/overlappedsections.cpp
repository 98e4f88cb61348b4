/*
 * Finds the stretches of a route that run through boxes and swaps them for detours.
 * crossingSections goes over the segments once, carrying an open section from the segment that
 * enters a box to the next one that crosses any box. detouredRoute then looks up each section's
 * ends by position in a working copy, because earlier detours shift the indices.
 */
#include "geometry/overlappedsections.h"

#include "geometry/connection.h"
#include "geometry/routinghelpers_p.h"

namespace topohelp {
namespace geom {

namespace {

bool samePoint(const QPointF &first, const QPointF &second)
{
    return detail::sameCoordinate(first.x(), second.x()) && detail::sameCoordinate(first.y(), second.y());
}

} // namespace

QVector<RouteSection> crossingSections(const QVector<QPointF> &route, const QList<QRectF> &crossed)
{
    QVector<RouteSection> sections;
    if (route.isEmpty()) {
        return sections;
    }
    const QPointF first = route.first();
    const QPointF last = route.last();
    bool sectionOpen = false; // (0, 0) is a real scene point: the open state is a flag
    QPointF openStart;

    for (int j = 1; j < route.size(); ++j) {
        const QPointF a = route.at(j - 1);
        const QPointF b = route.at(j);
        if (samePoint(a, b)) {
            continue;
        }
        for (const QRectF &box : crossed) {
            const QList<QPointF> crossings = intersectionPoints(box, QList<QPointF> { a, b });
            int count = 0;
            for (const QPointF &crossing : crossings) {
                if (!samePoint(crossing, first) && !samePoint(crossing, last)) {
                    ++count;
                }
            }
            if (count == 0) {
                continue;
            }
            // Any counted crossing closes the open section, whichever box it belongs to, and the
            // segment then opens no other. Sections that meet are joined: with P0 to P2 stored and
            // a new one opened at P2, closing at P4 leaves a single section from P0 to P4.
            if (sectionOpen) {
                if (!sections.isEmpty() && samePoint(sections.last().to, openStart)) {
                    sections.last().to = b;
                } else {
                    sections.append({ openStart, b });
                }
                sectionOpen = false;
                break;
            }
            // The segment passes right through this box, so it is a section by itself. The later
            // boxes are still tried, and one of them may add the same pair again or open a section
            // at a.
            if (count == 2) {
                sections.append({ a, b });
                continue;
            }
            openStart = a;
            sectionOpen = true;
            break;
        }
    }
    // Two boxes crossed by one segment give equal neighbours. Going backwards keeps the indices
    // still to be visited valid after a removal.
    for (int i = sections.size() - 1; i > 0; --i) {
        if (samePoint(sections.at(i).from, sections.at(i - 1).from)
                && samePoint(sections.at(i).to, sections.at(i - 1).to)) {
            sections.removeAt(i);
        }
    }
    return sections;
}

QVector<QPointF> detouredRoute(
        const QVector<QPointF> &route, const QVector<RouteSection> &sections, const QList<QRectF> &obstacles)
{
    QList<QPointF> working = route.toList();
    for (const RouteSection &section : sections) {
        const QList<QPointF> detour = path(obstacles, section.from, section.to);
        if (detour.isEmpty()) {
            continue; // no way round: the section stays as it is
        }
        int start = -1;
        int end = -1;
        for (int i = 0; i < working.size(); ++i) {
            if (start < 0 && samePoint(working.at(i), section.from)) {
                start = i;
            }
            if (end < 0 && samePoint(working.at(i), section.to)) {
                end = i;
            }
        }
        // An earlier detour may have erased one of these points, which leaves its index at -1.
        if (start < 0 || end < 0 || start > end) {
            continue;
        }
        // The point at end is kept and the detour goes in before it. With start 2, end 5 and a
        // detour of four points, points 2 to 4 go, the detour takes 2 to 5 and the old point 5
        // moves to 6.
        working.erase(working.begin() + start, working.begin() + end);
        for (int i = 0; i < detour.size(); ++i) {
            working.insert(start + i, detour.at(i));
        }
    }
    return simplifyPoints(working).toVector();
}

} // namespace geom
} // namespace topohelp
