#include "geometry/boxlayout.h"

#include "geometry/nearestplace.h"

#include <QLineF>
#include <QList>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace topohelp {
namespace geom {

namespace {

// Grid cells of the obstacle look-up, about a box's size.
constexpr qreal kCellSize = 256.0;
// An obstacle spanning more cells than this is tested on every look-up instead.
constexpr qint64 kMaxCellsPerObstacle = 1024;

QRectF grownBy(const QRectF &rect, qreal margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

// Candidates are whole units: the file stores whole units, and a gap rounded down there would
// no longer keep the margin when the file is opened again.
qreal wholeAtLeast(qreal value)
{
    return std::ceil(value);
}

// The boxes standing among one parent's children, and the free places between them.
class Room
{
public:
    explicit Room(bool bounded)
        : m_bounded(bounded)
    {
    }

    bool bounded() const { return m_bounded; }
    const QRectF &inner() const { return m_inner; }

    // The parent shrunk by the margin; for the top level, the area searched first.
    void setInner(const QRectF &inner)
    {
        // A bottom that grows leaves every step taken above it as it was.
        if (inner.left() != m_inner.left() || inner.right() != m_inner.right() || inner.top() != m_inner.top()) {
            m_cursors.clear();
            m_walks.clear();
        }
        m_inner = inner;
    }

    void add(const QRectF &rect)
    {
        const int index = int(m_rects.size());
        m_rects.push_back(rect);
        m_rights.insert(rect.right());
        m_bottoms.insert(rect.bottom());
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        if (!cells(rect, &left, &top, &right, &bottom)
                || (right - left + 1) * (bottom - top + 1) > kMaxCellsPerObstacle) {
            m_oversize.push_back(index);
            return;
        }
        for (qint64 y = top; y <= bottom; ++y) {
            for (qint64 x = left; x <= right; ++x) {
                m_grid[key(x, y)].push_back(index);
            }
        }
    }

    // Of the boxes that overlap rect (touching is no overlap), the one reaching farthest right.
    const QRectF *meeting(const QRectF &rect) const
    {
        const QRectF *found = nullptr;
        forEachNear(rect, [&](int index) {
            const QRectF &candidate = m_rects.at(size_t(index));
            if (candidate.intersects(rect) && (!found || candidate.right() > found->right())) {
                found = &candidate;
            }
            return true;
        });
        return found;
    }

    // Of the boxes that overlap rect, the one that came first.
    const QRectF *firstMeeting(const QRectF &rect) const
    {
        int found = -1;
        forEachNear(rect, [&](int index) {
            if (found >= 0 && index >= found) {
                return false;
            }
            if (m_rects.at(size_t(index)).intersects(rect)) {
                found = index;
            }
            return true;
        });
        return found < 0 ? nullptr : &m_rects.at(size_t(found));
    }

    bool keeps(const QRectF &rect, qreal margin) const
    {
        return (!m_bounded || inside(rect)) && !meeting(grownBy(rect, margin));
    }

    // Corner by corner: QRectF::contains() turns the inside of a parent smaller than twice the
    // margin the right way round, and would find the parent's own rectangle in it.
    bool inside(const QRectF &rect) const
    {
        return rect.left() >= m_inner.left() && rect.top() >= m_inner.top() && rect.right() <= m_inner.right()
                && rect.bottom() <= m_inner.bottom();
    }

    // The first free place of a box of this size, topmost then leftmost, within the inside's left
    // and right but not its bottom: below the inside it is the place that needs the least growth.
    // The box must not be wider than the inside.
    QRectF firstFree(const QSizeF &size, qreal margin)
    {
        const qreal innerLeft = wholeAtLeast(m_inner.left());
        const qreal innerTop = wholeAtLeast(m_inner.top());
        const qreal lastLeft = m_inner.right() - size.width();
        // Everything before the last place found for this size was taken then and still is:
        // boxes only come.
        const auto cursorKey = std::make_tuple(size.width(), size.height(), margin);
        auto cursor = m_cursors.find(cursorKey);
        qreal top = cursor != m_cursors.end() ? cursor->second.y() : innerTop;
        qreal fromLeft = cursor != m_cursors.end() ? cursor->second.x() : innerLeft;
        auto nextBottom = m_bottoms.lower_bound(top - margin);
        for (;;) {
            for (qreal left = fromLeft; left <= lastLeft;) {
                const QRectF place(left, top, size.width(), size.height());
                const QRectF *hit = meeting(grownBy(place, margin));
                if (!hit) {
                    m_cursors[cursorKey] = place.topLeft();
                    return place;
                }
                // Every place left of the hit box's right plus the margin meets it too.
                auto right = m_rights.lower_bound(hit->right());
                while (right != m_rights.end() && wholeAtLeast(*right + margin) <= left) {
                    ++right;
                }
                if (right == m_rights.end()) {
                    break;
                }
                left = std::max(innerLeft, wholeAtLeast(*right + margin));
            }
            // The next row down: below one of the boxes.
            while (nextBottom != m_bottoms.end() && wholeAtLeast(*nextBottom + margin) <= top) {
                ++nextBottom;
            }
            if (nextBottom == m_bottoms.end()) {
                // Below every box a row is free; reached only where the inside is too narrow.
                const QRectF place(innerLeft, top, size.width(), size.height());
                return place;
            }
            top = std::max(innerTop, wholeAtLeast(*nextBottom + margin));
            fromLeft = innerLeft;
        }
    }

    // The place found by stepping from the inside's top-left: past the first box met (the one
    // that came first) to its right while the inside has room there, else below it and back to
    // the left. Boxes that follow each other in a file thus land side by side, row by row, rather
    // than in whichever gap of the rows above fits them. Nothing where, bounded, the steps leave
    // the inside at its bottom.
    std::optional<QRectF> stepped(const QSizeF &size, qreal margin)
    {
        const qreal innerLeft = wholeAtLeast(m_inner.left());
        // Every step before the last place found for this size met the same box then as it does
        // now: boxes only come, after the ones met.
        const auto cursorKey = std::make_tuple(size.width(), size.height(), margin);
        const auto cursor = m_walks.find(cursorKey);
        QPointF at = cursor != m_walks.end() ? cursor->second : QPointF(innerLeft, wholeAtLeast(m_inner.top()));
        for (;;) {
            const QRectF place(at, size);
            if (m_bounded && place.bottom() > m_inner.bottom()) {
                return std::nullopt;
            }
            const QRectF *hit = firstMeeting(grownBy(place, margin));
            if (!hit) {
                m_walks[cursorKey] = at;
                return place;
            }
            const qreal right = wholeAtLeast(hit->right() + margin);
            if (right + size.width() <= m_inner.right()) {
                at.setX(right);
            } else {
                at = QPointF(innerLeft, wholeAtLeast(hit->bottom() + margin));
            }
        }
    }

    // The free place inside whose top-left is nearest from; nothing where the inside has none.
    std::optional<QPointF> nearest(const QSizeF &size, const QPointF &from, qreal margin) const
    {
        const auto meets = [this](const QRectF &grown) { return meeting(grown) != nullptr; };
        // Looked for within a window round from, widened until the place found lies closer than
        // any place outside it could: the search costs the boxes near from, not all of them.
        QRectF everywhere = m_inner;
        if (!m_bounded) {
            everywhere = QRectF(from, size);
            for (const QRectF &rect : m_rects) {
                everywhere |= rect;
            }
            everywhere = grownBy(everywhere, size.width() + size.height() + 2 * margin + 1);
        }
        if (!everywhere.isValid()) {
            return std::nullopt;
        }
        for (qreal radius = 2 * (size.width() + size.height() + 2 * margin);; radius *= 2) {
            const QRectF window(
                    from.x() - radius, from.y() - radius, 2 * radius + size.width(), 2 * radius + size.height());
            const bool whole = window.contains(everywhere);
            const QRectF area = whole ? everywhere : window.intersected(everywhere);
            QList<QRectF> near;
            collect(grownBy(area, margin), &near);
            const std::optional<QPointF> found =
                    area.isValid() ? nearestFreeTopLeft(area, size, from, near, margin, meets) : std::nullopt;
            if (whole || (found && QLineF(*found, from).length() <= radius) || !std::isfinite(radius)) {
                return found;
            }
        }
    }

    // The boxes that meet rect, in the order they came.
    void collect(const QRectF &rect, QList<QRectF> *found) const
    {
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        if (!cellsWorthWalking(rect, &left, &top, &right, &bottom)) {
            for (const QRectF &candidate : m_rects) {
                if (candidate.intersects(rect)) {
                    found->append(candidate);
                }
            }
            return;
        }
        std::vector<int> indexes = m_oversize;
        for (qint64 y = top; y <= bottom; ++y) {
            for (qint64 x = left; x <= right; ++x) {
                const auto cell = m_grid.find(key(x, y));
                if (cell != m_grid.end()) {
                    indexes.insert(indexes.end(), cell->second.begin(), cell->second.end());
                }
            }
        }
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (const int index : indexes) {
            if (m_rects.at(size_t(index)).intersects(rect)) {
                found->append(m_rects.at(size_t(index)));
            }
        }
    }

private:
    // Hands visit(index) every box that may overlap rect: those filed in its cells, within a
    // cell in the order they came (visit returns false to pass over the rest of that cell), or
    // every box where that costs less than looking the cells up.
    template<typename Visit>
    void forEachNear(const QRectF &rect, Visit visit) const
    {
        for (const int index : m_oversize) {
            visit(index);
        }
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        if (!cellsWorthWalking(rect, &left, &top, &right, &bottom)) {
            for (size_t index = 0; index < m_rects.size(); ++index) {
                visit(int(index));
            }
            return;
        }
        for (qint64 y = top; y <= bottom; ++y) {
            for (qint64 x = left; x <= right; ++x) {
                const auto cell = m_grid.find(key(x, y));
                if (cell == m_grid.end()) {
                    continue;
                }
                for (const int index : cell->second) {
                    if (!visit(index)) {
                        break;
                    }
                }
            }
        }
    }

    // Shifted as unsigned: a negative cell's bits are kept, not undefined.
    static qint64 key(qint64 x, qint64 y) { return qint64((quint64(x) << 32) ^ (quint64(y) & 0xffffffffu)); }

    // The cells of rect, where looking them up costs less than testing every box: a box stored far
    // away makes a parent without rectangle, sized to hold it, span millions of empty cells.
    bool cellsWorthWalking(const QRectF &rect, qint64 *left, qint64 *top, qint64 *right, qint64 *bottom) const
    {
        return cells(rect, left, top, right, bottom)
                && (*right - *left + 1) * (*bottom - *top + 1) <= qint64(m_rects.size()) + 16;
    }

    static bool cells(const QRectF &rect, qint64 *left, qint64 *top, qint64 *right, qint64 *bottom)
    {
        const QRectF normal = rect.normalized();
        constexpr qreal limit = 1e9;
        for (const qreal value : { normal.left(), normal.top(), normal.right(), normal.bottom() }) {
            if (!std::isfinite(value) || std::abs(value) > limit) {
                return false;
            }
        }
        *left = qint64(std::floor(normal.left() / kCellSize));
        *top = qint64(std::floor(normal.top() / kCellSize));
        *right = qint64(std::floor(normal.right() / kCellSize));
        *bottom = qint64(std::floor(normal.bottom() / kCellSize));
        return true;
    }

    bool m_bounded = true;
    QRectF m_inner;
    std::vector<QRectF> m_rects;
    std::multiset<qreal> m_rights;
    std::multiset<qreal> m_bottoms;
    std::unordered_map<qint64, std::vector<int>> m_grid; // only looked up, never walked
    std::vector<int> m_oversize;
    std::map<std::tuple<qreal, qreal, qreal>, QPointF> m_cursors;
    std::map<std::tuple<qreal, qreal, qreal>, QPointF> m_walks;
};

struct Node {
    int parent = -1;
    QRectF stored;
    bool shown = false;
    bool touched = false; // it or a box in it is to be placed
    std::vector<int> children;
    QRectF rect;
};

} // namespace

struct BoxLayoutPrivate {
    std::vector<Node> nodes;
    std::vector<int> topLevel;

