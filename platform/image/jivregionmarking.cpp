// The row loops below are the hot path of detection; GCC's -O2 cost model leaves them
// scalar, its "cheap" model vectorises them. Without trapping math (results are the
// same IEEE values; no code here enables floating-point traps) the comparisons of the
// level loop become selects.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=cheap", "no-trapping-math")
#endif

#include "platform/image/jivregionmarking.h"
#include "platform/image/jivintegralimage.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace JivImage {

namespace {

// Integer levels of a pixel type: p < low marks dark, p > high marks bright.
template<class T>
struct Levels;

// Levels are held in 16 bits because the two "always" values, 256 and -1, lie just outside a byte.
template<>
struct Levels<uchar>
{
    using Type = qint16;
    static constexpr qint64 neverLow = 0;    // p < 0: never
    static constexpr qint64 allLow = 256;    // p < 256: always
    static constexpr qint64 neverHigh = 255; // p > 255: never
    static constexpr qint64 allHigh = -1;    // p > -1: always
    static std::vector<qint16>& low(BandWorkspace& b) { return b.low16; }
    static std::vector<qint16>& high(BandWorkspace& b) { return b.high16; }
};

// The "always" values lie one step beyond the range of int, at 2^31 and -2^31 - 1, so the levels
// and the comparisons with them need 64 bits.
template<>
struct Levels<int>
{
    using Type = qint64;
    static constexpr qint64 neverLow = std::numeric_limits<int>::min();
    static constexpr qint64 allLow = qint64(std::numeric_limits<int>::max()) + 1;
    static constexpr qint64 neverHigh = std::numeric_limits<int>::max();
    static constexpr qint64 allHigh = qint64(std::numeric_limits<int>::min()) - 1;
    static std::vector<qint64>& low(BandWorkspace& b) { return b.low64; }
    static std::vector<qint64>& high(BandWorkspace& b) { return b.high64; }
};

// ceil(t) limited to [never, all]; NaN gives never. For an integer p and a double t,
// p < t exactly when p < ceil(t).
template<class T>
inline qint64 lowLevel(double t) noexcept
{
    using L = Levels<T>;
    // The negated comparison also catches NaN. Both limits must be applied before the cast below,
    // since converting an out-of-range double to an integer is undefined.
    if (!(t > double(L::neverLow)))
        return L::neverLow;
    if (!(t < double(L::allLow)))
        return L::allLow;
    // The cast truncates toward zero, so a positive fraction needs the extra 1: 99.5 gives 99,
    // then 100. For -2.5 it gives -2, which is the ceiling already.
    const qint64 i = qint64(t);
    return i + (double(i) < t ? 1 : 0);
}

// floor(t) limited to [all, never]; NaN gives never. p > t exactly when p > floor(t).
template<class T>
inline qint64 highLevel(double t) noexcept
{
    using L = Levels<T>;
    if (!(t < double(L::neverHigh)))
        return L::neverHigh;
    if (!(t > double(L::allHigh)))
        return L::allHigh;
    // Here the correction is for negative fractions: -2.5 truncates to -2, which is above t, so
    // the result is -3. For 99.5 the cast alone gives the floor, 99.
    const qint64 i = qint64(t);
    return i - (double(i) > t ? 1 : 0);
}

template<class Acc>
std::vector<Acc>& strip(BandWorkspace& b)
{
    if constexpr (std::is_same_v<Acc, quint32>)
        return b.strip32;
    else
        return b.strip64;
}
template<class Acc>
std::vector<Acc>& prefix(BandWorkspace& b)
{
    if constexpr (std::is_same_v<Acc, quint32>)
        return b.prefix32;
    else
        return b.prefix64;
}
template<class Acc>
std::vector<Acc>& partial(BandWorkspace& b)
{
    if constexpr (std::is_same_v<Acc, quint32>)
        return b.partial32;
    else
        return b.partial64;
}
// The read-only form serves markLocalMean when it takes column sums out of another band's
// workspace. The width must be the one sumColumns filled; both sides get it from narrowSums, so
// they agree as long as the plan and the region size are the same.
template<class Acc>
const std::vector<Acc>& partial(const BandWorkspace& b)
{
    if constexpr (std::is_same_v<Acc, quint32>)
        return b.partial32;
    else
        return b.partial64;
}

// Tells whether 32-bit sums are enough, taking the largest clipped window with every pixel at 255.
// A window of 4095 x 4095 reaches 4276101375 and fits; 4105 x 4105 reaches 4297011375 and needs 64
// bits. Only the sum of one window has to fit: running prefix sums may wrap, because the
// difference of two wrapped values is still exact.
template<class T>
bool narrowSums(const MarkingPlan& plan, int rows, int columns)
{
    if constexpr (sizeof(T) != 1) {
        return false;
    } else {
        // A window without columns is square, as in markLocalMean; the two must resolve it alike
        // or the bound would be for another window.
        const int windowColumns = plan.windowColumns < 1 ? plan.windowRows : plan.windowColumns;
        // Windows are centred on a pixel, so they span an odd number of rows: heights 4 and 5 both
        // reach two rows each way and span 5.
        const qint64 spanRows = std::min<qint64>(2 * qint64(plan.windowRows / 2) + 1, rows);
        const qint64 spanColumns = std::min<qint64>(2 * qint64(windowColumns / 2) + 1, columns);
        return spanRows * spanColumns * 255 < (qint64(1) << 32);
    }
}

// Byte rows: the common case of 8-bit regions whose levels all fit a byte. Built for
// AVX2 as well as the baseline; the loader picks what the processor has (not under the
// sanitizers, whose runtimes are not ready when the loader runs the chooser). The mark
// rows return the OR of the marks they wrote, so that rows without marks skip the run
// scan.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) \
    && !defined(__SANITIZE_ADDRESS__)
#define JIV_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define JIV_ROW_KERNEL
#endif

// 1 for dark, else 2 for bright, else 0, without branches (so that the loops vectorise).
inline uchar byteMark(uchar p, uchar low, uchar high) noexcept
{
    const unsigned dark = p < low;
    const unsigned bright = p > high;
    // Dark wins when both hold: p = 10 with low 20 and high 5 gives dark = 1 and bright = 1, and
    // the ~dark term removes the 2.
    return uchar(dark | ((bright & ~dark) << 1));
}

JIV_ROW_KERNEL uchar markByteRow(const uchar* pixels, const uchar* mask, int columns, const uchar* low,
                                 const uchar* high, uchar* out)
{
    uchar any = 0;
    // The mask is ANDed bit by bit with the mark, so its value matters: 255 keeps both kinds, 1
    // keeps dark marks, 2 keeps bright marks and 0 keeps none.
    if (mask) {
        for (int c = 0; c < columns; ++c) {
            const uchar m = byteMark(pixels[c], low[c], high[c]) & mask[c];
            out[c] = m;
            any |= m;
        }
    } else {
        for (int c = 0; c < columns; ++c) {
            const uchar m = byteMark(pixels[c], low[c], high[c]);
            out[c] = m;
            any |= m;
        }
    }
    return any;
}

// The same marking as markByteRow, with one pair of levels for the whole row instead of a pair per
// column.
JIV_ROW_KERNEL uchar markFixedByteRow(const uchar* pixels, const uchar* mask, int columns, uchar low, uchar high,
                                      uchar* out)
{
    uchar any = 0;
    if (mask) {
        for (int c = 0; c < columns; ++c) {
            const uchar m = byteMark(pixels[c], low, high) & mask[c];
            out[c] = m;
            any |= m;
        }
    } else {
        for (int c = 0; c < columns; ++c) {
            const uchar m = byteMark(pixels[c], low, high);
            out[c] = m;
            any |= m;
        }
    }
    return any;
}

// One row of byte marks by markRowInto(target), which returns the OR of what it wrote.
// Into a clean target (all 0 already) the row is marked into the band's scratch row and
// copied out only when it holds marks, so rows without marks cost no write to the mark
// matrix. Returns the row's marks for the run scan, or null when it has none.
template<class MarkRow>
inline const uchar* writeByteMarks(uchar* out, BandWorkspace& band, int columns, bool clean, MarkRow markRowInto)
{
    // The scratch row must already have room for the columns; markBand sizes it when clean is set.
    // A pointer returned from it is good only until the next row is marked, so the run scan has to
    // come before that.
    uchar* const target = clean ? band.scratchRow.data() : out;
    if (!markRowInto(target))
        return nullptr;
    if (clean)
        std::memcpy(out, target, size_t(columns));
    return target;
}

// Column sums of one 8-bit row without mask, the other hot loop of tall windows.
JIV_ROW_KERNEL void addByteRow(const uchar* pixels, int columns, quint32* sums)
{
    for (int c = 0; c < columns; ++c)
        sums[c] += pixels[c];
}

// The form for 64-bit column sums, chosen by the type of sums when narrowSums rules out 32 bits.
JIV_ROW_KERNEL void addByteRow(const uchar* pixels, int columns, quint64* sums)
{
    for (int c = 0; c < columns; ++c)
        sums[c] += pixels[c];
}

// Column sums of rowCount 8-bit rows without mask (rows stride bytes apart), the loop of
// windows as tall as the region. Eight rows are added in 16 bits first (8 x 255 fits),
// so the sums are loaded and stored once per eight rows instead of once per row.
JIV_ROW_KERNEL void addByteRows(const uchar* first, qint64 stride, int rowCount, int columns,
                                quint32* __restrict sums)
{
    int r = 0;
    // The rows are added to what sums already holds, so the caller clears it first. Twenty rows go
    // as two groups of eight here and four single rows in the loop below.
    for (; r + 8 <= rowCount; r += 8) {
        const uchar* const p0 = first + r * stride;
        const uchar* const p1 = p0 + stride;
        const uchar* const p2 = p1 + stride;
        const uchar* const p3 = p2 + stride;
        const uchar* const p4 = p3 + stride;
        const uchar* const p5 = p4 + stride;
        const uchar* const p6 = p5 + stride;
        const uchar* const p7 = p6 + stride;
        for (int c = 0; c < columns; ++c) {
            // Arithmetic on quint16 is promoted to int; the casts bring each partial sum back to
            // 16 bits, so that the additions can stay in narrow vector lanes. The largest total is
            // 2040.
            const quint16 eight = quint16(quint16(quint16(p0[c]) + p1[c]) + quint16(quint16(p2[c]) + p3[c])
                                          + quint16(quint16(p4[c]) + p5[c]) + quint16(quint16(p6[c]) + p7[c]));
            sums[c] += eight;
        }
    }
    for (; r < rowCount; ++r) {
        const uchar* const p = first + r * stride;
        for (int c = 0; c < columns; ++c)
            sums[c] += p[c];
    }
}

// Levels of 8-bit interior columns from 32-bit window sums (upper - lower) and counts
// (countUpper - countLower, or a constant count when countUpper is null). The same
// rules as lowLevel/highLevel, written without branches so that the loop vectorises:
// ceil(t) = trunc(t) + (trunc(t) < t), floor(t) = trunc(t) - (trunc(t) > t).
inline void byteLevelsOf(double sum, double count, double lowFactor, double highFactor, qint16* low, qint16* high)
{
    // A window without counted pixels divides by 1 instead of 0, and the last two lines then
    // replace its levels by 0 and 255, which mark nothing. This gives the same result as the count
    // test in markLocalMean without a branch.
    const int valid = count != 0.0;
    const double mean = sum / (count + double(1 - valid));
    // With a mean of 101 and a factor of 0.5 the limit is 50.5, which rounds up to level 51, so
    // pixels up to 50 are dark. The value is clamped before the cast to int, which would be
    // undefined for numbers out of range.
    double tl = mean * lowFactor;
    tl = tl > 0.0 ? tl : 0.0; // NaN too
    tl = tl < 256.0 ? tl : 256.0;
    const int il = int(tl);
    const int lo = il + int(double(il) < tl);
    // With a mean of 101 and a factor of 1.5 the limit is 151.5, which rounds down to 151, so
    // pixels from 152 are bright. An infinite factor gives infinity, or NaN for a mean of 0; the
    // first clamp turns both into 255, so nothing is bright.
    double th = mean * highFactor;
    th = th < 255.0 ? th : 255.0; // NaN too
    th = th > -1.0 ? th : -1.0;
    const int ih = int(th);
    const int hi = ih - int(double(ih) > th);
    *low = qint16(lo * valid);
    *high = qint16(hi + (255 - hi) * (1 - valid));
}

// Entry i of the four arrays belongs to the same column: upper points at the prefix entry just
// past its window and lower at the one where the window starts. The caller applies both offsets,
// so this must be called for unclipped columns only.
JIV_ROW_KERNEL void computeByteLevels(const quint32* upper, const quint32* lower, const quint32* countUpper,
                                      const quint32* countLower, double constantCount, int n, bool dark,
                                      double lowFactor, double highFactor, qint16* low, qint16* high)
{
    // No dark marking: a factor of 0 gives level 0 (never) for every valid mean.
    const double darkFactor = dark ? lowFactor : 0.0;
    // The choice is made once, outside the loops. The differences are cast back to quint32 before
    // the conversion to double, so that prefix sums that wrapped between the two entries still
    // give the exact window sum.
    if (countUpper) {
        for (int i = 0; i < n; ++i)
            byteLevelsOf(double(quint32(upper[i] - lower[i])), double(quint32(countUpper[i] - countLower[i])),
                         darkFactor, highFactor, low + i, high + i);
    } else {
        for (int i = 0; i < n; ++i)
            byteLevelsOf(double(quint32(upper[i] - lower[i])), constantCount, darkFactor, highFactor, low + i,
                         high + i);
    }
}

// Adds (sign +1) or removes (-1) one region row to the column sums.
template<class T, class Acc>
inline void accumulateRow(const T* pixels, const uchar* mask, int columns, Acc* sums, quint32* counts, bool add)
{
    // Without a mask counts is not touched, so its vector may be empty; callers then take the
    // pixel count from the window's area.
    if (!mask) {
        if constexpr (std::is_same_v<T, uchar>) {
            if (add) {
                addByteRow(pixels, columns, sums);
                return;
            }
        }
        if (add)
            for (int c = 0; c < columns; ++c)
                sums[c] += Detail::widen<Acc>(pixels[c]);
        else
            for (int c = 0; c < columns; ++c)
                sums[c] -= Detail::widen<Acc>(pixels[c]);
        return;
    }
    if (add) {
        for (int c = 0; c < columns; ++c) {
            sums[c] += mask[c] ? Detail::widen<Acc>(pixels[c]) : Acc(0);
            counts[c] += mask[c] & 1u;
        }
    } else {
        // Removal mirrors the addition term by term, so taking out a row that was added before
        // restores the former sums exactly, even where unsigned values wrapped.
        for (int c = 0; c < columns; ++c) {
            sums[c] -= mask[c] ? Detail::widen<Acc>(pixels[c]) : Acc(0);
            counts[c] -= mask[c] & 1u;
        }
    }
}

template<class T>
inline uchar markOf(T p, typename Levels<T>::Type low, typename Levels<T>::Type high) noexcept
{
    using L = typename Levels<T>::Type;
    // The pixel is widened to the level type first, since a level may lie outside the pixel's
    // range. Dark is tested first and wins, as in byteMark.
    return L(p) < low ? 1 : (L(p) > high ? 2 : 0);
}

// One row of marks against per-column levels, ANDed with the mask row when there is one.
template<class T>
void markRow(const T* pixels, const uchar* mask, int columns, const typename Levels<T>::Type* low,
             const typename Levels<T>::Type* high, uchar* out)
{
    if (mask) {
        for (int c = 0; c < columns; ++c)
            out[c] = markOf<T>(pixels[c], low[c], high[c]) & mask[c];
    } else {
        for (int c = 0; c < columns; ++c)
            out[c] = markOf<T>(pixels[c], low[c], high[c]);
    }
}

template<class T>
void markFixedRow(const T* pixels, const uchar* mask, int columns, typename Levels<T>::Type low,
                  typename Levels<T>::Type high, uchar* out)
{
    if (mask) {
        for (int c = 0; c < columns; ++c)
            out[c] = markOf<T>(pixels[c], low, high) & mask[c];
    } else {
        for (int c = 0; c < columns; ++c)
            out[c] = markOf<T>(pixels[c], low, high);
    }
}

template<class T>
void markFixed(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
               BandWorkspace& band, uchar* marks, qint64 markStride, bool clean)
{
    using L = Levels<T>;
    // A level that is off gets the value that no pixel can pass, so the row loops need no switch
    // for it.
    const auto low = typename L::Type(plan.darkOn ? qint64(plan.lowLevel) : L::neverLow);
    const auto high = typename L::Type(plan.lightOn ? qint64(plan.highLevel) : L::neverHigh);
    const int columns = region.columns();
    for (int r = band.rowBegin; r < band.rowEnd; ++r) {
        // marks points at row 0 of the whole region, not of the band, so rows are addressed by
        // their region index in both matrices.
        uchar* out = marks + r * markStride;
        const uchar* maskRow = mask.isEmpty() ? nullptr : mask.constRow(r);
        if constexpr (std::is_same_v<T, uchar>) {
            // 8-bit levels are 0..255 by construction (off: 0 and 255).
            const uchar* const marked = writeByteMarks(out, band, columns, clean, [&](uchar* target) {
                return markFixedByteRow(region.constRow(r), maskRow, columns, uchar(low), uchar(high), target);
            });
            if (marked)
                band.runs.addRow(marked, columns);
            else
                band.runs.addEmptyRow();
            continue;
        } else {
            markFixedRow<T>(region.constRow(r), maskRow, columns, low, high, out);
        }
        band.runs.addRow(out, columns);
    }
}

// Sums the columns over the band's own rows, regardless of any window, and leaves the result in
// the band's workspace. markLocalMean later adds these sums for bands that lie wholly inside a
// window instead of reading their pixels again.
template<class T, class Acc>
void sumColumns(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, BandWorkspace& band)
{
    const int columns = region.columns();
    std::vector<Acc>& sums = partial<Acc>(band);
    sums.assign(size_t(columns), Acc(0));
    band.partialCount.assign(mask.isEmpty() ? 0 : size_t(columns), 0u);
    if constexpr (std::is_same_v<T, uchar> && std::is_same_v<Acc, quint32>) {
        // An empty band has no first row to point at, so it goes on to the loop below, which then
        // runs zero times and leaves the sums at 0.
        if (mask.isEmpty() && band.rowBegin < band.rowEnd) {
            addByteRows(region.constRow(band.rowBegin), region.stride(), band.rowEnd - band.rowBegin, columns,
                        sums.data());
            return;
        }
    }
    for (int r = band.rowBegin; r < band.rowEnd; ++r)
        accumulateRow<T, Acc>(region.constRow(r), mask.isEmpty() ? nullptr : mask.constRow(r), columns,
                              sums.data(), band.partialCount.data(), true);
}

// Marks the band with a sliding window. Column sums over the window's rows are kept from one row
// to the next, prefix sums across the columns then give any window's total as one difference, and
// the mean becomes a pair of integer levels per column that the pixels are compared with. The cost
// per row therefore hardly depends on the window's size. T is the pixel type and Acc the unsigned
// accumulator chosen by narrowSums.
template<class T, class Acc>
void markLocalMean(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                   BandWorkspace& band, uchar* marks, qint64 markStride, const BandPartials* partials, bool clean)
{
    using L = Levels<T>;
    using Sum = std::conditional_t<std::is_signed_v<T>, qint64, Acc>;
    const int rows = region.rows();
    const int columns = region.columns();
    const bool masked = !mask.isEmpty();
    // Half the height, rounded down, in 64 bits so that r + a + 1 below cannot overflow. A height
    // of 5 gives 2, so row r is averaged over rows r - 2 to r + 2; a height of 0 or 1 leaves the
    // row alone.
    const qint64 a = plan.windowRows / 2;
    const int windowColumns = plan.windowColumns < 1 ? plan.windowRows : plan.windowColumns;
    const int b = windowColumns / 2;
    const double lowFactor = double(plan.lowFactor);
    const double highFactor = double(plan.highFactor);

    std::vector<Acc>& sums = strip<Acc>(band);
    std::vector<Acc>& sumPrefix = prefix<Acc>(band);
    // The workspace is reused, so the running sums must be cleared here. The prefix vectors are
    // only resized, because they are rewritten in full before they are read.
    sums.assign(size_t(columns), Acc(0));
    sumPrefix.resize(size_t(columns) + 1);
    band.countStrip.assign(masked ? size_t(columns) : 0, 0u);
    band.countPrefix.resize(masked ? size_t(columns) + 1 : 0);
    std::vector<typename L::Type>& low = L::low(band);
    std::vector<typename L::Type>& high = L::high(band);
    low.resize(size_t(columns));
    high.resize(size_t(columns));
    bool byteLevels = false;
    if constexpr (std::is_same_v<T, uchar>) {
        band.low8.resize(size_t(columns));
        band.high8.resize(size_t(columns));
    }

    auto addRows = [&](int from, int to) {
        if constexpr (std::is_same_v<T, uchar> && std::is_same_v<Acc, quint32>) {
            if (!masked && from < to) {
                addByteRows(region.constRow(from), region.stride(), to - from, columns, sums.data());
                return;
            }
        }
        for (int i = from; i < to; ++i)
            accumulateRow<T, Acc>(region.constRow(i), masked ? mask.constRow(i) : nullptr, columns, sums.data(),
                                  band.countStrip.data(), true);
    };

    // -1 stands for no rows summed yet and no levels computed yet; real row indices are never
    // negative.
    int sumR0 = -1;
    int sumR1 = -1;
    int levelR0 = -1;
    int levelR1 = -1;
    for (int r = band.rowBegin; r < band.rowEnd; ++r) {
        // The window is clipped to the region, and the mean is taken over what remains. With 10
        // rows and a = 2, row 0 uses rows 0 to 2, row 5 uses 3 to 7 and row 9 uses 7 to 9.
        const int r0 = int(std::max<qint64>(r - a, 0));
        const int r1 = int(std::min<qint64>(r + a + 1, rows));
        // The band's first row needs its whole window summed; later rows only move it.
        if (sumR0 < 0) {
            if (partials) {
                // The listed bands must cover the window's rows without overlapping, and each must
                // have been through sumBandColumns for this region, mask and plan. Otherwise rows
                // would be missing, counted twice or taken from stale sums.
                for (int m = 0; m < partials->count; ++m) {
                    const BandWorkspace& other = *partials->bands[m];
                    const int from = std::max(r0, other.rowBegin);
                    const int to = std::min(r1, other.rowEnd);
                    if (from >= to)
                        continue;
                    // A band's sums can be used only when the window holds all its rows. With
                    // bands of 100 rows and a = 100, the band starting at row 100 needs rows 0 to
                    // 200: the first two bands come from their sums and row 200 from its pixels.
                    if (from == other.rowBegin && to == other.rowEnd) {
                        const std::vector<Acc>& part = partial<Acc>(other);
                        for (int c = 0; c < columns; ++c)
                            sums[size_t(c)] += part[size_t(c)];
                        if (masked)
                            for (int c = 0; c < columns; ++c)
                                band.countStrip[size_t(c)] += other.partialCount[size_t(c)];
                    } else {
                        addRows(from, to);
                    }
                }
            } else {
                addRows(r0, r1);
            }
        } else {
            // Both ends of the window only move down as r grows, so usually one row enters here
            // and one leaves below. An end held by clipping does not move, and its loop does
            // nothing.
            for (; sumR1 < r1; ++sumR1)
                accumulateRow<T, Acc>(region.constRow(sumR1), masked ? mask.constRow(sumR1) : nullptr, columns,
                                      sums.data(), band.countStrip.data(), true);
            for (; sumR0 < r0; ++sumR0)
                accumulateRow<T, Acc>(region.constRow(sumR0), masked ? mask.constRow(sumR0) : nullptr, columns,
                                      sums.data(), band.countStrip.data(), false);
        }
        sumR0 = r0;
        sumR1 = r1;

        // Levels depend on the window's rows and not on r itself, so they are kept while the
        // clipped window stays the same. A window that reaches past both ends of the region from
        // every row has them computed once per band.
        if (r0 != levelR0 || r1 != levelR1) {
            levelR0 = r0;
            levelR1 = r1;
            // Starts out true for bytes; the check after the levels are computed clears it when
            // one does not fit.
            byteLevels = std::is_same_v<T, uchar>;
            Acc running = 0;
            // Entry c holds the sum of the columns before c, hence one entry more than there are
            // columns. Column sums 3, 1, 4 give 0, 3, 4, 8, and columns 1 to 2 then sum to 8 - 3 =
            // 5.
            sumPrefix[0] = 0;
            for (int c = 0; c < columns; ++c) {
                running += sums[size_t(c)];
                sumPrefix[size_t(c) + 1] = running;
            }
            if (masked) {
                quint32 count = 0;
                band.countPrefix[0] = 0;
                for (int c = 0; c < columns; ++c) {
                    count += band.countStrip[size_t(c)];
                    band.countPrefix[size_t(c) + 1] = count;
                }
            }
            const qint64 spanRows = r1 - r0;
            // Interior columns, whose windows are not clipped at the sides, in one
            // vectorised pass; the few border columns below.
            int interiorBegin = 0;
            int interiorEnd = 0;
            if constexpr (std::is_same_v<T, uchar> && std::is_same_v<Acc, quint32>) {
                // With 10 columns and b = 2 the interior is columns 2 to 7. When the window is too
                // wide for the region, as with b = 6, the range is empty and the loop below
                // handles all columns.
                interiorBegin = std::min(b, columns);
                interiorEnd = std::max(interiorBegin, int(std::min<qint64>(columns, qint64(columns) - b)));
                if (interiorEnd > interiorBegin) {
                    // Offsets for the first interior column: one past the window's last column,
                    // and its first column. With b = 2 these are entries 5 and 0, which span
                    // columns 0 to 4.
                    const size_t up = size_t(interiorBegin) + size_t(b) + 1;
                    const size_t down = size_t(interiorBegin) - size_t(b);
                    computeByteLevels(sumPrefix.data() + up, sumPrefix.data() + down,
                                      masked ? band.countPrefix.data() + up : nullptr,
                                      masked ? band.countPrefix.data() + down : nullptr,
                                      double(spanRows * (2 * qint64(b) + 1)), interiorEnd - interiorBegin,
                                      plan.darkOn, lowFactor, highFactor, low.data() + interiorBegin,
                                      high.data() + interiorBegin);
                }
            }
            for (int c = 0; c < columns; ++c) {
                // The interior is done already: c jumps to its last column and the loop's own step
                // goes on to the first border column on the right. For other types the interior
                // stays empty and no column is skipped.
                if (c == interiorBegin && interiorEnd > interiorBegin) {
                    c = interiorEnd - 1;
                    continue;
                }
                const int c0 = std::max(c - b, 0);
                const int c1 = int(std::min<qint64>(qint64(c) + b + 1, columns));
                const qint64 count = masked ? qint64(quint32(band.countPrefix[size_t(c1)] - band.countPrefix[size_t(c0)]))
                                            : spanRows * (c1 - c0);
                // With a mask a window may hold no counted pixel. There is no mean then, so the
                // column gets levels that mark nothing, and the division by 0 is avoided.
                if (count == 0) {
                    low[size_t(c)] = typename L::Type(L::neverLow);
                    high[size_t(c)] = typename L::Type(L::neverHigh);
                    continue;
                }
                // The subtraction is done in the unsigned accumulator type, where wrapped prefix
                // sums cancel out. For signed pixels the conversion to Sum then gives a negative
                // total its sign back.
                const Sum sum = Sum(Acc(sumPrefix[size_t(c1)] - sumPrefix[size_t(c0)]));
                const double mean = double(sum) / double(count);
                // The mean and the factors are multiplied as doubles and rounded once to an
                // integer level, so the pixel loop compares integers and still decides as the
                // exact comparison with this product would.
                low[size_t(c)] = typename L::Type(plan.darkOn ? lowLevel<T>(mean * lowFactor) : L::neverLow);
                high[size_t(c)] = typename L::Type(highLevel<T>(mean * highFactor));
            }
            if constexpr (std::is_same_v<T, uchar>) {
                // Levels of 256 (all dark) or -1 (all bright) need the wide form; factors
                // within the detector's ranges never give them.
                for (int c = 0; c < columns && byteLevels; ++c) {
                    // The casts to a byte are exact only when this check holds. On the first level
                    // out of range the loop stops with low8 and high8 partly filled, which does no
                    // harm because the rows are then marked from the wide levels.
                    byteLevels = low[size_t(c)] <= 255 && high[size_t(c)] >= 0;
                    band.low8[size_t(c)] = uchar(low[size_t(c)]);
                    band.high8[size_t(c)] = uchar(high[size_t(c)]);
                }
            }
        }

        uchar* out = marks + r * markStride;
        const uchar* maskRow = masked ? mask.constRow(r) : nullptr;
        if constexpr (std::is_same_v<T, uchar>) {
            if (byteLevels) {
                const uchar* const marked = writeByteMarks(out, band, columns, clean, [&](uchar* target) {
                    return markByteRow(region.constRow(r), maskRow, columns, band.low8.data(), band.high8.data(),
                                       target);
                });
                // Both calls account for one row, so the run list advances row by row even where
                // nothing was marked.
                if (marked)
                    band.runs.addRow(marked, columns);
                else
                    band.runs.addEmptyRow();
                continue;
            }
        }
        // Reached by int pixels and by bytes with a level outside 0..255. The marks go straight to
        // the matrix, also when it is clean, and the row is scanned for runs whether it has marks
        // or not.
        markRow<T>(region.constRow(r), maskRow, columns, low.data(), high.data(), out);
        band.runs.addRow(out, columns);
    }
}

} // namespace

