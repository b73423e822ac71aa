// The image observation: ROI rules, the image store path scheme, the lazy read of stored
// pictures, the conversions to QImages and the ROI drawing, including ROIs that do not fit.

#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivimageconversion.h"
#include "platform/core/jivlog.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Values count up row by row from first, so grey(2, 3) holds 10, 11, 12 and then 13, 14, 15. The
// cast wraps above 255, which large pictures such as grey(480, 640) do; those are used for their
// size.
JivMatrix<uchar> grey(int rows, int columns, uchar first = 10)
{
    JivMatrix<uchar> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = uchar(first + r * columns + c);
    return m;
}

// The four bytes of a pixel of a 32-bit image, in memory order.
QByteArray pixelBytes(const QImage& image, int x, int y)
{
    // The bytes are copied, so the result stays valid after the image is gone. On a little-endian
    // machine the order is blue, green, red, alpha, which is why the tests look at index 3 for
    // alpha.
    return QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)) + 4 * x, 4);
}

// The product of 17 May 2024 10:30:00.123 UTC.
const Tarn::ProductId mayProduct = 1715941800123;

} // namespace

class TestTarnImageObservation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void constructors();
    void setImage();
    void roiRules();
    void maskFromPicture();
    void fullRoi_data();
    void fullRoi();
    void mmRoiLocation();
    void bytesReserved();
    void pathScheme();
    void lazyRead_data();
    void lazyRead();
    void lazyReadFailures_data();
    void lazyReadFailures();
    void copyOfPendingObservation();
    void toQImage();
    void toQImageWithMask();
    void toQImageOfOtherPictures();
    void drawRectangles();
    void drawMask();
    void badRoisAreRefused_data();
    void badRoisAreRefused();
    void detachImage();
    void detachImageOfAView();

private:
    // One directory serves the whole test object and is removed with it. Tests that write to it
    // keep apart by file name or by a subfolder.
    QTemporaryDir _store;
};

void TestTarnImageObservation::initTestCase()
{
    // When a check fails in initTestCase, Qt Test runs none of the test functions, so the later
    // ones can rely on a usable directory.
    QVERIFY(_store.isValid());
}

void TestTarnImageObservation::defaults()
{
    const TarnImageObservation o;
    // Type 2 is an ROI made of rectangles, type 1 one with a mask. An observation without an ROI
    // reports type 2 as well, so the type alone does not tell whether there is one.
    QCOMPARE(o.roiType(), 2);
    QVERIFY(!o.hasRoi());
    // No ROI means that the whole picture counts, so hasRoi is false while hasFullRoi is true.
    QVERIFY(o.hasFullRoi());
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(0, 0, 0, 0));
    QVERIFY(!o.image().isValid());
    QCOMPARE(o.type(), 0x19117649u);
    QCOMPARE(o.x(), -1);
    QCOMPARE(o.length(), -1);
}

void TestTarnImageObservation::constructors()
{
    const TarnImageObservation fromMatrix(JivVariant(grey(480, 640)), 5, 6);
    // The matrix is rows by columns, the location x, y, width, length: 480 rows of 640 columns
    // become width 640 and length 480.
    QCOMPARE(fromMatrix.location(), JivRectangle<int>(5, 6, 640, 480));
    const TarnImageObservation fromValue(JivVariant(3), 5, 6);
    QCOMPARE(fromValue.width(), 0);
    const TarnImageObservation pair(JivVariant(grey(2, 2)), JivRectangle<int>(1, 2, 30, 40), JivRectangle<int>());
    // A location that is passed in wins over the size of the picture, here 30 by 40 against a
    // matrix of 2 by 2.
    QCOMPARE(pair.location(), JivRectangle<int>(1, 2, 30, 40));
    QVERIFY(pair.hasRoi()); // one ROI row of zeros
    QCOMPARE(pair.roi().rows(), 1);
}

