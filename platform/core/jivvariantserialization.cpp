/*
 * Writes variants and matrices to an archive and reads them back field by field in the same order.
 * A variant's type id selects the function table that saves or loads its payload, and the archive
 * holds no payload length. Saving and loading must therefore agree on which ids carry a payload,
 * or every later read starts at the wrong byte. Matrices are copied as raw rows, with the counts
 * checked before any memory is taken.
 */
#include "platform/core/jivvariantserialization.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/jivvariant.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "matrix rows are archived as they lie in memory (little-endian)");

namespace {

// Ids below this are primitive ids; those without a primitive carry no payload.
constexpr quint32 primitiveLimit = 26;

bool isPrimitive(quint32 id)
{
    switch (id) {
    case JivVariant::Char:
    case JivVariant::Short:
    case JivVariant::Int:
    case JivVariant::Int64:
    case JivVariant::UChar:
    case JivVariant::UShort:
    case JivVariant::UInt:
    case JivVariant::UInt64:
    case JivVariant::Float:
    case JivVariant::Double:
    case JivVariant::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace Jiv {

void saveVariant(JivGenericOutputArchive& archive, const JivVariant& variant)
{
    archive.writeUInt8(0);
    const quint32 id = variant.type();
    archive.writeUInt32(id);
    if (id == JivVariant::Invalid || !variant.hasValue())
        return;
    // The ids below the limit have gaps: id 4 is no primitive, so only the marker and the id are
    // written, five bytes in all. Ids from 26 up pass this test and use their table.
    if (id < primitiveLimit && !isPrimitive(id))
        return;
    variant.vTable()->save(archive, variant);
}

void loadVariant(JivGenericInputArchive& archive, JivVariant& variant)
{
    variant.clear();
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QStringLiteral("JivVariant"),
                                        JivSerializationLocation::inputArchive, JivSerializationLocation::marker);
    const quint32 id = archive.readUInt32();
    if (id == JivVariant::Invalid)
        return;
    const JivVariant::VTable* table = nullptr;
    // Mirrors the test in saveVariant; change both together. For a gap id such as 4 the table
    // stays null and no payload is read.
    if (id >= primitiveLimit || isPrimitive(id))
        table = JivVariant::vTableByType(id);
    if (table)
        table->load(archive, variant); // constructs the payload, or throws having none
    variant.adoptPayload(id, table);
}

void saveMatrix(JivGenericOutputArchive& archive, const JivTypelessMatrix& matrix)
{
    archive.writeUInt8(0);
    archive.writeInt32(matrix.rows());
    archive.writeInt32(matrix.columns());
    const qint64 rowBytes = matrix.rowBytes();
    if (rowBytes == 0)
        return;
    // When the stride equals the row size, the rows lie back to back and go out in one write.
    // Otherwise each row is written alone, so the bytes between rows stay out of the archive: with
    // 12-byte rows and a stride of 40, 28 bytes are skipped per row.
    if (matrix.stride() == rowBytes) {
        archive.writeBytes(matrix.constBytes(), rowBytes * matrix.rows());
        return;
    }
    for (int r = 0; r < matrix.rows(); ++r)
        archive.writeBytes(matrix.constRowBytes(r), rowBytes);
}

void loadMatrix(JivGenericInputArchive& archive, JivTypelessMatrix& matrix, int elementSize)
{
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString(),
                                        JivSerializationLocation::inputArchive, JivSerializationLocation::marker);
    const qint32 rows = archive.readInt32();
    const qint32 columns = archive.readInt32();
    if (rows < 0 || columns < 0)
        throw JivSerializationException(JivSerializationException::BadNumber, QString(),
                                        JivSerializationLocation::matrixSerialization,
                                        JivSerializationLocation::negativeMatrixCount);
    // 64 bits: columns x 12 bytes cannot overflow, rows x that is checked by checkCount.
    const qint64 rowBytes = qint64(columns) * elementSize;
    archive.checkCount(rows, rowBytes, JivSerializationLocation::matrixSerialization,
                       JivSerializationLocation::negativeMatrixCount);
    JivTypelessMatrix m(rows, columns, elementSize, false);
    // Three rows of four 8-byte elements give rowBytes 32 and one read of 96 bytes. A matrix
    // without rows or columns reads nothing after its counts.
    if (rowBytes > 0 && rows > 0)
        archive.readBytes(m.bytes(), rowBytes * rows);
    // Assigned only after the whole read succeeded, so an exception leaves the caller's matrix as
    // it was.
    matrix = std::move(m);
}

} // namespace Jiv
