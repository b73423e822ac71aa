/*
 * Pixel counters: how many pixels a clipped window of the adaptive threshold holds.
 *
 * A counter is called with a window (rows r0..r1-1, columns c0..c1-1) and returns the
 * number of pixels that its mean is taken over:
 *  - DefaultPixelCounter: every pixel of the window, its area.
 *  - RoiMaskPixelCounter<uchar>: the pixels whose ROI mask value is odd (1 and 255 count,
 *    2 and 0 do not), from a count integral made by maskCountIntegral(); four reads.
 *
 * Threads: counters are read-only values; one may be used by several threads at once.
 */
#ifndef JIVPIXELCOUNTER_H
#define JIVPIXELCOUNTER_H

#include "platform/image/jivintegralimage.h"

namespace JivImage {

struct DefaultPixelCounter
{
    qint64 operator()(int r0, int c0, int r1, int c1) const noexcept
    {
        return qint64(r1 - r0) * qint64(c1 - c0);
    }
};

template<class M>
class RoiMaskPixelCounter
{
    static_assert(std::is_same_v<M, uchar>, "ROI masks are 8-bit");

public:
    explicit RoiMaskPixelCounter(const JivMatrix<quint32>& counts) : _counts(counts) {}

    qint64 operator()(int r0, int c0, int r1, int c1) const noexcept
    {
        // A window holds fewer than 2^32 pixels, so the wrapped 32-bit sum is exact.
        return qint64(windowSum(_counts, r0, c0, r1, c1));
    }
    const JivMatrix<quint32>& counts() const noexcept { return _counts; }

private:
    JivMatrix<quint32> _counts;
};

} // namespace JivImage

#endif // JIVPIXELCOUNTER_H
