/*
 * Finds grey-level edges by comparing the pixel sums of two equal windows on either side of a
 * candidate, taken from cumulative sums so that the cost per candidate does not grow with the
 * window. The segment functions choose the columns to search, findEdgePoints() runs
 * findEdgeInRow() over evenly spaced rows, and findProfileEdge() does the same comparison down a
 * single column. findEdgeInRow() takes a 32-bit path for 8-bit rows and a 64-bit path otherwise,
 * under the same threshold rule. lineColumn() reads a column back from an intercept and slope.
 */
#include "platform/image/jivedgesearch.h"
#include <algorithm>
#include <limits>
#include <type_traits>

namespace JivImage {

namespace {
int clampToInt(qint64 v) noexcept
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The window after candidate p minus the window before it, from the cumulative sums Q of
// the padded segment (Q[p] sums everything before p's place).
inline qint64 windowDifference(const qint64* Q, int ww, int p)
{
    // For pixels 10 10 50 90 90, Q is 0 10 20 70 160 250; with ww = 2 and p = 2 the result is (250
    // - 70) - (20 - 0) = 160. Q must be readable from p - ww to p + ww + 1.
    return (Q[p + ww + 1] - Q[p + 1]) - (Q[p] - Q[p - ww]);
}

// The largest (Rising) or smallest difference of the candidates begin .. end - 1, kept in
// four independent running extremes so that the candidates need not wait for each other.
template<bool Rising>
qint64 extremeDifference(const qint64* Q, int ww, int begin, int end)
{
    // All four extremes start from the first candidate, so one that gets no further values cannot
    // distort the result. There must be at least one candidate, begin < end.
    const auto extreme = [](qint64 a, qint64 b) { return Rising ? std::max(a, b) : std::min(a, b); };
    qint64 e0 = windowDifference(Q, ww, begin);
    qint64 e1 = e0;
    qint64 e2 = e0;
    qint64 e3 = e0;
    int p = begin + 1;
    for (; p + 3 < end; p += 4) {
        e0 = extreme(e0, windowDifference(Q, ww, p));
        e1 = extreme(e1, windowDifference(Q, ww, p + 1));
        e2 = extreme(e2, windowDifference(Q, ww, p + 2));
        e3 = extreme(e3, windowDifference(Q, ww, p + 3));
    }
    for (; p < end; ++p)
        e0 = extreme(e0, windowDifference(Q, ww, p));
    return extreme(extreme(e0, e1), extreme(e2, e3));
}

// 8-bit rows whose window differences fit 32 bits (windows below 2^23 pixels): prefix
// sums modulo 2^32, whose differences over fewer than 2^24 pixels are exact, and the
// differences in 32 bits. The candidates go in blocks of a fixed size, each block's
// extreme without a chain through the best index (so that the loop vectorises, and on
// twice as many lanes as 64-bit sums), and only the first block that reaches the row's
// extreme is searched for its first place in it. Built for AVX2 as well as the baseline
// (as the region marking's row kernels).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) \
    && !defined(__SANITIZE_ADDRESS__)
#define JIV_EDGE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define JIV_EDGE_KERNEL
#endif

constexpr int byteBlock = 64;
// The largest window sum below this limit is (2^23 - 1) x 255 = 2139094785, which still fits a
// signed 32-bit difference.
constexpr int byteWindowLimit = 1 << 23;

inline qint32 byteDifference(const quint32* Q, int ww, int p)
{
    // Unsigned wrap-around cancels out in the subtractions: window sums of 100 after and 150
    // before give 2^32 - 50, which reads as -50 once signed.
    return qint32((Q[p + ww + 1] - Q[p + 1]) - (Q[p] - Q[p - ww]));
}

template<bool Rising>
JIV_EDGE_KERNEL qint32 byteBlockExtreme(const quint32* Q, int ww, int begin)
{
    // Evaluates exactly byteBlock candidates without checking an end, so the caller must pass only
    // full blocks.
    qint32 e = byteDifference(Q, ww, begin);
    for (int p = begin + 1; p < begin + byteBlock; ++p) {
        const qint32 d = byteDifference(Q, ww, p);
        e = Rising ? std::max(e, d) : std::min(e, d);
    }
    return e;
}

JIV_EDGE_KERNEL void bytePrefixSums(const uchar* s, int n, int padLeft, int padRight, quint32* q)
{
    // The sum may wrap, at about 16.8 million pixels of value 255, without harm, because only
    // differences of entries are used. q needs room for padLeft + n + padRight + 1 entries, and n
    // must be at least 1 for the end pixels to exist.
    quint32 sum = 0;
    *q++ = 0;
    for (int i = 0; i < padLeft; ++i)
        *q++ = sum += s[0];
    for (int i = 0; i < n; ++i)
        *q++ = sum += s[i];
    for (int i = 0; i < padRight; ++i)
        *q++ = sum += s[n - 1];
}

template<bool Rising>
int byteFirstExtreme(const quint32* Q, int ww, int begin, int end, qint32& bestDifference)
{
    const auto better = [](qint32 a, qint32 b) { return Rising ? a > b : a < b; };
    int bestBlock = begin;
    qint32 best = byteDifference(Q, ww, begin);
    int p = begin;
    // 150 candidates from 0 make blocks 0 .. 63 and 64 .. 127, and a tail of 128 .. 149. The
    // strict comparison keeps the earliest block among equal extremes.
    for (; p + byteBlock <= end; p += byteBlock) {
        const qint32 e = byteBlockExtreme<Rising>(Q, ww, p);
        if (better(e, best)) {
            best = e;
            bestBlock = p;
        }
    }
    int tailBest = -1;
    for (int t = p; t < end; ++t) {
        const qint32 d = byteDifference(Q, ww, t);
        if (better(d, best)) {
            best = d;
            tailBest = t;
        }
    }
    bestDifference = best;
    // The tail wins only if strictly better than every block, and its strict comparison has
    // already found the first place.
    if (tailBest >= 0)
        return tailBest;
    // The search must end: best was reached in bestBlock or, if nothing beat the starting value,
    // at begin itself.
    int first = bestBlock;
    while (byteDifference(Q, ww, first) != best)
        ++first;
    return first;
}
} // namespace

EdgeSegment leftEdgeSegment(int leftMin, int leftMax, int windowWidth, int frameWidth)
{
    const qint64 ww = windowWidth;
    // With leftMin 100, leftMax 300, a window of 20 and a frame of 1000, the segment is columns 80
    // .. 319. Left padding makes 80 a candidate, and the last one is 299, which still has a full
    // window after it.
    const qint64 first = std::max<qint64>(leftMin, ww) - ww;
    const qint64 end = std::min<qint64>(qint64(leftMax) + ww, qint64(frameWidth) - ww);
    return {clampToInt(first), clampToInt(end - first), PadLeftEdge};
}

EdgeSegment rightEdgeSegment(int rightMin, int rightMax, int windowWidth, int frameWidth)
{
    const qint64 ww = windowWidth;
    // rightMin and rightMax count from the right border. With 100, 300, a window of 20 and a frame
    // of 1000, the segment is columns 680 .. 918 and the candidates are 700 .. 918.
    const qint64 first = std::max<qint64>(qint64(frameWidth) - rightMax, ww) - ww;
    const qint64 end = qint64(frameWidth) + ww - 1 - std::max<qint64>(rightMin, ww);
    return {clampToInt(first), clampToInt(end - first), PadRightEdge};
}

template<class T>
int findEdgeInRow(const T* row, int rowLength, const EdgeSegment& segment, int windowWidth, int threshold,
                  bool rising, EdgeSums& sums)
{
    const int first = std::max(segment.first, 0);
    const int n = int(std::min<qint64>(qint64(segment.first) + segment.length, rowLength)) - first;
    // A window of 0 makes each difference and the limit 0, so the strict comparison reports no
    // edge.
    const int ww = std::max(windowWidth, 0);
    if (n <= 0)
        return -1;
    const int padLeft = (segment.padding & PadLeftEdge) ? ww : 0;
    const int padRight = (segment.padding & PadRightEdge) ? ww : 0;
    // On an unpadded side, candidates stay ww pixels away from the segment's end, since their
    // window would otherwise reach past the sums.
    const int begin = (segment.padding & PadLeftEdge) ? 0 : ww;
    const int end = (segment.padding & PadRightEdge) ? n : n - ww;
    if (begin >= end)
        return -1;

    const T* s = row + first;
    if constexpr (std::is_same_v<T, uchar>) {
        if (ww < byteWindowLimit) {
            sums.narrow.resize(size_t(padLeft) + size_t(n) + size_t(padRight) + 1);
            bytePrefixSums(s, n, padLeft, padRight, sums.narrow.data());
            // Shifted past the padding so that Q[0] belongs to s[0]; for padded rows p - ww is
            // then a negative index into the copies.
            const quint32* Q = sums.narrow.data() + padLeft;
            qint32 bestDifference = 0;
            const int best = rising ? byteFirstExtreme<true>(Q, ww, begin, end, bestDifference)
                                    : byteFirstExtreme<false>(Q, ww, begin, end, bestDifference);
            // Sums are compared instead of means, so the threshold is scaled by ww: a threshold of
            // 40 with ww = 2 needs a difference above 80, and exactly 80 is no edge.
            const qint64 limit = qint64(threshold) * ww;
            if (rising ? bestDifference > limit : bestDifference < -limit)
                return first + best;
            return -1;
        }
    }
    sums.wide.resize(size_t(padLeft) + size_t(n) + size_t(padRight) + 1);
    qint64* q = sums.wide.data();
    qint64 sum = 0;
    *q++ = 0;
    for (int i = 0; i < padLeft; ++i)
        *q++ = sum += s[0];
    for (int i = 0; i < n; ++i)
        *q++ = sum += s[i];
    for (int i = 0; i < padRight; ++i)
        *q++ = sum += s[n - 1];

    // Two passes over the candidates, neither with a chain through the best index: the
    // extreme difference, then the first candidate that reaches it, which is the one a
    // single pass keeping the first strict extreme finds.
    const qint64* Q = sums.wide.data() + padLeft;
    const qint64 bestDifference = rising ? extremeDifference<true>(Q, ww, begin, end)
                                         : extremeDifference<false>(Q, ww, begin, end);
    int best = begin;
    while (windowDifference(Q, ww, best) != bestDifference)
        ++best;

    const qint64 limit = qint64(threshold) * ww;
    if (rising ? bestDifference > limit : bestDifference < -limit)
        return first + best;
    return -1;
}

template<class T>
void findEdgePoints(const JivMatrix<T>& image, const EdgeSegment& segment, int windowWidth, int threshold,
                    bool rising, int stepCount, int rowStep, EdgeSums& sums, JivMatrix<double>& points)
{
    points.resize(0, 2);
    for (int i = 1; i <= stepCount; ++i) {
        // Row 0 is not searched, as i starts at 1. With rowStep 50, stepCount 10 and 480 rows,
        // rows 50 .. 450 are searched and 500 is skipped; rows without an edge add no point.
        const qint64 r = qint64(i) * rowStep;
        if (r < 0 || r >= image.rows())
            continue;
        const int column = findEdgeInRow(image.constRow(int(r)), image.columns(), segment, windowWidth, threshold,
                                         rising, sums);
        if (column >= 0)
            points.appendRow({double(r), double(column)});
    }
}

int minimumEdgePoints(int stepCount)
{
    // Integer division: 7 steps need 2 points, 20 steps need 4.
    return std::max(2, stepCount / 5);
}

int lineColumn(const JivMatrix<double>& line, double row, int frameWidth)
{
    if (line.rows() < 1 || line.columns() < 2 || frameWidth < 1)
        return 0;
    const double v = line(0, 0) + line(0, 1) * row;
    // The limits are tested before the conversion because converting an out-of-range double to int
    // is undefined. For a width of 640, 12.9 gives 12 and 700.0 gives 639.
    if (!(v >= 0.0)) // negative, or not a number
        return 0;
    if (v >= double(frameWidth - 1))
        return frameWidth - 1;
    return int(v);
}

int lineColumn(const JivMatrix<double>& line, const int* rectangle, bool larger, int frameWidth)
{
    // A straight line has its extreme columns at the ends of the row range, and truncating and
    // limiting keep their order, so two evaluations are enough.
    const int top = lineColumn(line, double(rectangle[1]), frameWidth);
    const int bottom = lineColumn(line, double(qint64(rectangle[1]) + rectangle[3]), frameWidth);
    return larger ? std::max(top, bottom) : std::min(top, bottom);
}

template<class T>
int findProfileEdge(const JivMatrix<T>& image, int column, int bandRows, int threshold, bool rising,
                    std::vector<qint64>& profile)
{
    const int rows = image.rows();
    const int n = bandRows;
    // More than 2n rows are needed for one candidate to have n rows on both sides: n = 10 takes at
    // least 21 rows, leaving only r = 10.
    if (column < 0 || column >= image.columns() || n < 0 || qint64(rows) <= 2 * qint64(n))
        return -1;
    profile.resize(size_t(rows) + 1);
    qint64* S = profile.data();
    S[0] = 0;
    for (int r = 0; r < rows; ++r)
        S[r + 1] = S[r] + image.constRow(r)[column];
    int best = -1;
    qint64 bestDifference = 0;
    for (int r = n; r < rows - n; ++r) {
        const qint64 d = (S[r + n + 1] - S[r + 1]) - (S[r] - S[r - n]);
        // best < 0 accepts the first candidate whatever its sign, so the extreme is a real
        // difference and not the initial 0; after that only a strictly better one replaces it.
        if (best < 0 || (rising ? d > bestDifference : d < bestDifference)) {
            best = r;
            bestDifference = d;
        }
    }
    const qint64 limit = qint64(threshold) * n;
    if (best >= 0 && (rising ? bestDifference > limit : bestDifference < -limit))
        return best;
    return -1;
}

template JIVIMAGE_EXPORT int findEdgeInRow<uchar>(const uchar*, int, const EdgeSegment&, int, int, bool, EdgeSums&);
template JIVIMAGE_EXPORT int findEdgeInRow<int>(const int*, int, const EdgeSegment&, int, int, bool, EdgeSums&);
template JIVIMAGE_EXPORT void findEdgePoints<uchar>(const JivMatrix<uchar>&, const EdgeSegment&, int, int, bool, int,
                                                    int, EdgeSums&, JivMatrix<double>&);
template JIVIMAGE_EXPORT void findEdgePoints<int>(const JivMatrix<int>&, const EdgeSegment&, int, int, bool, int, int,
                                                  EdgeSums&, JivMatrix<double>&);
// The templates are defined in this source file, so other sources can link only the uchar and int
// versions instantiated here; a further pixel type needs its own lines.
template JIVIMAGE_EXPORT int findProfileEdge<uchar>(const JivMatrix<uchar>&, int, int, int, bool, std::vector<qint64>&);
template JIVIMAGE_EXPORT int findProfileEdge<int>(const JivMatrix<int>&, int, int, int, bool, std::vector<qint64>&);

} // namespace JivImage
