// The QVariant codec: every value kind through an archive and back, the exact words the
// stored format fixes, the warnings for what it cannot carry, and the errors.

#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivlogthrottle.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/serialization/jivqvarianttypemap.h"
#include "platform/core/serialization/jivqvariantwrapper.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/jivvariant.h"
#include "tests/support/testclock.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPixmap>
#include <QRect>
#include <QTest>
#include <QTimeZone>
#include <functional>
#include <limits>

namespace L = JivSerializationLocation;
using Builder = std::function<void(JivGenericOutputArchive&)>;
Q_DECLARE_METATYPE(Builder)

// A user type without a registered wrapper.
struct TestUnwrapped
{
    int x = 0;
};
Q_DECLARE_METATYPE(TestUnwrapped)

static const char* const module = "TestModule";

// Writes one value into an archive of its own, so object numbers start at 0 on every call, as the
// expected words of the byte array and brush rows assume. The module name handed over here is the
// one the warnings are later counted under.
static QByteArray saved(const QVariant& value)
{
    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    JivSerialization::save(out, value, 0, module);
    return bytes;
}

// Reads one value from the front of the bytes. Bytes left behind it are no error here: a caller
// that cares passes left and checks it for 0. An exception from the codec passes straight through
// and leaves *left untouched.
static QVariant loaded(const QByteArray& bytes, qint64* left = nullptr)
{
    JivGenericInputArchive in(bytes);
    QVariant value;
    JivSerialization::load(in, value, 0, module);
    if (left)
        *left = in.bytesLeft();
    return value;
}

// Builds expected bytes from the archive's plain write calls, without the QVariant codec, so that
// a mistake made alike in saving and loading cannot hide in the comparison.
static QByteArray words(const Builder& build)
{
    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    build(out);
    return bytes;
}

// One pixel differs from the fill, in the second of two rows, so an image that comes back upside
// down or with a shifted row no longer compares equal. RGB32 holds no alpha; pixmaps are converted
// to it before they are compared with this image.
static QImage testImage()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(1, 1, QColor(200, 100, 0));
    return image;
}

class TestJivQVariantSerialization : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void storedForm_data();
    void storedForm();
    void readForm_data();
    void readForm();
    void unsupportedTypes_data();
    void unsupportedTypes();
    void unsupportedTypesAreLoggedOncePerInterval();
    void errors_data();
    void errors();
    void twoByteArraysAreTwoObjects();
    void pixmapAndBrush();
    void gradientBrush();
    void jivVariantWrappers();
    void typeMap_data();
    void typeMap();

private:
    // The codec's warnings go through the process's log throttle: each row starts an
    // interval after the last, so that its warnings are due.
    TestClock _clock;
};

