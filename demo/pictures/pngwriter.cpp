/*
 * Assembles a PNG file in memory and writes it in one go. The two images are interleaved into rows
 * of grey and alpha bytes, compressed, and wrapped by chunk(), which adds the big-endian length
 * and the checksum to each part.
 */
#include "demo/pictures/pngwriter.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <array>

namespace {
// Table-driven CRC-32 as PNG requires it, one byte per step. The table is computed on the first
// call and kept for later ones.
quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char b : bytes)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    // The checksum covers type and data but not the length, so these two are joined first. For
    // IEND, which has no data, it covers the four type letters.
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}
} // namespace

bool writeGreyAlphaPng(const QString& path, const QImage& grey, const QImage& alpha)
{
    // Mismatched input is refused before the file is opened, so an existing file at the path stays
    // untouched.
    if (grey.size() != alpha.size() || grey.format() != QImage::Format_Grayscale8
        || alpha.format() != QImage::Format_Grayscale8)
        return false;
    const int width = grey.width();
    const int height = grey.height();
    QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
    header.append(char(8));  // bit depth
    header.append(char(4));  // grey with alpha
    header.append(char(0));  // deflate
    header.append(char(0));  // adaptive filtering
    header.append(char(0));  // no interlace
    QByteArray raw;
    // A row takes one filter byte plus two bytes per pixel: 7 bytes for a width of 3.
    raw.reserve(height * (1 + 2 * width));
    for (int y = 0; y < height; ++y) {
        raw.append(char(0)); // filter type None
        const uchar* g = grey.constScanLine(y);
        const uchar* a = alpha.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            raw.append(char(g[x]));
            raw.append(char(a[x]));
        }
    }
    // qCompress gives a zlib stream behind a four-byte length of its own.
    const QByteArray zlib = qCompress(raw, 9).mid(4);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", QByteArray());
    QFile file(path);
    // A short write also counts as failure, though the truncated file may then remain on disk.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size();
}
