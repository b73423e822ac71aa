/*
 * Encodes a QVariant as an int32 tag and a payload whose layout depends on that tag, and decodes
 * it again. The switches in save and load mirror each other: a case has to read the fields its
 * partner wrote, in the same order, or what follows in the archive is misread. Maps and lists
 * recurse through their own overloads, pixmaps and byte arrays travel as tracked objects, and user
 * types go through a wrapper obtained from a factory. A type without an archive form is logged and
 * skipped, while an unknown version byte throws.
 */
#include "platform/core/serialization/jivqvariantserialization.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivlogthrottle.h"
#include "platform/core/serialization/jivqvariantwrapper.h"
#include "platform/core/serialization/jivqvarianttypemap.h"
#include "platform/core/serialization/jivserializationfactory.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTimeZone>
#include <limits>
#include <memory>

namespace L = JivSerializationLocation;
using Tag = JivQVariantTypeMap;

namespace JivSerialization {

namespace {

// What the codec cannot carry comes at the rate of the values: a peer's frames, or every
// emission of a signal whose argument has no archive form. One line per message (its
// key) and interval for the process, which says how many it stands for.
void warn(const char* module, const char* key, const QString& text)
{
    // A take result of zero means no line this time. The text is passed as an argument of "%s" so
    // that a percent sign in a type name is not read as a format directive.
    if (const qint64 lines = JivLogThrottle::Shared::process().take(key))
        jivLog(module ? module : defaultLogModule, QtWarningMsg, "%s",
               (text + JivLogThrottle::note(lines)).toLocal8Bit().constData());
}

bool hasGui()
{
    // QPixmap needs a QGuiApplication. With a plain QCoreApplication, or no application object
    // yet, the cast gives null and callers stay with QImage.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// ---- pixmaps ---------------------------------------------------------------------------

QByteArray xpmBytes(const QImage& image)
{
    // A null image becomes an empty byte array, which decodeXpm turns back into a null image.
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "XPM");
    return bytes;
}

void saveImageAsPixmap(JivGenericOutputArchive& archive, const QImage& image)
{
    // Every pixmap copy is a new object; its XPM bytes are a tracked byte array of their own.
    const QByteArray bytes = xpmBytes(image);
    // Two ids are used per pixmap, one for the pixmap and one for the bytes inside it. In a new
    // archive the layout is id 0, version 0, id 1, version 0, a uint32 length and the bytes.
    JivOutputArchive<>::saveTrackedObject(archive, nullptr, std::any(),
                                          [&bytes](JivGenericOutputArchive& a) { JivOutputArchive<>::saveByteArray(a, bytes); });
}

void readByteArrayBody(JivGenericInputArchive& archive, QByteArray& target)
{
    const quint32 length = archive.readUInt32();
    if (length == 0) {
        target = QByteArray();
        return;
    }
    // The length comes from the archive, so it is checked before a buffer of that size is
    // allocated. The target is assigned after the bytes have been read.
    archive.checkCount(length, 1, L::genericInputArchive, L::count);
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    archive.readBytes(bytes.data(), length);
    target = bytes;
}

QByteArray loadByteArray(JivGenericInputArchive& archive)
{
    QByteArray bytes;
    JivInputArchive<>::loadTrackedObject(archive, bytes, &readByteArrayBody);
    return bytes;
}

QImage decodeXpm(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "XPM");
    reader.setAutoTransform(false);
    // XPM spends at least one character per pixel: a header promising more pixels than the
    // data holds is damaged, and decoding it would allocate by the header alone.
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow int: a header of 100000 x
    // 100000 promises 10,000,000,000 pixels and is refused unless the data has at least that many
    // bytes. An unreadable header gives an invalid size and ends here too.
    if (!size.isValid() || qint64(size.width()) * size.height() > bytes.size())
        return QImage();
    QImage image = reader.read();
    return image;
}

struct LoadedPixmap
{
    // Held as a QImage so that decoding works without a GUI application; pixmapVariant and
    // loadBrush convert it where a pixmap can exist.
    QImage image;
};

void readPixmapBody(JivGenericInputArchive& archive, LoadedPixmap& target)
{
    target.image = decodeXpm(loadByteArray(archive));
}

// A pixmap as QImage (null image for a null pixmap or an object read before).
QImage loadPixmapImage(JivGenericInputArchive& archive)
{
    LoadedPixmap pixmap;
    JivInputArchive<>::loadTrackedObject(archive, pixmap, &readPixmapBody);
    return pixmap.image;
}

QVariant pixmapVariant(const QImage& image)
{
    // The type of the result depends on the process: a QPixmap with a GUI, a QImage without one.
    // Code that receives the value has to be ready for both.
    if (hasGui())
        return QVariant::fromValue(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    return QVariant::fromValue(image);
}

// ---- values ----------------------------------------------------------------------------

void saveUserType(JivGenericOutputArchive& archive, const QVariant& value, const char* module)
{
    const char* typeName = value.metaType().name();
    const QByteArray className = JivQVariantWrapper::classNameFor(value.metaType());
    JivSerialization::Void tag;
    // The wrapper lives just for this call. That is enough because saveUntrackedPointer enters no
    // address in the archive's tables, so a later object at the same address is not mistaken for
    // this one.
    std::unique_ptr<JivQVariantWrapper> wrapper(
        JivSerializationFactory::create<JivQVariantWrapper, JivSerialization::Void>(className.constData(), tag));
    if (!wrapper) {
        warn(module, "user type in serialization", QStringLiteral("Unsupported QVariant user type in serialization: %1 (ID %2)")
                         .arg(QString::fromLatin1(typeName ? typeName : ""))
                         .arg(value.metaType().id()));
        // This is the word saveUntrackedPointer writes for a null pointer, so the user type tag
        // already in the archive is still followed by a complete payload.
        archive.writeCString("0");
        return;
    }
    QVariant copy = value;
    wrapper->setVariant(copy);
    JivOutputArchive<>::saveUntrackedPointer<JivQVariantWrapper>(archive, wrapper.get());
}

void loadUserType(JivGenericInputArchive& archive, QVariant& value, const char* module)
{
    JivQVariantWrapper* raw = nullptr;
    JivInputArchive<>::loadUntrackedPointer<JivQVariantWrapper>(archive, raw);
    std::unique_ptr<JivQVariantWrapper> wrapper(raw);
    // Without a wrapper the value stays as the caller passed it in, and reading continues with the
    // next item.
    if (!wrapper) {
        warn(module, "user type in deserialization", QStringLiteral("Unsupported QVariant user type in deserialization."));
        return;
    }
    wrapper->moveTo(value);
}

// QRect(x, y, w, h) computes x + w - 1 in int; damaged words would overflow it. The far
// corner is computed in 64 bits and kept within int.
QRect rectFromWords(qint32 x, qint32 y, qint32 w, qint32 h)
{
    // The far corner is inclusive: x = 10 and w = 5 give 14. Width 0 gives 9, one left of the
    // start, which is how QRect expresses an empty width. With x = 2147483647 and w = 10 the sum
    // 2147483656 is cut to 2147483647.
    auto corner = [](qint64 start, qint64 extent) {
        return int(qBound(qint64(std::numeric_limits<int>::min()), start + extent - 1,
                          qint64(std::numeric_limits<int>::max())));
    };
    return QRect(QPoint(x, y), QPoint(corner(x, w), corner(y, h)));
}

void saveDateTime(JivGenericOutputArchive& archive, QDateTime dateTime)
{
    // The archive has a word for the time spec but none for a zone's name. Converting to UTC keeps
    // the instant, and it has to happen before date and time are taken apart below.
    if (dateTime.timeSpec() == Qt::TimeZone)
        dateTime = dateTime.toUTC();
    archive.writeInt32(packDate(dateTime.date()));
    archive.writeInt32(packTime(dateTime.time()));
    archive.writeInt32(qint32(dateTime.timeSpec()));
}

QDateTime loadDateTime(JivGenericInputArchive& archive)
{
    const QDate date = unpackDate(archive.readInt32());
    const QTime time = unpackTime(archive.readInt32());
    // Limits a damaged word to the specs from local time (0) to offset from UTC (2): -5 becomes 0
    // and 7 becomes 2.
    const qint32 spec = qBound(0, archive.readInt32(), 2);
    // An invalid date and time is stored as the words 0 and -1, which unpack to an invalid date
    // and an invalid time and so end here.
    if (!date.isValid() && !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::TimeSpec(spec));
}

} // namespace

qint32 packDate(QDate date)
{
    // Zero is free to mean "no date" because a valid date has a day of at least 1. The day takes
    // bits 0 to 4, the month starts at bit 5 and the year at bit 11: 15 March 2024 is 4145152 + 96
    // + 15 = 4145263.
    if (!date.isValid())
        return 0;
    // Unsigned arithmetic: negative years shift without undefined behaviour.
    const quint32 word = (quint32(date.year()) << 11) | (quint32(date.month()) << 5) | quint32(date.day());
    return qint32(word);
}

QDate unpackDate(qint32 word)
{
    // The shift is done on the signed word, so a negative year keeps its sign. For 4145263 the
    // three fields come out as 2024, 3 and 15. Impossible fields, such as month 0 from the word 0,
    // make setDate leave the date invalid.
    const int year = word >> 11;
    const int month = (word >> 5) & 15;
    const int day = word & 31;
    QDate date;
    date.setDate(year, month, day);
    return date;
}

qint32 packTime(QTime time)
{
    // Zero cannot stand for "no time" as it does for dates, because midnight packs to 0. Valid
    // times give words of 0 or more, which leaves -1 free.
    if (!time.isValid())
        return -1;
    // Milliseconds take 10 bits (999 fits below 1024), seconds and minutes 6 bits each, and the
    // hour starts at bit 22. 13:45:30.250 is 54525952 + 2949120 + 30720 + 250 = 57506042.
    const quint32 word = (quint32(time.hour()) << 22) | (quint32(time.minute()) << 16)
        | (quint32(time.second()) << 10) | quint32(time.msec());
    return qint32(word);
}

QTime unpackTime(qint32 word)
{
    // The word -1 yields hour -1, minute 63, second 63 and 1023 ms; setHMS refuses them and the
    // time stays invalid.
    const int hour = word >> 22;
    const int minute = (word >> 16) & 63;
    const int second = (word >> 10) & 63;
    const int ms = word & 1023;
    QTime time;
    time.setHMS(hour, minute, second, ms);
    return time;
}

void loadVersionByte(JivGenericInputArchive& archive)
{
    // Counterpart of the zero byte that save writes ahead of maps, lists and string lists. Another
    // value would mean a body layout this code does not know, so reading stops before the body.
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString(), L::inputArchive, L::marker);
}