void TestJivQVariantSerialization::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // Uses one value for both columns, for kinds that come back equal. A value that changes on the
    // way, such as a colour with alpha, needs a row with both columns written out.
    auto row = [](const char* name, const QVariant& v) { QTest::newRow(name) << v << v; };
    row("invalid", QVariant());
    row("bool", true);
    row("int", -123456);
    // Above the largest int, 2147483647: read back as signed it would turn into -294967296.
    row("uint", 4000000000u);
    // This is -1099511627776, which needs more than 32 bits and a sign, so cutting it to an int or
    // reading it as unsigned would show.
    row("int64", qint64(-1) << 40);
    row("uint64", ~quint64(0));
    row("double", 3.25);
    row("string", QStringLiteral("Gips\u00e4"));
    row("null string", QString());
    row("string list", QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")});
    // The length is given because the data starts with a zero byte; without it the constructor
    // would stop there and the row would hold an empty array.
    row("byte array", QByteArray("\0\1binary", 8));
    row("date", QDate(2011, 3, 4));
    // The year shares one word with month and day, so a negative year has to come through the
    // packing with its sign.
    row("date before the common era", QDate(-44, 3, 15));
    row("time", QTime(12, 30, 45, 500));
    row("date-time UTC", QDateTime(QDate(2010, 3, 1), QTime(1, 2, 3, 4), Qt::UTC));
    row("date-time local", QDateTime(QDate(2010, 7, 1), QTime(23, 59, 59, 999), Qt::LocalTime));
    row("invalid date-time", QDateTime());
    row("rect", QRect(10, 20, 30, 40));
    // QRect() has its corner at 0, 0 and its right and bottom edges at -1. Width and height are
    // stored, both 0 here, and must lead back to the same edges: 0 + 0 - 1 = -1.
    row("empty rect", QRect());
    row("rectF", QRectF(0.5, 1.5, 2.25, 3.75));
    row("size", QSize(640, 480));
    row("sizeF", QSizeF(1.5, 2.5));
    row("point", QPoint(-3, 7));
    row("pointF", QPointF(-3.5, 7.25));
    row("colour", QColor(0x10, 0x20, 0x30));
    // The members of a list need not share a type: each carries its own tag, even the invalid
    // value, which is stored as tag 0 with nothing behind it.
    row("list", QVariantList{1, QStringLiteral("x"), QVariantList{2.5, true}, QVariant()});
    row("map", QVariantMap{{QStringLiteral("b"), 2}, {QStringLiteral("a"), QVariantMap{{QStringLiteral("n"), 1.5}}}});
    row("empty list", QVariantList());
    // The zone itself is not kept. Berlin is one hour ahead of UTC in January, so 03:04:05 there
    // is expected back as 02:04:05 UTC.
    QTest::newRow("time zone date-time comes back as the same instant in UTC")
        << QVariant(QDateTime(QDate(2012, 1, 2), QTime(3, 4, 5), QTimeZone("Europe/Berlin")))
        << QVariant(QDateTime(QDate(2012, 1, 2), QTime(2, 4, 5), Qt::UTC));
    // The enumeration's type is not stored, so a reader gets a plain int and has to convert it
    // back itself.
    QTest::newRow("enumeration as int") << QVariant::fromValue(Qt::Vertical) << QVariant(int(Qt::Vertical));
    // Colours are stored by name in the form #rrggbb, which has no room for alpha: 1, 2, 3, 4
    // comes back as the opaque 1, 2, 3.
    QTest::newRow("colour loses alpha") << QVariant(QColor(1, 2, 3, 4)) << QVariant(QColor(1, 2, 3));
    QTest::newRow("solid brush") << QVariant(QBrush(Qt::blue)) << QVariant(QBrush(Qt::blue));
    QTest::newRow("hatched brush") << QVariant(QBrush(Qt::red, Qt::CrossPattern)) << QVariant(QBrush(Qt::red, Qt::CrossPattern));
}

void TestJivQVariantSerialization::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Must exist before the value is saved, so that warnings from both writing and reading are
    // caught.
    Jiv::LogCapture log;
    // Starts at a value the check below rejects, so the 0 can only come from loaded().
    qint64 left = -1;
    const QVariant back = loaded(saved(value), &left);
    QCOMPARE(left, 0);
    // Compared separately because QVariant can find values of different numeric types equal; an
    // int returned for a uint would otherwise pass.
    QCOMPARE(back.metaType(), expected.metaType());
    QCOMPARE(back, expected);
    // QDateTime compares instants, so the same moment in UTC and in local time is equal. The time
    // spec therefore needs a check of its own.
    if (expected.metaType().id() == QMetaType::QDateTime)
        QCOMPARE(back.toDateTime().timeSpec(), expected.toDateTime().timeSpec());
    QCOMPARE(log.records().size(), 0);
}

