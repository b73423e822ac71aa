/*
 * Manages matrix storage as plain bytes, knowing only the size of an element. A handle describes
 * rows, columns and stride over a reference-counted block; copies and views share that block, and
 * detach() gives a handle contents of its own. Sizes pass through checkedBytes() before memory is
 * allocated, and reallocate() is where existing contents move to a new block for detaching,
 * resizing, reserving and inserting. The reference flag marks views, which must not grow in place
 * because the bytes after them may belong to another handle.
 */
#include "platform/core/jivtypelessmatrix.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

void JivTypelessMatrix::throwSizeMismatch()
{
    throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());
}

// Returns rows * columns * elementSize, or throws if a dimension is negative or above the 32-bit
// maximum, or a product overflows 64 bits. For 3 rows of 5 four-byte elements rowBytes is 20 and
// the result 60. Zero rows or columns are valid and give 0.
qint64 JivTypelessMatrix::checkedBytes(qint64 rows, qint64 columns, qint64 elementSize)
{
    qint64 rowBytes = 0;
    qint64 bytes = 0;
    if (rows < 0 || columns < 0 || elementSize <= 0 || rows > std::numeric_limits<qint32>::max()
        || columns > std::numeric_limits<qint32>::max()
        || __builtin_mul_overflow(columns, elementSize, &rowBytes)
        || __builtin_mul_overflow(rows, rowBytes, &bytes))
        throwSizeMismatch();
    return bytes;
}

JivTypelessMatrix::JivTypelessMatrix(int rows, int columns, int elementSize, bool zero)
{
    const qint64 bytes = checkedBytes(rows, columns, elementSize);
    _d.rows = rows;
    _d.columns = columns;
    _d.elementSize = elementSize;
    _d.stride = qint64(columns) * elementSize;
    _d.allocatedRows = rows;
    // A matrix with a zero dimension keeps its shape but has no block, so code that uses the block
    // has to test for null.
    if (bytes > 0) {
        _d.block = JivMatrixBlock::create(bytes, zero);
        _d.data = _d.block->data();
    }
}

JivTypelessMatrix::JivTypelessMatrix(const JivTypelessMatrix& other) noexcept : _d(other._d)
{
    if (_d.block)
        _d.block->ref();
}

// Takes over the reference without touching the count. The source keeps its element size, so it
// remains a usable empty matrix.
JivTypelessMatrix::JivTypelessMatrix(JivTypelessMatrix&& other) noexcept : _d(other._d)
{
    other._d.block = nullptr;
    other._d.data = nullptr;
    other._d.rows = other._d.columns = other._d.allocatedRows = 0;
    other._d.stride = 0;
    other._d.reference = false;
}

JivTypelessMatrix& JivTypelessMatrix::operator=(const JivTypelessMatrix& other) noexcept
{
    if (this != &other) {
        if (other._d.block)
            other._d.block->ref();
        releaseBlock();
        _d = other._d;
    }
    return *this;
}

JivTypelessMatrix& JivTypelessMatrix::operator=(JivTypelessMatrix&& other) noexcept
{
    if (this != &other) {
        releaseBlock();
        _d = other._d;
        other._d.block = nullptr;
        other._d.data = nullptr;
        other._d.rows = other._d.columns = other._d.allocatedRows = 0;
        other._d.stride = 0;
        other._d.reference = false;
    }
    return *this;
}

JivTypelessMatrix::~JivTypelessMatrix()
{
    releaseBlock();
}

// Clears only the block pointer. The caller must replace data and the shape as well, since data
// may now point into freed memory.
void JivTypelessMatrix::releaseBlock() noexcept
{
    if (_d.block)
        _d.block->release();
    _d.block = nullptr;
}

