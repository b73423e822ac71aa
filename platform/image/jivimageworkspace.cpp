#include "platform/image/jivimageworkspace.h"
#include <algorithm>
#include <cstring>
#include <numeric>

namespace JivImage {

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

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
