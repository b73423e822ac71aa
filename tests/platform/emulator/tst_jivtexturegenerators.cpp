// The texture generators: created by name, the tiled one repeats its picture exactly
// from any line and column, a broken tile gives a flat web with a warning, and the
// non-woven one is a seamless tile whose cloudiness falls with the product quality.
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivlog.h"
#include "platform/plugins/jivemulator/jivnonwovengenerator.h"
#include "platform/plugins/jivemulator/jivtiledimagegenerator.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/plugins/jivemulator/jivemulatorregistration.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

// The plug-in's classes by name, as the plug-in makes them known in a host.
static const JivRegistrationTable pluginClasses("JivEmulatorPlugin", JivEmulator::registerClasses);

namespace {
// The block's top-left pixel lies at (line, column) of the endless web. The generator comes in by
// non-const reference and keeps its state between calls, which the tests that fill twice from one
// generator depend on.
JivMatrix<uchar> filled(JivTextureGenerator& generator, int rows, int columns, qint64 line, int column)
{
    JivMatrix<uchar> block(rows, columns);
    generator.fill(block, line, column);
    return block;
}

// Population deviation in one pass: the root of the mean square less the squared mean. Pixels 0
// and 2 give sum 2, squares 4 and n 2, so sqrt(2 - 1) = 1. The matrix must not be empty, since n
// is a divisor.
double standardDeviation(const JivMatrix<uchar>& m)
{
    double sum = 0, squares = 0;
    const double n = double(m.rows()) * m.columns();
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.columns(); ++c) {
            sum += m.at(r, c);
            squares += double(m.at(r, c)) * m.at(r, c);
        }
    return std::sqrt(squares / n - (sum / n) * (sum / n));
}
} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, running it once per row. A renamed test therefore needs its data slot renamed too.
// Q_OBJECT in a .cpp file is why the .moc is included at the end.
class TestJivTextureGenerators : public QObject
{
    Q_OBJECT

private slots:
    void createdByName_data();
    void createdByName();
    void tiledRepeatsTheTile_data();
    void tiledRepeatsTheTile();
    void tiledColourTileTurnsGrey();
    void unreadableTileIsFlatWithOneWarning();
    void nonWovenQualityByKeyName_data();
    void nonWovenQualityByKeyName();
    void nonWovenCloudinessFallsWithQuality();
    void nonWovenTileIsSeamlessAndFixed();
    void nonWovenBondingPattern();
};

void TestJivTextureGenerators::createdByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("made");
    QTest::newRow("tiled") << QStringLiteral("JivTiledImageGenerator") << true;
    QTest::newRow("non-woven") << QStringLiteral("JivNonWovenGenerator") << true;
    QTest::newRow("the emulator is no generator") << QStringLiteral("JivLineScanEmulator") << false;
    QTest::newRow("unknown") << QStringLiteral("JivMarbleGenerator") << false;
}

void TestJivTextureGenerators::createdByName()
{
    QFETCH(QString, name);
    QFETCH(bool, made);
    // The lookup works by text alone and relies on the static registration table above. A name
    // that is unknown, or that belongs to another kind of class, must come back as null, so the
    // class name is compared only for a non-null result.
    std::unique_ptr<JivTextureGenerator> generator(JivKeel::createResource<JivTextureGenerator>(name));
    QCOMPARE(bool(generator), made);
    if (generator)
        QCOMPARE(QString::fromUtf8(generator->jivMetaObject()->className), name);
}

void TestJivTextureGenerators::tiledRepeatsTheTile_data()
{
    QTest::addColumn<qint64>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("origin") << qint64(0) << 0 << 10 << 10;
    QTest::newRow("inside the tile") << qint64(3) << 5 << 7 << 9;
    // Rows 20 to 59 wrap at 23 and 46, and columns 25 to 104 wrap at 31, 62 and 93, so both
    // directions cross a seam more than once.
    QTest::newRow("across both seams") << qint64(20) << 25 << 40 << 80;
    // This line number does not fit in 32 bits. It starts at tile row 4, whereas its low 32 bits
    // alone would give row 3, so a narrowed position fails the comparison.
    QTest::newRow("far down the web") << qint64(9876543210LL) << 1999 << 5 << 300;
}

