/*
 * Region properties of labelled components: pixel count (area), centroid and bounding
 * box.
 *
 * ComponentStatistics accumulates one component run by run (exact 64-bit sums), so the
 * detection pipeline measures components without a label matrix. calculateProperties()
 * measures a label matrix pixel by pixel, for callers that have one. Both give the same
 * numbers for the same component:
 *  - area: the number of pixels;
 *  - centroid: x = trunc(column sum / area + 0.5), y likewise with rows;
 *  - box: (leftmost column, top row, width, height).
 *
 * Threads: plain values and pure functions.
 */
#ifndef JIVREGIONPROPERTIES_H
#define JIVREGIONPROPERTIES_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"
#include "platform/core/jivrectangle.h"
#include <algorithm>
#include <limits>

namespace JivImage {

struct ComponentStatistics
{
    qint64 area = 0;
    qint64 columnSum = 0;
    qint64 rowSum = 0;
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = -1;  // last column, inclusive
    int bottom = -1; // last row, inclusive

    // Adds the pixels start .. end - 1 of row.
    void addRun(int row, int start, int end) noexcept
    {
        const qint64 n = end - start;
        area += n;
        columnSum += (qint64(start) + end - 1) * n / 2;
        rowSum += qint64(row) * n;
        left = std::min(left, start);
        right = std::max(right, end - 1);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    void merge(const ComponentStatistics& other) noexcept
    {
        area += other.area;
        columnSum += other.columnSum;
        rowSum += other.rowSum;
        left = std::min(left, other.left);
        right = std::max(right, other.right);
        top = std::min(top, other.top);
        bottom = std::max(bottom, other.bottom);
    }
    JivRectangle<int> box() const noexcept { return {left, top, right - left + 1, bottom - top + 1}; }
    int centroidX() const noexcept { return centroid(columnSum); }
    int centroidY() const noexcept { return centroid(rowSum); }

private:
    int centroid(qint64 sum) const noexcept
    {
        // No pixels, no centre (a division by zero would give NaN, and NaN has no int).
        return area > 0 ? int(double(sum) / double(area) + 0.5) : 0;
    }
};

// Measures the labels 1..count of labels: row i of areas (count x 1), centroids
// (count x 2: x, y) and boxes (count x 4: x, y, width, height) describes label i + 1.
// A count of 0 means the largest label of the matrix; a label above the count grows
// the outputs to it. Rows of labels without pixels keep area 0, centroid (0, 0) and the
// box that the empty extent gives: (C - 1, R - 1, 2 - C, 2 - R) for an R x C matrix.
JIVIMAGE_EXPORT void calculateProperties(const JivMatrix<int>& labels, int count, JivMatrix<int>& areas,
                                         JivMatrix<int>& centroids, JivMatrix<int>& boxes);

} // namespace JivImage

#endif // JIVREGIONPROPERTIES_H
