/*
 * Turns a possibly negative or overhanging ROI into views of a frame and its mask, picks the
 * measured components that become defects, and computes the rectangles of each one's crop.
 * resolveRoi() comes first: cutRegion() takes both of its rectangles, the resolved one to place
 * the mask and the clipped one to place the view. The boxes given to cutDefect() are relative to
 * that clipped region, whose corner shifts them into the frame. Coordinates are added in 64 bits
 * and no state is kept between calls.
 */
#include "platform/image/jivdefectextraction.h"
#include "platform/image/jivintegralimage.h"
#include <algorithm>
#include <functional>

namespace JivImage {

namespace {
int clampToInt(qint64 v) noexcept
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

RoiRegion resolveRoi(int x, int y, int width, int height, int frameRows, int frameColumns)
{
    qint64 rx = x;
    qint64 ry = y;
    qint64 rw = width;
    qint64 rh = height;
    if (ry < 0)
        ry += frameRows;
    if (rx < 0)
        rx += frameColumns;
    // Needs ry already resolved: with 100 rows, y = -10 has become 90, and h = -1 gives -1 + 1 +
    // 100 - 90 = 10, down to the bottom row.
    if (rh < 0)
        rh += 1 + qint64(frameRows) - ry;
    if (rw < 0)
        rw += 1 + qint64(frameColumns) - rx;
    RoiRegion roi;
    roi.resolved = {clampToInt(rx), clampToInt(ry), clampToInt(rw), clampToInt(rh)};
    const qint64 x0 = std::clamp<qint64>(rx, 0, frameColumns);
    const qint64 y0 = std::clamp<qint64>(ry, 0, frameRows);
    // The lower bound x0 keeps the clipped width from going negative. With 100 columns, rx = -50
    // and rw = 80 give x0 = 0 and x1 = 30.
    const qint64 x1 = std::clamp<qint64>(rx + std::max<qint64>(rw, 0), x0, frameColumns);
    const qint64 y1 = std::clamp<qint64>(ry + std::max<qint64>(rh, 0), y0, frameRows);
    roi.clipped = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    return roi;
}

template<class T>
RegionCut<T> cutRegion(const JivMatrix<T>& frame, const JivMatrix<uchar>& mask, const RoiRegion& roi)
{
    RegionCut<T> cut;
    const JivRectangle<int>& c = roi.clipped;
    if (!mask.isEmpty() && (mask.rows() != roi.resolved.height || mask.columns() != roi.resolved.width))
        Detail::throwSizeMismatch();
    cut.rectangle = c;
    if (c.isEmpty()) {
        cut.region = JivMatrix<T>(std::max(c.height, 0), std::max(c.width, 0));
        return cut;
    }
    cut.region = frame.createReference(c.y, c.x, c.height, c.width);
    // The mask starts at the resolved corner, not the clipped one: if a resolved x of -50 was
    // clipped to 0, the view begins at mask column 50.
    if (!mask.isEmpty())
        cut.mask = mask.createReference(c.y - roi.resolved.y, c.x - roi.resolved.x, c.height, c.width);
    return cut;
}

template JIVIMAGE_EXPORT RegionCut<uchar> cutRegion<uchar>(const JivMatrix<uchar>&, const JivMatrix<uchar>&,
                                                           const RoiRegion&);
template JIVIMAGE_EXPORT RegionCut<int> cutRegion<int>(const JivMatrix<int>&, const JivMatrix<uchar>&,
                                                       const RoiRegion&);

void selectDefects(std::span<const ComponentStatistics> components, int maxCount,
                   std::vector<std::pair<qint64, int>>& ranking, std::vector<int>& selection)
{
    selection.clear();
    const int n = int(components.size());
    if (maxCount <= 0 || n == 0)
        return;
    if (maxCount >= n) {
        for (int i = 0; i < n; ++i)
            selection.push_back(i);
        return;
    }
    ranking.clear();
    // Areas 5, 9, 5 with maxCount 2 rank as (9, 1), (5, 2), (5, 0), so components 1 and 2 are
    // selected.
    for (int i = 0; i < n; ++i)
        ranking.emplace_back(components[size_t(i)].area, i);
    // The pairs are distinct, so the first maxCount of the full descending order are
    // exactly what a partial sort gives.
    std::partial_sort(ranking.begin(), ranking.begin() + maxCount, ranking.end(),
                      std::greater<std::pair<qint64, int>>());
    for (int k = 0; k < maxCount; ++k)
        selection.push_back(ranking[size_t(k)].second);
}

DefectCut cutDefect(const JivRectangle<int>& box, const JivRectangle<int>& region, int margin,
                    int frameRows, int frameColumns)
{
    const qint64 m = std::max(margin, 0);
    const qint64 X = qint64(region.x) + box.x;
    const qint64 Y = qint64(region.y) + box.y;
    // A box 20 wide at X = 3 with margin 10 gets crop columns 0 .. 32 and roi.x = 3: the frame
    // border shortens the margin on that side only.
    const qint64 cx0 = std::max<qint64>(X - m, 0);
    const qint64 cy0 = std::max<qint64>(Y - m, 0);
    const qint64 cx1 = std::min<qint64>(X + box.width + m, frameColumns);
    const qint64 cy1 = std::min<qint64>(Y + box.height + m, frameRows);
    DefectCut cut;
    cut.crop = {int(cx0), int(cy0), int(cx1 - cx0), int(cy1 - cy0)};
    cut.roi = {int(X - cx0), int(Y - cy0), box.width, box.height};
    cut.maskBox = box;
    return cut;
}

} // namespace JivImage