void TestTarnImageObservation::setImage()
{
    TarnImageObservation o;
    o.setLocation(3, 4, 5, 6);
    o.setImageUri(QStringLiteral("file:///nowhere/"));
    o.setRoi(1, 1, 2, 2);
    // A new picture takes over width and length from the matrix and drops the pending address, but
    // leaves x and the ROI as they were.
    o.setImage(JivVariant(grey(480, 640)));
    QCOMPARE(o.width(), 640);
    QCOMPARE(o.length(), 480);
    QCOMPARE(o.x(), 3);
    QVERIFY(o.imageUri().isEmpty());
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(1, 1, 2, 2));
    o.setImage(JivVariant(2.5));
    // A value that is not a matrix has no size to offer, so the old width stays.
    QCOMPARE(o.width(), 640);
}

void TestTarnImageObservation::roiRules()
{
    TarnImageObservation o;
    // With no ROI yet, a mask creates one at the origin in its own size: 3 rows of 5 columns give
    // the rectangle (0, 0, 5, 3).
    o.setRoiMask(grey(3, 5));
    QCOMPARE(o.roiType(), 1);
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(0, 0, 5, 3));
    o.setRoi(10, 20, 5, 3); // same size elsewhere: the mask moves with it
    QCOMPARE(o.roiType(), 1);
    QCOMPARE(o.roiMask().rows(), 3);
    // Width 6 no longer matches the 5 columns of the mask. The mask is dropped and the ROI falls
    // back to a plain rectangle.
    o.setRoi(10, 20, 6, 3);
    QCOMPARE(o.roiType(), 2);
    QVERIFY(o.roiMask().isEmpty());

    o.setRoi(1, 2, 3, 4);
    // An empty mask takes the mask away but not the rectangle.
    o.setRoiMask(JivMatrix<uchar>());
    QCOMPARE(o.roiType(), 2);
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(1, 2, 3, 4));
    // A mask that fits the ROI keeps the ROI's place.
    o.setRoiMask(grey(4, 3));
    // The mask has 4 rows and 3 columns, which matches width 3 and length 4; the order of the two
    // numbers is reversed between matrix and rectangle.
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(1, 2, 3, 4));
}

void TestTarnImageObservation::maskFromPicture()
{
    QImage picture(10, 6, QImage::Format_ARGB32);
    // The mask is 255 minus alpha. An opaque picture gives zeros throughout, which counts as no
    // mask, and the ROI set before survives.
    picture.fill(qRgba(1, 2, 3, 255));
    TarnImageObservation o;
    o.setRoi(1, 1, 1, 1);
    o.setRoiMask(picture);
    QCOMPARE(o.roiType(), 2);
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(1, 1, 1, 1));

    // One transparent pixel turns into a mask of one cell with 255, placed where the pixel is.
    picture.setPixel(7, 4, qRgba(1, 2, 3, 0));
    o.setRoiMask(picture);
    QCOMPARE(o.roiType(), 1);
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(7, 4, 1, 1));
    QCOMPARE(o.roiMask().at(0, 0), uchar(255));

    picture.setPixel(2, 1, qRgba(1, 2, 3, 200));
    o.setRoiMask(picture);
    // The ROI is the box around the pixels that are not opaque, (2, 1) and (7, 4): columns 2 to 7
    // are 6 wide and rows 1 to 4 are 4 long. Inside the mask the second pixel is row 4 - 1 = 3,
    // column 7 - 2 = 5.
    QCOMPARE(o.roiRectangle(), JivRectangle<int>(2, 1, 6, 4));
    QCOMPARE(o.roiMask().at(0, 0), uchar(55));
    QCOMPARE(o.roiMask().at(3, 5), uchar(255));
    QCOMPARE(o.roiMask().at(1, 1), uchar(0)); // opaque inside the box
}

