#include "platform/image/jivimageworkspace.h"
#include <algorithm>
#include <cstring>
#include <numeric>

namespace JivImage {

namespace {

// Calls visit(vector) for every buffer of the band.
template<class Band, class Visit>
void forEachBuffer(Band& b, Visit&& visit)
{
    visit(b.strip32), visit(b.strip64), visit(b.countStrip), visit(b.prefix32), visit(b.prefix64);
    visit(b.countPrefix), visit(b.low16), visit(b.high16), visit(b.low64), visit(b.high64), visit(b.low8);
    visit(b.high8), visit(b.partial32), visit(b.partial64), visit(b.partialCount), visit(b.scratchRow);
    visit(b.components), visit(b.stack);
}

template<class V>
qint64 heldOf(const V& v)
{
    return qint64(v.capacity() * sizeof(typename V::value_type));
}

template<class V>
qint64 usedOf(const V& v)
{
    return qint64(v.size() * sizeof(typename V::value_type));
}

} // namespace

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

template<class Self, class Visit>
void Workspace::forEachOwnBuffer(Self& self, Visit&& visit)
{
    visit(self._markedRows), visit(self._components), visit(self._parents), visit(self._labels);
    visit(self._bandOffsets), visit(self._ranking), visit(self._selection);
}

qint64 Workspace::heldBytes() const
{
    qint64 held = qint64(_store.rows()) * _store.columns();
    forEachOwnBuffer(*this, [&held](const auto& v) { held += heldOf(v); });
    for (const auto& band : _bands) {
        forEachBuffer(*band, [&held](const auto& v) { held += heldOf(v); });
        held += band->runs.heldBytes();
    }
    return held;
}

void Workspace::settle()
{
    qint64 used = qint64(_marks.rows()) * _marks.columns();
    forEachOwnBuffer(*this, [&used](const auto& v) { used += usedOf(v); });
    for (const auto& band : _bands) {
        forEachBuffer(*band, [&used](const auto& v) { used += usedOf(v); });
        used += band->runs.usedBytes();
    }
    _recentPeak = std::max(_recentPeak, used);
    if (++_framesSettled < settleInterval)
        return;
    if (heldBytes() > 2 * _recentPeak + settleSlackBytes) {
        forEachOwnBuffer(*this, [](auto& v) { v.shrink_to_fit(); });
        for (const auto& band : _bands) {
            forEachBuffer(*band, [](auto& v) { v.shrink_to_fit(); });
            band->runs.shrinkToFit();
        }
        // Views of the last marks (defect masks) keep their memory; the next frame makes a
        // store of its own size.
        _marks = JivMatrix<uchar>();
        _store = JivMatrix<uchar>();
        _markedRows.clear();
        _markedRows.shrink_to_fit();
    }
    _recentPeak = 0;
    _framesSettled = 0;
}

void Workspace::ensureBands(int count)
{
    while (int(_bands.size()) < count) {
        _bands.push_back(std::make_unique<BandWorkspace>());
        _bandPointers.push_back(_bands.back().get());
    }
}

JivMatrix<uchar>& Workspace::prepareMarks(int rows, int columns)
{
    // Drop our own view first: then a shared store means someone still holds marks.
    _marks = JivMatrix<uchar>();
    if (rows == 0 || columns == 0) {
        _marks = JivMatrix<uchar>(rows, columns);
        return _marks;
    }
    if (_store.isShared() || _store.rows() < rows || _store.columns() < columns) {
        const int storeRows = std::max(rows, _store.rows());
        const int storeColumns = std::max(columns, _store.columns());
        const bool whole = rows == storeRows && columns == storeColumns;
        _store = JivMatrix<uchar>();
        _store = whole ? JivMatrix<uchar>(storeRows, storeColumns, Jiv::Uninitialized)
                       : JivMatrix<uchar>(storeRows, storeColumns);
        _marksClean = !whole;
    } else if (rows == _store.rows() && columns == _store.columns() && 2 * _markedRows.size() > size_t(rows)) {
        // Clearing the marked rows would cost more than writing the frame whole.
        _marksClean = false;
    } else {
        uchar* const data = _store.data();
        for (const int r : _markedRows)
            std::memset(data + r * _store.stride(), 0, size_t(_store.columns()));
        _marksClean = true;
    }
    // Until the kernels name the rows they wrote, every row of the frame counts as
    // written (a frame that ends in an exception is cleared whole next time).
    _markedRows.resize(size_t(rows));
    std::iota(_markedRows.begin(), _markedRows.end(), 0);
    _marks = _store.createReference(0, 0, rows, columns);
    return _marks;
}

} // namespace JivImage