// A stored value is an int32 type tag followed by the words of that type. These rows pin both: if
// writer and reader changed together, roundTrip() would still pass while archives written earlier
// became unreadable.
void TestJivQVariantSerialization::storedForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("invalid") << QVariant() << words([](auto& a) { a.writeInt32(0); });
    // A date is one word, year << 11 | month << 5 | day, with months counted from 1: 2010 * 2048 +
    // 3 * 32 + 1 = 4116577.
    QTest::newRow("date 2010-03-01") << QVariant(QDate(2010, 3, 1)) << words([](auto& a) {
        a.writeInt32(14);
        a.writeInt32(4116577);
    });
    QTest::newRow("date 2011-03-04") << QVariant(QDate(2011, 3, 4)) << words([](auto& a) {
        a.writeInt32(14);
        a.writeInt32(4118628);
    });
    // A time is one word, hour << 22 | minute << 16 | second << 10 | milliseconds: 4194304 +
    // 131072 + 3072 + 4 = 4328452. Ten bits are enough for the milliseconds, which end at 999.
    QTest::newRow("time 01:02:03.004") << QVariant(QTime(1, 2, 3, 4)) << words([](auto& a) {
        a.writeInt32(15);
        a.writeInt32(4328452);
    });
    QTest::newRow("time 12:30:45.500") << QVariant(QTime(12, 30, 45, 500)) << words([](auto& a) {
        a.writeInt32(15);
        a.writeInt32(52344308);
    });
    // Zero cannot be mistaken for a real date, since month and day count from 1.
    QTest::newRow("null date") << QVariant(QDate()) << words([](auto& a) {
        a.writeInt32(14);
        a.writeInt32(0);
    });
    // A null time cannot be stored as 0, because midnight packs to exactly that word; -1 stands
    // for it instead.
    QTest::newRow("null time") << QVariant(QTime()) << words([](auto& a) {
        a.writeInt32(15);
        a.writeInt32(-1);
    });
    QTest::newRow("rect") << QVariant(QRect(10, 20, 30, 40)) << words([](auto& a) {
        for (int w : {19, 10, 20, 30, 40})
            a.writeInt32(w);
    });
    // A width of 2^32 does not fit the word: it wraps instead of overflowing.
    QTest::newRow("rect spanning the int range")
        << QVariant(QRect(QPoint(std::numeric_limits<int>::min(), 0), QPoint(std::numeric_limits<int>::max(), 0)))
        << words([](auto& a) {
               // After the tag come x, y, width and height: x is the smallest int, the wrapped
               // width is 0, and the height is 1 because top and bottom are the same row.
               for (int w : {19, std::numeric_limits<int>::min(), 0, 0, 1})
                   a.writeInt32(w);
           });
    // Behind the list's tag stand a version byte and the element count; then every element repeats
    // its own tag, even where all share one type.
    QTest::newRow("list of two doubles") << QVariant(QVariantList{1.5, 2.5}) << words([](auto& a) {
        a.writeInt32(9);
        a.writeUInt8(0);
        a.writeInt32(2);
        a.writeInt32(6);
        a.writeDouble(1.5);
        a.writeInt32(6);
        a.writeDouble(2.5);
    });
    QTest::newRow("empty map") << QVariant(QVariantMap()) << words([](auto& a) {
        a.writeInt32(8);
        a.writeUInt8(0);
        a.writeInt32(0);
    });
    // A byte array is a tracked object: its number and a version byte come before the length. The
    // number is 0 because it is the first object in this archive.
    QTest::newRow("empty byte array") << QVariant(QByteArray()) << words([](auto& a) {
        a.writeInt32(12);
        a.writeInt32(0);
        a.writeUInt8(0);
        a.writeUInt32(0);
    });
    QTest::newRow("colour") << QVariant(QColor(Qt::blue)) << words([](auto& a) {
        a.writeInt32(67);
        a.writeString(QStringLiteral("#0000ff"));
    });
    // The two equal words mean different things: the first is the tag of an int, the second the
    // value of Qt::Vertical, which is also 2.
    QTest::newRow("enumeration") << QVariant::fromValue(Qt::Vertical) << words([](auto& a) {
        a.writeInt32(2);
        a.writeInt32(2);
    });
    // The order is gradient, colour, style, texture. The gradient is a pointer written with its
    // class name, and "0" in place of the name means there is none.
    QTest::newRow("solid brush: no texture is a null pixmap") << QVariant(QBrush(Qt::blue)) << words([](auto& a) {
        a.writeInt32(66);
        a.writeCString("0");
        a.writeString(QStringLiteral("#0000ff"));
        // The brush style, Qt::SolidPattern. The pixmap follows even for a style that uses no
        // texture, so a reader can expect the same fields for every brush without a gradient.
        a.writeInt32(1);
        a.writeInt32(0);   // pixmap: id, version
        a.writeUInt8(0);
        a.writeInt32(1);   // its XPM bytes: id, version, length 0
        a.writeUInt8(0);
        a.writeUInt32(0);
    });
    // The record ends with the gradient's version byte. No colour, style or pixmap follows, so a
    // reader must decide from the gradient whether to go on reading.
    QTest::newRow("gradient brush") << QVariant(QBrush(QLinearGradient(0, 0, 1, 1))) << words([](auto& a) {
        a.writeInt32(66);
        a.writeCString("");
        a.writeUInt8(0);
    });
}

