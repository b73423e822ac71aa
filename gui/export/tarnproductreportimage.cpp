/*
 * Lays the page out in fractions of its width and height, so that one drawing routine serves an
 * image, a PDF page and a printer page. create() merely wraps paint() for an image. paint() draws
 * the background, map frame, title and table header, then the rulers with steps from calcStep(),
 * and finally walks the defects once, writing map number and table row together. The flips change
 * the ruler labels and the table values, while the numbers on the map keep their places, so both
 * still agree.
 */
#include "gui/export/tarnproductreportimage.h"

#include "core/tarnproductid.h"
#include "core/tarnunits.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Guards the divisions that turn an extent into a scale: zero, negative, infinite and NaN extents
// all fail.
bool usableExtent(double extent)
{
    return std::isfinite(extent) && extent > 0;
}

// Table positions before the start of the product, and NaN, are shown as 0.
double shown(double value)
{
    return (std::isnan(value) || value < 0) ? 0.0 : value;
}

} // namespace

// The bands run from large to small and the first one the extent exceeds wins, so their order
// matters. An extent of 3000 mm at 0.2 pixels per mm falls in the last band: a tick every 100 mm,
// which is 20 pixels, and a label every fifth tick, at 500 mm, 1000 mm and so on. Extents up to
// 1000 mm match no band and keep the defaults, 100 mm with a label every second tick.
void TarnProductReportImage::calcStep(int* labelInterval, double* step, double scale, double extent)
{
    struct Band { double above; double step; int interval; };
    static constexpr Band bands[] = {
        {30000000, 1000000, 5}, {20000000, 1000000, 2}, {5000000, 500000, 2}, {2000000, 100000, 5},
        {1000000, 50000, 2},    {100000, 50000, 1},     {10000, 1000, 5},     {5000, 200, 5},
        {1000, 100, 5},
    };
    double mm = 100;
    int interval = 2;
    for (const Band& band : bands) {
        if (extent > band.above) {
            mm = band.step;
            interval = band.interval;
            break;
        }
    }
    *labelInterval = interval;
    *step = scale * mm;
}

void TarnProductReportImage::drawMeasureBar(QPainter* painter, double length, double gridLength, int labelInterval,
                                            double scale, double step, double barSize, bool reversed,
                                            double labelWidth)
{
    // A step that does not advance (or goes the wrong way) would never leave the loop, and
    // ticks less than a pixel apart cannot be told apart: an absurd product length (a
    // damaged stored row) would otherwise draw a tick per millimetre of its length. So the
    // loop runs at most once per pixel of the ruler.
    if (!(step >= 1.0) || !std::isfinite(step) || !std::isfinite(length) || labelInterval < 1)
        return;
    // Cosmetic pens keep their width in device pixels whatever transform the painter carries.
    QPen tickPen(Qt::black);
    tickPen.setCosmetic(true);
    QPen gridPen(QColor(130, 130, 130));
    gridPen.setStyle(Qt::DotLine);
    gridPen.setCosmetic(true);
    painter->setBrush(Qt::NoBrush);
    // A reversed ruler starts at the far end and walks back to 0, with its labels counted from
    // that end. With length 800, scale 0.5 and step 50, the second tick stands at 750 and its
    // value is (800 - 750) / 0.5 = 100 mm.
    double p = reversed ? length : 0.0;
    for (int i = 0; p >= 0 && p <= length; ++i) {
        const int x = int(p);
        painter->setPen(tickPen);
        // The tick at the origin gets no label. Negative y lies above the base line, so ticks and
        // labels stay outside the map while the grid line runs into it.
        if (i > 0 && i % labelInterval == 0) {
            painter->drawLine(x, 0, x, int(-0.3 * barSize));
            const double value = reversed ? (length - p) / scale : p / scale;
            painter->drawText(QRectF(p - labelWidth / 2, -barSize, labelWidth, 0.7 * barSize), Qt::AlignCenter,
                              Tarn::lengthToString(value, 1));
        } else {
            painter->drawLine(x, 0, x, int(-0.1 * barSize));
        }
        painter->setPen(gridPen);
        painter->drawLine(x, 0, x, int(gridLength));
        p += reversed ? -step : step;
    }
}

QImage TarnProductReportImage::create(const QString& title, const TarnProductReport& report, const QSize& size,
                                      bool flipX, bool flipY)
{
    if (size.isEmpty())
        return QImage();
    // The pixels of a new image are undefined; paint() covers the whole area in white before it
    // draws anything else.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paint(&painter, title, report, size, flipX, flipY);
    painter.end();
    return image;
}

