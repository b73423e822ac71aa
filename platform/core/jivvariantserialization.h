/*
 * The archive forms of variants and matrices.
 *
 * Matrix: uint8 0 (marker), int32 rows, int32 columns, then each row as one raw block
 * of columns x element-size bytes, first row first (elements as they lie in memory,
 * little-endian; colour pixels packed). No block follows a matrix without rows.
 *
 * Variant: uint8 0 (marker), uint32 type id, then the payload: the primitives (ids 0,
 * 1, 2, 3, 8, 9, 10, 11, 16, 17, 24) with the archive's primitive of their type; any
 * other id below 26 and the invalid id write nothing more; every other id writes its
 * payload with its function table's save (nothing when it has none).
 *
 * Reading is bounded, as archives come from files and peers: a marker other than 0
 * throws JivSerializationException code 4 at JivInputArchive:343 (message "JivVariant"
 * for the variant marker, empty for the matrix marker); a negative row or column count
 * throws code 1 at JivMatrixSerialization:38; a size whose bytes cannot remain in the
 * archive throws code 1 before anything is allocated. An id without a table reads
 * nothing more (the variant keeps the id, without payload).
 *
 * Thread safety: as for the archive used.
 */
#ifndef JIVVARIANTSERIALIZATION_H
#define JIVVARIANTSERIALIZATION_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivmatrix.h"

class JivGenericOutputArchive;
class JivGenericInputArchive;
class JivVariant;

namespace Jiv {

JIVCORE_EXPORT void saveVariant(JivGenericOutputArchive& archive, const JivVariant& variant);
// Replaces variant's previous value (left invalid when reading fails).
JIVCORE_EXPORT void loadVariant(JivGenericInputArchive& archive, JivVariant& variant);

JIVCORE_EXPORT void saveMatrix(JivGenericOutputArchive& archive, const JivTypelessMatrix& matrix);
// Reads a matrix of elementSize-byte elements into matrix (replaced).
JIVCORE_EXPORT void loadMatrix(JivGenericInputArchive& archive, JivTypelessMatrix& matrix, int elementSize);

template<class T>
void loadMatrix(JivGenericInputArchive& archive, JivMatrix<T>& matrix)
{
    JivTypelessMatrix m;
    loadMatrix(archive, m, int(sizeof(T)));
    matrix = JivMatrix<T>::fromTypeless(m);
}

} // namespace Jiv

#endif // JIVVARIANTSERIALIZATION_H