void save(JivGenericOutputArchive& archive, const QVariant& value, unsigned int, const char* module)
{
    const JivQVariantTypeMap::Entry entry = JivQVariantTypeMap::entryFor(value.metaType());
    archive.writeInt32(entry.tag);
    // The tag is already written and no payload follows it. load likewise consumes nothing after a
    // tag it does not support, so the next value starts at the right place.
    if (!entry.supported) {
        warn(module, "type in serialization", QStringLiteral("Unsupported QVariant type in serialization: %1 (ID %2)")
                         .arg(QString::fromLatin1(value.typeName())).arg(entry.tag));
        return;
    }
    switch (entry.tag) {
    case Tag::Invalid:
        break;
    case Tag::Bool: archive.writeBool(value.toBool()); break;
    case Tag::Int: archive.writeInt32(value.toInt()); break;
    case Tag::UInt: archive.writeUInt32(value.toUInt()); break;
    case Tag::LongLong: archive.writeInt64(value.toLongLong()); break;
    case Tag::ULongLong: archive.writeUInt64(value.toULongLong()); break;
    case Tag::Double: archive.writeDouble(value.toDouble()); break;
    case Tag::Map:
        saveVersionedValue(archive, value.toMap(), module);
        break;
    case Tag::List:
        // Must stay ahead of the count: load calls loadVersionByte before it reads the elements.
        archive.writeUInt8(0);
        save(archive, value.toList(), 0, module);
        break;
    case Tag::String: archive.writeString(value.toString()); break;
    case Tag::StringList:
        archive.writeUInt8(0);
        save(archive, value.toStringList());
        break;
    case Tag::ByteArray: JivOutputArchive<>::saveByteArray(archive, value.toByteArray()); break;
    case Tag::Date: archive.writeInt32(packDate(value.toDate())); break;
    case Tag::Time: archive.writeInt32(packTime(value.toTime())); break;
    case Tag::DateTime: saveDateTime(archive, value.toDateTime()); break;
    case Tag::Rect: {
        // Width and height in 64 bits: QRect's own would overflow for rectangles that span
        // the whole int range.
        const QRect r = value.toRect();
        archive.writeInt32(r.x());
        archive.writeInt32(r.y());
        // right() is the last column inside the rectangle, hence the + 1: left 10 and right 14
        // give 5, which rectFromWords turns back into 14.
        archive.writeInt32(qint32(quint32(qint64(r.right()) - r.left() + 1)));
        archive.writeInt32(qint32(quint32(qint64(r.bottom()) - r.top() + 1)));
        break;
    }
    case Tag::RectF: {
        const QRectF r = value.toRectF();
        archive.writeDouble(r.x());
        archive.writeDouble(r.y());
        archive.writeDouble(r.width());
        archive.writeDouble(r.height());
        break;
    }
    case Tag::Size: {
        const QSize s = value.toSize();
        archive.writeInt32(s.width());
        archive.writeInt32(s.height());
        break;
    }
    case Tag::SizeF: {
        const QSizeF s = value.toSizeF();
        archive.writeDouble(s.width());
        archive.writeDouble(s.height());
        break;
    }
    case Tag::Point: {
        const QPoint p = value.toPoint();
        archive.writeInt32(p.x());
        archive.writeInt32(p.y());
        break;
    }
    case Tag::PointF: {
        const QPointF p = value.toPointF();
        archive.writeDouble(p.x());
        archive.writeDouble(p.y());
        break;
    }
    case Tag::Font: archive.writeString(value.value<QFont>().toString()); break;
    case Tag::Pixmap: saveImageAsPixmap(archive, value.value<QPixmap>().toImage()); break;
    case Tag::Brush: saveBrush(archive, value.value<QBrush>()); break;
    // name() gives the #rrggbb form, so red is stored as #ff0000; alpha is not part of the
    // archived form.
    case Tag::Color: archive.writeString(value.value<QColor>().name()); break;
    case Tag::UserType: saveUserType(archive, value, module); break;
    default:
        break;
    }
}