JivTypelessMatrix JivTypelessMatrix::wrap(const QImage& image, int elementSize, int columns)
{
    JivTypelessMatrix m;
    m._d.elementSize = elementSize;
    if (image.isNull() || elementSize <= 0)
        return m;
    const qint64 stride = image.bytesPerLine();
    // A negative column count takes as many elements as fit in a line, padding included: with 8
    // bytes per line and one-byte elements it gives 8 columns even if the image is 5 wide.
    if (columns < 0)
        columns = int(stride / elementSize);
    if (qint64(columns) * elementSize > stride)
        throwSizeMismatch();
    m._d.block = JivMatrixBlock::wrap(image);
    m._d.data = m._d.block->data();
    m._d.rows = image.height();
    m._d.columns = columns;
    m._d.stride = stride;
    m._d.allocatedRows = image.height();
    return m;
}

// Lays count matrices of one shape end to end in a single allocation, so that joinRows() can view
// neighbours as one. Three matrices of 2 x 4 bytes take 24 bytes and start at offsets 0, 8 and 16.
// The elements are not zeroed.
std::vector<JivTypelessMatrix> JivTypelessMatrix::backToBack(int count, int rows, int columns, int elementSize)
{
    const qint64 bytes = checkedBytes(rows, columns, elementSize);
    qint64 total = 0;
    if (count < 0 || __builtin_mul_overflow(bytes, qint64(count), &total))
        throwSizeMismatch();
    std::vector<JivTypelessMatrix> slices(static_cast<std::size_t>(count));
    if (total == 0) {
        for (JivTypelessMatrix& m : slices) {
            m._d.rows = rows;
            m._d.columns = columns;
            m._d.elementSize = elementSize;
            m._d.stride = qint64(columns) * elementSize;
        }
        return slices;
    }
    // The slices hold the owner; the owner's own count goes with this function.
    JivMatrixBlock* owner = JivMatrixBlock::create(total, false);
    for (int i = 0; i < count; ++i) {
        JivMatrixData& d = slices[std::size_t(i)]._d;
        d.block = JivMatrixBlock::slice(owner, qint64(i) * bytes, bytes);
        d.data = d.block->data();
        d.rows = rows;
        d.columns = columns;
        d.elementSize = elementSize;
        d.stride = qint64(columns) * elementSize;
        d.allocatedRows = rows;
    }
    owner->release();
    return slices;
}

// Views two matrices as one without copying, provided that bottom starts exactly where top ends: 2
// rows with stride 8 require bottom's data 16 bytes after top's. If they do not fit together, the
// result is an empty matrix and not an exception, so the caller must test it.
JivTypelessMatrix JivTypelessMatrix::joinRows(const JivTypelessMatrix& top, const JivTypelessMatrix& bottom)
{
    JivTypelessMatrix joined;
    joined._d.elementSize = top._d.elementSize;
    const JivMatrixData& a = top._d;
    const JivMatrixData& b = bottom._d;
    if (!a.block || !b.block || a.rows == 0 || b.rows == 0 || a.columns != b.columns || a.elementSize != b.elementSize
        || a.stride != b.stride || a.stride < top.rowBytes() || qint64(a.rows) + b.rows > std::numeric_limits<qint32>::max()
        || a.data + a.rows * a.stride != b.data)
        return joined;

    if (a.block == b.block) {
        // Both lie inside the one block, and so does everything between them.
        a.block->ref();
        joined._d.block = a.block;
    } else {
        // Neighbouring slices: a span over the two, so that the view holds each of them.
        joined._d.block = JivMatrixBlock::span(a.block, b.block);
        // No span could be made over the two blocks; joined is still empty at this point.
        if (!joined._d.block)
            return joined;
    }
    joined._d.data = a.data;
    joined._d.rows = a.rows + b.rows;
    joined._d.columns = a.columns;
    joined._d.stride = a.stride;
    joined._d.allocatedRows = joined._d.rows;
    joined._d.reference = true;
    return joined;
}

// A handle that is not a reference must have a block here, because it is used without a null test.
void JivTypelessMatrix::detachSlow()
{
    if (!_d.reference && !_d.block->isShared() && _d.block->makeWritable())
        return;
    detach();
}