void TestJivQVariantSerialization::storedForm()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, expected);
    // Compared as hex so that a failure prints the differing bytes in readable form.
    QCOMPARE(saved(value).toHex(), expected.toHex());
}

// Words a reader must understand, including those only a damaged archive holds.
void TestJivQVariantSerialization::readForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    // A date-time is tag 16, then the date word, the time word and the time spec. Both packed
    // words are those of storedForm_data(), 2010-03-01 and 01:02:03.004, so the rows differ only
    // in the spec.
    auto dateTime = [](qint32 spec) {
        return words([spec](auto& a) {
            a.writeInt32(16);
            a.writeInt32(4116577);
            a.writeInt32(4328452);
            a.writeInt32(spec);
        });
    };
    const QDate d(2010, 3, 1);
    const QTime t(1, 2, 3, 4);
    // Qt numbers local time 0, UTC 1 and an offset from UTC 2. A word above that range gives 2,
    // and the row below shows one under it giving 0. No offset is stored, hence the 0 in the
    // expected value.
    QTest::newRow("time spec 7 reads as offset (2)") << dateTime(7) << QVariant(QDateTime(d, t, Qt::OffsetFromUTC, 0));
    QTest::newRow("time spec -1 reads as local") << dateTime(-1) << QVariant(QDateTime(d, t, Qt::LocalTime));
    // Packs 30 February 2010. The fields fit their bits, but no such day exists, so the result is
    // a null date and not one rolled over into March.
    QTest::newRow("impossible date reads null") << words([](auto& a) {
        a.writeInt32(14);
        a.writeInt32((2010 << 11) | (2 << 5) | 30);
    }) << QVariant(QDate());
    // The count says two entries, and both are read to the end even though the second replaces the
    // first; otherwise the bytes of the second would be taken for the next value.
    QTest::newRow("map key twice keeps the last value") << words([](auto& a) {
        a.writeInt32(8);
        a.writeUInt8(0);
        a.writeInt32(2);
        a.writeString(QStringLiteral("k"));
        a.writeInt32(2);
        a.writeInt32(1);
        a.writeString(QStringLiteral("k"));
        a.writeInt32(2);
        a.writeInt32(2);
    }) << QVariant(QVariantMap{{QStringLiteral("k"), 2}});
    // A negative count ends the map at once. The check for 0 bytes left shows that the count
    // itself was consumed and nothing beyond it was expected.
    QTest::newRow("negative map count reads an empty map") << words([](auto& a) {
        a.writeInt32(8);
        a.writeUInt8(0);
        a.writeInt32(-5);
    }) << QVariant(QVariantMap());
    QTest::newRow("negative list count reads an empty list") << words([](auto& a) {
        a.writeInt32(9);
        a.writeUInt8(0);
        a.writeInt32(-1);
    }) << QVariant(QVariantList());
    // The right edge would be 0x7fff0000 + 0x7fffffff - 1, past the largest int, so it stops at
    // 0x7fffffff. The bottom edge is computed as usual: -5 + 10 - 1 = 4.
    QTest::newRow("rect beyond the int range is kept within it") << words([](auto& a) {
        for (qint32 w : {19, 0x7fff0000, -5, 0x7fffffff, 10})
            a.writeInt32(w);
    }) << QVariant(QRect(QPoint(0x7fff0000, -5), QPoint(0x7fffffff, 4)));
    // An unknown name is no error: it gives an invalid colour, and reading goes on behind it.
    QTest::newRow("invalid colour name") << words([](auto& a) {
        a.writeInt32(67);
        a.writeString(QStringLiteral("no colour"));
    }) << QVariant(QColor());
}