void TestTarnImageObservation::fullRoi_data()
{
    QTest::addColumn<JivMatrix<int>>("roi");
    QTest::addColumn<bool>("full");
    QTest::newRow("none") << JivMatrix<int>() << true;
    // The picture in the test has 6 rows and 8 columns, so x 0, y 0, width 8 and length 6 cover it
    // exactly.
    QTest::newRow("whole") << JivMatrix<int>(1, 4, {0, 0, 8, 6}) << true;
    QTest::newRow("shifted") << JivMatrix<int>(1, 4, {1, 0, 8, 6}) << false;
    QTest::newRow("negative") << JivMatrix<int>(1, 4, {-5, 5, 8, 6}) << false;
    // A row with fewer than four columns cannot describe a rectangle and is treated like no ROI.
    QTest::newRow("too few columns") << JivMatrix<int>(1, 2, {1, 2}) << true;
}

void TestTarnImageObservation::fullRoi()
{
    QFETCH(JivMatrix<int>, roi);
    QFETCH(bool, full);
    TarnImageObservation o(JivVariant(grey(6, 8)), 0, 0);
    o.setRoi(roi);
    QCOMPARE(o.hasFullRoi(), full);
}

void TestTarnImageObservation::mmRoiLocation()
{
    TarnImageObservation o;
    o.setLocation(40, 150, 20, 30);
    o.setXResolution(0.5);
    o.setYResolution(0.25);
    QCOMPARE(o.mmRoiLocation(100), o.mmLocation(100));
    o.setRoi(2, 3, 10, 20);
    // The ROI offset is added to the location before scaling: x is (40 + 2) * 0.5 = 21 and y is
    // (150 + 3 - 100) * 0.25 = 13.25, with the argument taken off as a row number. The size is 10
    // * 0.5 by 20 * 0.25.
    QCOMPARE(o.mmRoiLocation(100), JivRectangle<double>(21.0, 13.25, 5.0, 5.0));
}

void TestTarnImageObservation::bytesReserved()
{
    TarnImageObservation o;
    QCOMPARE(o.bytesReserved(), 376);
    o.setImage(JivVariant(grey(10, 64)));
    o.setRoi(0, 0, 64, 10);
    o.setImageUri(QStringLiteral("abc"));
    const JivMatrix<int> roi = o.roi();
    // Of the additions, 640 are the 10 * 64 grey pixels and 6 the three two-byte characters of the
    // address. A new field in the stored record that changes the base amount has to be followed up
    // here and in the first check.
    QCOMPARE(o.bytesReserved(), 376 + int(roi.bytesAllocated()) + 8 + 640 + 6);
}

void TestTarnImageObservation::pathScheme()
{
    TarnImageObservation o;
    o.setProductId(mayProduct);
    o.setIndex(17);
    // The folder is year and month with two digits each, then the product's UTC time down to the
    // millisecond. Stored pictures are found by this text, so a change of the format would cut
    // them off.
    QCOMPARE(o.relativePath(), QStringLiteral("2405/20240517103000123/"));
    QCOMPARE(o.relativeFileName(), QStringLiteral("2405/20240517103000123/17.png"));
    o.setIndex(-1);
    // An index that was not set is not refused; it goes into the name as -1.
    QVERIFY(o.relativeFileName().endsWith(QLatin1String("/-1.png")));
    o.setProductId(Tarn::invalidProductId);
    // The invalid id is formatted like a time too: this is one millisecond before the start of
    // 1970.
    QCOMPARE(o.relativePath(), QStringLiteral("6912/19691231235959999/"));
}

void TestTarnImageObservation::lazyRead_data()
{
    QTest::addColumn<bool>("fileScheme");
    QTest::addColumn<bool>("withAlpha");
    QTest::newRow("local path, ARGB32") << false << true;
    QTest::newRow("file:// address, ARGB32") << true << true;
    QTest::newRow("grey picture") << false << false;
}

