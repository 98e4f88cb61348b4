#pragma once

#include "geometry/routinghelpers_p.h"

#include <QPointF>

#include <array>
#include <cstddef>

// Keys the route search files its partial routes and elbows under: points bit for bit.
namespace topohelp {
namespace geom {
namespace detail {

inline size_t hashBits(const quint64 *bits, size_t count, quint64 seed)
{
    quint64 hash = 0x9e3779b97f4a7c15ull ^ seed;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ bits[i]) * 0x100000001b3ull;
    }
    return size_t(hash ^ (hash >> 29));
}

// Two points bit for bit.
struct PointPair {
    std::array<quint64, 4> bits;

    bool operator==(const PointPair &other) const
    {
        // Spelt out: the library's array comparison calls memcmp.
        return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2]
                && bits[3] == other.bits[3];
    }
};

struct PointPairHash {
    size_t operator()(const PointPair &key) const { return hashBits(key.bits.data(), key.bits.size(), 0); }
};

// The points of an elbow bit for bit.
struct ElbowPoints {
    std::array<quint64, 8> bits;
    int size;

    bool operator==(const ElbowPoints &other) const { return size == other.size && bits == other.bits; }
};

struct ElbowPointsHash {
    size_t operator()(const ElbowPoints &key) const
    {
        return hashBits(key.bits.data(), key.bits.size(), quint64(key.size));
    }
};

// Up to four points.
inline ElbowPoints elbowPointsKey(const QPointF *points, int size)
{
    ElbowPoints key {};
    for (int i = 0; i < size; ++i) {
        key.bits[size_t(2 * i)] = bitsOf(points[i].x());
        key.bits[size_t(2 * i + 1)] = bitsOf(points[i].y());
    }
    key.size = size;
    return key;
}

inline PointPair segmentKey(const QPointF &from, const QPointF &to)
{
    return { { bitsOf(from.x()), bitsOf(from.y()), bitsOf(to.x()), bitsOf(to.y()) } };
}

// Where a partial route ends and from which side along an axis it gets there; any other last
// segment is taken whole. Routes that arrive alike lead to the same detours around the
// obstacle that blocks their elbow to the end stub, when it is the same obstacle; the elbow
// itself can differ in its rounding with where the last segment starts.
inline PointPair arrivalKey(const QPointF &from, const QPointF &to)
{
    constexpr quint64 kAlongAxis = ~quint64(0);
    quint64 side = 4;
    if (from.y() == to.y() && from.x() != to.x()) {
        side = from.x() < to.x() ? 0 : 1;
    } else if (from.x() == to.x() && from.y() != to.y()) {
        side = from.y() < to.y() ? 2 : 3;
    }
    if (side == 4) {
        return segmentKey(from, to);
    }
    return { { bitsOf(to.x()), bitsOf(to.y()), side, kAlongAxis } };
}

} // namespace detail
} // namespace geom
} // namespace topohelp