void TestJivQVariantSerialization::readForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    qint64 left = -1;
    const QVariant value = loaded(bytes, &left);
    QCOMPARE(value, expected);
    QCOMPARE(left, 0);
}

// What the codec cannot carry: the tag and a warning on writing, a warning and nothing more
// on reading, and the archive stays readable behind it.
void TestJivQVariantSerialization::unsupportedTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("expectedWords");
    QTest::addColumn<QString>("saveWarning");
    QTest::addColumn<QString>("loadWarning");
    // The warnings quote the stored tag, 135, and not the number QMetaType uses for float, which
    // is 38.
    QTest::newRow("float") << QVariant(1.5f) << words([](auto& a) { a.writeInt32(135); })
                           << QStringLiteral("Unsupported QVariant type in serialization: float (ID 135)")
                           << QStringLiteral("Unsupported QVariant type ID in deserialization: 135");
    QTest::newRow("QUrl") << QVariant(QUrl(QStringLiteral("http://x"))) << words([](auto& a) { a.writeInt32(17); })
                          << QStringLiteral("Unsupported QVariant type in serialization: QUrl (ID 17)")
                          << QStringLiteral("Unsupported QVariant type ID in deserialization: 17");
    QTest::newRow("QImage") << QVariant(QImage(1, 1, QImage::Format_RGB32)) << words([](auto& a) { a.writeInt32(70); })
                            << QStringLiteral("Unsupported QVariant type in serialization: QImage (ID 70)")
                            << QStringLiteral("Unsupported QVariant type ID in deserialization: 70");
    // Qt hands out the ids of user types at run time, so the expected text has to be built from
    // the id this process got.
    const int id = QMetaType::fromType<TestUnwrapped>().id();
    // A user type is tag 127 followed by a class-named pointer to its wrapper. With no wrapper
    // registered, the null form "0" is written, which keeps the record complete for a reader.
    QTest::newRow("user type without wrapper") << QVariant::fromValue(TestUnwrapped{3}) << words([](auto& a) {
        a.writeInt32(127);
        a.writeCString("0");
    }) << QStringLiteral("Unsupported QVariant user type in serialization: TestUnwrapped (ID %1)").arg(id)
       << QStringLiteral("Unsupported QVariant user type in deserialization.");
}

void TestJivQVariantSerialization::unsupportedTypes()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, expectedWords);
    QFETCH(QString, saveWarning);
    QFETCH(QString, loadWarning);
    // Without this step a warning of the same kind from an earlier row could still hold this one
    // back, and the count below would be 0.
    _clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
    Jiv::LogCapture log;
    const QByteArray bytes = saved(value);
    QCOMPARE(bytes.toHex(), expectedWords.toHex());
    QCOMPARE(log.count(module, QtWarningMsg, saveWarning), 1);
    // count() also accepts a part of the line, as the flood test below uses it, so the whole text
    // is compared here.
    QCOMPARE(log.records().first().text, saveWarning);

    // The value after it is still read correctly.
    JivGenericInputArchive in(bytes + saved(7));
    // Preset so the check can tell a target that was left alone from one that was reset to an
    // invalid value.
    QVariant read(QStringLiteral("unchanged"));
    JivSerialization::load(in, read, 0, module);
    QCOMPARE(read, QVariant(QStringLiteral("unchanged")));
    QCOMPARE(log.count(module, QtWarningMsg, loadWarning), 1);
    QVariant next;
    JivSerialization::load(in, next, 0, module);
    QCOMPARE(next, QVariant(7));
}

