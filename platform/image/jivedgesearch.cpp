#include "platform/image/jivedgesearch.h"
#include <algorithm>
#include <limits>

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
    return (Q[p + ww + 1] - Q[p + 1]) - (Q[p] - Q[p - ww]);
}

// The largest (Rising) or smallest difference of the candidates begin .. end - 1, kept in
// four independent running extremes so that the candidates need not wait for each other.
template<bool Rising>
qint64 extremeDifference(const qint64* Q, int ww, int begin, int end)
{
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
} // namespace

EdgeSegment leftEdgeSegment(int leftMin, int leftMax, int windowWidth, int frameWidth)
{
    const qint64 ww = windowWidth;
    const qint64 first = std::max<qint64>(leftMin, ww) - ww;
    const qint64 end = std::min<qint64>(qint64(leftMax) + ww, qint64(frameWidth) - ww);
    return {clampToInt(first), clampToInt(end - first), PadLeftEdge};
}

EdgeSegment rightEdgeSegment(int rightMin, int rightMax, int windowWidth, int frameWidth)
{
    const qint64 ww = windowWidth;
    const qint64 first = std::max<qint64>(qint64(frameWidth) - rightMax, ww) - ww;
    const qint64 end = qint64(frameWidth) + ww - 1 - std::max<qint64>(rightMin, ww);
    return {clampToInt(first), clampToInt(end - first), PadRightEdge};
}

template<class T>
int findEdgeInRow(const T* row, int rowLength, const EdgeSegment& segment, int windowWidth, int threshold,
                  bool rising, std::vector<qint64>& cumulative)
{
    const int first = std::max(segment.first, 0);
    const int n = int(std::min<qint64>(qint64(segment.first) + segment.length, rowLength)) - first;
    const int ww = std::max(windowWidth, 0);
    if (n <= 0)
        return -1;
    const int padLeft = (segment.padding & PadLeftEdge) ? ww : 0;
    const int padRight = (segment.padding & PadRightEdge) ? ww : 0;
    const int begin = (segment.padding & PadLeftEdge) ? 0 : ww;
    const int end = (segment.padding & PadRightEdge) ? n : n - ww;
    if (begin >= end)
        return -1;

    const T* s = row + first;
    cumulative.resize(size_t(padLeft) + size_t(n) + size_t(padRight) + 1);
    qint64* q = cumulative.data();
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
    const qint64* Q = cumulative.data() + padLeft;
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
                    bool rising, int stepCount, int rowStep, std::vector<qint64>& cumulative,
                    JivMatrix<double>& points)
{
    points.resize(0, 2);
    for (int i = 1; i <= stepCount; ++i) {
        const qint64 r = qint64(i) * rowStep;
        if (r < 0 || r >= image.rows())
            continue;
        const int column = findEdgeInRow(image.constRow(int(r)), image.columns(), segment, windowWidth, threshold,
                                         rising, cumulative);
        if (column >= 0)
            points.appendRow({double(r), double(column)});
    }
}

int minimumEdgePoints(int stepCount)
{
    return std::max(2, stepCount / 5);
}

int lineColumn(const JivMatrix<double>& line, double row, int frameWidth)
{
    if (line.rows() < 1 || line.columns() < 2 || frameWidth < 1)
        return 0;
    const double v = line(0, 0) + line(0, 1) * row;
    if (!(v >= 0.0)) // negative, or not a number
        return 0;
    if (v >= double(frameWidth - 1))
        return frameWidth - 1;
    return int(v);
}

int lineColumn(const JivMatrix<double>& line, const int* rectangle, bool larger, int frameWidth)
{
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

template JIVIMAGE_EXPORT int findEdgeInRow<uchar>(const uchar*, int, const EdgeSegment&, int, int, bool,
                                                  std::vector<qint64>&);
template JIVIMAGE_EXPORT int findEdgeInRow<int>(const int*, int, const EdgeSegment&, int, int, bool,
                                                std::vector<qint64>&);
template JIVIMAGE_EXPORT void findEdgePoints<uchar>(const JivMatrix<uchar>&, const EdgeSegment&, int, int, bool, int,
                                                    int, std::vector<qint64>&, JivMatrix<double>&);
template JIVIMAGE_EXPORT void findEdgePoints<int>(const JivMatrix<int>&, const EdgeSegment&, int, int, bool, int, int,
                                                  std::vector<qint64>&, JivMatrix<double>&);
template JIVIMAGE_EXPORT int findProfileEdge<uchar>(const JivMatrix<uchar>&, int, int, int, bool, std::vector<qint64>&);
template JIVIMAGE_EXPORT int findProfileEdge<int>(const JivMatrix<int>&, int, int, int, bool, std::vector<qint64>&);

} // namespace JivImage
