/*
 * JivImage::MarkingPlan: how one frame's region becomes a mark matrix (0 background,
 * 1 dark, 2 bright), derived afresh for every frame from the thresholding detector's
 * settings and the size of the whole frame.
 *
 * Modes:
 *  - Off: fixed levels with both levels off; the frame yields no mark matrix at all.
 *  - Nothing: fixed levels with both on but the high level not above the low one;
 *    nothing can be marked.
 *  - FixedLevels: 1 where p < lowLevel (when darkOn), else 2 where p > highLevel (when
 *    lightOn); the levels are 255 x threshold truncated toward zero.
 *  - LocalMean: the adaptive threshold (jivadaptivethreshold.h) with float factors, dark
 *    marking when darkOn, bright marking always, over a window of windowRows x
 *    windowColumns (resolved against the frame, never below 0).
 *
 * A plain value; planMarking() is a pure function.
 */
#ifndef JIVMARKINGPLAN_H
#define JIVMARKINGPLAN_H

#include "platform/image/jivimageglobal.h"
#include <QSize>

namespace JivImage {

struct MarkingPlan
{
    enum Mode { Off, Nothing, FixedLevels, LocalMean };

    Mode mode = Off;
    bool darkOn = false;
    bool lightOn = false;
    int lowLevel = 0;
    int highLevel = 0;
    float lowFactor = 0.0f;
    float highFactor = 1.0f;
    int windowRows = 0;
    int windowColumns = 0;

    bool marks() const noexcept { return mode == FixedLevels || mode == LocalMean; }
};

// The plan for windowSize, lowThreshold and highThreshold (the detector's properties)
// on a frame of frameRows x frameColumns pixels.
JIVIMAGE_EXPORT MarkingPlan planMarking(const QSize& windowSize, double lowThreshold, double highThreshold,
                                        int frameRows, int frameColumns);

// One side of the adaptive window, resolved against the frame side (see planMarking):
// negative sides are relative, a height of -1 spans the region twice.
JIVIMAGE_EXPORT int resolveWindowWidth(int width, int frameColumns);
JIVIMAGE_EXPORT int resolveWindowHeight(int height, int frameRows);

} // namespace JivImage

#endif // JIVMARKINGPLAN_H
