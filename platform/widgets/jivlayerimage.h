/*
 * Kernels that turn image matrices into the two pixel formats a viewport layer is drawn
 * from: opaque RGB32 (grey images) and premultiplied ARGB32 (colour images drawn by their
 * alpha). Both formats have fast scaling blits in Qt's raster engine, so a layer is
 * converted once when it changes, never per repaint.
 *
 * Jiv::greyToRgb32(matrix): each grey value g becomes the opaque pixel (g, g, g).
 * Jiv::colorToPremultiplied(matrix): blue, green, red, alpha elements become ARGB32
 *   premultiplied by alpha (rounded).
 * Jiv::toLayerFormat(image, opaque): any QImage in the format a layer draws: RGB32 when
 *   opaque, ARGB32 premultiplied otherwise (shallow when it already is).
 *
 * A null image comes back for an empty matrix. Thread: reentrant.
 */
#ifndef JIVLAYERIMAGE_H
#define JIVLAYERIMAGE_H

#include "platform/widgets/jivwidgetsglobal.h"
#include "platform/core/jivmatrix.h"
#include <QImage>

namespace Jiv {

JIVWIDGETS_EXPORT QImage greyToRgb32(const JivMatrix<uchar>& matrix);
JIVWIDGETS_EXPORT QImage colorToPremultiplied(const JivMatrix<JivColor4<uchar>>& matrix);
JIVWIDGETS_EXPORT QImage toLayerFormat(const QImage& image, bool opaque);

} // namespace Jiv

#endif // JIVLAYERIMAGE_H