    int add(int parent, const QRectF &rect, bool shown)
    {
        Node node;
        node.parent = parent >= 0 && parent < int(nodes.size()) ? parent : -1;
        node.stored = rect;
        node.shown = shown;
        node.rect = rect;
        const int index = int(nodes.size());
        nodes.push_back(node);
        (node.parent >= 0 ? nodes[size_t(node.parent)].children : topLevel).push_back(index);
        return index;
    }

    bool anchored(const Node &node) const { return node.shown || node.stored.isValid(); }

    void translate(int index, const QPointF &offset)
    {
        Node &node = nodes[size_t(index)];
        node.rect.translate(offset);
        for (const int child : node.children) {
            translate(child, offset);
        }
    }

    // A box without a rectangle holds what is stored in it where it is stored, with the margin.
    QRectF room(const Node &node) const
    {
        QRectF united;
        for (const int child : node.children) {
            const Node &nested = nodes[size_t(child)];
            if (anchored(nested) && nested.rect.isValid()) {
                united |= nested.rect;
            }
        }
        const QSizeF least(BoxLayout::kDefaultWidth, BoxLayout::kDefaultHeight);
        if (!united.isValid()) {
            return QRectF(QPointF(0, 0), least);
        }
        const QRectF grown = grownBy(united, BoxLayout::kMargin);
        return QRectF(grown.topLeft(), grown.size().expandedTo(least));
    }

