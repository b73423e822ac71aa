/*
 * Turns a frame into a mark image and then into a list of connected components, using OpenCV
 * operations only. A caller wraps its matrices as cv::Mat headers, passes them with a marking plan
 * to marks(), and hands the resulting image to components(). The marks are 0 for none, 1 for dark
 * and 2 for bright, and any non-zero value counts when components are formed. The functions keep
 * no state between calls.
 */
#include "bench/image/opencvreference.h"
#include <opencv2/imgproc.hpp>
#include <algorithm>

namespace OpenCvReference {

// cv::Mat has no constructor for const data, hence the const_cast; writing through the header
// would change the caller's const matrix. The last argument is a row step in bytes.
cv::Mat wrap(const JivMatrix<uchar>& m)
{
    return cv::Mat(m.rows(), m.columns(), CV_8U, const_cast<uchar*>(m.constData()), size_t(m.stride()));
}

cv::Mat wrap(const JivMatrix<int>& m)
{
    return cv::Mat(m.rows(), m.columns(), CV_32S, const_cast<int*>(m.constData()), size_t(m.stride()));
}

cv::Mat marks(const cv::Mat& region, const cv::Mat& mask, const JivImage::MarkingPlan& plan)
{
    cv::Mat out = cv::Mat::zeros(region.size(), CV_8U);
    if (region.empty() || !plan.marks())
        return out;
    cv::Mat dark;
    cv::Mat bright;
    if (plan.mode == JivImage::MarkingPlan::FixedLevels) {
        cv::Mat pixels;
        region.convertTo(pixels, CV_64F);
        dark = plan.darkOn ? (pixels < double(plan.lowLevel)) : cv::Mat::zeros(region.size(), CV_8U);
        bright = plan.lightOn ? (pixels > double(plan.highLevel)) : cv::Mat::zeros(region.size(), CV_8U);
    } else {
        // A column count below 1 means a square window: 5 rows and 0 columns give 5 x 5.
        const int windowColumns = plan.windowColumns < 1 ? plan.windowRows : plan.windowColumns;
        // Radii beyond the region give the same clipped sums; keep the kernel small.
        const int a = std::min(plan.windowRows / 2, region.rows - 1);
        const int b = std::min(windowColumns / 2, region.cols - 1);
        // cv::Size takes the width first, so the column radius b leads. The size is always odd:
        // windows of 4 and 5 both have radius 2 and cover 5 pixels.
        const cv::Size kernel(2 * b + 1, 2 * a + 1);
        cv::Mat pixels;
        region.convertTo(pixels, CV_64F);
        cv::Mat source = pixels;
        cv::Mat ones;
        if (mask.empty()) {
            ones = cv::Mat::ones(region.size(), CV_64F);
        } else {
            // A new matrix: assigning zeros() to the header would clear pixels itself.
            source = cv::Mat(region.size(), CV_64F, cv::Scalar(0));
            pixels.copyTo(source, mask);
            cv::Mat odd;
            // Reduces the mask to 0 or 1 so that the box sum counts pixels: 255 and 1 each count
            // once.
            cv::bitwise_and(mask, cv::Scalar(1), odd);
            odd.convertTo(ones, CV_64F);
        }
        cv::Mat sum;
        cv::Mat count;
        // With the zero border, a row of 10, 20, 30 and a 3-wide window gives sum 30 and count 2
        // at the first pixel, so the mean is 15 and not 10.
        cv::boxFilter(source, sum, CV_64F, kernel, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
        cv::boxFilter(ones, count, CV_64F, kernel, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
        cv::Mat mean;
        cv::divide(sum, count, mean);
        // Where the count is 0 the quotient means nothing; this mask keeps such pixels out of both
        // comparisons.
        const cv::Mat valid = count > 0.0;
        cv::Mat level;
        if (plan.darkOn) {
            mean.convertTo(level, CV_64F, double(plan.lowFactor));
            dark = (pixels < level) & valid;
        } else {
            dark = cv::Mat::zeros(region.size(), CV_8U);
        }
        mean.convertTo(level, CV_64F, double(plan.highFactor));
        bright = (pixels > level) & valid;
    }
    // A pixel that meets both conditions stays dark, so the two setTo() calls never overlap.
    bright &= ~dark;
    out.setTo(1, dark);
    out.setTo(2, bright);
    // The AND works on the mark's bits: a mask value of 255 keeps both marks, while 1 keeps dark
    // (1) and clears bright (2).
    if (!mask.empty())
        cv::bitwise_and(out, mask, out);
    return out;
}

std::vector<Component> components(const cv::Mat& marks, bool firstPixels)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    // Dark and bright pixels that touch join into one component. Label 0 is the background, so
    // label l is stored at index l - 1.
    const int n = cv::connectedComponentsWithStats(marks != 0, labels, stats, centroids, 8, CV_32S);
    std::vector<Component> result(size_t(std::max(n - 1, 0)));
    for (int l = 1; l < n; ++l) {
        Component& c = result[size_t(l) - 1];
        c.x = stats.at<int>(l, cv::CC_STAT_LEFT);
        c.y = stats.at<int>(l, cv::CC_STAT_TOP);
        c.width = stats.at<int>(l, cv::CC_STAT_WIDTH);
        c.height = stats.at<int>(l, cv::CC_STAT_HEIGHT);
        c.area = stats.at<int>(l, cv::CC_STAT_AREA);
        // -1 means no pixel seen yet; it stays in the result when firstPixels is false.
        c.firstRow = -1;
    }
    if (!firstPixels)
        return result;
    for (int r = 0; r < labels.rows; ++r) {
        const int* row = labels.ptr<int>(r);
        for (int col = 0; col < labels.cols; ++col) {
            if (row[col] > 0 && result[size_t(row[col]) - 1].firstRow < 0) {
                result[size_t(row[col]) - 1].firstRow = r;
                result[size_t(row[col]) - 1].firstColumn = col;
            }
        }
    }
    // No two components share a first pixel, so the order is unambiguous although std::sort is not
    // stable.
    std::sort(result.begin(), result.end(), [](const Component& p, const Component& q) {
        return p.firstRow != q.firstRow ? p.firstRow < q.firstRow : p.firstColumn < q.firstColumn;
    });
    return result;
}

} // namespace OpenCvReference
