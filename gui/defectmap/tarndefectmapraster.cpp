/*
 * Draws axis-aligned rectangles straight into an image's pixels, blending a premultiplied colour
 * over what is there. A device rectangle is first turned into an inclusive pixel range, by one
 * rule for outlines and another for fills, and that range is then clipped to the image and blended
 * row by row. Rows are addressed as QRgb, so the image must hold 32-bit premultiplied pixels.
 */
#include "gui/defectmap/tarndefectmapraster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Qt's multiplication of the four channels of a premultiplied pixel by a / 255.
inline QRgb byteMul(QRgb x, uint a)
{
    // Spreads the channels into 16-bit lanes, so that one multiplication serves all four without
    // carrying into a neighbour.
    quint64 t = (((quint64(x)) | ((quint64(x)) << 24)) & 0x00ff00ff00ff00ff) * a;
    // Divides by 255 with rounding, without a division: 200 * 128 = 25600, plus 100 and 128,
    // shifted by 8 gives 100.
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ff) + 0x0080008000800080) >> 8;
    t &= 0x00ff00ff00ff00ff;
    return QRgb(uint(t) | uint(t >> 24));
}

inline void blendSpan(QRgb* row, int first, int last, QRgb colour)
{
    const uint alpha = qAlpha(colour);
    if (alpha == 255) {
        for (int x = first; x <= last; ++x)
            row[x] = colour;
    } else if (alpha != 0) {
        const uint rest = 255 - alpha;
        // The sum cannot overflow a channel as long as the colour is premultiplied: at alpha 128
        // its channels are at most 128, and the old pixel adds at most 127.
        for (int x = first; x <= last; ++x)
            row[x] = colour + byteMul(row[x], rest);
    }
}

// The image's pixels within a rectangle, row by row.
struct Target
{
    // Calling bits() detaches a shared image, so copies keep their pixels; the pointer is fetched
    // once for all rows.
    Target(QImage& image, const QRect& pixels)
        : clipped(pixels & image.rect()), base(reinterpret_cast<QRgb*>(image.bits())),
          stride(image.bytesPerLine() / qsizetype(sizeof(QRgb)))
    {
    }
    QRgb* row(int y) const { return base + y * stride; }

    const QRect clipped;
    QRgb* const base;
    const qsizetype stride;
};

// Pixel coordinates far outside any image clamp to ints without overflow.
inline int toPixel(double value)
{
    constexpr double limit = double(std::numeric_limits<int>::max() / 2);
    // Half the int range leaves room for the width of a QRect between both limits.
    return int(std::fmax(-limit, std::fmin(limit, value)));
}

} // namespace

namespace TarnDefectMapRaster {

QRect outlinePixels(const QRectF& rectangle)
{
    const QRectF device = rectangle.normalized();
    // The pixel under the right or bottom edge is included: 10.3 to 14.2 covers columns 10 to 14.
    return QRect(QPoint(toPixel(std::floor(device.left())), toPixel(std::floor(device.top()))),
                 QPoint(toPixel(std::floor(device.right())), toPixel(std::floor(device.bottom()))));
}

QRect fillPixels(const QRectF& rectangle)
{
    const QRectF device = rectangle.normalized();
    // A pixel counts when its centre is inside, with the left edge inclusive and the right
    // exclusive: 10.3 to 14.2 fills columns 10 to 13. Adjoining rectangles therefore share no
    // pixel, and a sliver between centres gives an empty range.
    return QRect(QPoint(toPixel(std::ceil(device.left() - 0.5)), toPixel(std::ceil(device.top() - 0.5))),
                 QPoint(toPixel(std::ceil(device.right() - 0.5)) - 1, toPixel(std::ceil(device.bottom() - 0.5)) - 1));
}

void fill(QImage& image, const QRect& pixels, QRgb premultiplied)
{
    const Target target(image, pixels);
    const QRect& clipped = target.clipped;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        blendSpan(target.row(y), clipped.left(), clipped.right(), premultiplied);
}

void outline(QImage& image, const QRect& pixels, QRgb premultiplied)
{
    const Target target(image, pixels);
    const QRect& clipped = target.clipped;
    if (clipped.isEmpty())
        return;
    const int left = clipped.left();
    const int right = clipped.right();
    // A border row is drawn only if it lies in the image; otherwise the image's own edge would
    // show a false border.
    if (pixels.top() == clipped.top())
        blendSpan(target.row(pixels.top()), left, right, premultiplied);
    // A rectangle one row high must not be blended twice, which would darken or thicken a
    // translucent colour.
    if (pixels.bottom() == clipped.bottom() && pixels.bottom() != pixels.top())
        blendSpan(target.row(pixels.bottom()), left, right, premultiplied);
    // The sides between the top and bottom rows, each pixel once.
    const int first = std::max(clipped.top(), pixels.top() + 1);
    const int last = std::min(clipped.bottom(), pixels.bottom() - 1);
    const bool leftShown = pixels.left() == left;
    const bool rightShown = pixels.right() == right && pixels.right() != pixels.left();
    for (int y = first; y <= last; ++y) {
        QRgb* const row = target.row(y);
        if (leftShown)
            blendSpan(row, left, left, premultiplied);
        if (rightShown)
            blendSpan(row, right, right, premultiplied);
    }
}

} // namespace TarnDefectMapRaster