void load(JivGenericInputArchive& archive, QVariant& value, unsigned int, const char* module)
{
    const qint32 tag = archive.readInt32();
    // Neither an unsupported tag nor the Invalid tag assigns the value. Callers that need an
    // invalid result must therefore pass in a fresh QVariant, as the map and list loaders do.
    if (!JivQVariantTypeMap::isSupportedTag(tag)) {
        warn(module, "type ID in deserialization", QStringLiteral("Unsupported QVariant type ID in deserialization: %1").arg(tag));
        return;
    }
    switch (tag) {
    case Tag::Invalid:
        break;
    case Tag::Bool: value = archive.readBool(); break;
    case Tag::Int: value = archive.readInt32(); break;
    case Tag::UInt: value = archive.readUInt32(); break;
    case Tag::LongLong: value = archive.readInt64(); break;
    case Tag::ULongLong: value = archive.readUInt64(); break;
    case Tag::Double: value = archive.readDouble(); break;
    case Tag::Map: {
        // Elements of maps and lists come back into this function, so the depth is set by the
        // archive. Both cases hold the guard until their elements are read; a string list contains
        // no variants and takes none.
        JivGenericInputArchive::NestingGuard nesting(archive);
        QVariantMap map;
        loadVersionedValue(archive, map, module);
        value = map;
        break;
    }
    case Tag::List: {
        JivGenericInputArchive::NestingGuard nesting(archive);
        loadVersionByte(archive);
        QVariantList list;
        load(archive, list, 0, module);
        value = list;
        break;
    }
    case Tag::String: value = archive.readString(); break;
    case Tag::StringList: {
        loadVersionByte(archive);
        QStringList list;
        load(archive, list);
        value = list;
        break;
    }
    case Tag::ByteArray: value = loadByteArray(archive); break;
    case Tag::Date: value = unpackDate(archive.readInt32()); break;
    case Tag::Time: value = unpackTime(archive.readInt32()); break;
    case Tag::DateTime: value = loadDateTime(archive); break;
    case Tag::Rect: {
        // The words are read into named variables first because C++ does not fix the order in
        // which function arguments are evaluated. Reads placed directly in the call could swap x
        // and y. The same holds for the sizes and points below.
        const qint32 x = archive.readInt32();
        const qint32 y = archive.readInt32();
        const qint32 w = archive.readInt32();
        const qint32 h = archive.readInt32();
        value = rectFromWords(x, y, w, h);
        break;
    }
    case Tag::RectF: {
        const double x = archive.readDouble();
        const double y = archive.readDouble();
        const double w = archive.readDouble();
        const double h = archive.readDouble();
        value = QRectF(x, y, w, h);
        break;
    }
    case Tag::Size: {
        const qint32 w = archive.readInt32();
        const qint32 h = archive.readInt32();
        value = QSize(w, h);
        break;
    }
    case Tag::SizeF: {
        const double w = archive.readDouble();
        const double h = archive.readDouble();
        value = QSizeF(w, h);
        break;
    }
    case Tag::Point: {
        const qint32 x = archive.readInt32();
        const qint32 y = archive.readInt32();
        value = QPoint(x, y);
        break;
    }
    case Tag::PointF: {
        const double x = archive.readDouble();
        const double y = archive.readDouble();
        value = QPointF(x, y);
        break;
    }
    case Tag::Font: {
        QFont font;
        font.fromString(archive.readString());
        value = font;
        break;
    }
    case Tag::Pixmap: value = pixmapVariant(loadPixmapImage(archive)); break;
    case Tag::Brush: {
        QBrush brush;
        loadBrush(archive, brush);
        value = brush;
        break;
    }
    case Tag::Color: {
        QColor color;
        color.setNamedColor(archive.readString());
        value = color;
        break;
    }
    case Tag::UserType: loadUserType(archive, value, module); break;
    default:
        break;
    }
}