// A peer can send values the codec cannot read as fast as it likes, and a signal whose
// argument has no archive form warns at every emission: one line per message and
// interval, whatever the tag, and the next line says how many it stands for.
void TestJivQVariantSerialization::unsupportedTypesAreLoggedOncePerInterval()
{
    _clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
    Jiv::LogCapture log;
    // Both texts stop before the part that varies, the tag or the type name, so they count lines
    // whatever those name.
    const QString loadWarning = QStringLiteral("Unsupported QVariant type ID in deserialization");
    const QString saveWarning = QStringLiteral("Unsupported QVariant user type in serialization");
    constexpr int floods = 5000;
    for (int i = 0; i < floods; ++i) {
        // Every round uses another tag, 100000 to 104999. A throttle that compared the finished
        // text would see 5000 different messages and print them all.
        JivGenericInputArchive in(words([i](auto& a) { a.writeInt32(100000 + i); }));
        QVariant read;
        JivSerialization::load(in, read, 0, module);
        QVERIFY(!read.isValid());
        saved(QVariant::fromValue(TestUnwrapped{i}));
    }
    QCOMPARE(log.count(module, QtWarningMsg, loadWarning), 1);
    QCOMPARE(log.count(module, QtWarningMsg, saveWarning), 1);
    // Counts warnings of any text, so a third kind of line slipping through the throttle would
    // show.
    QCOMPARE(log.count(module, QtWarningMsg), 2);

    _clock.advanceMilliseconds(JivLogThrottle::defaultIntervalMilliseconds);
    JivGenericInputArchive in(words([](auto& a) { a.writeInt32(99999); }));
    QVariant read;
    JivSerialization::load(in, read, 0, module);
    saved(QVariant::fromValue(TestUnwrapped{0}));
    // One line was printed during the flood and 4999 were held back; with the one that triggers
    // this line that makes 5000. The line quotes the latest tag, 99999.
    QCOMPARE(log.count(module, QtWarningMsg, loadWarning + QStringLiteral(": 99999 (5000 times since the last such line)")), 1);
    // The two warnings are counted apart, so each reports its own 5000 and not a shared 10000.
    QCOMPARE(log.count(module, QtWarningMsg, QStringLiteral("(5000 times since the last such line)")), 2);
}

void TestJivQVariantSerialization::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("location");
    // Code 4 is expected wherever a version byte is higher than the reader knows. The bytes end
    // right there, so the version has to be refused before anything behind it is read, or the row
    // would end in code 1.
    QTest::newRow("list version 1") << words([](auto& a) {
        a.writeInt32(9);
        a.writeUInt8(1);
    }) << 4 << QString() << QStringLiteral("JivInputArchive:343");
    QTest::newRow("string list version 1") << words([](auto& a) {
        a.writeInt32(11);
        a.writeUInt8(1);
    }) << 4 << QString() << QStringLiteral("JivInputArchive:343");
    QTest::newRow("map version 1") << words([](auto& a) {
        a.writeInt32(8);
        a.writeUInt8(1);
    }) << 4 << QString() << QStringLiteral("JivInputArchive:343");
    QTest::newRow("gradient version 1") << words([](auto& a) {
        a.writeInt32(66);
        a.writeCString("g");
        a.writeUInt8(1);
    }) << 4 << QStringLiteral("g") << QStringLiteral("JivInputArchive:313");
    // The count promises a million elements and none follow, so the reader must run into the end
    // of the data and not trust the count.
    QTest::newRow("list count beyond the data") << words([](auto& a) {
        a.writeInt32(9);
        a.writeUInt8(0);
        a.writeInt32(1000000);
    }) << 1 << QString() << QStringLiteral("JivGenericInputArchive:102");
    // The length claims 4294967295 bytes where there are none; the outcome has to be an archive
    // error like that of any other cut.
    QTest::newRow("byte array longer than the data") << words([](auto& a) {
        a.writeInt32(12);
        a.writeInt32(0);
        a.writeUInt8(0);
        a.writeUInt32(0xffffffffu);
    }) << 1 << QString() << QStringLiteral("JivGenericInputArchive:102");
    // Byte arrays are objects, not pointers, so the -1 that marks a null pointer is no valid
    // number for them.
    QTest::newRow("byte array id -1") << words([](auto& a) {
        a.writeInt32(12);
        a.writeInt32(-1);
    }) << 1 << QString() << QStringLiteral("JivInputArchive:232");
    QTest::newRow("wrapper of unknown class") << words([](auto& a) {
        a.writeInt32(127);
        a.writeCString("JivQVariantWrapper<Nothing>");
    }) << 2 << QStringLiteral("JivQVariantWrapper<Nothing>") << QStringLiteral("JivInputArchive:298");
    QTest::newRow("wrapper version 1") << words([](auto& a) {
        a.writeInt32(127);
        a.writeCString("JivQVariantWrapper<JivVariant>");
        a.writeUInt8(1);
    }) << 4 << QStringLiteral("JivQVariantWrapper<JivVariant>") << QStringLiteral("JivInputArchive:313");
    // The wrapper's own version is accepted here; the byte after the object number belongs to the
    // wrapped value. The message therefore names JivVariant and not the wrapper.
    QTest::newRow("wrapped value version 1") << words([](auto& a) {
        a.writeInt32(127);
        a.writeCString("JivQVariantWrapper<JivVariant>");
        a.writeUInt8(0);
        a.writeInt32(0);
        a.writeUInt8(1);
    }) << 4 << QStringLiteral("JivVariant") << QStringLiteral("JivInputArchive:343");
    QTest::newRow("lists nested beyond the limit") << [] {
        QByteArray b;
        // Running up to and including maxNesting gives maxNesting + 1 lists, one more than the
        // limit.
        for (int i = 0; i <= JivGenericInputArchive::maxNesting; ++i)
            b += words([](auto& a) {
                a.writeInt32(9);
                a.writeUInt8(0);
                a.writeInt32(1);
            });
        // The innermost list gets an invalid value as its element, so the data is complete and the
        // depth is the one thing left to fail on.
        return b + words([](auto& a) { a.writeInt32(0); });
    }() << 1 << QString() << QStringLiteral("JivGenericInputArchive:104");
}