void TestTarnImageObservation::lazyRead()
{
    QFETCH(bool, fileScheme);
    QFETCH(bool, withAlpha);
    TarnImageObservation o;
    o.setProductId(mayProduct);
    o.setIndex(3);
    // This ROI fits neither picture. It shows afterwards whether the read replaced the ROI, as a
    // picture with a mask does, or left it alone, as a grey one must.
    o.setRoi(9, 9, 9, 9);
    const QString folder = _store.path() + QLatin1Char('/') + o.relativePath();
    QVERIFY(QDir().mkpath(folder));

    QImage picture(6, 4, withAlpha ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    if (withAlpha) {
        picture.fill(qRgba(80, 80, 80, 255));
        // Alpha 55 is stored and 255 - 55 = 200 comes back as the mask value.
        picture.setPixel(2, 1, qRgba(80, 80, 80, 55)); // mask 200
    } else {
        picture.fill(80);
    }
    QVERIFY(picture.save(folder + QStringLiteral("3.png"), "PNG"));

    // The relative name is appended to the address as it is, so the address has to end with a
    // slash.
    const QString base = _store.path() + QLatin1Char('/');
    o.setImageUri(fileScheme ? QStringLiteral("file://") + base : base);
    // The copy shares its record with o until the read. Loading the picture changes that record,
    // so the read must detach o first or the copy would change along with it.
    const TarnImageObservation shared = o;
    // This access does the reading. Only after it is the address empty and are size and ROI those
    // of the file, so the checks below must not move above it.
    const JivVariant image = o.image();
    // Even the four-channel file comes back as one grey byte for each pixel; its alpha goes into
    // the mask.
    QCOMPARE(image.type(), uint(JivVariant::UCharMatrix));
    const JivMatrix<uchar> pixels = image.value<JivMatrix<uchar>>();
    QCOMPARE(pixels.rows(), 4);
    QCOMPARE(pixels.columns(), 6);
    QCOMPARE(pixels.at(3, 5), uchar(80));
    QVERIFY(o.imageUri().isEmpty());
    QCOMPARE(o.width(), 6);
    QCOMPARE(o.length(), 4);
    if (withAlpha) {
        QCOMPARE(o.roiType(), 1);
        QCOMPARE(o.roiRectangle(), JivRectangle<int>(2, 1, 1, 1));
        QCOMPARE(o.roiMask().at(0, 0), uchar(200));
    } else {
        QCOMPARE(o.roiType(), 2);
        QCOMPARE(o.roiRectangle(), JivRectangle<int>(9, 9, 9, 9));
    }
    // The copy made before the read is untouched and still pending.
    QVERIFY(!shared.imageUri().isEmpty());
}

void TestTarnImageObservation::lazyReadFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << "Could not read ";
    QTest::newRow("not a PNG") << QByteArray("GIF89a not really") << "Could not decode ";
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. The ten bytes are the eight-byte PNG signature and the start of a chunk length that is
    // never completed.
    QTest::newRow("cut short") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "Could not decode ";
}

void TestTarnImageObservation::lazyReadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TarnImageObservation o;
    o.setProductId(mayProduct);
    // The content's length makes the file name differ from row to row, 100 for the missing file
    // and 110 for the cut one, so a row does not find a file that another row wrote.
    o.setIndex(int(content.size()) + 100);
    const QString base = _store.path() + QStringLiteral("/failures/");
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(base + o.relativePath()));
        QFile file(base + o.relativeFileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    o.setImageUri(base);

    Jiv::LogCapture capture;
    // A failed read yields an invalid variant and no exception. The address stays set, so the next
    // access tries again.
    QVERIFY(!o.image().isValid());
    QVERIFY(!o.image().isValid());
    QCOMPARE(capture.count("TarnCore", QtCriticalMsg, message), 2); // retried and logged on every access
    QVERIFY(capture.records().first().text.contains(base + o.relativeFileName()));
    QCOMPARE(o.imageUri(), base);
    QVERIFY(o.toQImage(false).isNull());
    // One toQImage call on a picture that cannot be read adds two messages to the two before. The
    // number depends on how often the conversion asks for the picture.
    QCOMPARE(capture.count("TarnCore", QtCriticalMsg, message), 4);
}