void save(JivGenericOutputArchive& archive, const QVariantMap& map, unsigned int, const char* module)
{
    archive.writeInt32(qint32(map.size()));
    // QVariantMap iterates in ascending key order, so the order of the entries does not depend on
    // how the map was filled.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        archive.writeString(it.key());
        save(archive, it.value(), 0, module);
    }
}

void load(JivGenericInputArchive& archive, QVariantMap& map, unsigned int, const char* module)
{
    const qint32 count = archive.readCount(8);   // a key word and a tag per entry
    for (qint32 i = 0; i < count; ++i) {
        const QString key = archive.readString();
        QVariant value;
        load(archive, value, 0, module);
        // A key that occurs twice keeps its later value. Unlike the list overloads, this one does
        // not clear its target, so entries already in the map stay unless the archive names the
        // same key.
        map.insert(key, value);
    }
}

void save(JivGenericOutputArchive& archive, const QVariantList& list, unsigned int, const char* module)
{
    archive.writeInt32(qint32(list.size()));
    for (const QVariant& value : list)
        save(archive, value, 0, module);
}

void load(JivGenericInputArchive& archive, QVariantList& list, unsigned int, const char* module)
{
    list.clear();
    const qint32 count = archive.readCount(4);   // a tag per value
    for (qint32 i = 0; i < count; ++i) {
        // The element is appended before it is read, so a value with an unsupported tag still
        // occupies its position as an invalid QVariant and later elements keep their indexes.
        list.append(QVariant());
        load(archive, list.last(), 0, module);
    }
}

