#include "platform/image/jivimageworkspace.h"
#include <algorithm>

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
        _store = JivMatrix<uchar>();
        _store = JivMatrix<uchar>(storeRows, storeColumns, Jiv::Uninitialized);
    }
    _marks = _store.createReference(0, 0, rows, columns);
    return _marks;
}

} // namespace JivImage
