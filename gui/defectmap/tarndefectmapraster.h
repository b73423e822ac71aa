/*
 * TarnDefectMapRaster: the pixel kernels behind the defect map's markers. They fill and
 * outline axis-parallel rectangles in an ARGB32 premultiplied image, on exactly the
 * pixels that QPainter covers for an aliased fill and a one-pixel cosmetic outline of the
 * same device rectangle, blended source-over with Qt's rounding, so that markers drawn
 * here look as if QPainter had drawn them, at a fraction of the cost for 100,000 of them.
 *
 * Device rectangles are in the image's pixel coordinates, of either orientation. An outline
 * covers the columns floor(left) to floor(right) and the rows floor(top) to floor(bottom),
 * each pixel once; a fill covers the pixels whose centres lie within the rectangle (left
 * and top included). Everything is clipped to the image.
 *
 * Thread safety: none needed; each call works on the image it is given. They know nothing
 * of items, scenes or views.
 */
#ifndef TARNDEFECTMAPRASTER_H
#define TARNDEFECTMAPRASTER_H

#include "gui/application/tarngui_global.h"

#include <QImage>
#include <QRect>
#include <QRectF>

namespace TarnDefectMapRaster {

// The pixels of the outline, as a rectangle whose right and bottom are the last ones.
TARNGUI_EXPORT QRect outlinePixels(const QRectF& device);
// The pixels a fill covers; empty when none.
TARNGUI_EXPORT QRect fillPixels(const QRectF& device);

// Source-over of a premultiplied colour on every pixel of the rectangle.
TARNGUI_EXPORT void fill(QImage& image, const QRect& pixels, QRgb premultiplied);
// Source-over of a premultiplied colour on the border pixels of the rectangle.
TARNGUI_EXPORT void outline(QImage& image, const QRect& pixels, QRgb premultiplied);

} // namespace TarnDefectMapRaster

#endif // TARNDEFECTMAPRASTER_H