void save(JivGenericOutputArchive& archive, const QStringList& list, unsigned int)
{
    // Strings have no unsupported case, so this overload logs nothing and takes no log module.
    archive.writeInt32(qint32(list.size()));
    for (const QString& text : list)
        archive.writeString(text);
}

void load(JivGenericInputArchive& archive, QStringList& list, unsigned int)
{
    list.clear();
    const qint32 count = archive.readCount(4);   // a length word per string
    list.reserve(JivGenericInputArchive::reservation(count));
    for (qint32 i = 0; i < count; ++i)
        list.append(archive.readString());
}

void saveVersionedValue(JivGenericOutputArchive& archive, const QVariantMap& map, const char* module)
{
    archive.writeUInt8(0);
    save(archive, map, 0, module);
}

void loadVersionedValue(JivGenericInputArchive& archive, QVariantMap& map, const char* module)
{
    loadVersionByte(archive);
    load(archive, map, 0, module);
}

void saveBrush(JivGenericOutputArchive& archive, const QBrush& brush)
{
    // A gradient is reduced to a kind string and a version byte. Its colours and stops are not
    // written, and loadBrush puts a default linear gradient in its place.
    if (brush.gradient()) {
        archive.writeCString("");
        archive.writeUInt8(0);
        return;
    }
    archive.writeCString("0");
    archive.writeString(brush.color().name());
    archive.writeInt32(qint32(brush.style()));
    // Only a texture brush has a pixmap; asking another brush for one would build a QPixmap,
    // which a headless process cannot.
    saveImageAsPixmap(archive, brush.style() == Qt::TexturePattern ? brush.textureImage() : QImage());
}

