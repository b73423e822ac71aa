// Fixtures of the measure tests: defect fragments as the thresholding detector makes them.
// Objects and frames in their order are recorded by BaseTestRecorder (basetestgraph.h).
#ifndef MEASURESTESTSUPPORT_H
#define MEASURESTESTSUPPORT_H

#include "tests/base/basetestgraph.h"
#include "platform/core/jivclock.h"
#include "core/observation/tarnimageobservation.h"

#include <QStringList>

// A defect crop of width x height pixels of one value at (x, y), with a mask ROI whose
// mask holds one code (no ROI when the rectangle is empty).
template<class T = uchar>
TarnImageObservation makeFragment(int x, unsigned int y, int width, int height, T value = T(100),
                                  JivRectangle<int> roi = JivRectangle<int>(), uchar code = 1)
{
    JivMatrix<T> pixels(height, width);
    pixels.fill(value);
    TarnImageObservation fragment;
    fragment.setImage(JivVariant(pixels));
    fragment.setLocation(x, y);
    fragment.setTime(Jiv::currentDateTimeUtc());
    if (roi.width > 0 && roi.height > 0) {
        JivMatrix<uchar> mask(roi.height, roi.width);
        mask.fill(code);
        fragment.setRoi(roi);
        fragment.setRoiMask(mask);
    }
    return fragment;
}

inline JivVariant variantOf(const TarnImageObservation& observation)
{
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

#endif // MEASURESTESTSUPPORT_H
