// Live images for the page tests: an image observation as the engine's image(JivVariant)
// sends it, an 8-bit grey picture of one level, with the inspected area as its rectangle
// ROI when one is given.
#ifndef UITESTIMAGE_H
#define UITESTIMAGE_H

#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "platform/core/jivmatrix.h"
#include "platform/core/jivvariant.h"

#include <QRect>

inline JivVariant liveImage(int rows, int columns, uchar level = 128, const QRect& roi = QRect())
{
    JivMatrix<uchar> picture(rows, columns);
    picture.fill(level);
    TarnImageObservation observation(JivVariant(picture), 0, 0u);
    if (!roi.isNull())
        observation.setRoi(roi.x(), roi.y(), roi.width(), roi.height());
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

#endif // UITESTIMAGE_H