void TestTarnImageObservation::copyOfPendingObservation()
{
    TarnImageObservation pending;
    pending.setImageUri(QStringLiteral("/nowhere/"));
    TarnImageObservation copy = pending;
    // Changing the copy detaches it. The pending address has to come along without a read being
    // started, and the original keeps its index of -1.
    copy.setIndex(5);
    QCOMPARE(copy.imageUri(), QStringLiteral("/nowhere/"));
    QCOMPARE(pending.index(), -1);
}

void TestTarnImageObservation::toQImage()
{
    const TarnImageObservation o(JivVariant(grey(2, 3)), 0, 0);
    const QImage image = o.toQImage(false);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(pixelBytes(image, 0, 0), QByteArray("\x0a\x0a\x0a\xff", 4));
    // Pixel x = 2, y = 1 is row 1, column 2 of the matrix: 10 + 1 * 3 + 2 = 15, or 0x0f.
    QCOMPARE(pixelBytes(image, 2, 1), QByteArray("\x0f\x0f\x0f\xff", 4));
    // The caller owns the image returned by toQImagePtr, so it goes straight into a unique_ptr.
    const std::unique_ptr<QImage> pointer(o.toQImagePtr(false));
    QVERIFY(pointer);
    QCOMPARE(pixelBytes(*pointer, 2, 1), pixelBytes(image, 2, 1));
}

void TestTarnImageObservation::toQImageWithMask()
{
    TarnImageObservation o(JivVariant(grey(2, 3)), 0, 0);
    // The mask first creates an ROI at the origin; the following setRoi has the same size, 1 by 1,
    // and so moves the mask instead of dropping it.
    o.setRoiMask(JivMatrix<uchar>(1, 1, {200}));
    o.setRoi(1, 0, 1, 1);
    const QImage image = o.toQImage(true);
    // Outside the ROI alpha stays 255. At x = 1, y = 0 it is 255 - 200 = 55, the reverse of how a
    // mask is read from a picture.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(uchar(pixelBytes(image, x, y).at(3)), uchar(x == 1 && y == 0 ? 55 : 255));
    QCOMPARE(uchar(pixelBytes(image, 1, 0).at(0)), uchar(11)); // grey bytes stay
    const std::unique_ptr<QImage> pointer(o.toQImagePtr(true));
    QCOMPARE(pixelBytes(*pointer, 1, 0), pixelBytes(image, 1, 0));
    // A rectangle ROI has no mask: the fourth byte stays 255.
    TarnImageObservation rectangle(JivVariant(grey(2, 3)), 0, 0);
    rectangle.setRoi(1, 0, 1, 1);
    QCOMPARE(uchar(pixelBytes(rectangle.toQImage(true), 1, 0).at(3)), uchar(255));
}

void TestTarnImageObservation::toQImageOfOtherPictures()
{
    // Only grey byte pictures are converted. Float and colour matrices and a missing picture give
    // a null image or a null pointer, which callers have to test for.
    for (const JivVariant& picture : {JivVariant(JivMatrix<float>(2, 2)), JivVariant(JivMatrix<JivColor<uchar>>(2, 2)),
                                      JivVariant()}) {
        const TarnImageObservation o(picture, 0, 0);
        QVERIFY(o.toQImage(true).isNull());
        QVERIFY(!o.toQImagePtr(true));
    }
}

