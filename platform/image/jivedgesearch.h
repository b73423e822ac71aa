/*
 * Edge search: where the mean grey level along an image row (side edges) or down an
 * image column (sheet edges) changes most strongly in the expected direction.
 *
 * Side edges (findEdgeInRow, findEdgePoints): a segment of a row, optionally extended
 * on its left or right by windowWidth copies of its end pixel (EdgePadding), is summed
 * once (cumulative sums); for each candidate position p the window of the
 * windowWidth pixels after p minus the window of the windowWidth pixels before p (p in
 * neither) gives d. Candidates run from 0 (padded left) or windowWidth, up to length
 * (padded right) or length - windowWidth, not included. Rising edges take the largest
 * d if d > threshold x windowWidth, falling ones the smallest d if
 * d < -threshold x windowWidth; the first (leftmost) of equal values wins (found in two
 * passes, the extreme and then its first place, so no candidate waits for the last).
 * findEdgePoints() searches rows i x rowStep for i = 1 .. stepCount and collects the
 * (row, column) points; minimumEdgePoints() is how many a line needs.
 *
 * Segments (leftEdgeSegment, rightEdgeSegment) follow the side limits of the edge
 * detector: left from max(leftMin, ww) - ww to min(leftMax + ww, W - ww), padded
 * left; right from max(W - rightMax, ww) - ww to W + ww - 1 - max(rightMin, ww),
 * padded right (so the right search never reads the last column).
 *
 * Sheet edges (findProfileEdge): down one column, for each row r from n to R - n - 1
 * the sum of the n rows below r minus the sum of the n rows above it (r in neither);
 * a rising edge is the first r with the largest value above threshold x n, a falling
 * one the first with the smallest value below -threshold x n.
 *
 * Line evaluation (lineColumn): column = intercept + slope x row of a 1 x 2
 * [intercept, slope] line, truncated toward zero and limited to 0 .. frameWidth - 1; a
 * value that is not a number gives 0.
 *
 * Sums are 64-bit, so int images cannot overflow them; 8-bit rows are summed in 32 bits
 * where that is exact (windows below 2^23 pixels), which finds the same columns twice as
 * fast. Segments and rows outside the image are clipped to it. The buffers (EdgeSums,
 * the profile) are the caller's and are reused: no allocation once they have grown.
 *
 * Threads: pure functions over their arguments.
 */
#ifndef JIVEDGESEARCH_H
#define JIVEDGESEARCH_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"
#include <vector>

namespace JivImage {

// The same values as the edge detector's extension options.
enum EdgePadding { NoEdgePadding = 0, PadLeftEdge = 1, PadRightEdge = 2 };

struct EdgeSegment
{
    int first = 0;  // first column
    int length = 0; // columns; 0 or less: no candidate
    int padding = NoEdgePadding;
};

// The cumulative sums a side-edge search works in: 64-bit ones for int rows (and 8-bit
// rows of very wide windows), 32-bit ones for 8-bit rows.
struct EdgeSums
{
    std::vector<qint64> wide;
    std::vector<quint32> narrow;
};

JIVIMAGE_EXPORT EdgeSegment leftEdgeSegment(int leftMin, int leftMax, int windowWidth, int frameWidth);
JIVIMAGE_EXPORT EdgeSegment rightEdgeSegment(int rightMin, int rightMax, int windowWidth, int frameWidth);

// The edge column in one row of rowLength pixels, or -1 when the row has none.
template<class T>
JIVIMAGE_EXPORT int findEdgeInRow(const T* row, int rowLength, const EdgeSegment& segment, int windowWidth,
                                  int threshold, bool rising, EdgeSums& sums);

// Replaces points by the (row, column) edge points of rows i x rowStep, i = 1..stepCount.
template<class T>
JIVIMAGE_EXPORT void findEdgePoints(const JivMatrix<T>& image, const EdgeSegment& segment, int windowWidth,
                                    int threshold, bool rising, int stepCount, int rowStep,
                                    EdgeSums& sums, JivMatrix<double>& points);

// The points a line fit needs: max(2, stepCount / 5).
JIVIMAGE_EXPORT int minimumEdgePoints(int stepCount);

JIVIMAGE_EXPORT int lineColumn(const JivMatrix<double>& line, double row, int frameWidth);
// The larger (or smaller) of the line's columns at rows y and y + height of the
// rectangle (x, y, width, height).
JIVIMAGE_EXPORT int lineColumn(const JivMatrix<double>& line, const int* rectangle, bool larger, int frameWidth);

// The edge row in column of image, or -1.
template<class T>
JIVIMAGE_EXPORT int findProfileEdge(const JivMatrix<T>& image, int column, int bandRows, int threshold, bool rising,
                                    std::vector<qint64>& profile);

} // namespace JivImage

#endif // JIVEDGESEARCH_H
