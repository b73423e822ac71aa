/*
 * The detection pipeline built from OpenCV alone, as the benchmark's yardstick and the
 * tests' oracle for the thresholding kernels.
 *
 * marks(): box filters (unnormalised, BORDER_CONSTANT) over the region (masked when
 * there is a mask) and over a ones image (the mask's odd values when there is one) give
 * the clipped window sums and counts; mean = sum / count in double; the same strict
 * comparisons with the float factors; windows without pixels mark nothing; the mask is
 * ANDed in. Fixed levels are plain comparisons.
 * components(): connectedComponentsWithStats with 8-connectivity; optionally each
 * component's first pixel in raster order, to put them in our label order.
 *
 * Not thread-safe beyond what OpenCV is; cv::setNumThreads() decides its threads.
 */
#ifndef OPENCVREFERENCE_H
#define OPENCVREFERENCE_H

#include "platform/image/jivmarkingplan.h"
#include "platform/core/jivmatrix.h"
#include <opencv2/core.hpp>
#include <vector>

namespace OpenCvReference {

struct Component
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int area = 0;
    int firstRow = 0;    // raster position of the first pixel (with firstPixels only)
    int firstColumn = 0;

    bool operator==(const Component& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height && area == o.area;
    }
};

// A cv::Mat header over a matrix's pixels (no copy; the matrix must outlive it).
cv::Mat wrap(const JivMatrix<uchar>& m);
cv::Mat wrap(const JivMatrix<int>& m);

cv::Mat marks(const cv::Mat& region, const cv::Mat& mask, const JivImage::MarkingPlan& plan);

// Components of non-zero marks; with firstPixels sorted in raster order of their first
// pixel (our label order), else in OpenCV's label order.
std::vector<Component> components(const cv::Mat& marks, bool firstPixels);

} // namespace OpenCvReference

#endif // OPENCVREFERENCE_H
