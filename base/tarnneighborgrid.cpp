#include "base/tarnneighborgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <numeric>
#include <vector>

namespace {

// Connected sets of indices, with path halving and union by size.
class DisjointSets
{
public:
    explicit DisjointSets(int count) : _parent(size_t(count)), _size(size_t(count), 1)
    {
        std::iota(_parent.begin(), _parent.end(), 0);
    }

    int find(int i)
    {
        while (_parent[size_t(i)] != i) {
            _parent[size_t(i)] = _parent[size_t(_parent[size_t(i)])];
            i = _parent[size_t(i)];
        }
        return i;
    }

    // Joins the sets of a and b; false when they were one set already.
    bool unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return false;
        if (_size[size_t(a)] < _size[size_t(b)])
            std::swap(a, b);
        _parent[size_t(b)] = a;
        _size[size_t(a)] += _size[size_t(b)];
        return true;
    }

private:
    std::vector<int> _parent;
    std::vector<int> _size;
};

// Rectangles are held this far apart (in cells) at most; beyond, they are tested with all.
constexpr qint64 maxCellsPerRectangle = 4096;
// Cells along one axis are counted in 32 bits; coordinates beyond share the border cell,
// which only adds candidates.
constexpr double cellLimit = 2147483647.0;

qint64 cellOf(double value, double cellSize)
{
    const double cell = std::floor(value / cellSize);
    return qint64(std::clamp(cell, -cellLimit, cellLimit));
}

quint64 cellKey(qint64 column, qint64 row)
{
    return (quint64(quint32(qint32(column))) << 32) | quint64(quint32(qint32(row)));
}

bool isFinite(const JivRectangle<double>& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height)
           && std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height);
}

// The ranges of the sorted (cell, rectangle) entries by cell: an open-addressing table.
class CellTable
{
public:
    using Range = std::pair<size_t, size_t>;

    explicit CellTable(const std::vector<std::pair<quint64, int>>& entries)
    {
        size_t capacity = 16;
        while (capacity < entries.size() * 2)
            capacity *= 2;
        _mask = capacity - 1;
        _slots.assign(capacity, Slot());
        for (size_t begin = 0; begin < entries.size();) {
            size_t end = begin + 1;
            while (end < entries.size() && entries[end].first == entries[begin].first)
                ++end;
            size_t slot = hash(entries[begin].first) & _mask;
            while (_slots[slot].end != 0)
                slot = (slot + 1) & _mask;
            _slots[slot] = {entries[begin].first, begin, end};
            begin = end;
        }
    }

    Range find(quint64 key) const
    {
        for (size_t slot = hash(key) & _mask; _slots[slot].end != 0; slot = (slot + 1) & _mask)
            if (_slots[slot].key == key)
                return {_slots[slot].begin, _slots[slot].end};
        return {0, 0};
    }

private:
    struct Slot
    {
        quint64 key = 0;
        size_t begin = 0;
        size_t end = 0; // 0: empty (a used slot ends after its first entry)
    };
    static size_t hash(quint64 key) { return size_t((key * 0x9e3779b97f4a7c15ull) >> 17); }

    std::vector<Slot> _slots;
    size_t _mask = 0;
};

struct CellRange
{
    qint64 column0, column1, row0, row1;
    qint64 count() const { return (column1 - column0 + 1) * (row1 - row0 + 1); }
};

CellRange cellRange(const JivRectangle<double>& r, double grow, double cellSize)
{
    return {cellOf(r.x - grow, cellSize), cellOf(r.x + r.width + grow, cellSize), cellOf(r.y - grow, cellSize),
            cellOf(r.y + r.height + grow, cellSize)};
}

void testPair(int i, int j, const QList<JivRectangle<double>>& rectangles, double squaredDistance, DisjointSets& sets,
              QList<QPair<int, int>>& pairs)
{
    const int first = std::min(i, j);
    const int second = std::max(i, j);
    if (sets.find(first) == sets.find(second))
        return;
    if (TarnNeighborGrid::areNeighbors(rectangles.at(first), rectangles.at(second), squaredDistance)) {
        sets.unite(first, second);
        pairs.append(qMakePair(first, second));
    }
}

} // namespace

