// The primitive layer of the archive format: byte layout, round trips, and bounded reads.

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <QBuffer>
#include <QTest>
#include <functional>
#include <limits>

using Writer = std::function<void(JivGenericOutputArchive&)>;
using Checker = std::function<bool(JivGenericInputArchive&)>;
// Table columns hold these function types, so a data row can carry the code that writes or reads a
// value next to the bytes expected from it.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Checker)

namespace L = JivSerializationLocation;

// Qt Test runs the private slots in turn. A slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once for each row, fetching the columns by name with
// QFETCH. Column names and types therefore have to agree between the two halves.
class TestJivArchivePrimitives : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void roundTrip_data();
    void roundTrip();
    void deviceAndBufferAgree();
    void stringKinds_data();
    void stringKinds();
    void cStringRefusesQString();
    void truncated_data();
    void truncated();
    void checkCount_data();
    void checkCount();
    void formatVersion();
};

// The stored byte layout is a format: pin it.
void TestJivArchivePrimitives::layout_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("uint8") << Writer([](auto& a) { a.writeUInt8(0xab); }) << QByteArray::fromHex("ab");
    // -2 is 0xfffffffe in two's complement. With the low byte first that becomes fe ff ff ff.
    QTest::newRow("int32 little-endian") << Writer([](auto& a) { a.writeInt32(-2); }) << QByteArray::fromHex("feffffff");
    QTest::newRow("uint32") << Writer([](auto& a) { a.writeUInt32(0x01020304); }) << QByteArray::fromHex("04030201");
    QTest::newRow("int64") << Writer([](auto& a) { a.writeInt64(0x0102030405060708LL); })
                           << QByteArray::fromHex("0807060504030201");
    // 1.0 has the IEEE 754 bit pattern 0x3ff0000000000000, which ends in f0 3f when the low byte
    // comes first.
    QTest::newRow("double") << Writer([](auto& a) { a.writeDouble(1.0); }) << QByteArray::fromHex("000000000000f03f");
    QTest::newRow("bool") << Writer([](auto& a) { a.writeBool(true); }) << QByteArray::fromHex("01");
    // A 4-byte length of 2 is followed by the two characters, and no terminating zero is stored.
    QTest::newRow("C string") << Writer([](auto& a) { a.writeCString("ab"); }) << QByteArray::fromHex("020000006162");
    // A null pointer is written as a bare length of 0. The cast gives nullptr the type const
    // char*.
    QTest::newRow("null C string") << Writer([](auto& a) { a.writeCString(static_cast<const char*>(nullptr)); })
                                   << QByteArray::fromHex("00000000");
    // The top bit of the count marks UTF-16 text, and the other bits count units, not bytes. Two
    // units give 0x80000002, then 0x0061 and 0x00e9 follow, low byte first.
    QTest::newRow("QString") << Writer([](auto& a) { a.writeString(QStringLiteral("a\u00e9")); })
                             << QByteArray::fromHex("020000806100e900");
    // Null has a count of its own, 0xffffffff, while the empty string in the next row is the
    // UTF-16 mark with zero units, 0x80000000. This is what keeps the two apart after reading.
    QTest::newRow("null QString") << Writer([](auto& a) { a.writeString(QString()); }) << QByteArray::fromHex("ffffffff");
    QTest::newRow("empty QString") << Writer([](auto& a) { a.writeString(QLatin1String("")); })
                                   << QByteArray::fromHex("00000080");
    // Raw bytes carry no length, so the reader has to know the size from elsewhere.
    QTest::newRow("raw bytes") << Writer([](auto& a) { a.writeBytes("xyz", 3); }) << QByteArray("xyz");
}

void TestJivArchivePrimitives::layout()
{
    // The buffer is examined while the archive is still alive, so written bytes have to be in it
    // at once and not first when the archive is destroyed.
    QFETCH(Writer, write);
    QFETCH(QByteArray, bytes);
    QByteArray buffer;
    JivGenericOutputArchive archive(&buffer);
    write(archive);
    // Hex on both sides makes a mismatch readable in the failure message.
    QCOMPARE(buffer.toHex(), bytes.toHex());
    QCOMPARE(archive.bytesWritten(), qint64(bytes.size()));
}

