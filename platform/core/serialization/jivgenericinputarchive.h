/*
 * JivGenericInputArchive: the reading half of the system's one binary archive format.
 *
 * The byte layout is described in jivgenericoutputarchive.h. Archives come from files and
 * from network peers, so every read is bounded: reading past the end, and any count whose
 * bytes cannot possibly remain (checkCount), throws JivSerializationException code 1 before
 * anything is allocated. Callers read a count, call checkCount(count, elementSize, ...) with
 * the smallest encoded size of one element, and only then allocate; room for elements not
 * yet read is reserved for at most reservation(count) of them. A damaged count is so an
 * error, never an allocation: each count alone fits the bytes left, but containers nested
 * in one another may each claim all of them, and what they reserved together would be many
 * times the input; beyond the reservation a container grows as its elements arrive.
 *
 * The format version is given by the reader (it is not read from the data); at version 0 or
 * below readers skip the version words that later formats added.
 *
 * Besides the primitives an input archive holds the tracking table of the graph it reads
 * (records indexed by object number); the tracking protocol lives in JivInputArchive.
 *
 * Life cycle: the device must outlive the archive; a byte array is shared (implicitly), so
 * the caller may drop its copy. Objects the tracking table created but nobody took are not
 * owned by the archive. Thread safety: none; one archive is used by one thread at a time.
 */
#ifndef JIVGENERICINPUTARCHIVE_H
#define JIVGENERICINPUTARCHIVE_H

#include "platform/core/serialization/jivarchivepointerinfo.h"
#include "platform/core/jivcoreglobal.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>
#include <algorithm>
#include <utility>
#include <any>
#include <vector>

class QIODevice;

class JIVCORE_EXPORT JivGenericInputArchive
{
public:
    explicit JivGenericInputArchive(QIODevice* device, int formatVersion = 1);
    explicit JivGenericInputArchive(const QByteArray& buffer, int formatVersion = 1);
    virtual ~JivGenericInputArchive();

    JivGenericInputArchive(const JivGenericInputArchive&) = delete;
    JivGenericInputArchive& operator=(const JivGenericInputArchive&) = delete;

    // 0 or below: no version words are read.
    int formatVersion() const { return _formatVersion; }

    quint8 readUInt8() { quint8 v; readBytes(&v, 1); return v; }
    qint8 readChar() { qint8 v; readBytes(&v, 1); return v; }
    qint16 readInt16() { return readLittleEndian<qint16>(); }
    quint16 readUInt16() { return readLittleEndian<quint16>(); }
    qint32 readInt32() { return readLittleEndian<qint32>(); }
    quint32 readUInt32() { return readLittleEndian<quint32>(); }
    qint64 readInt64() { return readLittleEndian<qint64>(); }
    quint64 readUInt64() { return readLittleEndian<quint64>(); }
    float readFloat();
    double readDouble();
    bool readBool() { return readUInt8() != 0; }
    // A C string written by writeCString (a QString-written text is refused with code 1).
    QByteArray readCString();
    // A QString; also accepts a name written as a C string (decoded as UTF-8).
    QString readString();
    void readBytes(void* data, qint64 size);

    // Bytes that remain (device: bytesAvailable()).
    qint64 bytesLeft() const;
    // Throws JivSerializationException code 1 at (sourceName, line) unless count >= 0 and
    // count * elementSize <= bytesLeft(). Computed without overflow for any count.
    void checkCount(qint64 count, qint64 elementSize, const char* sourceName, int line) const;

    // Reads an int32 element count: 0 for a count of 0 or less (damaged archives hold
    // negative ones), else the count after checkCount with the smallest encoded size of one
    // element (code 1 at JivGenericInputArchive:102).
    qint32 readCount(qint64 minimumElementSize);

    // How many elements of a checked count a reader reserves room for before reading them.
    static constexpr qint32 maxReservation = 4096;
    static qint32 reservation(qint64 count) { return qint32(std::clamp<qint64>(count, 0, maxReservation)); }

    JivGenericInputArchive& operator>>(quint8& v) { v = readUInt8(); return *this; }
    JivGenericInputArchive& operator>>(qint8& v) { v = readChar(); return *this; }
    JivGenericInputArchive& operator>>(char& v) { v = char(readChar()); return *this; }
    JivGenericInputArchive& operator>>(qint16& v) { v = readInt16(); return *this; }
    JivGenericInputArchive& operator>>(quint16& v) { v = readUInt16(); return *this; }
    JivGenericInputArchive& operator>>(qint32& v) { v = readInt32(); return *this; }
    JivGenericInputArchive& operator>>(quint32& v) { v = readUInt32(); return *this; }
    JivGenericInputArchive& operator>>(qint64& v) { v = readInt64(); return *this; }
    JivGenericInputArchive& operator>>(quint64& v) { v = readUInt64(); return *this; }
    JivGenericInputArchive& operator>>(float& v) { v = readFloat(); return *this; }
    JivGenericInputArchive& operator>>(double& v) { v = readDouble(); return *this; }
    JivGenericInputArchive& operator>>(bool& v) { v = readBool(); return *this; }
    JivGenericInputArchive& operator>>(QByteArray& v) { v = readCString(); return *this; }
    JivGenericInputArchive& operator>>(QString& v) { v = readString(); return *this; }

    // Nesting of objects inside objects (lists in lists, pointers in bodies) is bounded, so
    // that a hostile archive cannot exhaust the stack: entering a level beyond maxNesting
    // throws code 1. Use NestingGuard around every recursive read.
    static constexpr int maxNesting = 256;
    class NestingGuard
    {
    public:
        explicit NestingGuard(JivGenericInputArchive& archive);
        ~NestingGuard() { --_archive._nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        JivGenericInputArchive& _archive;
    };

    // Tracking table: record n describes the object numbered n.
    std::vector<JivArchivePointerInfo>& trackedRecords() { return _records; }
    const std::vector<JivArchivePointerInfo>& trackedRecords() const { return _records; }
    qint32 trackedCount() const { return qint32(_records.size()); }
    // Aims a pointer variable at record n and remembers where it lives (see JivInputArchive).
    void addPointerVariable(size_t record, const JivArchivePointerInfo::Variable& variable)
    {
        _records[record].pointers.push_back(variable);
        _variableLog.emplace_back(record, _records[record].pointers.size() - 1);
    }
    // Holds a value until the archive is destroyed: an implicitly shared record read once and
    // named again by a later number must still be alive when that number is followed, even
    // if whoever took the first value out has dropped it meanwhile.
    void keep(std::any keeper) { _keepers.push_back(std::move(keeper)); }

    // Every registration of a pointer variable, in order: (record, index in its list).
    const std::vector<std::pair<size_t, size_t>>& pointerVariableLog() const { return _variableLog; }

private:
    template<typename T> T readLittleEndian();
    [[noreturn]] void throwPastEnd(qint64 wanted) const;

    QIODevice* _device = nullptr;
    QByteArray _buffer;
    const char* _data = nullptr;
    qint64 _size = 0;
    qint64 _pos = 0;
    int _formatVersion = 1;
    int _nesting = 0;
    std::vector<JivArchivePointerInfo> _records;
    std::vector<std::pair<size_t, size_t>> _variableLog;
    std::vector<std::any> _keepers;
};

template<typename T>
inline T JivGenericInputArchive::readLittleEndian()
{
    T value;
    readBytes(&value, sizeof(T));
    return qFromLittleEndian(value);
}

#endif // JIVGENERICINPUTARCHIVE_H
