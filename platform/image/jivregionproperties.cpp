/*
 * Measures labelled components in one pass over the label matrix. Rows are cut into runs of equal
 * labels, each positive run is added to its label's statistics, and the totals are then copied to
 * the output matrices, where label k fills row k - 1.
 */
#include "platform/image/jivregionproperties.h"
#include <vector>

namespace JivImage {

void calculateProperties(const JivMatrix<int>& labels, int count, JivMatrix<int>& areas,
                         JivMatrix<int>& centroids, JivMatrix<int>& boxes)
{
    const int rows = labels.rows();
    const int columns = labels.columns();
    if (count <= 0)
        count = labels.isEmpty() ? 0 : std::max(labels.maximum(), 0);

    // The empty extent: a minimum at the far corner and a maximum at 0.
    ComponentStatistics empty;
    // Real pixels lie within these limits, so the first addRun() replaces them; they survive only
    // in the box of a label without pixels.
    empty.left = columns - 1;
    empty.top = rows - 1;
    empty.right = 0;
    empty.bottom = 0;
    std::vector<ComponentStatistics> stats(size_t(count), empty);
    for (int r = 0; r < rows; ++r) {
        const int* row = labels.constRow(r);
        int c = 0;
        while (c < columns) {
            const int label = row[c];
            int end = c + 1;
            while (end < columns && row[end] == label)
                ++end;
            if (label > 0) {
                // With count 2 and a label 5 in the matrix, this makes five entries; 3 and 4 stay
                // empty unless their pixels turn up.
                if (size_t(label) > stats.size())
                    stats.resize(size_t(label), empty);
                stats[size_t(label) - 1].addRun(r, c, end);
            }
            c = end;
        }
    }

    const int n = int(stats.size());
    areas = JivMatrix<int>(n, 1, Jiv::Uninitialized);
    centroids = JivMatrix<int>(n, 2, Jiv::Uninitialized);
    boxes = JivMatrix<int>(n, 4, Jiv::Uninitialized);
    for (int i = 0; i < n; ++i) {
        const ComponentStatistics& s = stats[size_t(i)];
        areas(i, 0) = int(s.area);
        centroids(i, 0) = s.centroidX();
        centroids(i, 1) = s.centroidY();
        const JivRectangle<int> box = s.box();
        boxes(i, 0) = box.x;
        boxes(i, 1) = box.y;
        boxes(i, 2) = box.width;
        boxes(i, 3) = box.height;
    }
}

} // namespace JivImage