void TestJivTextureGenerators::tiledRepeatsTheTile()
{
    QFETCH(qint64, line);
    QFETCH(int, column);
    QFETCH(int, rows);
    QFETCH(int, columns);
    // A 31 x 23 tile whose pixel tells where it is.
    QTemporaryDir dir;
    QImage tile(31, 23, QImage::Format_Grayscale8);
    // One step right adds 8 and one step down adds 1. The cast wraps at 256: the last pixel, 30 *
    // 8 + 22 = 262, is stored as 6. The width of 31 also leaves padding in QImage's 4-byte aligned
    // scan lines.
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.scanLine(y)[x] = uchar(x * 8 + y);
    const QString path = dir.filePath(QStringLiteral("tile.png"));
    // PNG is lossless, so the grey values can be compared exactly later.
    QVERIFY(tile.save(path));

    JivTiledImageGenerator generator;
    QVERIFY(generator.setProperty("tileFileName", path));
    const JivMatrix<uchar> block = filled(generator, rows, columns, line, column);
    // The sum line + r stays in qint64 and is cut to int only after the modulo.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            QCOMPARE(int(block.at(r, c)), int(tile.scanLine(int((line + r) % 23))[(column + c) % 31]));
}

void TestJivTextureGenerators::tiledColourTileTurnsGrey()
{
    QTemporaryDir dir;
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(qRgb(200, 100, 50));
    const QString path = dir.filePath(QStringLiteral("tile.png"));
    QVERIFY(tile.save(path));
    JivTiledImageGenerator generator;
    generator.setTileFileName(path);
    // qGray weighs the channels: (200 * 11 + 100 * 16 + 50 * 5) / 32 = 126, where a plain average
    // would give 116.
    QCOMPARE(int(filled(generator, 1, 1, 0, 0).at(0, 0)), qGray(qRgb(200, 100, 50)));
}

void TestJivTextureGenerators::unreadableTileIsFlatWithOneWarning()
{
    // Capture starts before the generator exists, so the warning counts whether it comes from the
    // setter or from a fill.
    Jiv::LogCapture log;
    JivTiledImageGenerator generator;
    generator.setTileFileName(QStringLiteral("/nonexistent/tile.jpg"));
    const JivMatrix<uchar> first = filled(generator, 4, 9, 0, 0);
    // The result is dropped on purpose: a second fill elsewhere must not raise the warning again.
    filled(generator, 4, 9, 100, 3);
    QCOMPARE(log.count("Jiv", QtWarningMsg, QStringLiteral("/nonexistent/tile.jpg")), 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 9; ++c)
            QCOMPARE(int(first.at(r, c)), 128);
}

void TestJivTextureGenerators::nonWovenQualityByKeyName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("low") << QStringLiteral("LowQuality") << int(JivNonWovenGenerator::LowQuality);
    QTest::newRow("medium") << QStringLiteral("MediumQuality") << int(JivNonWovenGenerator::MediumQuality);
    QTest::newRow("high") << QStringLiteral("HighQuality") << int(JivNonWovenGenerator::HighQuality);
}

void TestJivTextureGenerators::nonWovenQualityByKeyName()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    JivNonWovenGenerator generator;
    // Starts from a quality other than the expected one, so that setProperty has to change
    // something. This relies on LowQuality being the enumerator with value 0.
    generator.setProductQuality(value == 0 ? JivNonWovenGenerator::HighQuality : JivNonWovenGenerator::LowQuality);
    QVERIFY(generator.setProperty("productQuality", key));
    QCOMPARE(int(generator.productQuality()), value);
}

