/*
 * JivGenericOutputArchive: the writing half of the system's one binary archive format.
 *
 * Engine files, classifier archives, the client wire and the tests all write through this
 * class, so its byte layout is a stored format and must never change:
 *
 *   integers      fixed width, two's complement, little-endian (8, 16, 32 or 64 bits)
 *   float/double  IEEE 754 bits, little-endian (4 or 8 bytes)
 *   bool          one byte, 0 or 1
 *   C string      uint32 byte count (bit 31 clear), then the bytes; no terminator.
 *                 A null pointer writes as the empty string.
 *   QString       uint32 word: 0xFFFFFFFF for a null string, else 0x80000000 | n for n
 *                 UTF-16 code units, then the units little-endian. Bit 31 tells a QString
 *                 from a C string, so a reader expecting a QString also accepts a name that
 *                 was written as a C string (decoded as UTF-8).
 *   raw bytes     the bytes as given, without a length.
 *
 * The format version travels beside the archive (it is not written by this class); at
 * version 0 or below readers skip the version words that later formats added. We always
 * write version 1.
 *
 * Besides the primitives an output archive holds the tracking table of its object graph:
 * one running number per archive, shared by tracked objects and tracked pointers, from 0
 * in order of first writing. The table keeps a reference to every tracked object it was
 * handed a keeper for, until the archive is destroyed, so that no address is reused by a
 * later object within one archive (a reused address would be written as a repeat and lost).
 * The tracking protocol itself lives in JivOutputArchive.
 *
 * Life cycle: the device (or byte array) must outlive the archive; the archive writes
 * straight through, so nothing is held back when the device is closed early.
 * Thread safety: none; one archive is used by one thread at a time.
 */
#ifndef JIVGENERICOUTPUTARCHIVE_H
#define JIVGENERICOUTPUTARCHIVE_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/serialization/jivtrackedpointerholder.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtEndian>
#include <QtGlobal>
#include <any>
#include <vector>

class QIODevice;

class JIVCORE_EXPORT JivGenericOutputArchive
{
public:
    explicit JivGenericOutputArchive(QIODevice* device, int formatVersion = 1);
    explicit JivGenericOutputArchive(QByteArray* buffer, int formatVersion = 1);
    virtual ~JivGenericOutputArchive();

    JivGenericOutputArchive(const JivGenericOutputArchive&) = delete;
    JivGenericOutputArchive& operator=(const JivGenericOutputArchive&) = delete;

    int formatVersion() const { return _formatVersion; }
    // Bytes written through this archive so far.
    qint64 bytesWritten() const { return _written; }

    void writeUInt8(quint8 value) { writeBytes(&value, 1); }
    void writeChar(qint8 value) { writeBytes(&value, 1); }
    void writeInt16(qint16 value) { writeLittleEndian(value); }
    void writeUInt16(quint16 value) { writeLittleEndian(value); }
    void writeInt32(qint32 value) { writeLittleEndian(value); }
    void writeUInt32(quint32 value) { writeLittleEndian(value); }
    void writeInt64(qint64 value) { writeLittleEndian(value); }
    void writeUInt64(quint64 value) { writeLittleEndian(value); }
    void writeFloat(float value);
    void writeDouble(double value);
    void writeBool(bool value) { writeUInt8(value ? 1 : 0); }
    void writeCString(const char* text);
    void writeCString(const QByteArray& text);
    void writeString(const QString& text);
    void writeBytes(const void* data, qint64 size);

    JivGenericOutputArchive& operator<<(quint8 v) { writeUInt8(v); return *this; }
    JivGenericOutputArchive& operator<<(qint8 v) { writeChar(v); return *this; }
    JivGenericOutputArchive& operator<<(char v) { writeChar(qint8(v)); return *this; }
    JivGenericOutputArchive& operator<<(qint16 v) { writeInt16(v); return *this; }
    JivGenericOutputArchive& operator<<(quint16 v) { writeUInt16(v); return *this; }
    JivGenericOutputArchive& operator<<(qint32 v) { writeInt32(v); return *this; }
    JivGenericOutputArchive& operator<<(quint32 v) { writeUInt32(v); return *this; }
    JivGenericOutputArchive& operator<<(qint64 v) { writeInt64(v); return *this; }
    JivGenericOutputArchive& operator<<(quint64 v) { writeUInt64(v); return *this; }
    JivGenericOutputArchive& operator<<(float v) { writeFloat(v); return *this; }
    JivGenericOutputArchive& operator<<(double v) { writeDouble(v); return *this; }
    JivGenericOutputArchive& operator<<(bool v) { writeBool(v); return *this; }
    JivGenericOutputArchive& operator<<(const char* v) { writeCString(v); return *this; }
    JivGenericOutputArchive& operator<<(const QString& v) { writeString(v); return *this; }

    // Tracking table. An identity is the address that names an object within this archive.
    // Returns the entry of a known identity, or null.
    JivTrackedPointerHolder* trackedEntry(const void* identity);
    // Enters a new identity with the next number; a null identity takes a number but is never
    // found again. The keeper, when given, is held until the archive is destroyed (a copy of
    // an implicitly shared value keeps its data, and so its address, allocated). The entry
    // returned is valid until the next addTracked().
    JivTrackedPointerHolder& addTracked(const void* identity, bool written, std::any keeper = std::any());
    // Holds a value until the archive is destroyed.
    void keep(std::any keeper);
    // The number the next new entry gets (= number of entries so far).
    qint32 trackedCount() const { return _nextId; }

private:
    template<typename T> void writeLittleEndian(T value);

    QIODevice* _device = nullptr;
    QByteArray* _buffer = nullptr;
    int _formatVersion = 1;
    qint64 _written = 0;
    qint32 _nextId = 0;
    QHash<const void*, JivTrackedPointerHolder> _tracked;
    JivTrackedPointerHolder _anonymous;
    std::vector<std::any> _keepers;
};

template<typename T>
inline void JivGenericOutputArchive::writeLittleEndian(T value)
{
    const T le = qToLittleEndian(value);
    writeBytes(&le, sizeof(T));
}

#endif // JIVGENERICOUTPUTARCHIVE_H