void JivTypelessMatrix::detach()
{
    if (!_d.block) {
        _d.reference = false;
        return;
    }
    if (!_d.reference && !_d.block->isShared() && _d.block->makeWritable())
        return;
    // An owner keeps its reserved rows in the copy (10 rows with room for 16 stay so); a view
    // copies just the rows it shows.
    const int capacity = _d.reference ? _d.rows : std::max(_d.rows, _d.allocatedRows);
    reallocate(_d.rows, _d.columns, capacity, _d.rows, _d.columns);
}

// Moves the top left copyRows x copyColumns elements into a new packed block; the zeroed rest
// becomes the new rows, columns and spare capacity. The copied part must fit both the old and the
// new shape. The old block is released only after the copy, since _d.data points into it, and a
// size error thrown earlier leaves the matrix unchanged.
void JivTypelessMatrix::reallocate(int rows, int columns, int capacityRows, int copyRows, int copyColumns)
{
    const qint64 stride = qint64(columns) * _d.elementSize;
    const qint64 bytes = checkedBytes(capacityRows, columns, _d.elementSize);
    JivMatrixBlock* block = bytes > 0 ? JivMatrixBlock::create(bytes, true) : nullptr;
    if (block) {
        const qint64 copyBytes = qint64(copyColumns) * _d.elementSize;
        for (int r = 0; r < copyRows; ++r)
            std::memcpy(block->data() + r * stride, _d.data + r * _d.stride, std::size_t(copyBytes));
    }
    releaseBlock();
    _d.block = block;
    _d.data = block ? block->data() : nullptr;
    _d.rows = rows;
    _d.columns = columns;
    _d.stride = stride;
    _d.allocatedRows = capacityRows;
    _d.reference = false;
}

// Returns a view that shares this block. A negative r or c counts from the end, and a negative h
// or w reaches to the end less the rows or columns beyond -1. With 10 rows, r = -4 and h = -1 give
// row 6 and height -1 + 1 + 10 - 6 = 4; r = 2 and h = -2 give height 7, leaving out the last row.
JivTypelessMatrix JivTypelessMatrix::createReference(int r, int c, int h, int w) const
{
    // 64-bit throughout: the negative rules add sizes that may not fit an int.
    qint64 row = r, column = c, height = h, width = w;
    if (row < 0)
        row += _d.rows;
    if (column < 0)
        column += _d.columns;
    // Needs the row already resolved, so the start is worked out before the size.
    if (height < 0)
        height += 1 + qint64(_d.rows) - row;
    if (width < 0)
        width += 1 + qint64(_d.columns) - column;
    if (row < 0 || column < 0 || height < 0 || width < 0 || row + height > _d.rows || column + width > _d.columns)
        throwSizeMismatch();

    JivTypelessMatrix view(*this);
    view._d.rows = int(height);
    view._d.columns = int(width);
    // No spare rows: what lies below the view belongs to the matrix it was taken from.
    view._d.allocatedRows = int(height);
    view._d.reference = true;
    if (view._d.data)
        view._d.data += row * _d.stride + column * _d.elementSize;
    return view;
}

void JivTypelessMatrix::checkSameShape(const JivTypelessMatrix& other, int elementSize) const
{
    if (other._d.rows != _d.rows || other._d.columns != _d.columns || other._d.elementSize != elementSize)
        throwSizeMismatch();
}

void JivTypelessMatrix::copyBlock(const JivTypelessMatrix& source)
{
    checkSameShape(source, _d.elementSize);
    if (isEmpty())
        return;
    // Hold the source's block: detaching may release the last other reference to it.
    const JivTypelessMatrix keep(source);
    detachForWrite();
    const std::size_t n = std::size_t(rowBytes());
    // Compared after the detach, which may have moved _d.data. Equal pointers and strides mean the
    // same elements.
    if (_d.data == keep._d.data && _d.stride == keep._d.stride)
        return;
    // Without padding one move covers all rows. Otherwise the bytes between rows may be columns of
    // a wider matrix, so the loops below leave them alone.
    if (_d.stride == keep._d.stride && qint64(n) == _d.stride) {
        std::memmove(_d.data, keep._d.data, n * std::size_t(_d.rows));
        return;
    }
    // Overlapping views of one block: copy in the direction that does not overwrite
    // rows not yet read.
    if (_d.data > keep._d.data) {
        for (int r = _d.rows - 1; r >= 0; --r)
            std::memmove(_d.data + r * _d.stride, keep._d.data + r * keep._d.stride, n);
    } else {
        for (int r = 0; r < _d.rows; ++r)
            std::memmove(_d.data + r * _d.stride, keep._d.data + r * keep._d.stride, n);
    }
}