void TestJivQVariantSerialization::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, location);
    try {
        loaded(bytes);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        // Code 1 rows with an empty expected message leave the message unchecked; the other codes
        // carry a class name or an empty text that must match.
        if (code != 1 || !message.isEmpty())
            QCOMPARE(e.message(), message);
        QCOMPARE(e.location(), location);
    }
}

// Copies taken out of values are new objects on every write: nothing is lost to a repeat.
void TestJivQVariantSerialization::twoByteArraysAreTwoObjects()
{
    QByteArray bytes;
    {
        JivGenericOutputArchive out(&bytes);
        // Saved twice from the same QVariant on purpose: even then the second write must not
        // become a bare reference to the first.
        const QVariant same(QByteArray("abc"));
        JivSerialization::save(out, same);
        JivSerialization::save(out, same);
        JivSerialization::save(out, QVariant(QByteArray("de")));
    }
    JivGenericInputArchive in(bytes);
    for (const char* expected : {"abc", "abc", "de"}) {
        QVariant v;
        JivSerialization::load(in, v);
        QCOMPARE(v.toByteArray(), QByteArray(expected));
    }
    // Three arrays, three numbers. Had the second write been stored as a repeat, this would be 2.
    QCOMPARE(in.trackedCount(), 3);
}

void TestJivQVariantSerialization::pixmapAndBrush()
{
    const QPixmap pixmap = QPixmap::fromImage(testImage());
    QVariant back = loaded(saved(QVariant(pixmap)));
    QCOMPARE(back.metaType().id(), int(QMetaType::QPixmap));
    // The image format may change on the way through the pixmap, so it is brought back to RGB32
    // before the pixels are compared.
    QCOMPARE(back.value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB32), testImage());

    back = loaded(saved(QVariant(QPixmap())));
    QCOMPARE(back.metaType().id(), int(QMetaType::QPixmap));
    QVERIFY(back.value<QPixmap>().isNull());

    // setTexture() changes the brush's style to Qt::TexturePattern, so the style check below
    // covers a word that differs from the solid brush's.
    QBrush textured(Qt::green);
    textured.setTexture(pixmap);
    back = loaded(saved(QVariant(textured)));
    QCOMPARE(back.value<QBrush>().style(), Qt::TexturePattern);
    QCOMPARE(back.value<QBrush>().textureImage().convertToFormat(QImage::Format_RGB32), testImage());
}

void TestJivQVariantSerialization::gradientBrush()
{
    QLinearGradient gradient(0, 0, 10, 10);
    // Moves the stops away from the default, so that the last check fails if they were stored
    // after all.
    gradient.setColorAt(0.5, Qt::red);
    const QBrush back = loaded(saved(QVariant(QBrush(gradient)))).value<QBrush>();
    QVERIFY(back.gradient());
    QCOMPARE(back.gradient()->type(), QGradient::LinearGradient);
    // Stops and coordinates are not stored.
    QCOMPARE(back.gradient()->stops(), QLinearGradient().stops());
}