void TestTarnImageObservation::drawRectangles()
{
    TarnImageObservation o;
    o.setRoi(JivMatrix<int>(2, 4, {0, 0, 2, 2, 5, 5, 1, 1}));
    JivMatrix<uchar> target(30, 20);
    const JivMatrix<uchar> before = target;
    // The two numbers are a column and a row offset, in this order. The rectangle at (0, 0)
    // therefore starts at row 20, column 10, and the one at (5, 5) lands on row 25, column 15.
    o.drawRoiMask(target, 10, 20);
    int set = 0;
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 20; ++c)
            set += target.at(r, c);
    // Four cells from the 2 by 2 rectangle and one from the single cell; the two do not overlap.
    QCOMPARE(set, 5);
    QCOMPARE(target.at(20, 10), uchar(1));
    QCOMPARE(target.at(21, 11), uchar(1));
    QCOMPARE(target.at(25, 15), uchar(1));
    QCOMPARE(before.at(20, 10), uchar(0)); // the target was detached first

    TarnImageObservation negative;
    negative.setRoi(-2, 0, 2, 1);
    JivMatrix<uchar> row(1, 4);
    negative.drawRoiMask(row, 0, 0);
    // A negative position counts from the far end of the matrix: -2 in 4 columns is column 2, so
    // columns 2 and 3 are set.
    QCOMPARE(row, JivMatrix<uchar>(1, 4, {0, 0, 1, 1}));
}

void TestTarnImageObservation::drawMask()
{
    TarnImageObservation o;
    o.setRoiMask(JivMatrix<uchar>(1, 2, {254, 0}));
    JivMatrix<uchar> target(3, 3, {0, 0, 0, 0, 1, 1, 0, 0, 0});
    o.drawRoiMask(target, 1, 1);
    // A mask is combined with what the target holds and does not replace it: 254 meets a 1 and
    // gives 255, while the 0 leaves the neighbouring 1 alone.
    QCOMPARE(target, JivMatrix<uchar>(3, 3, {0, 0, 0, 0, 255, 1, 0, 0, 0}));
}

void TestTarnImageObservation::badRoisAreRefused_data()
{
    // Records that arrive from peers or damaged archives: every one must throw, never
    // read or write outside a matrix.
    QTest::addColumn<JivMatrix<int>>("roi");
    QTest::addColumn<JivMatrix<uchar>>("mask");
    QTest::addColumn<int>("roiType");
    QTest::newRow("rectangle outside") << JivMatrix<int>(1, 4, {8, 8, 4, 4}) << JivMatrix<uchar>() << 2;
    // The first rectangle fits and the second is 99 wide. Since the target must stay unchanged,
    // all rectangles have to be checked before the first cell is written.
    QTest::newRow("second rectangle outside") << JivMatrix<int>(2, 4, {0, 0, 1, 1, 0, 0, 99, 1}) << JivMatrix<uchar>() << 2;
    // Counted from the far end, -20 in 10 columns is still -10 and so outside.
    QTest::newRow("negative beyond the matrix") << JivMatrix<int>(1, 4, {-20, 0, 2, 2}) << JivMatrix<uchar>() << 2;
    // Position plus width exceeds the range of int here. A bounds check that adds them in 32 bits
    // could wrap to a negative number and let the rectangle pass.
    QTest::newRow("offset overflow") << JivMatrix<int>(1, 4, {2147483647, 0, 1, 1}) << JivMatrix<uchar>() << 2;
    // The mask has 3 by 3 cells for a rectangle of 2 by 2; setRoi and setRoiMask would not leave
    // the two in this state.
    QTest::newRow("mask of another size") << JivMatrix<int>(1, 4, {0, 0, 2, 2}) << JivMatrix<uchar>(3, 3) << 1;
    QTest::newRow("mask without rectangle") << JivMatrix<int>(1, 2, {0, 0}) << JivMatrix<uchar>(1, 1) << 1;
    QTest::newRow("mask outside") << JivMatrix<int>(1, 4, {9, 9, 2, 2}) << JivMatrix<uchar>(2, 2) << 1;
}