void JivTypelessMatrix::orBlock(const JivTypelessMatrix& source)
{
    checkSameShape(source, _d.elementSize);
    if (isEmpty())
        return;
    const JivTypelessMatrix keep(source);
    detachForWrite();
    const qint64 n = rowBytes();
    for (int r = 0; r < _d.rows; ++r) {
        uchar* out = _d.data + r * _d.stride;
        const uchar* in = keep._d.data + r * keep._d.stride;
        for (qint64 i = 0; i < n; ++i)
            out[i] |= in[i];
    }
}

// Takes one mask byte per element and ANDs it into every byte of that element: 255 keeps a
// four-byte element, 0 clears it, and 15 keeps the low four bits of each of its bytes.
void JivTypelessMatrix::andMask(const JivTypelessMatrix& mask)
{
    checkSameShape(mask, 1);
    if (isEmpty())
        return;
    const JivTypelessMatrix keep(mask);
    detachForWrite();
    const int size = _d.elementSize;
    for (int r = 0; r < _d.rows; ++r) {
        uchar* out = _d.data + r * _d.stride;
        const uchar* m = keep._d.data + r * keep._d.stride;
        if (size == 1) {
            for (int c = 0; c < _d.columns; ++c)
                out[c] &= m[c];
        } else {
            for (int c = 0; c < _d.columns; ++c)
                for (int b = 0; b < size; ++b)
                    out[qint64(c) * size + b] &= m[c];
        }
    }
}

// Sets bytes, not elements: value 1 turns a four-byte integer into 0x01010101.
void JivTypelessMatrix::fillBytes(uchar value)
{
    if (isEmpty())
        return;
    detachForWrite();
    const std::size_t n = std::size_t(rowBytes());
    for (int r = 0; r < _d.rows; ++r)
        std::memset(_d.data + r * _d.stride, value, n);
}

// Keeps the top left part that fits the new shape and zeroes what is added.
void JivTypelessMatrix::resize(int rows, int columns)
{
    checkedBytes(rows, columns, _d.elementSize);
    if (rows == _d.rows && columns == _d.columns)
        return;
    const bool ownsAlone = _d.block && !_d.reference && !_d.block->isShared() && !_d.block->isExternal();
    // Spare rows may still hold bytes from an earlier shrink or removeRow(), so growth clears
    // them: 4 rows cut to 2 and then grown to 3 clear row 2.
    if (ownsAlone && columns == _d.columns && rows <= _d.allocatedRows) {
        // Same width within the capacity: grow or shrink in place.
        if (rows > _d.rows)
            std::memset(_d.data + _d.rows * _d.stride, 0, std::size_t((rows - _d.rows) * _d.stride));
        _d.rows = rows;
        return;
    }
    const int capacity = columns == _d.columns ? std::max(rows, ownsAlone ? _d.allocatedRows : 0) : rows;
    // Allocates exactly the rows asked for; only insertRowBytes() adds slack for further growth.
    reallocate(rows, columns, capacity, std::min(rows, _d.rows), std::min(columns, _d.columns));
}

// Changes the capacity, not the number of rows. A matrix with columns that is a view, shared or
// external gets its own block even if its capacity would do.
void JivTypelessMatrix::reserve(int rows)
{
    checkedBytes(rows, _d.columns, _d.elementSize);
    const bool ownsAlone = !_d.block || (!_d.reference && !_d.block->isShared() && !_d.block->isExternal());
    if (rows <= _d.allocatedRows && ownsAlone)
        return;
    if (_d.columns == 0) {
        _d.allocatedRows = std::max(rows, _d.allocatedRows);
        return;
    }
    reallocate(_d.rows, _d.columns, std::max(rows, _d.rows), _d.rows, _d.columns);
}