    void layOutContent(int index)
    {
        for (const int child : nodes[size_t(index)].children) {
            if (nodes[size_t(child)].touched) {
                layOutContent(child);
            }
        }
        Node &node = nodes[size_t(index)];
        if (!anchored(node)) {
            node.rect = room(node);
        }
        placeAmong(node.children, index);
    }

    // The two passes among the children of parent (-1: the top level).
    void placeAmong(const std::vector<int> &boxes, int parent)
    {
        if (std::none_of(boxes.begin(), boxes.end(), [this](int box) { return nodes[size_t(box)].touched; })) {
            return;
        }
        const qreal margin = BoxLayout::kMargin;
        const bool bounded = parent >= 0;
        Room room(bounded);
        if (bounded) {
            room.setInner(grownBy(nodes[size_t(parent)].rect, -margin));
        }
        std::vector<bool> kept(boxes.size(), false);
        // Which boxes keep their place is judged by the rectangles they stand at or are stored
        // with: standing boxes stay, then a stored box stays where that keeps the margin from the
        // ones kept before it.
        Room judged(bounded);
        judged.setInner(room.inner());
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Node &node = nodes[size_t(boxes[i])];
            if (node.shown) {
                kept[i] = true;
                judged.add(node.stored);
            }
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Node &node = nodes[size_t(boxes[i])];
            if (!kept[i] && anchored(node) && node.stored.isValid() && judged.keeps(node.stored, margin)) {
                kept[i] = true;
                judged.add(node.stored);
            }
        }
        // A kept box that grew to hold what came into it stays too, unless it now meets a kept
        // sibling: then it alone is placed again, with its content. Where it grew past the
        // parent's inside, the parent grows round it.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Node &node = nodes[size_t(boxes[i])];
            if (kept[i] && node.rect == node.stored) {
                room.add(node.rect);
            }
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Node &node = nodes[size_t(boxes[i])];
            if (kept[i] && node.rect != node.stored) {
                kept[i] = !room.meeting(grownBy(node.rect, margin));
                if (kept[i]) {
                    room.add(node.rect);
                    if (bounded) {
                        room.setInner(room.inner() | node.rect);
                    }
                }
            }
        }
        bool areaSet = bounded;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (kept[i]) {
                continue;
            }
            const int index = boxes[i];
            const Node &node = nodes[size_t(index)];
            const QSizeF size = node.rect.size();
            QRectF place;
            if (bounded && size.width() > room.inner().width()) {
                QRectF inner = room.inner();
                inner.setWidth(size.width());
                room.setInner(inner);
            }
            if (anchored(node) && node.rect.isValid()) {
                std::optional<QPointF> found = room.nearest(size, node.rect.topLeft(), margin);
                if (!found) {
                    growTo(room, room.firstFree(size, margin));
                    found = room.nearest(size, node.rect.topLeft(), margin);
                }
                place = found ? QRectF(*found, size) : room.firstFree(size, margin);
            } else {
                if (!areaSet) {
                    room.setInner(topLevelArea(boxes, kept));
                    areaSet = true;
                }
                const std::optional<QRectF> stepped = room.stepped(size, margin);
                place = stepped ? *stepped : room.firstFree(size, margin);
            }
            growTo(room, place);
            translate(index, place.topLeft() - node.rect.topLeft());
            room.add(place);
        }
        if (bounded) {
            nodes[size_t(parent)].rect = grownBy(room.inner(), margin);
        }
    }

    static void growTo(Room &room, const QRectF &place)
    {
        if (place.bottom() > room.inner().bottom()) {
            QRectF inner = room.inner();
            inner.setBottom(place.bottom());
            room.setInner(inner);
        }
    }

    // Where top-level boxes without a rectangle are looked for: the area the kept ones take, as
    // wide as a square holding every top-level box at least, so that a view without any layout
    // does not open as one long column.
    QRectF topLevelArea(const std::vector<int> &boxes, const std::vector<bool> &kept) const
    {
        QRectF united;
        qreal needed = 0;
        qreal widest = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const QRectF &rect = nodes[size_t(boxes[i])].rect;
            if (kept[i]) {
                united |= rect;
            }
            needed += (rect.width() + BoxLayout::kMargin) * (rect.height() + BoxLayout::kMargin);
            widest = std::max(widest, rect.width());
        }
        const qreal width = std::max({ united.width(), std::sqrt(needed), widest });
        const QPointF topLeft = united.isValid() ? united.topLeft() : QPointF(0, 0);
        return QRectF(topLeft.x(), topLeft.y(), width, united.isValid() ? united.height() : 0);
    }

    void layOut()
    {
        for (size_t i = nodes.size(); i-- > 0;) {
            Node &node = nodes[i];
            node.touched = node.touched || !node.shown;
            node.rect = node.stored;
            if (node.touched && node.parent >= 0) {
                nodes[size_t(node.parent)].touched = true;
            }
        }
        for (const int index : topLevel) {
            if (nodes[size_t(index)].touched) {
                layOutContent(index);
            }
        }
        placeAmong(topLevel, -1);
    }
};

BoxLayout::BoxLayout()
    : d(std::make_unique<BoxLayoutPrivate>())
{
}

BoxLayout::~BoxLayout() = default;

int BoxLayout::add(int parent, const QRectF &stored)
{
    return d->add(parent, stored, false);
}

int BoxLayout::addShown(int parent, const QRectF &shown)
{
    return d->add(parent, shown, true);
}

void BoxLayout::layOut()
{
    d->layOut();
}

QRectF BoxLayout::rect(int box) const
{
    return box >= 0 && box < int(d->nodes.size()) ? d->nodes[size_t(box)].rect : QRectF();
}

int BoxLayout::count() const
{
    return int(d->nodes.size());
}

} // namespace geom
} // namespace topohelp
