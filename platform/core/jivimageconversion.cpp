#include "platform/core/jivimageconversion.h"

#include <QColor>

namespace Jiv {

void convertToGray(QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return;
    const int width = image.width();
    const int height = image.height();
    QImage gray(width, height, QImage::Format_Grayscale8);
    if (gray.isNull())
        return; // out of memory: leave the picture as it is

    if (image.format() == QImage::Format_Indexed8) {
        // Grey of each palette entry, then one look-up per pixel.
        const QList<QRgb> palette = image.colorTable();
        uchar lut[256] = {};
        for (int i = 0; i < palette.size() && i < 256; ++i)
            lut[i] = uchar(qGray(palette.at(i)));
        for (int y = 0; y < height; ++y) {
            const uchar* in = image.constScanLine(y);
            uchar* out = gray.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = lut[in[x]];
        }
        image = gray;
        return;
    }

    // Every other format through 32-bit ARGB, which keeps 8-bit channels exact.
    const QImage argb = (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = gray.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = uchar(qGray(in[x])); // (11 r + 16 g + 5 b) / 32: exactly v for r = g = b = v
    }
    image = gray;
}

bool setQImageFormat(QImage& image, QImage::Format format)
{
    if (image.format() == format)
        return true;
    return image.reinterpretAsFormat(format);
}

} // namespace Jiv
