/*
 * Checks the functions that turn an image into running sums, where the cell at row r and column c
 * holds the sum of the pixels in the r rows above and the c columns to the left. Such a buffer
 * needs one row and one column more than the image, with zeros in row 0 and column 0. The sums are
 * first compared cell by cell as text, then read back through window sums and pixel counters,
 * whose windows leave out their end row and end column.
 */
#include "platform/core/jivexception.h"
#include "platform/image/jivintegralimage.h"
#include "platform/image/jivpixelcounter.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include <QTest>
#include <limits>

using namespace JivImage;
using KernelFixtures::matrix;
using KernelFixtures::toText;

// Makes the matrix type known to Qt's metatype system, because maskCount_data() stores matrices,
// not text, in a test table column.
Q_DECLARE_METATYPE(JivMatrix<uchar>)

class TestJivIntegralImage : public QObject
{
    Q_OBJECT

private slots:
    void fillsZeroedBuffer_data();
    void fillsZeroedBuffer();
    void writesOnlyTheImagePart();
    void rejectsSmallBufferAndMismatchedMask();
    void maskCount_data();
    void maskCount();
    void intSumsDoNotOverflow();
    void pixelCounters();
};

void TestJivIntegralImage::fillsZeroedBuffer_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QString() << "0 0 0 0; 0 1 3 6; 0 5 12 21";
    // The mask keeps 1 and 3 of the first row, so its sums run 1, 1, 4. The second row adds only
    // the 5 under 255, which gives 1, 6, 9.
    QTest::newRow("masked") << "1 0 1; 0 255 0" << "0 0 0 0; 0 1 1 4; 0 1 6 9";
    QTest::newRow("mask value 2 counts") << "2 2 2; 2 2 2" << "0 0 0 0; 0 1 3 6; 0 5 12 21";
}

void TestJivIntegralImage::fillsZeroedBuffer()
{
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    const JivMatrix<uchar> image = matrix<uchar>("1 2 3; 4 5 6");
    JivMatrix<quint32> buffer(3, 4);
    if (mask.isEmpty())
        integralImage(image, buffer);
    else
        integralImage(image, matrix<uchar>(mask.toLatin1().constData()), buffer);
    QCOMPARE(toText(buffer), expected);

    // The int variant gives the same sums.
    JivMatrix<quint64> wide(3, 4);
    const JivMatrix<int> intImage = matrix<int>("1 2 3; 4 5 6");
    if (mask.isEmpty())
        integralImage(intImage, wide);
    else
        integralImage(intImage, matrix<uchar>(mask.toLatin1().constData()), wide);
    QCOMPARE(toText(wide), expected);
}

void TestJivIntegralImage::writesOnlyTheImagePart()
{
    // A buffer left from a larger image: only rows 1..R and columns 1..C change.
    JivMatrix<quint32> buffer(4, 5);
    buffer.fill(7);
    // The zero border is the caller's part, since the function leaves row 0 and column 0 alone. A
    // leftover 7 there would spoil window sums that start at the image's edge.
    for (int c = 0; c < 5; ++c)
        buffer(0, c) = 0;
    for (int r = 0; r < 4; ++r)
        buffer(r, 0) = 0;
    integralImage(matrix<uchar>("1 2; 3 4"), buffer);
    QCOMPARE(toText(buffer), QStringLiteral("0 0 0 0 0; 0 1 3 7 7; 0 4 10 7 7; 0 7 7 7 7"));

    // An empty image writes nothing.
    JivMatrix<quint32> untouched = buffer;
    integralImage(JivMatrix<uchar>(0, 3), buffer);
    QCOMPARE(buffer, untouched);
}

void TestJivIntegralImage::rejectsSmallBufferAndMismatchedMask()
{
    JivMatrix<quint32> small(2, 4);
    QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, integralImage(matrix<uchar>("1 2 3; 4 5 6"), small));
    // This buffer has the right size for a 2 x 3 image, so only the 2 x 2 mask can cause the
    // exception.
    JivMatrix<quint32> buffer(3, 4);
    QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException,
                             integralImage(matrix<uchar>("1 2 3; 4 5 6"), matrix<uchar>("1 1; 1 1"), buffer));
}

void TestJivIntegralImage::maskCount_data()
{
    QTest::addColumn<JivMatrix<uchar>>("mask");
    QTest::addColumn<QString>("expected");
    // Only odd mask values count here: 255 and 1 add one each and 2 adds none. In integralImage()
    // a mask value of 2 does keep its pixel.
    QTest::newRow("odd values count") << matrix<uchar>("255 2 1") << "0 0 0 0; 0 1 1 2";
    QTest::newRow("empty mask") << JivMatrix<uchar>() << "0";
    QTest::newRow("no rows") << JivMatrix<uchar>(0, 2) << "0 0 0";
}

void TestJivIntegralImage::maskCount()
{
    QFETCH(JivMatrix<uchar>, mask);
    QFETCH(QString, expected);
    QCOMPARE(toText(maskCountIntegral(mask)), expected);
}

void TestJivIntegralImage::intSumsDoNotOverflow()
{
    // Sums far beyond 32 bits, and negative ones, come back exactly.
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    JivMatrix<int> image(2, 3, {big, big, big, small, small, 5});
    JivMatrix<quint64> buffer(3, 4);
    integralImage(image, buffer);
    // The buffer is unsigned, so a negative sum is held modulo 2^64 and the cast to qint64 brings
    // its sign back. The last window, one column over both rows, gives -1 this way.
    QCOMPARE(qint64(windowSum(buffer, 0, 0, 1, 3)), 3 * qint64(big));
    QCOMPARE(qint64(windowSum(buffer, 1, 0, 2, 2)), 2 * qint64(small));
    QCOMPARE(qint64(windowSum(buffer, 0, 0, 2, 3)), 3 * qint64(big) + 2 * qint64(small) + 5);
    QCOMPARE(qint64(windowSum(buffer, 0, 1, 2, 2)), qint64(big) + small);
}

void TestJivIntegralImage::pixelCounters()
{
    // Without a mask the count is the window's area: rows 1 to 3 times columns 2 to 6 is 3 * 5 =
    // 15.
    QCOMPARE(DefaultPixelCounter()(1, 2, 4, 7), qint64(15));
    const RoiMaskPixelCounter<uchar> counter(maskCountIntegral(matrix<uchar>("255 2 1; 0 1 1")));
    QCOMPARE(counter(0, 0, 2, 3), qint64(4));
    QCOMPARE(counter(0, 1, 1, 2), qint64(0));
    QCOMPARE(counter(1, 1, 2, 3), qint64(2));
}

QTEST_APPLESS_MAIN(TestJivIntegralImage)
#include "tst_jivintegralimage.moc"