// Inserts before index, where index == rows appends, and null values give a zero row. values must
// point outside this matrix, because its rows are moved, and its old block perhaps released,
// before values is read.
void JivTypelessMatrix::insertRowBytes(int index, const void* values, int columns)
{
    if (index < 0 || index > _d.rows)
        throwSizeMismatch();
    if (_d.rows == 0 && _d.columns == 0 && columns > 0) {
        // An empty matrix takes the width of its first row.
        checkedBytes(1, columns, _d.elementSize);
        _d.columns = columns;
        _d.stride = qint64(columns) * _d.elementSize;
        // Capacity 0 makes the matrix count as full below, so a block of the new width is
        // allocated.
        _d.allocatedRows = 0;
        releaseBlock();
        _d.data = nullptr;
        _d.reference = false;
    } else if (columns != _d.columns) {
        throwSizeMismatch();
    }
    if (_d.rows == std::numeric_limits<qint32>::max())
        throwSizeMismatch();

    const bool ownsAlone = _d.block && !_d.reference && !_d.block->isShared() && !_d.block->isExternal();
    const bool full = _d.rows >= _d.allocatedRows;
    // A full matrix of 10 rows gets room for 10 * 3 / 2 + 1 = 16, so after this insertion five
    // more fit without another allocation.
    if (!ownsAlone || full) {
        // Grow geometrically so that appending N rows costs O(N) copies.
        qint64 capacity = full ? std::max<qint64>(qint64(_d.rows) + 1, qint64(_d.rows) * 3 / 2 + 1) : _d.allocatedRows;
        capacity = std::min<qint64>(capacity, std::numeric_limits<qint32>::max());
        reallocate(_d.rows, _d.columns, int(capacity), _d.rows, _d.columns);
    }
    // Rows without columns have no bytes to move; only the count changes.
    if (_d.stride == 0) {
        ++_d.rows;
        return;
    }
    uchar* at = _d.data + index * _d.stride;
    // The capacity check above guarantees room for one more row. Inserting at 1 in a matrix of 3
    // rows moves rows 1 and 2 to 2 and 3; the ranges overlap, hence memmove.
    std::memmove(at + _d.stride, at, std::size_t((_d.rows - index) * _d.stride));
    if (values)
        std::memcpy(at, values, std::size_t(rowBytes()));
    else
        std::memset(at, 0, std::size_t(rowBytes()));
    ++_d.rows;
}

void JivTypelessMatrix::appendRowBytes(const void* values, int columns)
{
    insertRowBytes(_d.rows, values, columns);
}

void JivTypelessMatrix::removeRow(int index)
{
    if (index < 0 || index >= _d.rows)
        throwSizeMismatch();
    // The rows are shifted in place, which other holders of the block must not see.
    if (_d.reference || (_d.block && (_d.block->isShared() || _d.block->isExternal())))
        detach();
    if (_d.data && _d.stride > 0) {
        uchar* at = _d.data + index * _d.stride;
        std::memmove(at, at + _d.stride, std::size_t((_d.rows - index - 1) * _d.stride));
    }
    // The capacity stays, so a later insertion can use the freed row.
    --_d.rows;
}

void JivTypelessMatrix::clear()
{
    // The element size is saved because the reset below would lose it, and later rows need it.
    const int elementSize = _d.elementSize;
    releaseBlock();
    _d = JivMatrixData();
    _d.elementSize = elementSize;
}

bool JivTypelessMatrix::equals(const JivTypelessMatrix& other) const noexcept
{
    if (_d.rows != other._d.rows || _d.columns != other._d.columns || _d.elementSize != other._d.elementSize)
        return false;
    const std::size_t n = std::size_t(rowBytes());
    if (n == 0)
        return true; // no elements (and possibly no memory)
    for (int r = 0; r < _d.rows; ++r)
        if (std::memcmp(_d.data + r * _d.stride, other._d.data + r * other._d.stride, n) != 0)
            return false;
    return true;
}
