// Unit texts in both measurement systems. One table holds every case; each row names the
// locale, so US English checks the imperial rules, Irish and Australian English the metric
// ones, and British English must give metric texts too (Qt 6 calls it imperial UK).

#include "core/tarnunits.h"

#include <QTest>

// The functions under test take their locale from QLocale's default, which is state of the whole
// process. Each row sets it, and cleanup() puts it back.
class TestTarnUnits : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each row, a failed one too, so no locale leaks into the next row.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void texts_data();
    void texts();
    void measurementSystem_data();
    void measurementSystem();
};

void TestTarnUnits::texts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("function"); // speed, area or length
    QTest::addColumn<double>("value");
    // -1 leaves the number of decimals to the function. Only the length rows pass this value on.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const char* locale, const char* function, double value, int decimals,
                  const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromLatin1(function) << value << decimals << text;
    };
    // Speeds are in millimetres per second: 1000 mm/s is 1 m/s, or 60 m/min. In feet that is 60000
    // / 304.8 = 196.850.
    row("speed metric", "en_IE", "speed", 1000, -1, "60.000 m/min");
    row("speed imperial", "en_US", "speed", 1000, -1, "196.850 ft/min");

    row("length 0", "en_IE", "length", 0, -1, "0.00 mm");
    row("length 999.4", "en_AU", "length", 999.4, -1, "999.40 mm");
    row("length 1500", "en_IE", "length", 1500, -1, "1.500 m");
    row("length 2.5 km", "en_IE", "length", 2500000, -1, "2.500 km");
    // The unit follows the magnitude. A test on the signed value would leave -1500 in millimetres.
    row("length -1500", "en_IE", "length", -1500, -1, "-1.500 m");
    row("length 1500 one decimal", "en_IE", "length", 1500, 1, "1.5 m");
    row("length grouped km", "en_IE", "length", 1234567890, -1, "1,234.568 km");
    row("length en_GB is metric", "en_GB", "length", 1500, -1, "1.500 m");
    // The comma is the German decimal point here, so this is one and a half metres and not fifteen
    // hundred.
    row("length German decimal comma", "de_DE", "length", 1500, -1, "1,500 m");

    // Fewer decimals are shown as the value grows: four for 0.3937 in, three for 1.000 in.
    row("in 10", "en_US", "length", 10, -1, "0.3937 in");
    row("in 25.4", "en_US", "length", 25.4, -1, "1.000 in");
    // Exactly one foot leaves no remainder, and the inch part is dropped instead of written as 0
    // in.
    row("ft 304.8", "en_US", "length", 304.8, -1, "1 ft");
    // Three feet are 914.4 mm; the remaining 85.6 mm divided by 25.4 give 3.370 in.
    row("ft in 1000", "en_US", "length", 1000, -1, "3 ft 3.370 in");
    row("ft in 1000 no decimals", "en_US", "length", 1000, 0, "3 ft 3 in");
    row("ft in 5000", "en_US", "length", 5000, -1, "16 ft 5 in");
    // One mile leaves 390656 mm, which is 1281.7 ft. The feet are cut, not rounded, to 1,281. The
    // inches of the row before are rounded: 4.85 becomes 5.
    row("mi ft 2000000", "en_US", "length", 2000000, -1, "1 mi 1,281 ft");
    row("mi 1609344", "en_US", "length", 1609344, -1, "1 mi");
    // The sign is written once, in front of the feet, and the inches follow without one: 762 mm is
    // 2 ft and 6 in.
    row("negative ft in", "en_US", "length", -762, -1, "-2 ft 6.0000 in");
    // Beyond 65 km the old 32-bit steps overflowed; 64-bit steps keep counting miles.
    row("long product 100 km", "en_US", "length", 100000000, -1, "62 mi 723 ft");

    row("area 50", "en_IE", "area", 50, -1, QStringLiteral("50.00 mm²"));
    row("area 250", "en_IE", "area", 250, -1, QStringLiteral("2.50 cm²"));
    row("area 99949", "en_IE", "area", 99949, -1, QStringLiteral("999.49 cm²"));
    // The change to square metres lies between this value and the row before, so areas below a
    // full square metre can already appear as a fraction of one.
    row("area 250000", "en_IE", "area", 250000, -1, QStringLiteral("0.250 m²"));
    row("area 5e6", "en_IE", "area", 5000000, -1, QStringLiteral("5.00 m²"));
    row("area 123456789", "en_IE", "area", 123456789, -1, QStringLiteral("123 m²"));
    row("area -5e6", "en_IE", "area", -5000000, -1, QStringLiteral("-50,000.00 cm²"));
    row("area en_GB", "en_GB", "area", 250, -1, QStringLiteral("2.50 cm²"));
    // Above 2147 m² the old 32-bit square centimetres overflowed.
    row("area 5000 m2", "en_IE", "area", 5e9, -1, QStringLiteral("5,000 m²"));

    row("area in2", "en_US", "area", 100, -1, QStringLiteral("0.1550 in²"));
    row("area ft2 in2", "en_US", "area", 200000, -1, QStringLiteral("2 ft² 22 in²"));
    // Unlike a length of exactly one foot, an area keeps its zero second part.
    row("area one square foot", "en_US", "area", 92903.04, -1, QStringLiteral("1 ft² 0 in²"));
    // 107.6 ft² is cut to 107, and at this size the square inches are no longer shown.
    row("area ft2", "en_US", "area", 10000000, -1, QStringLiteral("107 ft²"));
}

void TestTarnUnits::texts()
{
    QFETCH(QString, locale);
    QFETCH(QString, function);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // Set this before the call, since the text functions have no locale parameter.
    QLocale::setDefault(QLocale(locale));
    QString result;
    // A function name other than speed or area runs the length conversion, so a misspelt name in a
    // row would not be reported as such.
    if (function == QLatin1String("speed"))
        result = Tarn::speedToString(value);
    else if (function == QLatin1String("area"))
        result = Tarn::areaToString(value);
    else
        result = Tarn::lengthToString(value, decimals);
    QCOMPARE(result, text);
}

void TestTarnUnits::measurementSystem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("imperial");
    QTest::newRow("en_US") << "en_US" << true;
    QTest::newRow("en_GB") << "en_GB" << false;
    QTest::newRow("en_IE") << "en_IE" << false;
    QTest::newRow("de_DE") << "de_DE" << false;
    QTest::newRow("C") << "C" << false;
}

void TestTarnUnits::measurementSystem()
{
    QFETCH(QString, locale);
    QFETCH(bool, imperial);
    // The overload with an argument is checked before the default changes, so it can't pass by
    // reading the new default. The call without an argument then has to follow that default.
    QCOMPARE(Tarn::usesImperialUnits(QLocale(locale)), imperial);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(Tarn::usesImperialUnits(), imperial);
}

QTEST_GUILESS_MAIN(TestTarnUnits)
#include "tst_tarnunits.moc"