void TestJivArchivePrimitives::roundTrip_data()
{
    // Most rows write with operator<<, where the C++ type of the argument decides the stored
    // width. The casts therefore matter: a plain 255 would be an int and take four bytes, while
    // readUInt8() takes one. The matching reader has to be named explicitly, because the archive
    // does not record the type of a number.
    QTest::addColumn<Writer>("write");
    QTest::addColumn<Checker>("check");
    QTest::newRow("uint8") << Writer([](auto& a) { a << quint8(255); }) << Checker([](auto& a) { return a.readUInt8() == 255; });
    QTest::newRow("char") << Writer([](auto& a) { a.writeChar(-5); }) << Checker([](auto& a) { return a.readChar() == -5; });
    QTest::newRow("int16") << Writer([](auto& a) { a << qint16(-300); }) << Checker([](auto& a) { return a.readInt16() == -300; });
    // 65000 is above the signed 16-bit maximum of 32767. A reader that treated it as signed would
    // return -536.
    QTest::newRow("uint16") << Writer([](auto& a) { a << quint16(65000); })
                            << Checker([](auto& a) { return a.readUInt16() == 65000; });
    QTest::newRow("int32 min") << Writer([](auto& a) { a << std::numeric_limits<qint32>::min(); })
                               << Checker([](auto& a) { return a.readInt32() == std::numeric_limits<qint32>::min(); });
    QTest::newRow("uint32 max") << Writer([](auto& a) { a << std::numeric_limits<quint32>::max(); })
                                << Checker([](auto& a) { return a.readUInt32() == std::numeric_limits<quint32>::max(); });
    QTest::newRow("int64 min") << Writer([](auto& a) { a << std::numeric_limits<qint64>::min(); })
                               << Checker([](auto& a) { return a.readInt64() == std::numeric_limits<qint64>::min(); });
    QTest::newRow("uint64 max") << Writer([](auto& a) { a << std::numeric_limits<quint64>::max(); })
                                << Checker([](auto& a) { return a.readUInt64() == std::numeric_limits<quint64>::max(); });
    QTest::newRow("float") << Writer([](auto& a) { a << 1.5f; }) << Checker([](auto& a) { return a.readFloat() == 1.5f; });
    // -0.0 compares equal to 0.0, so only the sign bit can show that the sign was kept.
    QTest::newRow("double -0") << Writer([](auto& a) { a << -0.0; })
                               << Checker([](auto& a) { return std::signbit(a.readDouble()); });
    QTest::newRow("double inf") << Writer([](auto& a) { a << std::numeric_limits<double>::infinity(); })
                                << Checker([](auto& a) { return std::isinf(a.readDouble()); });
    QTest::newRow("bool false") << Writer([](auto& a) { a << false; }) << Checker([](auto& a) { return !a.readBool(); });
    QTest::newRow("C string") << Writer([](auto& a) { a << "TarnLaneMarker"; })
                              << Checker([](auto& a) { return a.readCString() == "TarnLaneMarker"; });
    // The last character lies outside the 16-bit range and takes a surrogate pair, so this string
    // has three characters but four UTF-16 units.
    QTest::newRow("QString non-Latin") << Writer([](auto& a) { a << QStringLiteral("\u65e5\u672c\U0001F600"); })
                                       << Checker([](auto& a) { return a.readString() == QStringLiteral("\u65e5\u672c\U0001F600"); });
    QTest::newRow("null QString stays null") << Writer([](auto& a) { a << QString(); })
                                             << Checker([](auto& a) { return a.readString().isNull(); });
    QTest::newRow("empty QString stays non-null") << Writer([](auto& a) { a << QLatin1String(""); })
                                                  << Checker([](auto& a) {
                                                         // isEmpty() is true for a null string as well, so
                                                         // the second test is the one that tells the two
                                                         // apart.
                                                         const QString s = a.readString();
                                                         return s.isEmpty() && !s.isNull();
                                                     });
    // The data starts with a zero byte, so a writer that stopped at a terminator instead of using
    // the given size would store nothing.
    QTest::newRow("raw bytes") << Writer([](auto& a) { a.writeBytes("\0\1\2", 3); }) << Checker([](auto& a) {
        char b[3];
        a.readBytes(b, 3);
        return b[0] == 0 && b[1] == 1 && b[2] == 2;
    });
}

