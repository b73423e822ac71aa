// Numbers read from fields in place against Qt's reading of the same bytes: the value
// bit for bit and the answer, for the writers' forms, the database's forms (exponents,
// special names, extremes) and what only Qt reads; the field is cut out of a longer
// text, so a read past its end would show.
#include "gui/models/tarntextnumbers.h"

#include <QTest>
#include <cstring>

class TestTarnTextNumbers : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<QByteArray>("text");
        const char* const texts[] = {
            "0", "42", "-7", "123456789", "-123456789", "2147483647", "-2147483648", "2147483648", "1500", "007",
            "12.5", "-0.1", "-0", "-0.0", "2.5000", "1e3", "1E3", "2.5e-05", "1e+100", "1.7976931348623157e308",
            "2.2250738585072014e-308", "4.9e-324", "1e-400", "1e400", "0.1", "0.30000000000000004",
            "123456789012345678901234567890.5", "NaN", "nan", "Infinity", "-Infinity", "inf", "-inf", "+3", " 4",
            "4 ", "abc", "12.", ".5", "-", "1e", "1e+", "0x1f", "1,5",
            // Around the limits of the exact short path: 2^53, 19 digits, 22 decimals.
            "9007199254740992", "9007199254740993", "-9007199254740993.0", "1234567890123456789",
            "12345678901234567890", "0.1234567890123456789", "0.0000000000000000000001", "0.00000000000000000000001",
            "3.14159265358979323846", "-1234.5678"};
        for (const char* text : texts)
            QTest::newRow(text) << QByteArray(text);
        QTest::newRow("empty") << QByteArray("");
    }
    void sameAsQt()
    {
        QFETCH(QByteArray, text);
        const QByteArray longer = text + "9\t";
        const QByteArrayView field(longer.constData(), text.size());
        bool expectedOk = false;
        bool ok = !expectedOk;
        const int expectedInt = text.toInt(&expectedOk, 10);
        QCOMPARE(TarnText::toInt(field, &ok), expectedInt);
        QCOMPARE(ok, expectedOk);
        const double expected = text.toDouble(&expectedOk);
        const double got = TarnText::toDouble(field, &ok);
        QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0,
                 qPrintable(QStringLiteral("%1, Qt %2").arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17)));
        QCOMPARE(ok, expectedOk);
    }
};

QTEST_GUILESS_MAIN(TestTarnTextNumbers)
#include "tst_tarntextnumbers.moc"