void TestTarnImageObservation::badRoisAreRefused()
{
    QFETCH(JivMatrix<int>, roi);
    QFETCH(JivMatrix<uchar>, mask);
    QFETCH(int, roiType);
    // Built as an archive would leave it: fields stored without the setters' rules.
    TarnImageObservation o(JivVariant(grey(10, 10)), 0, 0);
    // Deriving from the class gives access to its record, so the fields can be set one by one.
    // Through the setters most of these combinations could not be built, because they match mask
    // and rectangle to each other.
    struct Writer : TarnImageObservation
    {
        static void store(TarnImageObservation& target, const JivMatrix<int>& roi, const JivMatrix<uchar>& mask, int type)
        {
            Data* r = static_cast<Writer&>(target).detachedDataAs<Data>();
            r->roi = roi;
            r->roiMask = mask;
            r->roiType = type;
        }
    };
    Writer::store(o, roi, mask, roiType);

    JivMatrix<uchar> target(10, 10);
    QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, o.drawRoiMask(target, 0, 0));
    QCOMPARE(target, JivMatrix<uchar>(10, 10)); // nothing written
    // The alpha conversion uses the ROI only when there is a mask, so the rows with plain
    // rectangles are not expected to throw here.
    if (roiType == 1)
        QVERIFY_THROWS_EXCEPTION(JivInvalidArgumentException, o.toQImage(true));
    // Without alpha the ROI is not looked at, and a bad one must not stop the picture from being
    // shown.
    QCOMPARE(o.toQImage(false).size(), QSize(10, 10));
    // These two results are not compared. The calls just have to return, as an exception leaving
    // the test function would fail it.
    o.mmRoiLocation(0);
    o.hasFullRoi();
}

void TestTarnImageObservation::detachImage()
{
    TarnImageObservation first(JivVariant(grey(2, 2)), 0, 0);
    TarnImageObservation second = first;
    second.detachImage();
    QVERIFY(!second.isSharedWith(first));
    JivMatrix<uchar> pixels = second.image().value<JivMatrix<uchar>>();
    // A detached record alone would not be enough: the pixels must lie in a block of their own
    // too, so that writing to them cannot reach the first observation.
    QVERIFY(!pixels.sharesBlockWith(first.image().value<JivMatrix<uchar>>()));
    QCOMPARE(pixels, first.image().value<JivMatrix<uchar>>());

    TarnImageObservation doubles(JivVariant(JivMatrix<double>(2, 2)), 0, 0);
    TarnImageObservation doublesCopy = doubles;
    doublesCopy.detachImage();
    QVERIFY(!doublesCopy.isSharedWith(doubles));
    // For a matrix of doubles only the record is detached and the pixel block remains shared. Code
    // that wants to write into such a picture cannot rely on detachImage for a private copy.
    QVERIFY(doublesCopy.image().value<JivMatrix<double>>().sharesBlockWith(doubles.image().value<JivMatrix<double>>()));
}

void TestTarnImageObservation::detachImageOfAView()
{
    const JivMatrix<JivColor<uchar>> frame(8, 8);
    // The view covers 3 rows and 4 columns inside the frame and refers to the frame's memory
    // instead of holding pixels of its own.
    const JivMatrix<JivColor<uchar>> view = frame.createReference(2, 2, 3, 4);
    TarnImageObservation o(JivVariant(view), 0, 0);
    o.detachImage();
    const JivMatrix<JivColor<uchar>> packed = o.image().value<JivMatrix<JivColor<uchar>>>();
    QCOMPARE(packed.rows(), 3);
    QCOMPARE(packed.columns(), 4);
    // Detaching copies just the visible part and packs it: a row is 4 pixels of 3 bytes, 12 bytes,
    // where a row of the frame has 24.
    QCOMPARE(packed.stride(), qint64(4 * 3));
    QCOMPARE(o.image().type(), uint(JivVariant::ColorUCharMatrix));
}

QTEST_GUILESS_MAIN(TestTarnImageObservation)
#include "tst_tarnimageobservation.moc"
