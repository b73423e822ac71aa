/*
 * JivTypelessMatrix: the element-type-free half of JivMatrix<T>.
 *
 * Concept: rows x columns elements of elementSize() bytes. Row r starts stride() bytes
 * after row r - 1; within a row the elements are packed. A matrix made here is
 * contiguous (stride = columns x elementSize); a view or a wrapped QImage may have a
 * larger stride. The elements live in a JivMatrixBlock that is shared: copying a matrix
 * copies no element.
 *
 * Sharing and writing (copy-on-write):
 *  - A matrix made by a constructor, a copy of it, resize() and friends "own" their
 *    block. Before any write an owner that shares its block with anyone else (a copy or
 *    a view) copies its elements to a block of its own: a write to an owner never
 *    changes another matrix, and never changes a view someone holds.
 *  - createReference() gives a view: a matrix over a sub-rectangle of the same block.
 *    A view writes into the shared block, so the writes show in the matrix it was cut
 *    from, for as long as that matrix has not detached. Cut views for writing from a
 *    matrix you own alone (call detach() first when it may be shared); a view cut from a
 *    shared matrix writes into what every sharer sees. Copies of a view are views.
 *  - A view keeps the block alive: it stays valid after its parent is destroyed or
 *    detached, and it then keeps the elements it had.
 *  - A block that is a QImage's buffer (wrap()) is written in place only by a sole owner
 *    whose QImage is not shared; otherwise any write copies first, views included.
 *
 * Sizes: rows and columns are ints >= 0; every byte count is computed in 64 bits and
 * checked for overflow. Rectangles are checked against the matrix. Violations throw
 * JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), "").
 *
 * Thread safety: like a Qt implicitly shared class. Distinct matrices (also copies and
 * views of one another) may be used in different threads, except that writing through a
 * view while another thread reads the same block is a race the caller must avoid; one
 * matrix object must not be written from two threads.
 */
#ifndef JIVTYPELESSMATRIX_H
#define JIVTYPELESSMATRIX_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivmatrixdata.h"
#include "platform/core/jivmatrixblock.h"
#include <QImage>
#include <vector>

class JIVCORE_EXPORT JivTypelessMatrix
{
public:
    JivTypelessMatrix() noexcept = default;
    // rows x columns elements of elementSize bytes, zeroed unless zero is false.
    JivTypelessMatrix(int rows, int columns, int elementSize, bool zero = true);
    JivTypelessMatrix(const JivTypelessMatrix& other) noexcept;
    JivTypelessMatrix(JivTypelessMatrix&& other) noexcept;
    JivTypelessMatrix& operator=(const JivTypelessMatrix& other) noexcept;
    JivTypelessMatrix& operator=(JivTypelessMatrix&& other) noexcept;
    ~JivTypelessMatrix();

    // A matrix over image's buffer: rows = height, columns = bytesPerLine / elementSize
    // unless columns is given, stride = bytesPerLine. The matrix keeps the image alive.
    static JivTypelessMatrix wrap(const QImage& image, int elementSize, int columns = -1);
    // count matrices of rows x columns elements laid back to back in one block, the
    // elements not initialised. Each is a slice with a count of its own (isShared()
    // tells whether anybody else holds that one), and each but the last is followed in
    // memory by the next, so joinRows() puts neighbours together without a copy.
    static std::vector<JivTypelessMatrix> backToBack(int count, int rows, int columns, int elementSize);
    // The rows of top followed by the rows of bottom, as one view and without copying,
    // when bottom's elements lie right behind top's: views of one block, or neighbours
    // from backToBack() (the view then holds both). Both must have the same columns,
    // element size and stride, and rows of their own; otherwise the result is empty.
    static JivTypelessMatrix joinRows(const JivTypelessMatrix& top, const JivTypelessMatrix& bottom);

