/*
 * Integral images: the window-sum service of the thresholding kernels.
 *
 * Concept: for an R x C source the integral buffer I has at least (R + 1) x (C + 1)
 * elements; row 0 and column 0 are zero and are never written; I(r, c) for
 * 1 <= r <= R, 1 <= c <= C is the sum of the source over rows < r and columns < c. The
 * sum over rows r0 .. r1 - 1 and columns c0 .. c1 - 1 is the four-corner sum
 * I(r1, c1) - I(r0, c1) - I(r1, c0) + I(r0, c0) (windowSum()).
 *
 * Arithmetic: the buffers are unsigned and wrap around (modulo 2^32 or 2^64), which is
 * defined behaviour; a four-corner sum taken in the same arithmetic is exact whenever
 * the true window sum fits the accumulator (for signed pixels: read it back as the
 * signed type of the same width). So a 32-bit buffer serves every 8-bit window of fewer
 * than 2^32 / 255 pixels whatever the size of the whole region, and 64-bit buffers
 * serve int images. No signed overflow can occur anywhere.
 *
 * Sources: the image itself; the image under a ROI mask (a pixel counts where its mask
 * value is non-zero, else it counts as 0: RoiMaskFunction); the count of a ROI mask
 * (mask value AND 1, so 1 and 255 count and 2 does not: maskCountIntegral()).
 *
 * Threads: pure functions over their arguments; the buffer must not be shared with a
 * thread that reads it meanwhile.
 */
#ifndef JIVINTEGRALIMAGE_H
#define JIVINTEGRALIMAGE_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"
#include <type_traits>

namespace JivImage {

// The unsigned accumulator that integralImage() uses for a pixel type by default.
template<class T>
using IntegralAccumulator = std::conditional_t<(sizeof(T) == 1), quint32, quint64>;

// The value of a pixel under a ROI mask: the pixel where the mask is non-zero, else 0.
struct RoiMaskFunction
{
    template<class T>
    T operator()(T pixel, uchar mask) const noexcept { return mask ? pixel : T(0); }
};

namespace Detail {
[[noreturn]] JIVIMAGE_EXPORT void throwSizeMismatch();

// Pixels enter the unsigned accumulator as their two's complement (defined for signed T).
template<class Acc, class T>
inline Acc widen(T pixel) noexcept
{
    if constexpr (std::is_signed_v<T>)
        return Acc(qint64(pixel));
    else
        return Acc(pixel);
}

template<class T, class Acc, class Value>
void fillIntegral(int rows, int columns, JivMatrix<Acc>& buffer, Value value)
{
    if (rows == 0 || columns == 0)
        return;
    if (buffer.rows() < rows + 1 || buffer.columns() < columns + 1)
        throwSizeMismatch();
    const qint64 stride = buffer.stride() / qint64(sizeof(Acc));
    Acc* above = buffer.data() + 1; // row 0, column 1; detaches once
    for (int r = 0; r < rows; ++r) {
        Acc* out = above + stride;
        Acc s = 0;
        for (int c = 0; c < columns; ++c) {
            s += value(r, c);
            out[c] = above[c] + s;
        }
        above = out;
    }
}
} // namespace Detail

// Fills rows 1..R and columns 1..C of buffer with the integral of source; nothing else
// of the buffer is touched. An empty source writes nothing. A buffer smaller than
// (R + 1) x (C + 1) throws the size-mismatch exception.
template<class T, class Acc>
void integralImage(const JivMatrix<T>& source, JivMatrix<Acc>& buffer)
{
    static_assert(std::is_unsigned_v<Acc>, "integral buffers wrap around: unsigned only");
    Detail::fillIntegral<T>(source.rows(), source.columns(), buffer,
                            [&source](int r, int c) { return Detail::widen<Acc>(source.constRow(r)[c]); });
}

// The same over the source masked by RoiMaskFunction; mask has the source's size.
template<class T, class Acc>
void integralImage(const JivMatrix<T>& source, const JivMatrix<uchar>& mask, JivMatrix<Acc>& buffer)
{
    static_assert(std::is_unsigned_v<Acc>, "integral buffers wrap around: unsigned only");
    if (mask.rows() != source.rows() || mask.columns() != source.columns())
        Detail::throwSizeMismatch();
    Detail::fillIntegral<T>(source.rows(), source.columns(), buffer, [&source, &mask](int r, int c) {
        return Detail::widen<Acc>(RoiMaskFunction()(source.constRow(r)[c], mask.constRow(r)[c]));
    });
}

// A new zero-based (R + 1) x (C + 1) integral of (mask AND 1); 1 x 1 for a 0 x 0 mask.
JIVIMAGE_EXPORT JivMatrix<quint32> maskCountIntegral(const JivMatrix<uchar>& mask);

// The four-corner sum of rows r0..r1-1 and columns c0..c1-1, in the buffer's arithmetic.
template<class Acc>
inline Acc windowSum(const JivMatrix<Acc>& integral, int r0, int c0, int r1, int c1) noexcept
{
    const Acc* top = integral.constRow(r0);
    const Acc* bottom = integral.constRow(r1);
    return Acc(Acc(bottom[c1] - top[c1]) - Acc(bottom[c0] - top[c0]));
}

} // namespace JivImage

#endif // JIVINTEGRALIMAGE_H
