/*
 * Fills 32-bit pixels row by row from grey or colour matrices, or converts a ready QImage, so that
 * the viewport gets one opaque and one premultiplied format to draw.
 */
#include "platform/widgets/jivlayerimage.h"

namespace Jiv {

QImage greyToRgb32(const JivMatrix<uchar>& matrix)
{
    if (matrix.rows() <= 0 || matrix.columns() <= 0)
        return QImage();
    QImage image(matrix.columns(), matrix.rows(), QImage::Format_RGB32);
    const int width = matrix.columns();
    for (int r = 0; r < matrix.rows(); ++r) {
        const uchar* in = matrix.constRow(r);
        auto* out = reinterpret_cast<quint32*>(image.scanLine(r));
        // Multiplying by 0x010101 copies the grey value into red, green and blue: 0x80 gives
        // 0xff808080.
        for (int c = 0; c < width; ++c)
            out[c] = 0xff000000u | quint32(in[c]) * 0x010101u;
    }
    return image;
}

namespace {
// x * a / 255, rounded, without a division.
inline quint32 premultiply(quint32 x, quint32 a)
{
    // For x = 200 and a = 128, t is 25728 and the result 100. An alpha of 255 returns x unchanged
    // and 0 returns 0, so opaque pixels lose nothing.
    const quint32 t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}
} // namespace

QImage colorToPremultiplied(const JivMatrix<JivColor4<uchar>>& matrix)
{
    if (matrix.rows() <= 0 || matrix.columns() <= 0)
        return QImage();
    QImage image(matrix.columns(), matrix.rows(), QImage::Format_ARGB32_Premultiplied);
    const int width = matrix.columns();
    for (int r = 0; r < matrix.rows(); ++r) {
        const JivColor4<uchar>* in = matrix.constRow(r);
        auto* out = reinterpret_cast<quint32*>(image.scanLine(r));
        for (int c = 0; c < width; ++c) {
            const quint32 a = in[c].a;
            // The matrix holds straight colour; the image format needs each channel already scaled
            // by alpha.
            out[c] = (a << 24) | (premultiply(in[c].r, a) << 16) | (premultiply(in[c].g, a) << 8) | premultiply(in[c].b, a);
        }
    }
    return image;
}

QImage toLayerFormat(const QImage& image, bool opaque)
{
    if (image.isNull())
        return QImage();
    return image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

} // namespace Jiv