void TestJivArchivePrimitives::roundTrip()
{
    QFETCH(Writer, write);
    QFETCH(Checker, check);
    QByteArray buffer;
    {
        // The inner scope ends the output archive before the buffer is read.
        JivGenericOutputArchive out(&buffer);
        write(out);
    }
    JivGenericInputArchive in(buffer);
    QVERIFY(check(in));
    // A reader could return the right value and still stop short or run on, which would shift
    // whatever follows in a larger archive. Nothing left over means that it consumed exactly what
    // was written.
    QCOMPARE(in.bytesLeft(), 0);
}

void TestJivArchivePrimitives::deviceAndBufferAgree()
{
    QByteArray direct;
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    {
        // Both archives are gone before the results are compared, so anything written as late as
        // their destruction would be included.
        JivGenericOutputArchive a(&direct);
        JivGenericOutputArchive b(&device);
        // The same writes go to both targets: 4 bytes for the integer, 4 + 2 for the one-unit
        // string and 8 for the double, 18 in all.
        for (auto* archive : {&a, &b}) {
            archive->writeInt32(7);
            archive->writeString(QStringLiteral("x"));
            archive->writeDouble(2.5);
        }
    }
    QCOMPARE(device.data(), direct);

    // A QBuffer has to be closed before it can be opened in another mode. Opening it again for
    // reading also puts the position back to the start.
    device.close();
    device.open(QIODevice::ReadOnly);
    JivGenericInputArchive in(&device);
    QCOMPARE(in.bytesLeft(), qint64(direct.size()));
    QCOMPARE(in.readInt32(), 7);
    QCOMPARE(in.readString(), QStringLiteral("x"));
    QCOMPARE(in.readDouble(), 2.5);
    // All 18 bytes are used up by now, so reading from a device has to fail at the end just as
    // reading from a buffer does.
    QVERIFY_THROWS_EXCEPTION(JivSerializationException, in.readUInt8());
}

// A name written as a C string reads back as a QString (property names are written so).
void TestJivArchivePrimitives::stringKinds_data()
{
    QTest::addColumn<QByteArray>("cString");
    QTest::newRow("ascii") << QByteArray("objectName");
    // The literal is split before the "e" because that letter is a hex digit and would otherwise
    // be taken into the \x9f escape.
    QTest::newRow("utf-8") << QByteArray("gr\xc3\xb6\xc3\x9f" "e");
    QTest::newRow("empty") << QByteArray("");
}

void TestJivArchivePrimitives::stringKinds()
{
    QFETCH(QByteArray, cString);
    QByteArray buffer;
    JivGenericOutputArchive out(&buffer);
    out.writeCString(cString.constData());
    JivGenericInputArchive in(buffer);
    // readString() is not told which kind was written. The stored count shows it: without the top
    // bit, as in 0a 00 00 00 for "objectName", the count is a number of UTF-8 bytes.
    QCOMPARE(in.readString(), QString::fromUtf8(cString));
}

void TestJivArchivePrimitives::cStringRefusesQString()
{
    QByteArray buffer;
    JivGenericOutputArchive out(&buffer);
    // The other direction is not allowed. "abc" is stored with the count 0x80000003, whose top bit
    // readCString() has to refuse instead of taking it as a length.
    out.writeString(QStringLiteral("abc"));
    JivGenericInputArchive in(buffer);
    try {
        in.readCString();
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        // The code gives the class of error and the line tells which check raised it, so a failure
        // for some other reason does not pass here.
        QCOMPARE(e.code(), 1);
        QCOMPARE(e.line(), L::stringKind);
    }
}

