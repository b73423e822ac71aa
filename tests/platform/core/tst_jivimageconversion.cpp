// convertToGray exactness, setQImageFormat relabelling, JivQImage sharing.
#include "platform/core/jivimageconversion.h"
#include "platform/core/jivqimage.h"

#include <QtTest>

// Checks gray conversion, format relabelling and pixel sharing on tiny images whose expected
// values can be worked out by hand. The gray tests convert an image in place and read its scan
// line back. The relabelling test keeps the bytes and changes only their meaning. The last two
// tests build heap wrappers, delete them and look at who still holds the pixels. Each test builds
// its own data, so their order doesn't matter.
class TestJivImageConversion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot without the _data suffix once per row. The format is stored as int,
    // so the column and the QFETCH must both name that type.
    void grayIsExactForGrayInput_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
        QTest::newRow("Indexed8") << int(QImage::Format_Indexed8);
        QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
    }
    void grayIsExactForGrayInput()
    {
        QFETCH(int, format);
        // Every grey level once, as a stored defect picture would hold them.
        QImage source(256, 1, QImage::Format_RGB32);
        for (int v = 0; v < 256; ++v)
            source.setPixel(v, 0, qRgb(v, v, v));
        QImage image = source.convertToFormat(QImage::Format(format));
        Jiv::convertToGray(image);
        QCOMPARE(image.format(), QImage::Format_Grayscale8);
        // qGray weighs red, green and blue by 11, 16 and 5 and divides by 32. The weights add up
        // to 32, so level 200 gives 6400 / 32 = 200 with nothing to round.
        for (int v = 0; v < 256; ++v)
            QCOMPARE(int(image.constScanLine(0)[v]), v);
    }

    void colourUsesQGrayWeights()
    {
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 255, 0, 0)); // alpha is ignored
        image.setPixel(2, 0, qRgb(10, 200, 30));
        Jiv::convertToGray(image);
        // The results are truncated: 2805 / 32 gives 87, 4080 / 32 gives 127 and 3460 / 32 gives
        // 108.
        QCOMPARE(int(image.constScanLine(0)[0]), qGray(255, 0, 0));
        QCOMPARE(int(image.constScanLine(0)[1]), qGray(0, 255, 0));
        QCOMPARE(int(image.constScanLine(0)[2]), qGray(10, 200, 30));
    }

    void setQImageFormatRelabels()
    {
        QImage image(1, 1, QImage::Format_RGB32);
        // Written through bits() because setPixel on an RGB32 image would store 0xff in the high
        // byte, and the alpha check below would then prove nothing.
        reinterpret_cast<quint32*>(image.bits())[0] = 0x40102030; // high byte 0x40
        QVERIFY(Jiv::setQImageFormat(&image, QImage::Format_ARGB32));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0x40);
        QCOMPARE(qRed(image.pixel(0, 0)), 0x10);
        // Another depth cannot be relabelled.
        QVERIFY(!Jiv::setQImageFormat(image, QImage::Format_Grayscale8));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
    }

    void grayWrapperSharesDecodedBuffer()
    {
        QImage picture(5, 2, QImage::Format_Grayscale8);
        picture.fill(9);
        picture.scanLine(1)[4] = 77;
        // constBits() doesn't detach, so this address can be compared after the wrapper and the
        // picture are gone.
        const uchar* pixels = picture.constBits();
        JivMatrix<uchar> matrix;
        {
            JivQImage<uchar>* wrapper = JivQImage<uchar>::create(picture);
            matrix = wrapper->matrix();
            delete wrapper;
        }
        picture = QImage();
        QCOMPARE(matrix.rows(), 2);
        QCOMPARE(matrix.columns(), 5);
        QCOMPARE(matrix.constData(), pixels);
        QCOMPARE(int(matrix.at(1, 4)), 77);
    }

    void colourImageHasPrivateCopy()
    {
        JivMatrix<JivColor4<uchar>> m(2, 3);
        m(1, 2) = JivColor4<uchar>(10, 20, 30, 40);
        JivQImage<JivColor4<uchar>>* image = JivQImage<JivColor4<uchar>>::create(m);
        QCOMPARE(image->format(), QImage::Format_RGB32);
        QCOMPARE(image->size(), QSize(3, 2));
        // pixel() takes x before y, so (2, 1) is matrix element (1, 2).
        QCOMPARE(image->pixel(2, 1), qRgb(10, 20, 30));
        m(1, 2) = JivColor4<uchar>();
        QCOMPARE(image->pixel(2, 1), qRgb(10, 20, 30));
        // A QImage copy keeps the pixels after the wrapper is gone.
        const QImage copy = *image;
        delete image;
        QCOMPARE(copy.pixel(2, 1), qRgb(10, 20, 30));
        // Rows not a multiple of 4 bytes wide are padded for QImage.
        JivQImage<uchar>* gray = JivQImage<uchar>::create(JivMatrix<uchar>(2, 3, {1, 2, 3, 4, 5, 6}));
        QCOMPARE(gray->format(), QImage::Format_Grayscale8);
        // Three-byte rows are padded to four, so this fails if row 1 is read as starting at byte
        // 3.
        QCOMPARE(int(gray->constScanLine(1)[2]), 6);
        QCOMPARE(gray->matrix().at(1, 0), uchar(4));
        delete gray;
    }
};

QTEST_GUILESS_MAIN(TestJivImageConversion)
#include "tst_jivimageconversion.moc"
