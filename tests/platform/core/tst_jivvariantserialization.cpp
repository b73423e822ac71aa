// The archive forms of variants and matrices: exact bytes, round trips, corrupt input.
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivvariant.h"
#include "platform/core/jivvariantserialization.h"
#include "tests/platform/core/testhandle.h"

#include <QtTest>
#include <functional>

using namespace TestHandles;

namespace {

QByteArray save(const JivVariant& v)
{
    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    Jiv::saveVariant(out, v);
    return bytes;
}

JivVariant load(const QByteArray& bytes, qint64* left = nullptr)
{
    JivGenericInputArchive in(bytes);
    JivVariant v;
    Jiv::loadVariant(in, v);
    if (left)
        *left = in.bytesLeft();
    return v;
}

bool sameValue(const JivVariant& a, const JivVariant& b)
{
    if (a.type() != b.type() || a.hasValue() != b.hasValue())
        return false;
    switch (a.type()) {
    case JivVariant::Char: return a.value<char>() == b.value<char>();
    case JivVariant::Short: return a.value<short>() == b.value<short>();
    case JivVariant::Int: return a.value<int>() == b.value<int>();
    case JivVariant::Int64: return a.value<qint64>() == b.value<qint64>();
    case JivVariant::UChar: return a.value<uchar>() == b.value<uchar>();
    case JivVariant::UShort: return a.value<ushort>() == b.value<ushort>();
    case JivVariant::UInt: return a.value<uint>() == b.value<uint>();
    case JivVariant::UInt64: return a.value<quint64>() == b.value<quint64>();
    case JivVariant::Float: return a.value<float>() == b.value<float>();
    case JivVariant::Double: return a.value<double>() == b.value<double>();
    case JivVariant::Bool: return a.value<bool>() == b.value<bool>();
    case JivVariant::String: return a.value<QString>() == b.value<QString>() && a.value<QString>().isNull() == b.value<QString>().isNull();
    case JivVariant::DateTime: return a.value<QDateTime>() == b.value<QDateTime>() && a.value<QDateTime>().timeSpec() == b.value<QDateTime>().timeSpec();
    case JivVariant::StringList: return a.value<QStringList>() == b.value<QStringList>();
    case JivVariant::Invalid: return true;
    default:
        if (a.isMatrix())
            return a.typelessMatrix() && b.typelessMatrix() && a.typelessMatrix()->equals(*b.typelessMatrix());
        return false;
    }
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

void expectFailure(const QByteArray& bytes, int code, const char* sourceName, int line, const QString& message)
{
    JivVariant v(5);
    try {
        JivGenericInputArchive in(bytes);
        Jiv::loadVariant(in, v);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        QCOMPARE(e.code(), code);
        if (sourceName) {
            QCOMPARE(e.sourceName(), QString::fromLatin1(sourceName));
            QCOMPARE(e.line(), line);
            QCOMPARE(e.location(), QStringLiteral("%1:%2").arg(QLatin1String(sourceName)).arg(line));
        }
        if (!message.isNull())
            QCOMPARE(e.message(), message);
    }
    QVERIFY(!v.isValid()); // the previous value is gone, nothing half-read remains
}

} // namespace

class TestJivVariantSerialization : public QObject
{
    Q_OBJECT

private slots:
    void exactBytes_data()
    {
        QTest::addColumn<JivVariant>("variant");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("invalid") << JivVariant() << hex("00ffffffff");
        QTest::newRow("int") << JivVariant(-2) << hex("0002000000feffffff");
        QTest::newRow("uchar") << JivVariant(uchar(7)) << hex("000800000007");
        QTest::newRow("bool") << JivVariant(true) << hex("001800000001");
        QTest::newRow("int matrix 2 x 1")
            << JivVariant(JivMatrix<int>(2, 1, {1, -1})) << hex("0042000000" "00" "02000000" "01000000" "01000000" "ffffffff");
        QTest::newRow("uchar matrix 1 x 3")
            << JivVariant(JivMatrix<uchar>(1, 3, {1, 2, 3})) << hex("0048000000" "00" "01000000" "03000000" "010203");
        QTest::newRow("colour4 pixel is b g r a")
            << JivVariant(JivMatrix<JivColor4<uchar>>(1, 1, {JivColor4<uchar>(1, 2, 3, 4)}))
            << hex("005a000000" "00" "01000000" "01000000" "03020104");
        QTest::newRow("empty matrix") << JivVariant(JivMatrix<double>()) << hex("0051000000" "00" "00000000" "00000000");
    }
    void exactBytes()
    {
        QFETCH(JivVariant, variant);
        QFETCH(QByteArray, bytes);
        QCOMPARE(save(variant).toHex(), bytes.toHex());
    }

