/*
 * The adaptive threshold: marks pixels darker or brighter than a multiple of the mean of
 * a window around them.
 *
 * Marking functors (result_type uchar) take a pixel p and its local mean m:
 *   AdaptiveLow   1 if p < m x f, else 0
 *   AdaptiveHigh  2 if p > m x f, else 0
 *   AdaptiveBoth  1 if p < m x fl; else 2 if p > m x fh; else 0
 * The factors are single-precision floats; p, m and the products are doubles, every
 * comparison is strict and a comparison with NaN is false.
 *
 * Windows: with half sizes a = windowRows / 2 and b = windowColumns / 2 (truncating; a
 * column count below 1 is replaced by the row count) the window of (r, c) covers rows
 * max(0, r - a) .. min(R, r + a + 1) - 1 and columns max(0, c - b) .. min(C, c + b + 1) - 1,
 * clipped to the region; its mean is its sum over its pixel count (a counter, see
 * jivpixelcounter.h) as a double division. A window whose count is 0 marks nothing.
 *
 * adaptiveThresholdImpl() is the textbook form: four reads of an integral buffer per
 * window sum (jivintegralimage.h). The detection pipeline uses the banded kernel of
 * jivregionmarking.h instead, which gives the same marks from sliding column sums.
 *
 * Threads: pure functions; functors are plain values.
 */
#ifndef JIVADAPTIVETHRESHOLD_H
#define JIVADAPTIVETHRESHOLD_H

#include "platform/image/jivintegralimage.h"
#include "platform/image/jivpixelcounter.h"
#include <algorithm>

namespace JivImage {

template<class T>
struct AdaptiveLow
{
    using result_type = uchar;
    static constexpr bool marksDark = true;
    static constexpr bool marksLight = false;

    float factor = 0.0f;

    uchar operator()(T pixel, double mean) const noexcept
    {
        return double(pixel) < mean * double(factor) ? 1 : 0;
    }
    float lowFactor() const noexcept { return factor; }
    float highFactor() const noexcept { return 0.0f; }
};

template<class T>
struct AdaptiveHigh
{
    using result_type = uchar;
    static constexpr bool marksDark = false;
    static constexpr bool marksLight = true;

    float factor = 1.0f;

    uchar operator()(T pixel, double mean) const noexcept
    {
        return double(pixel) > mean * double(factor) ? 2 : 0;
    }
    float lowFactor() const noexcept { return 0.0f; }
    float highFactor() const noexcept { return factor; }
};

template<class T>
struct AdaptiveBoth
{
    using result_type = uchar;
    static constexpr bool marksDark = true;
    static constexpr bool marksLight = true;

    float low = 0.0f;
    float high = 1.0f;

    uchar operator()(T pixel, double mean) const noexcept
    {
        const double p = double(pixel);
        if (p < mean * double(low))
            return 1;
        return p > mean * double(high) ? 2 : 0;
    }
    float lowFactor() const noexcept { return low; }
    float highFactor() const noexcept { return high; }
};

// Marks of region from its integral buffer (integralImage() of the region, or of the
// region under its ROI mask) and a counter; a new matrix of the region's size.
template<class T, class Acc, class Counter, class Op>
JivMatrix<typename Op::result_type> adaptiveThresholdImpl(const JivMatrix<T>& region,
                                                           const JivMatrix<Acc>& integral,
                                                           const Counter& counter, Op op,
                                                           int windowRows, int windowColumns)
{
    using Sum = std::conditional_t<std::is_signed_v<T>, qint64, Acc>;
    const int rows = region.rows();
    const int columns = region.columns();
    JivMatrix<typename Op::result_type> marks(rows, columns, Jiv::Uninitialized);
    if (region.isEmpty())
        return marks;
    if (integral.rows() < rows + 1 || integral.columns() < columns + 1)
        Detail::throwSizeMismatch();
    if (windowColumns < 1)
        windowColumns = windowRows;
    const int a = std::max(windowRows, 0) / 2;
    const int b = windowColumns / 2;
    for (int r = 0; r < rows; ++r) {
        const int r0 = std::max(r - a, 0);
        const int r1 = int(std::min<qint64>(qint64(r) + a + 1, rows));
        const T* in = region.constRow(r);
        auto* out = marks.row(r);
        for (int c = 0; c < columns; ++c) {
            const int c0 = std::max(c - b, 0);
            const int c1 = int(std::min<qint64>(qint64(c) + b + 1, columns));
            const qint64 count = counter(r0, c0, r1, c1);
            if (count == 0) {
                out[c] = 0;
                continue;
            }
            const Sum sum = Sum(windowSum(integral, r0, c0, r1, c1));
            out[c] = op(in[c], double(sum) / double(count));
        }
    }
    return marks;
}

} // namespace JivImage

#endif // JIVADAPTIVETHRESHOLD_H