// The painter's pen, brush, font and render hint are left changed. The cancel flag is looked at in
// the defect loop alone, and the return value does not tell a cut page from a full one, so the
// caller has to test the flag itself.
void TarnProductReportImage::paint(QPainter* target, const QString& title, const TarnProductReport& report,
                                   const QSize& size, bool flipX, bool flipY, const std::atomic<bool>* cancelled)
{
    QPainter& painter = *target;
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double W = size.width();
    const double H = size.height();
    // The table takes the left 35 percent of the width less a small gap. The 61 rows are the
    // header plus tableRows, so the two numbers must change together.
    const double Tw = 0.35 * W - 0.01 * H;
    const double R = 0.975 * H / 61;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0, 0, W, H));

    QFont base = painter.font();
    base.setStyleStrategy(QFont::NoAntialias);
    base.setPixelSize(40);
    // Text is measured at 40 pixels and the size scaled in proportion. If a 40 pixel font is 48
    // high, a title strip of 60 gives 60 / 48 * 40 - 1 = 49 pixels. The table font takes the
    // smaller of two limits, row height and the width of a typical length in its column. The floor
    // of 1 is there because setPixelSize() needs a positive size.
    const QFontMetricsF metrics40(base);
    const double h40 = metrics40.height();
    const double w40 = metrics40.horizontalAdvance(Tarn::lengthToString(555.555));
    QFont titleFont = base;
    titleFont.setPixelSize(std::max(1, int(0.015 * H / h40 * 40 - 1)));
    titleFont.setWeight(QFont::Bold);
    QFont tableFont = base;
    tableFont.setPixelSize(std::max(1, int(std::min(0.8 * R / h40 * 40 - 1, 0.8 * 0.3 * Tw / w40 * 40 - 1))));
    tableFont.setWeight(QFont::Bold);

    // Leaves a strip of 0.02 * H free above the map and another to its right, which is the bar
    // size both rulers are drawn with.
    const QRectF map(0.35 * W, 0.045 * H, 0.65 * W - 0.02 * H, 0.955 * H);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map);

    painter.setFont(titleFont);
    const QRectF titleStrip(0, 0, W, 0.015 * H);
    painter.drawText(titleStrip, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(titleStrip, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 - %2").arg(Tarn::dateTimeToString(report.time),
                                                   Tarn::dateTimeToString(report.endTime)));

    // The widths add up to Tw, and each start is the sum of the widths before it.
    const double columnX[] = {0, 0.1 * Tw, 0.32 * Tw, 0.62 * Tw};
    const double columnW[] = {0.1 * Tw, 0.22 * Tw, 0.3 * Tw, 0.38 * Tw};
    const auto cell = [&](int row, int column, const QString& text) {
        painter.drawText(QRectF(columnX[column], 0.025 * H + row * R, columnW[column], R),
                         Qt::AlignLeft | Qt::AlignTop, text);
    };
    painter.setFont(tableFont);
    // Y comes before X here, and the cells written in the defect loop follow the same order.
    const char* headers[] = {QT_TRANSLATE_NOOP("TarnApplication", "ID"), QT_TRANSLATE_NOOP("TarnApplication", "Y"),
                             QT_TRANSLATE_NOOP("TarnApplication", "X"), QT_TRANSLATE_NOOP("TarnApplication", "CLASS")};
    for (int column = 0; column < 4; ++column)
        cell(0, column, QCoreApplication::translate("TarnApplication", headers[column]));
    tableFont.setWeight(QFont::Normal);
    painter.setFont(tableFont);

    const double Pw = report.span;
    const double Pl = report.length;
    const bool across = usableExtent(Pw);
    const bool along = usableExtent(Pl);
    // Each axis has a scale of its own, so the product fills the map and its proportions are not
    // kept. A map 800 pixels wide for a span of 1600 mm gives 0.5 pixels per mm.
    const double sx = across ? map.width() / Pw : 0.0;
    const double sy = along ? map.height() / Pl : 0.0;
    int interval = 0;
    double step = 0;
    if (across) {
        calcStep(&interval, &step, sx, Pw);
        painter.save();
        painter.translate(map.topLeft());
        drawMeasureBar(&painter, map.width(), map.height(), interval, sx, step, 0.02 * H, flipX, 0.08 * W);
        painter.restore();
    }
    if (along) {
        calcStep(&interval, &step, sy, Pl);
        painter.save();
        // After the turn, the ruler's x axis runs down the map's right edge and its y axis points
        // left, so ticks fall outside the map and grid lines cross it.
        painter.translate(map.topRight());
        painter.rotate(90);
        drawMeasureBar(&painter, map.height(), map.width(), interval, sy, step, 0.02 * H, flipY, 0.08 * W);
        painter.restore();
    }

    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const double boxW = 0.035 * W;
    const double boxH = 0.014 * H;
    int n = 1;
    for (const TarnProductReport::Defect& defect : report.defects) {
        // The count starts at 1, so the first look comes at defect 1024. Relaxed order is enough,
        // as no other data is passed through the flag.
        if (cancelled && n % cancelCheckInterval == 0 && cancelled->load(std::memory_order_relaxed))
            return;
        const double x = defect.mmX - report.left;
        const double y = defect.mmY;
        // Numbers stand on the map only where the scale is known; the table still lists them.
        if (across && along && std::isfinite(x) && std::isfinite(y)) {
            // The number is centred on the defect, then pushed back inside the map. On a page 1000
            // wide the box is 35 wide and the map starts at 350, so a defect on the left edge
            // would put the box at 332.5 and it moves to 350. Defects outside the product's extent
            // end up at the border in the same way.
            double boxLeft = map.x() + sx * x - boxW / 2;
            double boxTop = map.y() + sy * y - boxH / 2;
            boxLeft = std::max(std::min(boxLeft, map.right() - boxW), map.left());
            boxTop = std::max(std::min(boxTop, map.bottom() - boxH), map.top());
            painter.drawText(QRectF(boxLeft, boxTop, boxW, boxH), Qt::AlignCenter, QStringLiteral("%1").arg(n));
        }
        if (n <= tableRows) {
            cell(n, 0, QString::number(n));
            // A flipped position is measured from the opposite end, as on the reversed ruler: with
            // a length of 5000, y = 1200 is listed as 3800.
            cell(n, 1, Tarn::lengthToString(shown(flipY ? Pl - y : y), 1));
            cell(n, 2, Tarn::lengthToString(shown(flipX ? Pw - x : x), -1));
            cell(n, 3, defect.className.isEmpty() ? QCoreApplication::translate("TarnApplication", "Unknown")
                                                  : defect.className);
        }
        ++n;
    }
}
