/*
 * The archive form of QVariant values, lists and maps (namespace JivSerialization).
 *
 * A value is an int32 tag, the Qt 4 type number of its type (JivQVariantTypeMap), then its
 * payload:
 *   0 invalid: nothing           1 bool     2 int32    3 uint32    4 int64    5 uint64
 *   6 double                     10 QString
 *   8 map: uint8 0, map contents (int32 count, then key QString and value, in key order)
 *   9 list: uint8 0, int32 count, values      11 string list: uint8 0, int32 count, QStrings
 *   12 byte array: tracked object (id; new: uint8 0, uint32 length, bytes)
 *   14 date: int32 year << 11 | month << 5 | day (null date: 0)
 *   15 time: int32 hour << 22 | minute << 16 | second << 10 | ms (null time: -1)
 *   16 date-time: date, time, int32 time spec (a Qt::TimeZone value is written in UTC)
 *   19 QRect: int32 x, y, width, height   20 QRectF: doubles   21 QSize, 22 QSizeF
 *   25 QPoint, 26 QPointF
 *   64 font: QString of QFont::toString()   67 colour: QString of QColor::name() (no alpha)
 *   65 pixmap: tracked object whose body is a tracked byte array of XPM data (null: empty)
 *   66 brush: C string "0", colour name, int32 style, texture as a pixmap; a gradient brush
 *      writes an empty C string and uint8 0 instead (gradients do not survive)
 *   127 user type: class-named JivQVariantWrapper<type name> pointer, "0" when none exists
 * Enumeration values are written as int (tag 2); QMetaProperty::write converts them back.
 *
 * What the encoder cannot write is a warning under the caller's log module, not an error:
 * the tag alone is written, and the reader warns and reads nothing more for it. Pixmaps are
 * made through QImage and become QPixmaps only in a process with a QGuiApplication (a
 * headless reader gets a QImage value).
 *
 * Errors: a list, string list or map version byte other than 0 is code 4 (empty message,
 * JivInputArchive:343); a gradient version above 0 code 4 with the C string read
 * (JivInputArchive:313); counts that cannot fit the bytes left code 1; tracked objects and
 * class-named pointers as in jivinputarchive.h.
 *
 * Thread safety: that of the archive.
 */
#ifndef JIVQVARIANTSERIALIZATION_H
#define JIVQVARIANTSERIALIZATION_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <QBrush>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace JivSerialization {

inline constexpr const char* defaultLogModule = "Jiv";

// One value. version is the caller's class version and is not used.
JIVCORE_EXPORT void save(JivGenericOutputArchive& archive, const QVariant& value, unsigned int version = 0,
                         const char* logModule = defaultLogModule);
JIVCORE_EXPORT void load(JivGenericInputArchive& archive, QVariant& value, unsigned int version = 0,
                         const char* logModule = defaultLogModule);

// Map contents, without version byte: int32 count, then key and value per entry. Reading
// replaces values of keys already present and does not empty the map; a negative count
// reads nothing.
JIVCORE_EXPORT void save(JivGenericOutputArchive& archive, const QVariantMap& map, unsigned int version = 0,
                         const char* logModule = defaultLogModule);
JIVCORE_EXPORT void load(JivGenericInputArchive& archive, QVariantMap& map, unsigned int version = 0,
                         const char* logModule = defaultLogModule);

// List contents, without version byte: int32 count, then the elements. Reading empties the
// list; a count of 0 or less gives an empty list.
JIVCORE_EXPORT void save(JivGenericOutputArchive& archive, const QVariantList& list, unsigned int version = 0,
                         const char* logModule = defaultLogModule);
JIVCORE_EXPORT void load(JivGenericInputArchive& archive, QVariantList& list, unsigned int version = 0,
                         const char* logModule = defaultLogModule);
JIVCORE_EXPORT void save(JivGenericOutputArchive& archive, const QStringList& list, unsigned int version = 0);
JIVCORE_EXPORT void load(JivGenericInputArchive& archive, QStringList& list, unsigned int version = 0);

// The version byte 0, then the map contents; reading refuses another version (code 4, 343).
JIVCORE_EXPORT void saveVersionedValue(JivGenericOutputArchive& archive, const QVariantMap& map,
                                       const char* logModule = defaultLogModule);
JIVCORE_EXPORT void loadVersionedValue(JivGenericInputArchive& archive, QVariantMap& map,
                                       const char* logModule = defaultLogModule);

// Reads a version byte and refuses any but 0 (code 4, empty message, JivInputArchive:343).
JIVCORE_EXPORT void loadVersionByte(JivGenericInputArchive& archive);

JIVCORE_EXPORT void saveBrush(JivGenericOutputArchive& archive, const QBrush& brush);
JIVCORE_EXPORT void loadBrush(JivGenericInputArchive& archive, QBrush& brush);

// The packed date and time words (also used by the observation records).
JIVCORE_EXPORT qint32 packDate(QDate date);
JIVCORE_EXPORT QDate unpackDate(qint32 word);
JIVCORE_EXPORT qint32 packTime(QTime time);
JIVCORE_EXPORT QTime unpackTime(qint32 word);

/*
 * Lists of (object, name) pairs, such as the end points of an output: int32 count, then per
 * pair a tracked pointer and a QString. The versioned forms put the version byte 0 first.
 * The objects of such a list are always written before it (the children of a compound come
 * before its connections), so reading takes each pointer as a reference
 * (JivInputArchive::loadTrackedReference): a number that would make a new object is
 * refused with code 1. Elements are read in place (the list is reserved first), so the
 * archive's pointer variables stay valid while the list is read.
 */
template<typename T>
void save(JivGenericOutputArchive& archive, const QList<QPair<T*, QString>>& list, unsigned int = 0)
{
    archive.writeInt32(qint32(list.size()));
    for (const auto& pair : list) {
        JivOutputArchive<>::saveTrackedPointer<T>(archive, pair.first);
        archive.writeString(pair.second);
    }
}

template<typename T>
void load(JivGenericInputArchive& archive, QList<QPair<T*, QString>>& list, unsigned int = 0)
{
    list.clear();
    const qint32 count = archive.readCount(8);   // an id and a string word per pair
    list.reserve(JivGenericInputArchive::reservation(count));
    for (qint32 i = 0; i < count; ++i) {
        list.append(QPair<T*, QString>(nullptr, QString()));
        QPair<T*, QString>& pair = list.last();
        JivInputArchive<>::loadTrackedReference<T>(archive, pair.first);
        pair.second = archive.readString();
    }
}

template<typename T>
void saveVersionedValue(JivGenericOutputArchive& archive, const QList<QPair<T*, QString>>& list)
{
    archive.writeUInt8(0);
    save(archive, list);
}

template<typename T>
void loadVersionedValue(JivGenericInputArchive& archive, QList<QPair<T*, QString>>& list)
{
    loadVersionByte(archive);
    load(archive, list);
}

} // namespace JivSerialization

#endif // JIVQVARIANTSERIALIZATION_H
