// The defect map's marker kernels against QPainter itself: the same rectangles under the
// same scales and offsets, filled and outlined with opaque and translucent colours over a
// coloured background, give the same pixels; rectangles beyond the image draw what is
// inside and nothing else.
#include "gui/defectmap/tarndefectmapraster.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

struct Case
{
    QTransform transform;
    QRectF rect;
    QColor pen;
    QColor brush; // invalid: no fill
};

QImage background(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 160, 90, 200));
    return image;
}

QImage byQPainter(QImage image, const Case& c)
{
    QPainter painter(&image);
    painter.setTransform(c.transform);
    painter.setPen(QPen(c.pen, 0));
    painter.setBrush(c.brush.isValid() ? QBrush(c.brush) : QBrush(Qt::NoBrush));
    painter.drawRect(c.rect);
    return image;
}

QImage byKernels(QImage image, const Case& c)
{
    const QTransform& t = c.transform;
    const QRectF& r = c.rect;
    // Corners mapped one by one for the outline, the rectangle mapped for the fill, as QPainter does.
    const QRectF corners(QPointF(t.m11() * r.left() + t.dx(), t.m22() * r.top() + t.dy()),
                         QPointF(t.m11() * (r.left() + r.width()) + t.dx(), t.m22() * (r.top() + r.height()) + t.dy()));
    if (c.brush.isValid())
        TarnDefectMapRaster::fill(image, TarnDefectMapRaster::fillPixels(t.mapRect(r)), qPremultiply(c.brush.rgba()));
    TarnDefectMapRaster::outline(image, TarnDefectMapRaster::outlinePixels(corners), qPremultiply(c.pen.rgba()));
    return image;
}

QString describe(const Case& c)
{
    return QStringLiteral("scale %1 x %2, offset %3, %4, rect %5 %6 %7 %8, pen alpha %9, fill %10")
        .arg(c.transform.m11())
        .arg(c.transform.m22())
        .arg(c.transform.dx())
        .arg(c.transform.dy())
        .arg(c.rect.x())
        .arg(c.rect.y())
        .arg(c.rect.width())
        .arg(c.rect.height())
        .arg(c.pen.alpha())
        .arg(c.brush.isValid() ? c.brush.alpha() : -1);
}

} // namespace

class TstTarnDefectMapRaster : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQPainter_data()
    {
        QTest::addColumn<int>("penAlpha");
        QTest::addColumn<int>("brushAlpha"); // -1: no fill
        QTest::newRow("opaque outline") << 255 << -1;
        QTest::newRow("translucent outline") << 150 << -1;
        QTest::newRow("outline over a translucent fill") << 255 << 240;
        QTest::newRow("translucent outline and fill") << 150 << 240;
    }
    void sameAsQPainter()
    {
        QFETCH(int, penAlpha);
        QFETCH(int, brushAlpha);
        QRandomGenerator random(42);
        const QImage base = background(160);
        for (int i = 0; i < 500; ++i) {
            Case c;
            c.transform = QTransform(0.05 + 3.0 * random.generateDouble(), 0.0, 0.0, 0.05 + 3.0 * random.generateDouble(),
                                     20.0 * random.generateDouble(), 20.0 * random.generateDouble());
            c.rect = QRectF(40.0 * random.generateDouble(), 40.0 * random.generateDouble(),
                            1.0 + 40.0 * random.generateDouble(), 1.0 + 40.0 * random.generateDouble());
            const QRectF device = c.transform.mapRect(c.rect);
            // Inside the image and at least 3 pixels each way: markers are 30.
            if (device.right() > 155.0 || device.bottom() > 155.0 || device.width() < 3.0 || device.height() < 3.0)
                continue;
            c.pen = QColor(random.bounded(256), random.bounded(256), random.bounded(256), penAlpha);
            if (brushAlpha >= 0)
                c.brush = QColor(220, 0, 0, brushAlpha);
            QVERIFY2(byKernels(base, c) == byQPainter(base, c), qPrintable(describe(c)));
        }
    }

    // A rectangle reaching out of the image on every side: the visible part of its fill,
    // the one border row and column inside, nothing more.
    void clippedToTheImage()
    {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        TarnDefectMapRaster::fill(image, TarnDefectMapRaster::fillPixels(QRectF(-50.0, -50.0, 60.0, 1000.0)),
                                  qPremultiply(qRgba(0, 0, 255, 255)));
        TarnDefectMapRaster::outline(image, TarnDefectMapRaster::outlinePixels(QRectF(-50.0, -50.0, 60.0, 1000.0)),
                                     qRgba(255, 0, 0, 255));
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const QRgb expected = x == 10 ? qRgba(255, 0, 0, 255) : x < 10 ? qRgba(0, 0, 255, 255) : 0u;
                QCOMPARE(image.pixel(x, y), expected);
            }
        }
        // Far wider than the image and given right to left: its rows cross the image.
        TarnDefectMapRaster::outline(image, TarnDefectMapRaster::outlinePixels(QRectF(1e12, 5.0, -2e12, 3.0)),
                                     qRgba(0, 255, 0, 255));
        QCOMPARE(image.pixel(0, 5), qRgba(0, 255, 0, 255));
        QCOMPARE(image.pixel(19, 8), qRgba(0, 255, 0, 255));
        // Wholly outside: nothing.
        const QImage before = image;
        TarnDefectMapRaster::fill(image, TarnDefectMapRaster::fillPixels(QRectF(100.0, 100.0, 5.0, 5.0)), 0xffffffffu);
        TarnDefectMapRaster::outline(image, TarnDefectMapRaster::outlinePixels(QRectF(-30.0, -30.0, 5.0, 5.0)),
                                     0xffffffffu);
        QCOMPARE(image, before);
    }
};

QTEST_MAIN(TstTarnDefectMapRaster)
#include "tst_tarndefectmapraster.moc"