void TestJivTextureGenerators::nonWovenCloudinessFallsWithQuality()
{
    // Larger than any deviation of 8-bit pixels, so the first quality passes the comparison.
    double previous = 1e9;
    for (auto quality : {JivNonWovenGenerator::LowQuality, JivNonWovenGenerator::MediumQuality,
                         JivNonWovenGenerator::HighQuality}) {
        JivNonWovenGenerator generator;
        generator.setProductQuality(quality);
        const double deviation = standardDeviation(generator.tile());
        QVERIFY2(deviation < previous, qPrintable(QString::number(deviation)));
        // Keeps a flat tile from passing as merely less cloudy.
        QVERIFY(deviation > 1.0);
        previous = deviation;
    }
}

void TestJivTextureGenerators::nonWovenTileIsSeamlessAndFixed()
{
    JivNonWovenGenerator a;
    JivNonWovenGenerator b;
    const int side = JivNonWovenGenerator::tileSide;
    // Two generators with the same settings make the same web; the web repeats with
    // the tile's period.
    QVERIFY(filled(a, 8, 700, 5, 3).equals(filled(b, 8, 700, 5, 3)));
    // Shifted by one period down and two across, so a whole number of tiles either way must change
    // nothing.
    QVERIFY(filled(a, 8, 100, 5, 3).equals(filled(a, 8, 100, 5 + side, 3 + 2 * side)));
    // No seam: neighbours across the tile border differ as little as neighbours inside.
    const JivMatrix<uchar>& tile = a.tile();
    // Takes the largest step between the last and first columns and between two middle columns.
    // The seam may exceed the inside step by 4 grey levels: 10 inside allows 14.
    int worstSeam = 0, worstInside = 0;
    for (int r = 0; r < side; ++r) {
        worstSeam = qMax(worstSeam, qAbs(tile.at(r, side - 1) - tile.at(r, 0)));
        worstInside = qMax(worstInside, qAbs(tile.at(r, side / 2) - tile.at(r, side / 2 + 1)));
    }
    QVERIFY2(worstSeam <= worstInside + 4, qPrintable(QStringLiteral("%1 %2").arg(worstSeam).arg(worstInside)));
    // Mean level of a web darker than a white back light.
    double sum = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            sum += tile.at(r, c);
    QVERIFY(qAbs(sum / (side * side) - JivNonWovenGenerator::meanLevel) < 10);
}

void TestJivTextureGenerators::nonWovenBondingPattern()
{
    JivNonWovenGenerator generator;
    // The quality with the least cloudiness, so the dots stand out best.
    generator.setProductQuality(JivNonWovenGenerator::HighQuality);
    QVERIFY(generator.setProperty("bondingPatternSize", 6));
    // Held by value, because the generator's settings change below and this tile is still needed
    // for the comparison.
    const JivMatrix<uchar> six = generator.tile();
    // Bonding points repeat every 6 pixels along a dot row (up to the slow cloudiness).
    const int r = 3; // a dot row of the first band
    // Visits the 32 columns 3, 9, ... 189 and counts those darker than the mean of the pixels two
    // to the left and right. Averaging both sides cancels a steady slope in the cloudiness. At
    // least 26 must be darker.
    int darker = 0;
    for (int c = 3; c + 6 < 200; c += 6)
        darker += six.at(r, c) + 8 < (six.at(r, c + 2) + six.at(r, c - 2)) / 2 + 8 ? 1 : 0;
    QVERIFY2(darker > 25, qPrintable(QString::number(darker)));
    // The tile has already been made once here, so the new size must lead to a new tile.
    QVERIFY(generator.setProperty("bondingPatternSize", 10));
    QVERIFY(!generator.tile().equals(six));
}

QTEST_GUILESS_MAIN(TestJivTextureGenerators)
#include "tst_jivtexturegenerators.moc"
