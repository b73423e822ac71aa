/*
 * Defect extraction: from a frame's ROI and the components found in it to the
 * rectangles of each defect observation.
 *
 *  - resolveRoi(): a ROI rectangle with negative values resolved against the frame
 *    (y < 0 counts from the bottom, x < 0 from the right, then h < 0 means
 *    h + 1 + rows - y and w < 0 means w + 1 + columns - x), and the part of it inside
 *    the frame. The region is that part, so no view reaches outside the image; the ROI
 *    mask belongs to the resolved rectangle and is cut to the same part (cutRegion()).
 *  - selectDefects(): which components become defects and in which order: all of them
 *    in label order while they are not more than maxCount; otherwise the maxCount
 *    largest, by descending (area, index) (equal areas: the later label first); none
 *    for maxCount <= 0.
 *  - cutDefect(): the crop around a component's box with margin pixels of context on
 *    every side, limited by the frame only (it may reach outside the ROI); the
 *    component's box inside the crop; the box in region coordinates, where its part of
 *    the mark matrix is the defect's ROI mask.
 *
 * Threads: pure functions.
 */
#ifndef JIVDEFECTEXTRACTION_H
#define JIVDEFECTEXTRACTION_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"
#include "platform/core/jivrectangle.h"
#include "platform/image/jivregionproperties.h"
#include <span>
#include <utility>
#include <vector>

namespace JivImage {

struct RoiRegion
{
    JivRectangle<int> resolved; // the ROI after the negative-value rules
    JivRectangle<int> clipped;  // its part inside the frame (empty: width or height 0)
};

JIVIMAGE_EXPORT RoiRegion resolveRoi(int x, int y, int width, int height, int frameRows, int frameColumns);

// The region view of frame under roi and the matching view of mask. A non-empty mask
// must have the resolved ROI's size, else the size-mismatch exception is thrown.
template<class T>
struct RegionCut
{
    JivMatrix<T> region;
    JivMatrix<uchar> mask;
    JivRectangle<int> rectangle; // the region in frame coordinates
};

template<class T>
JIVIMAGE_EXPORT RegionCut<T> cutRegion(const JivMatrix<T>& frame, const JivMatrix<uchar>& mask, const RoiRegion& roi);

// Indices of the components to emit, in emission order, into selection (cleared
// first); ranking is scratch. Neither allocates once they have grown.
JIVIMAGE_EXPORT void selectDefects(std::span<const ComponentStatistics> components, int maxCount,
                                   std::vector<std::pair<qint64, int>>& ranking, std::vector<int>& selection);

struct DefectCut
{
    JivRectangle<int> crop;    // in frame coordinates
    JivRectangle<int> roi;     // the component's box inside the crop
    JivRectangle<int> maskBox; // the component's box in region (mark matrix) coordinates
};

// box: a component's box in region coordinates; region: the region in the frame.
JIVIMAGE_EXPORT DefectCut cutDefect(const JivRectangle<int>& box, const JivRectangle<int>& region, int margin,
                                    int frameRows, int frameColumns);

} // namespace JivImage

#endif // JIVDEFECTEXTRACTION_H
