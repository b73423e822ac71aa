/*
 * QImage helpers of the platform.
 *
 * Jiv::convertToGray(image): turns image into 8-bit grey (QImage::Format_Grayscale8) in
 * place. A pixel with R = G = B becomes exactly that value (stored grey pictures come
 * back unchanged); colour pixels get qGray()'s weights (11 R + 16 G + 5 B) / 32. Alpha
 * is dropped. We do not use convertToFormat(Format_Grayscale8), whose weighting is not
 * exact for grey input.
 *
 * Jiv::setQImageFormat(image, format): relabels the pixels with another format of the
 * same depth without converting them (QImage::reinterpretAsFormat), so the high byte of
 * an RGB32 pixel becomes its alpha under ARGB32. Returns false (image unchanged) when
 * the formats' depths differ.
 */
#ifndef JIVIMAGECONVERSION_H
#define JIVIMAGECONVERSION_H

#include "platform/core/jivcoreglobal.h"
#include <QImage>

namespace Jiv {

JIVCORE_EXPORT void convertToGray(QImage& image);
JIVCORE_EXPORT bool setQImageFormat(QImage& image, QImage::Format format);
inline bool setQImageFormat(QImage* image, QImage::Format format)
{
    return image && setQImageFormat(*image, format);
}

} // namespace Jiv

#endif // JIVIMAGECONVERSION_H