    void roundTrip_data()
    {
        QTest::addColumn<JivVariant>("variant");
        QTest::newRow("invalid") << JivVariant();
        QTest::newRow("char") << JivVariant(char(-100));
        QTest::newRow("short") << JivVariant(short(-30000));
        QTest::newRow("int") << JivVariant(std::numeric_limits<int>::min());
        QTest::newRow("qint64") << JivVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("uchar") << JivVariant(uchar(255));
        QTest::newRow("ushort") << JivVariant(ushort(65535));
        QTest::newRow("uint") << JivVariant(std::numeric_limits<uint>::max());
        QTest::newRow("quint64") << JivVariant(std::numeric_limits<quint64>::max());
        QTest::newRow("float") << JivVariant(-1.25f);
        QTest::newRow("double") << JivVariant(3.141592653589793);
        QTest::newRow("bool") << JivVariant(false);
        QTest::newRow("string") << JivVariant(QStringLiteral("Größe ✓"));
        QTest::newRow("null string") << JivVariant(QString());
        QTest::newRow("utc date-time") << JivVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999), Qt::UTC));
        QTest::newRow("local date-time") << JivVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::LocalTime));
        QTest::newRow("null date-time") << JivVariant(QDateTime());
        QTest::newRow("string list") << JivVariant(QStringList{"a", "", "ccc"});
        QTest::newRow("empty string list") << JivVariant(QStringList());
        QTest::newRow("int matrix") << JivVariant(JivMatrix<int>(2, 3, {1, -2, 3, -4, 5, std::numeric_limits<int>::max()}));
        QTest::newRow("float matrix") << JivVariant(JivMatrix<float>(1, 2, {0.5f, -0.25f}));
        QTest::newRow("double matrix") << JivVariant(JivMatrix<double>(2, 1, {1e-300, -1e300}));
        QTest::newRow("colour matrix")
            << JivVariant(JivMatrix<JivColor<uchar>>(1, 2, {JivColor<uchar>(1, 2, 3), JivColor<uchar>(4, 5, 6)}));
        QTest::newRow("ushort colour matrix") << JivVariant(JivMatrix<JivColor<ushort>>(1, 1, {JivColor<ushort>(1, 60000, 3)}));
        QTest::newRow("float colour matrix") << JivVariant(JivMatrix<JivColor<float>>(1, 1, {JivColor<float>(0.5f, 1, 2)}));
        QTest::newRow("rows without columns") << JivVariant(JivMatrix<int>(3, 0));
        // A view is written as its own rows, not its parent's.
        const JivMatrix<uchar> parent(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        QTest::newRow("view") << JivVariant(parent.createReference(1, 1, 2, 2));
    }
    void roundTrip()
    {
        QFETCH(JivVariant, variant);
        qint64 left = -1;
        const JivVariant back = load(save(variant), &left);
        QVERIFY(sameValue(variant, back));
        QCOMPARE(left, qint64(0));
    }

    void viewIsWrittenAsItsOwnRows()
    {
        const JivMatrix<uchar> parent(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        const JivVariant back = load(save(JivVariant(parent.createReference(1, 1, 2, 2))));
        QCOMPARE(back.value<JivMatrix<uchar>>(), JivMatrix<uchar>(2, 2, {6, 7, 10, 11}));
    }

    void registeredKindRoundTrip()
    {
        Handle h;
        h.d->value = 12345;
        const QByteArray bytes = save(JivVariant::fromValue(h, handleFamily));
        QCOMPARE(bytes.toHex(), hex("0000700000" "39300000").toHex());
        const JivVariant back = load(bytes);
        QCOMPARE(back.type(), handleFamily);
        QCOMPARE(back.value<Handle>().d->value, 12345);
        QVERIFY(back.value<Handle>().d != h.d); // a fresh record
    }

    void idsWithoutPayload_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("id");
        QTest::newRow("primitive id without a primitive") << hex("0004000000") << quint32(4);
        QTest::newRow("id 25") << hex("0019000000") << quint32(25);
        QTest::newRow("id without table") << hex("0067452301") << quint32(0x01234567);
        QTest::newRow("matrix id without table") << hex("005f000000") << quint32(0x5f);
    }
    void idsWithoutPayload()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, id);
        // Nothing more is read: the byte after the header stays for the next reader.
        JivGenericInputArchive in(bytes + hex("aa"));
        JivVariant v;
        Jiv::loadVariant(in, v);
        QCOMPARE(v.type(), id);
        QVERIFY(!v.hasValue());
        QCOMPARE(in.readUInt8(), quint8(0xaa));
        // Written back the same way.
        QCOMPARE(save(v), bytes);
    }

    void corruptInput()
    {
        expectFailure(hex("0102000000" "05000000"), 4, "JivInputArchive", 343, QStringLiteral("JivVariant"));
        expectFailure(hex("0042000000" "01" "01000000" "01000000" "05000000"), 4, "JivInputArchive", 343, QString(""));
        expectFailure(hex("0042000000" "00" "ffffffff" "01000000"), 1, "JivMatrixSerialization", 38, QString());
        expectFailure(hex("0042000000" "00" "01000000" "00000080"), 1, "JivMatrixSerialization", 38, QString());
        // Counts whose bytes cannot be there: refused before allocating.
        expectFailure(hex("0042000000" "00" "ffffff7f" "ffffff7f"), 1, nullptr, 0, QString());
        expectFailure(hex("005c000000" "00" "00000001" "00000001" "00"), 1, nullptr, 0, QString());
        expectFailure(hex("00c5000000" "ffffff7f"), 1, nullptr, 0, QString());
        expectFailure(hex("00c5000000" "ffffffff"), 1, nullptr, 0, QString());
        // Truncated payloads.
        expectFailure(hex("0042000000" "00" "02000000" "01000000" "01000000"), 1, nullptr, 0, QString());
        expectFailure(hex("0011000000" "000000"), 1, nullptr, 0, QString());
        expectFailure(hex("00"), 1, nullptr, 0, QString());
    }

    void matrixFunctions()
    {
        const JivMatrix<int> m(2, 2, {1, 2, 3, 4});
        QByteArray bytes;
        {
            JivGenericOutputArchive out(&bytes);
            Jiv::saveMatrix(out, m);
        }
        QCOMPARE(bytes.toHex(), hex("00" "02000000" "02000000" "01000000" "02000000" "03000000" "04000000").toHex());
        JivGenericInputArchive in(bytes);
        JivMatrix<int> back(5, 5);
        Jiv::loadMatrix(in, back);
        QCOMPARE(back, m);
    }
};

QTEST_GUILESS_MAIN(TestJivVariantSerialization)
#include "tst_jivvariantserialization.moc"
