// The defect label: the picture fitted in its true proportions and centred, the states that
// show "Image not available", the overlay colours of the pixel codes through nearest-pixel
// scaling, and the dimming veil.
#include "gui/views/tarndefectlabel.h"
#include "tests/support/gui/guiscreenshot.h"

#include <QApplication>
#include <QTest>

namespace {

// A grey picture whose fourth byte is 255 but for a block of code 254 and one of 253.
QImage codedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int code = 255;
            if (y < height / 2)
                code = x < width / 2 ? 254 : 253;
            line[x] = (QRgb(code) << 24) | 0x606060u;
        }
    }
    return picture;
}

QImage grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstTarnDefectLabel : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheTrueProportions_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("pixelSize");
        QTest::addColumn<QSize>("label");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("available");
        // A pixel row is as long as two columns are wide: the picture is stretched along.
        QTest::newRow("stretched") << QSize(200, 100) << QSizeF(0.5, 1.0) << QSize(300, 200) << QRect(50, 0, 200, 200) << true;
        // An odd leftover pixel goes to the right.
        QTest::newRow("odd leftover") << QSize(100, 100) << QSizeF(1.0, 1.0) << QSize(101, 50) << QRect(25, 0, 50, 50) << true;
        QTest::newRow("sub-millimetre") << QSize(40, 40) << QSizeF(0.02, 1.0) << QSize(100, 100) << QRect() << false;
        QTest::newRow("zero height") << QSize(40, 40) << QSizeF(1.0, 1.0) << QSize(100, 0) << QRect() << false;
    }

    void fitsTheTrueProportions()
    {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, pixelSize);
        QFETCH(QSize, label);
        QFETCH(QRect, expected);
        QFETCH(bool, available);
        TarnDefectLabel widget;
        widget.resize(label);
        widget.updateImage(codedPicture(picture.width(), picture.height()), pixelSize);
        QCOMPARE(widget.isImageAvailable(), available);
        if (available)
            QCOMPARE(widget.imageRect(), expected);
    }

    void codesStayPureRedAndOrangeWhenScaledUp()
    {
        TarnDefectLabel widget;
        widget.resize(120, 80);
        widget.updateImage(codedPicture(6, 4), QSizeF(10.0, 10.0));
        QCOMPARE(widget.imageRect(), QRect(0, 0, 120, 80));
        const QImage plain = grab(widget);
        widget.setDrawMask(true);
        const QImage masked = grab(widget);
        // Without the overlay the codes are not drawn: the grey picture shows.
        QCOMPARE(plain.pixel(10, 10), qRgb(0x60, 0x60, 0x60));
        // Every pixel of the scaled blocks is pure, up to their common edge.
        for (int x = 0; x < 60; x += 7) {
            QCOMPARE(masked.pixel(x, 39), qRgb(255, 0, 0));
            QCOMPARE(masked.pixel(x + 60, 0), qRgb(255, 127, 0));
        }
        QCOMPARE(masked.pixel(59, 20), qRgb(255, 0, 0));
        QCOMPARE(masked.pixel(60, 20), qRgb(255, 127, 0));
        QCOMPARE(masked.pixel(30, 60), qRgb(0x60, 0x60, 0x60));
    }

    void aPictureWithoutCodesGivesATransparentOverlay()
    {
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(qRgb(90, 90, 90));
        TarnDefectLabel widget;
        widget.resize(40, 40);
        widget.updateImage(picture, QSizeF(1.0, 1.0));
        const QImage before = grab(widget);
        widget.setDrawMask(true);
        QCOMPARE(grab(widget), before);
    }

    void theVeilDimsPictureAndText_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("expected");
        // Black of alpha 255 - brightness over white.
        QTest::newRow("none") << 255 << 255;
        QTest::newRow("half") << 128 << 128;
        QTest::newRow("black") << 0 << 0;
    }

    void theVeilDimsPictureAndText()
    {
        QFETCH(int, brightness);
        QFETCH(int, expected);
        QImage white(20, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        TarnDefectLabel widget;
        widget.resize(20, 20);
        widget.updateImage(white, QSizeF(1.0, 1.0));
        widget.setBrightness(brightness);
        QVERIFY(qAbs(qRed(grab(widget).pixel(10, 10)) - expected) <= 1);
    }

    void noPictureSaysSoEvenWithTheMaskOn()
    {
        TarnDefectLabel widget;
        widget.setStyleSheet(QStringLiteral("background: white; color: black"));
        widget.resize(160, 100);
        widget.updateImage(codedPicture(20, 20), QSizeF(1.0, 1.0));
        widget.updateImage(QImage(), QSizeF(1.0, 1.0));
        widget.setDrawMask(true);
        QVERIFY(!widget.isImageAvailable());
        const QImage shown = grab(widget);
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                QVERIFY(qRed(shown.pixel(x, y)) == qGreen(shown.pixel(x, y)));
                dark += qRed(shown.pixel(x, y)) < 128 ? 1 : 0;
            }
        // The text is there, and no red or orange of the old overlay.
        QVERIFY(dark > 20);
        widget.setBrightness(0);
        QCOMPARE(grab(widget).pixel(80, 50), qRgb(0, 0, 0));
        GuiScreenshot::save(&widget, QStringLiteral("defectlabel-not-available"));
    }
};

QTEST_MAIN(TstTarnDefectLabel)
#include "tst_tarndefectlabel.moc"
