// What a value from outside may become: numbers that a numeric or enum type cannot hold
// are refused rather than narrowed; the rest is left to Qt's conversion.
#include "platform/core/jivvaluefit.h"

#include <QTest>
#include <cmath>
#include <limits>

class ValueFitTarget : public QObject
{
    Q_OBJECT

public:
    // Declared values with a gap; and a flag type of two bits.
    enum Mode { Off = 0, On = 1, Burst = 4 };
    Q_ENUM(Mode)
    enum Option { NoOption = 0, Left = 1, Right = 2 };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)
};

class TestJivValueFit : public QObject
{
    Q_OBJECT

private slots:
    void fitsType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("fits");
        const int intType = QMetaType::fromType<int>().id();
        const int uintType = QMetaType::fromType<uint>().id();
        const int floatType = QMetaType::fromType<float>().id();
        const int doubleType = QMetaType::fromType<double>().id();
        const int mode = QMetaType::fromType<ValueFitTarget::Mode>().id();
        const int options = QMetaType::fromType<ValueFitTarget::Options>().id();
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();

        QTest::newRow("int") << QVariant(5) << intType << true;
        QTest::newRow("int top") << QVariant(qint64(2147483647)) << intType << true;
        QTest::newRow("int bottom") << QVariant(qint64(-2147483647 - 1)) << intType << true;
        QTest::newRow("2^31 for an int") << QVariant(qint64(2147483648)) << intType << false;
        QTest::newRow("2^40 for an int") << QVariant(qint64(1) << 40) << intType << false;
        QTest::newRow("largest quint64 for an int") << QVariant(std::numeric_limits<quint64>::max()) << intType << false;
        QTest::newRow("double rounded to an int") << QVariant(2.6) << intType << true;
        QTest::newRow("NaN for an int") << QVariant(nan) << intType << false;
        QTest::newRow("infinity for an int") << QVariant(inf) << intType << false;
        QTest::newRow("1e300 for an int") << QVariant(1e300) << intType << false;
        QTest::newRow("bool for an int") << QVariant(true) << intType << true;
        QTest::newRow("-1 for an unsigned") << QVariant(-1) << uintType << false;
        QTest::newRow("-0.4 for an unsigned (rounds to 0)") << QVariant(-0.4) << uintType << true;
        QTest::newRow("2^32 - 1 for an unsigned") << QVariant(qint64(4294967295)) << uintType << true;
        QTest::newRow("2^32 for an unsigned") << QVariant(qint64(4294967296)) << uintType << false;
        QTest::newRow("1e300 for a float") << QVariant(1e300) << floatType << false;
        QTest::newRow("NaN for a float") << QVariant(nan) << floatType << true;
        QTest::newRow("NaN for a double") << QVariant(nan) << doubleType << true;
        QTest::newRow("2^60 for a double") << QVariant(qint64(1) << 60) << doubleType << true;
        QTest::newRow("text for an int (Qt decides)") << QVariant(QStringLiteral("abc")) << intType << true;
        QTest::newRow("number text for an int") << QVariant(QStringLiteral(" -12 ")) << intType << true;
        QTest::newRow("number text beyond an int") << QVariant(QStringLiteral("4294967296")) << intType << false;
        QTest::newRow("number text undeclared in an enum") << QVariant(QByteArray("3")) << mode << false;
        QTest::newRow("declared enum value") << QVariant(4) << mode << true;
        QTest::newRow("enum value in the gap") << QVariant(2) << mode << false;
        QTest::newRow("enum 12345") << QVariant(12345) << mode << false;
        QTest::newRow("enum as a double") << QVariant(1.0) << mode << true;
        QTest::newRow("enum of its own type, undeclared") << QVariant::fromValue(ValueFitTarget::Mode(3)) << mode << false;
        QTest::newRow("enum name (Qt decides)") << QVariant(QStringLiteral("Burst")) << mode << true;
        QTest::newRow("flags made of declared bits") << QVariant(3) << options << true;
        QTest::newRow("flags with an undeclared bit") << QVariant(8) << options << false;
    }

    void fitsType()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(bool, fits);
        QCOMPARE(Jiv::fitsType(value, QMetaType(type)), fits);
    }

    void metaEnumOfTypes()
    {
        QCOMPARE(QByteArray(Jiv::metaEnum(QMetaType::fromType<ValueFitTarget::Mode>()).name()), QByteArray("Mode"));
        QVERIFY(Jiv::metaEnum(QMetaType::fromType<ValueFitTarget::Options>()).isFlag());
        QVERIFY(!Jiv::metaEnum(QMetaType::fromType<int>()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestJivValueFit)
#include "tst_jivvaluefit.moc"