QList<QPair<int, int>> TarnNeighborGrid::neighborPairs(const QList<JivRectangle<double>>& rectangles,
                                                       double squaredDistance)
{
    QList<QPair<int, int>> pairs;
    const int count = int(rectangles.size());
    // A distance that compares false with everything, or a negative square, joins nothing.
    if (count < 2 || !(squaredDistance >= 0.0))
        return pairs;
    DisjointSets sets(count);

    const double reach = std::sqrt(squaredDistance);
    if (!std::isfinite(reach)) {
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                testPair(i, j, rectangles, squaredDistance, sets, pairs);
        return pairs;
    }

    // The median extent and the span of the rectangles set the cell size below.
    std::vector<double> extents;
    extents.reserve(size_t(count));
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    double largestMagnitude = 0.0;
    for (const JivRectangle<double>& r : rectangles) {
        if (!isFinite(r) || r.width < 0.0 || r.height < 0.0)
            continue;
        extents.push_back(std::max(r.width, r.height));
        lowest = std::min({lowest, r.x, r.y});
        highest = std::max({highest, r.x + r.width, r.y + r.height});
        largestMagnitude = std::max({largestMagnitude, std::abs(r.x), std::abs(r.y), std::abs(r.x + r.width),
                                     std::abs(r.y + r.height)});
    }
    // A typical rectangle grown by the reach on both sides fits one cell, so its query
    // spans two cells per axis at most.
    double cellSize = 2.0 * reach;
    if (!extents.empty()) {
        auto middle = extents.begin() + std::ptrdiff_t(extents.size() / 2);
        std::nth_element(extents.begin(), middle, extents.end());
        cellSize += *middle;
        if (highest > lowest)
            cellSize = std::max(cellSize, (highest - lowest) / 1.0e6);
    }
    if (!(cellSize > 0.0) || !std::isfinite(cellSize))
        cellSize = 1.0;
    // The query grows by a little more than the reach, so that rounding in the gap
    // arithmetic never hides a neighbour that lies exactly at the distance.
    const double grow = reach + 1.0e-9 * (reach + largestMagnitude) + 1.0e-12;

    // The grid: (cell, rectangle) entries sorted by cell, so that a cell's rectangles are
    // one range of the array (ascending indices within it).
    std::vector<int> wild;
    std::vector<char> inGrid(size_t(count), 0);
    std::vector<std::pair<quint64, int>> entries;
    entries.reserve(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        const JivRectangle<double>& r = rectangles.at(i);
        if (!isFinite(r) || r.width < 0.0 || r.height < 0.0 || cellRange(r, grow, cellSize).count() > maxCellsPerRectangle) {
            wild.push_back(i);
            continue;
        }
        inGrid[size_t(i)] = 1;
        const CellRange own = cellRange(r, 0.0, cellSize);
        for (qint64 row = own.row0; row <= own.row1; ++row)
            for (qint64 column = own.column0; column <= own.column1; ++column)
                entries.emplace_back(cellKey(column, row), i);
    }
    std::sort(entries.begin(), entries.end());
    const CellTable table(entries);

    // Candidates are met once per querying rectangle (the stamp), later indices only.
    std::vector<int> stamp(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        if (!inGrid[size_t(i)])
            continue;
        const CellRange query = cellRange(rectangles.at(i), grow, cellSize);
        for (qint64 row = query.row0; row <= query.row1; ++row) {
            for (qint64 column = query.column0; column <= query.column1; ++column) {
                const quint64 key = cellKey(column, row);
                const CellTable::Range range = table.find(key);
                for (size_t e = range.first; e < range.second; ++e) {
                    const int j = entries[e].second;
                    if (j <= i || stamp[size_t(j)] == i)
                        continue;
                    stamp[size_t(j)] = i;
                    testPair(i, j, rectangles, squaredDistance, sets, pairs);
                }
            }
        }
    }
    for (int w : wild)
        for (int j = 0; j < count; ++j)
            if (j != w)
                testPair(w, j, rectangles, squaredDistance, sets, pairs);
    return pairs;
}