void loadBrush(JivGenericInputArchive& archive, QBrush& brush)
{
    const QByteArray kind = archive.readCString();
    if (kind == "0") {
        QColor color;
        color.setNamedColor(archive.readString());
        const qint32 style = archive.readInt32();
        // Read for each style, since saveBrush writes a pixmap object, possibly a null one, for
        // each brush that is not a gradient. Skipping it would leave its bytes to be taken for the
        // next value.
        const QImage texture = loadPixmapImage(archive);
        brush.setColor(color);
        // Styles outside Qt's range (a damaged archive) fall back to a solid brush.
        const bool known = style >= Qt::NoBrush && style <= Qt::TexturePattern
            && style != Qt::LinearGradientPattern && style != Qt::RadialGradientPattern
            && style != Qt::ConicalGradientPattern;
        // A texture brush starts out solid, because setTexture and setTextureImage switch the
        // style themselves. This line has to come before them, or it would undo that switch. If
        // the texture is null, a solid brush in the stored colour remains.
        brush.setStyle(known && style != Qt::TexturePattern ? Qt::BrushStyle(style) : Qt::SolidPattern);
        if (!texture.isNull()) {
            if (hasGui())
                brush.setTexture(QPixmap::fromImage(texture));
            else
                brush.setTextureImage(texture);
        }
        return;
    }
    // The gradient form has a version byte here, while the colour form above has none. A version
    // above 0 is refused, and the exception carries the kind string.
    if (archive.readUInt8() > 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString::fromUtf8(kind),
                                        L::inputArchive, L::classVersion);
    brush = QBrush(QLinearGradient());
}

} // namespace JivSerialization
