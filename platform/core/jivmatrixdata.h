/*
 * JivMatrixData: the type-free description of a matrix: where its element (0, 0) lies,
 * how many rows and columns it has, how far apart its rows are (the stride, in bytes),
 * how many rows its memory holds from element (0, 0) on, the size of one element, and
 * the shared pixel block it lives in.
 *
 * It is the state of JivTypelessMatrix, which manages the block's count; read it
 * through JivTypelessMatrix::matrixData(). A plain value.
 */
#ifndef JIVMATRIXDATA_H
#define JIVMATRIXDATA_H

#include <QtGlobal>

class JivMatrixBlock;

struct JivMatrixData
{
    JivMatrixBlock* block = nullptr; // shared pixel memory; null for a matrix without elements
    uchar* data = nullptr;           // element (0, 0)
    qint64 stride = 0;               // bytes from one row to the next
    qint32 rows = 0;
    qint32 columns = 0;
    qint32 allocatedRows = 0;        // rows that the memory holds from element (0, 0) on
    qint32 elementSize = 1;          // bytes of one element
    bool reference = false;          // a view: writes go to the shared block (see JivTypelessMatrix)
};

#endif // JIVMATRIXDATA_H