void TestJivQVariantSerialization::jivVariantWrappers()
{
    const QVariant single = QVariant::fromValue(JivVariant(42));
    const QByteArray bytes = saved(single);
    // The 44 bytes in front of the value: tag 4, length of the class name 4, its 30 characters,
    // wrapper version 1, object number 4, object version 1.
    QCOMPARE(bytes.left(4 + 4 + 30 + 1 + 4 + 1).toHex(), words([](auto& a) {
        a.writeInt32(127);
        a.writeCString("JivQVariantWrapper<JivVariant>");
        a.writeUInt8(0);
        a.writeInt32(0);
        a.writeUInt8(0);
    }).toHex());
    QVariant back = loaded(bytes);
    // The variant comes back as a JivVariant inside the QVariant and is not unwrapped to the int
    // it holds.
    QCOMPARE(back.metaType(), QMetaType::fromType<JivVariant>());
    QCOMPARE(back.value<JivVariant>().type(), quint32(JivVariant::Int));
    QCOMPARE(back.value<JivVariant>().value<int>(), 42);

    const JivVariantList list{JivVariant(1.5), JivVariant(QStringLiteral("x")), JivVariant()};
    const QByteArray listBytes = saved(QVariant::fromValue(list));
    JivGenericInputArchive in(listBytes);
    // Steps over the type tag to reach the class name; the name tells a reader which wrapper to
    // create.
    in.readInt32();
    QCOMPARE(in.readCString(), QByteArray("JivQVariantWrapper<JivVariantList>"));
    back = loaded(listBytes);
    const JivVariantList backList = back.value<JivVariantList>();
    QCOMPARE(backList.size(), 3);
    QCOMPARE(backList[0].value<double>(), 1.5);
    QCOMPARE(backList[1].value<QString>(), QStringLiteral("x"));
    QVERIFY(!backList[2].isValid());
}

void TestJivQVariantSerialization::typeMap_data()
{
    QTest::addColumn<int>("qt6");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("supported");
    // The GUI types start at 0x1000 in QMetaType and at 64 in the archive: 0x1000 becomes 64 and
    // 0x1003 becomes 67.
    QTest::newRow("QFont 0x1000") << int(QMetaType::QFont) << 64 << true;
    QTest::newRow("QColor 0x1003") << int(QMetaType::QColor) << 67 << true;
    // Having a tag of its own does not make a type supported: it can be named in the archive and
    // in a warning, but its value is not carried.
    QTest::newRow("QPalette") << int(QMetaType::QPalette) << 68 << false;
    QTest::newRow("Float 38") << int(QMetaType::Float) << 135 << false;
    QTest::newRow("VoidStar") << int(QMetaType::VoidStar) << 128 << false;
    QTest::newRow("QChar") << int(QMetaType::QChar) << 7 << false;
    QTest::newRow("QUuid has no Qt 4 number") << int(QMetaType::QUuid) << 1024 << false;
    // All user types share 127 and count as supported at this stage. Whether a wrapper exists is
    // found out later, which is why the same type still warns in unsupportedTypes().
    QTest::newRow("user type") << QMetaType::fromType<TestUnwrapped>().id() << 127 << true;
}

void TestJivQVariantSerialization::typeMap()
{
    QFETCH(int, qt6);
    QFETCH(int, tag);
    QFETCH(bool, supported);
    const JivQVariantTypeMap::Entry entry = JivQVariantTypeMap::entryFor(QMetaType(qt6));
    QCOMPARE(entry.tag, tag);
    QCOMPARE(entry.supported, supported);
    // A reader has nothing but the tag, so its answer has to agree with the one the writer gets
    // from the type.
    QCOMPARE(JivQVariantTypeMap::isSupportedTag(tag), supported);
}

// The pixmap tests need a GUI application, which this macro creates before the tests run.
QTEST_MAIN(TestJivQVariantSerialization)
#include "tst_jivqvariantserialization.moc"