// Decides whether summing the bands' columns beforehand is worth it: the clipped window must be
// taller than two bands. With 300 rows in 3 bands a window height of 200 spans 201 rows, more than
// 2 x 100, and qualifies; a height of 199 spans 199 and does not.
bool usesBandPartials(const MarkingPlan& plan, int regionRows, int bandCount)
{
    if (plan.mode != MarkingPlan::LocalMean || bandCount < 2)
        return false;
    const qint64 spanRows = std::min<qint64>(2 * qint64(plan.windowRows / 2) + 1, regionRows);
    // Rounded up to the size of the largest band in an even split: 10 rows in 4 bands give 3.
    const qint64 bandRows = (qint64(regionRows) + bandCount - 1) / bandCount;
    return spanRows > 2 * bandRows;
}

// The first pass when band partials are used. It has to be finished for all bands in the list
// before markBand reads them, since markBand takes their sums as they are.
template<class T>
void sumBandColumns(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                    BandWorkspace& band)
{
    if (narrowSums<T>(plan, region.rows(), region.columns()))
        sumColumns<T, quint32>(region, mask, band);
    else
        sumColumns<T, quint64>(region, mask, band);
}

template<class T>
void markBand(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
              BandWorkspace& band, uchar* marks, qint64 markStride, const BandPartials* partials, bool clean)
{
    // Reset before anything can return or throw, so a band without rows does not keep the runs of
    // an earlier region.
    band.runs.reset(band.rowBegin);
    // An empty mask means that there is no mask. Any other mask must match the region exactly,
    // because the row loops index it with the region's rows and columns.
    if (!mask.isEmpty() && (mask.rows() != region.rows() || mask.columns() != region.columns()))
        Detail::throwSizeMismatch();
    if (band.rowBegin >= band.rowEnd || region.columns() == 0)
        return;
    // writeByteMarks uses the scratch row only for a clean target, so it is sized only then.
    if (clean)
        band.scratchRow.resize(size_t(region.columns()));
    if (plan.mode == MarkingPlan::FixedLevels) {
        markFixed<T>(region, mask, plan, band, marks, markStride, clean);
    } else if (plan.mode == MarkingPlan::LocalMean) {
        if (narrowSums<T>(plan, region.rows(), region.columns()))
            markLocalMean<T, quint32>(region, mask, plan, band, marks, markStride, partials, clean);
        else
            markLocalMean<T, quint64>(region, mask, plan, band, marks, markStride, partials, clean);
    } else {
        // Nothing to mark: a clean band.
        for (int r = band.rowBegin; r < band.rowEnd; ++r) {
            // A caller that passes clean promises that the rows are 0 already; otherwise they are
            // cleared here, so no old marks remain.
            if (!clean)
                std::fill_n(marks + r * markStride, region.columns(), uchar(0));
            band.runs.addEmptyRow();
        }
    }
}