// Every primitive cut short ends in code 1, never in reading beyond the data.
void TestJivArchivePrimitives::truncated_data()
{
    // The line column names the check expected to fire: pastEnd for fixed-size reads that run out
    // of data, and count for strings whose stored length cannot be met. The "return true" in the
    // readers merely satisfies the Checker signature, as truncated() ignores the result.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Checker>("read");
    QTest::addColumn<int>("line");
    QTest::newRow("uint8 of nothing") << QByteArray() << Checker([](auto& a) { a.readUInt8(); return true; }) << L::pastEnd;
    QTest::newRow("int32 of 3 bytes") << QByteArray(3, 'x') << Checker([](auto& a) { a.readInt32(); return true; }) << L::pastEnd;
    QTest::newRow("int64 of 7 bytes") << QByteArray(7, 'x') << Checker([](auto& a) { a.readInt64(); return true; }) << L::pastEnd;
    QTest::newRow("double of 4 bytes") << QByteArray(4, 'x') << Checker([](auto& a) { a.readDouble(); return true; }) << L::pastEnd;
    // The count promises 5 bytes and one follows. The expected line is that of the count check, so
    // the length is refused before the characters are read.
    QTest::newRow("C string longer than data") << QByteArray::fromHex("0500000061")
                                               << Checker([](auto& a) { a.readCString(); return true; }) << L::count;
    QTest::newRow("C string of 2^31-1 bytes") << QByteArray::fromHex("ffffff7f")
                                              << Checker([](auto& a) { a.readCString(); return true; }) << L::count;
    // The count 0x80000001 means one UTF-16 unit, which needs two bytes, and one is there. The
    // check has to compare bytes, not units.
    QTest::newRow("QString odd byte") << QByteArray::fromHex("0100008061")
                                      << Checker([](auto& a) { a.readString(); return true; }) << L::count;
    QTest::newRow("QString 2^31-1 units") << QByteArray::fromHex("feffffff")
                                          << Checker([](auto& a) { a.readString(); return true; }) << L::count;
    QTest::newRow("raw bytes") << QByteArray(2, 'x') << Checker([](auto& a) {
        char b[3];
        a.readBytes(b, 3);
        return true;
    }) << L::pastEnd;
}

void TestJivArchivePrimitives::truncated()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Checker, read);
    QFETCH(int, line);
    JivGenericInputArchive in(bytes);
    try {
        read(in);
        // QFAIL records the failure and returns from the test function, so a read that gets this
        // far without throwing is reported.
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), 1);
        QCOMPARE(e.line(), line);
        QCOMPARE(e.sourceName(), QString::fromLatin1(L::genericInputArchive));
    }
}

void TestJivArchivePrimitives::checkCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("elementSize");
    QTest::addColumn<bool>("fits");
    // 16 bytes are left.
    QTest::newRow("exact") << qint64(4) << qint64(4) << true;
    // Zero elements fit whatever their size is.
    QTest::newRow("zero") << qint64(0) << qint64(8) << true;
    // 5 * 4 = 20 bytes, more than the 16 that are left.
    QTest::newRow("one too many") << qint64(5) << qint64(4) << false;
    // -1 * 1 is less than 16, so comparing the product alone would let it through. A negative
    // count needs its own refusal.
    QTest::newRow("negative") << qint64(-1) << qint64(1) << false;
    // 2^62 * 16 = 2^66, which wraps to 0 in 64 bits and would then seem to fit. The check must not
    // depend on the plain product.
    QTest::newRow("product overflows 64 bits") << (qint64(1) << 62) << qint64(16) << false;
    // The product 17179869176 fits in 64 bits but would wrap to -8 in 32, so the calculation has
    // to stay in the wide type.
    QTest::newRow("int32 max of 8 bytes") << qint64(std::numeric_limits<qint32>::max()) << qint64(8) << false;
}

void TestJivArchivePrimitives::checkCount()
{
    QFETCH(qint64, count);
    QFETCH(qint64, elementSize);
    QFETCH(bool, fits);
    JivGenericInputArchive in(QByteArray(16, '\0'));
    bool thrown = false;
    try {
        // The name and number given by the caller come back joined by a colon in location(), so an
        // error can be traced to the code that asked for the count.
        in.checkCount(count, elementSize, "JivMatrixSerialization", 38);
    } catch (const JivSerializationException& e) {
        thrown = true;
        QCOMPARE(e.code(), 1);
        QCOMPARE(e.location(), QStringLiteral("JivMatrixSerialization:38"));
    }
    // This comparison covers both outcomes, since the checks in the handler do not run when
    // nothing was thrown.
    QCOMPARE(!thrown, fits);
}

void TestJivArchivePrimitives::formatVersion()
{
    QByteArray buffer;
    QCOMPARE(JivGenericOutputArchive(&buffer).formatVersion(), 1);
    // Nothing was written to the buffer, so the version comes from the constructor, with 1 as the
    // default, and not from the data. The next line passes 0 to select the other one.
    QCOMPARE(JivGenericInputArchive(buffer).formatVersion(), 1);
    QCOMPARE(JivGenericInputArchive(buffer, 0).formatVersion(), 0);
}

// The tests run under a QCoreApplication. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJivArchivePrimitives)
#include "tst_jivarchiveprimitives.moc"