    int rows() const noexcept { return _d.rows; }
    int columns() const noexcept { return _d.columns; }
    qint64 stride() const noexcept { return _d.stride; }
    int elementSize() const noexcept { return _d.elementSize; }
    qint64 rowBytes() const noexcept { return qint64(_d.columns) * _d.elementSize; }
    bool isEmpty() const noexcept { return _d.rows == 0 || _d.columns == 0; }
    bool isReference() const noexcept { return _d.reference; }
    // True while another matrix or view shares the block.
    bool isShared() const noexcept { return _d.block && _d.block->isShared(); }
    // Row stride x allocated rows: the memory this matrix holds for its elements.
    qint64 bytesAllocated() const noexcept { return _d.stride * _d.allocatedRows; }
    const JivMatrixData& matrixData() const noexcept { return _d; }
    // True when both matrices look at the same block (views of one another, or copies).
    bool sharesBlockWith(const JivTypelessMatrix& other) const noexcept
    {
        return _d.block && _d.block == other._d.block;
    }

    // Element (0, 0) and row r, for reading; no detach.
    const uchar* constBytes() const noexcept { return _d.data; }
    const uchar* constRowBytes(int r) const noexcept
    {
        Q_ASSERT(r >= 0 && r <= _d.rows);
        return _d.data + r * _d.stride;
    }
    // For writing: detaches first when needed (see above).
    uchar* bytes()
    {
        detachForWrite();
        return _d.data;
    }
    uchar* rowBytes(int r)
    {
        Q_ASSERT(r >= 0 && r <= _d.rows);
        detachForWrite();
        return _d.data + r * _d.stride;
    }

    // Makes the matrix the sole holder of its elements (copying them when shared). A
    // view stops being a view.
    void detach();

    // A view of rows r .. r + h - 1 and columns c .. c + w - 1. Negative arguments, in
    // this order: r < 0 means r + rows; c < 0 means c + columns; h < 0 means
    // h + 1 + rows - r; w < 0 means w + 1 + columns - c. The rectangle must lie inside.
    JivTypelessMatrix createReference(int r, int c, int h, int w) const;

    // Copies source's elements into this matrix (typically a view); sizes must agree.
    void copyBlock(const JivTypelessMatrix& source);
    // Bitwise OR of source's elements into this matrix; sizes must agree.
    void orBlock(const JivTypelessMatrix& source);
    // Bitwise AND of every byte of every element with the 8-bit mask's element at the
    // same place; the mask has this matrix's rows and columns.
    void andMask(const JivTypelessMatrix& mask);
    // All bytes of every element set to value (0 gives zero elements of every type).
    void fillBytes(uchar value);

    // New size; elements inside both sizes keep their values, new ones are zero.
    void resize(int rows, int columns);
    // Room for rows rows of the current width without a further allocation.
    void reserve(int rows);
    // Adds one row at the end (an empty matrix without columns takes the row's width);
    // the row's bytes are copied from values (rowBytes() bytes), or zeroed when null.
    void appendRowBytes(const void* values, int columns);
    // Inserts one row before row index (0 <= index <= rows).
    void insertRowBytes(int index, const void* values, int columns);
    void removeRow(int index);
    void clear();

    // Element-wise equality of two matrices of equal size and element size (not the
    // same as sharing).
    bool equals(const JivTypelessMatrix& other) const noexcept;

    // The sole-owner check behind every write; inline so that hot loops pay one branch.
    void detachForWrite()
    {
        if (Q_UNLIKELY(_d.block && needsCopyBeforeWrite()))
            detachSlow();
    }

protected:
    // Throws the size-mismatch exception.
    [[noreturn]] static void throwSizeMismatch();
    // rows x columns x elementSize in 64 bits; throws on negative sizes or overflow.
    static qint64 checkedBytes(qint64 rows, qint64 columns, qint64 elementSize);

private:
    bool needsCopyBeforeWrite() const noexcept
    {
        if (_d.block->isExternal())
            return true;
        return !_d.reference && _d.block->isShared();
    }
    void detachSlow();
    // Throws unless other has this matrix's rows and columns and elements of elementSize.
    void checkSameShape(const JivTypelessMatrix& other, int elementSize) const;
    // A fresh contiguous block of rows x columns that holds capacityRows rows, with the
    // first copyRows x copyColumns elements copied and everything else zero.
    void reallocate(int rows, int columns, int capacityRows, int copyRows, int copyColumns);
    void releaseBlock() noexcept;

    JivMatrixData _d;
};

#endif // JIVTYPELESSMATRIX_H