// Marks the whole region as a single band, without partials. The runs found stay in the band's
// workspace, next to the marks.
template<class T>
void markRegion(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                BandWorkspace& band, JivMatrix<uchar>& marks)
{
    // A matrix of the right size is reused. A new one may start uninitialised because clean is
    // passed as false below, which makes markBand write every row in full.
    if (marks.rows() != region.rows() || marks.columns() != region.columns())
        marks = JivMatrix<uchar>(region.rows(), region.columns(), Jiv::Uninitialized);
    band.rowBegin = 0;
    band.rowEnd = region.rows();
    // An empty region passes null, which is never used: markBand returns before it touches the
    // marks when there are no rows or no columns.
    uchar* data = region.isEmpty() ? nullptr : marks.data();
    markBand<T>(region, mask, plan, band, data, marks.stride(), nullptr, false);
}

// The templates are defined in this source file, so other files can use only the pixel types
// instantiated here, uchar and int. A further type would also need its own Levels specialisation.
template JIVIMAGE_EXPORT void sumBandColumns<uchar>(const JivMatrix<uchar>&, const JivMatrix<uchar>&,
                                                    const MarkingPlan&, BandWorkspace&);
template JIVIMAGE_EXPORT void sumBandColumns<int>(const JivMatrix<int>&, const JivMatrix<uchar>&,
                                                  const MarkingPlan&, BandWorkspace&);
template JIVIMAGE_EXPORT void markBand<uchar>(const JivMatrix<uchar>&, const JivMatrix<uchar>&, const MarkingPlan&,
                                              BandWorkspace&, uchar*, qint64, const BandPartials*, bool);
template JIVIMAGE_EXPORT void markBand<int>(const JivMatrix<int>&, const JivMatrix<uchar>&, const MarkingPlan&,
                                            BandWorkspace&, uchar*, qint64, const BandPartials*, bool);
template JIVIMAGE_EXPORT void markRegion<uchar>(const JivMatrix<uchar>&, const JivMatrix<uchar>&, const MarkingPlan&,
                                                BandWorkspace&, JivMatrix<uchar>&);
template JIVIMAGE_EXPORT void markRegion<int>(const JivMatrix<int>&, const JivMatrix<uchar>&, const MarkingPlan&,
                                              BandWorkspace&, JivMatrix<uchar>&);

} // namespace JivImage
