/*
 * Marks a region band by band, labels each band's runs on its own, and then joins the band results
 * into one component list. findComponents() lays out the bands and prepares the mark matrix they
 * share, then makes one or two passes over the bands, each complete before the next step.
 * mergeBands() follows on the calling thread alone, with findRoot() and join() as a union-find
 * over the components of all bands. Intermediate results stay in the Workspace's buffers.
 */
#include "platform/image/jivdefectfinder.h"
#include "platform/image/jivintegralimage.h"
#include "platform/image/jivlabelling.h"
#include "platform/image/jivregionmarking.h"
#include <algorithm>
#include <numeric>

namespace JivImage {

namespace {

// Bands shorter than this are not worth a thread of their own.
constexpr int minimumBandRows = 16;

// Follows parents to the root and points visited entries at their grandparents on the way (path
// halving), which shortens later lookups. It therefore writes to parents and must not run on one
// vector from several threads.
int findRoot(std::vector<int>& parents, int i) noexcept
{
    while (parents[size_t(i)] != i) {
        parents[size_t(i)] = parents[size_t(parents[size_t(i)])];
        i = parents[size_t(i)];
    }
    return i;
}

// The smaller index stays the root, so every set's root is its first component in
// band order, which is raster order of first pixels.
void join(std::vector<int>& parents, int a, int b) noexcept
{
    a = findRoot(parents, a);
    b = findRoot(parents, b);
    if (a < b)
        parents[size_t(b)] = a;
    else if (b < a)
        parents[size_t(a)] = b;
}

// Joins the band-local components into workspace.componentBuffer() in label order.
void mergeBands(Workspace& workspace, int bandCount)
{
    std::vector<int>& offsets = workspace.bandOffsetBuffer();
    // Label l of band k gets the overall index offsets[k] + l - 1. With 3 and 2 components the
    // offsets are 0, 3, 5, and label 2 of band 1 is index 4.
    offsets.resize(size_t(bandCount) + 1);
    offsets[0] = 0;
    for (int k = 0; k < bandCount; ++k)
        offsets[size_t(k) + 1] = offsets[size_t(k)] + int(workspace.band(k).components.size());
    const int total = offsets[size_t(bandCount)];

    std::vector<int>& parents = workspace.parentBuffer();
    parents.resize(size_t(total));
    std::iota(parents.begin(), parents.end(), 0);
    for (int k = 1; k < bandCount; ++k) {
        BandWorkspace& upper = workspace.band(k - 1);
        BandWorkspace& lower = workspace.band(k);
        if (upper.rowBegin >= upper.rowEnd || lower.rowBegin >= lower.rowEnd)
            continue;
        const RunList above = upper.runs.runList(upper.rowEnd - 1);
        const RunList below = lower.runs.runList(lower.rowBegin);
        int i = above.first;
        int j = below.first;
        while (i < above.last && j < below.last) {
            const Run& u = upper.runs.run(i);
            const Run& v = lower.runs.run(j);
            // 8-connectivity: the spans overlap once each is widened by one column.
            if (u.start <= v.end && v.start <= u.end)
                join(parents, offsets[size_t(k) - 1] + u.label - 1, offsets[size_t(k)] + v.label - 1);
            // The run that ends first cannot touch a later run of the other row, so it is the one
            // to leave behind. This needs each row's runs in ascending column order.
            if (u.end < v.end)
                ++i;
            else
                ++j;
        }
    }

    std::vector<int>& labels = workspace.labelBuffer();
    labels.resize(size_t(total));
    int count = 0;
    for (int i = 0; i < total; ++i) {
        const int root = findRoot(parents, i);
        // A root is never larger than its members, so its label is set before a member asks for
        // it. Parents 0, 1, 0, 3, 1 give labels 0, 1, 0, 2, 1 and a count of 3.
        labels[size_t(i)] = root == i ? count++ : labels[size_t(root)];
    }
    std::vector<ComponentStatistics>& components = workspace.componentBuffer();
    components.assign(size_t(count), ComponentStatistics());
    for (int k = 0; k < bandCount; ++k) {
        const std::vector<ComponentStatistics>& local = workspace.band(k).components;
        for (size_t c = 0; c < local.size(); ++c)
            components[size_t(labels[size_t(offsets[size_t(k)]) + c])].merge(local[c]);
    }
}

} // namespace

template<class T>
void findComponents(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                    Workspace& workspace, BandRunner* runner, int bandCount)
{
    if (!mask.isEmpty() && (mask.rows() != region.rows() || mask.columns() != region.columns()))
        Detail::throwSizeMismatch();
    workspace.settle();
    workspace.componentBuffer().clear();
    if (!plan.marks() || region.isEmpty()) {
        // An empty region under a marking plan keeps its row and column counts; a plan that marks
        // nothing gets 0 x 0.
        workspace.prepareMarks(plan.marks() ? region.rows() : 0, plan.marks() ? region.columns() : 0);
        return;
    }
    const int rows = region.rows();
    if (bandCount < 1) {
        const int threads = runner ? runner->threadCount() : 1;
        // 100 rows on 8 threads give 100 / 16 = 6 bands; 10 rows give one.
        bandCount = std::clamp(rows / minimumBandRows, 1, threads);
    }
    // A forced count is limited too, so that each band has at least one row.
    bandCount = std::min(bandCount, rows);
    workspace.ensureBands(bandCount);
    for (int k = 0; k < bandCount; ++k) {
        BandWorkspace& band = workspace.band(k);
        // Each band ends where the next begins: 100 rows in 3 bands are cut at 33 and 66. The
        // product is 64-bit because rows * k could overflow an int.
        band.rowBegin = int(qint64(rows) * k / bandCount);
        band.rowEnd = int(qint64(rows) * (k + 1) / bandCount);
    }

    JivMatrix<uchar>& marks = workspace.prepareMarks(rows, region.columns());
    uchar* const data = marks.data();
    const qint64 stride = marks.stride();

    BandWorkspace* const* bands = workspace.bands();
    const BandPartials partials{bands, bandCount};
    const bool sharePartials = usesBandPartials(plan, rows, bandCount);

    auto forEachBand = [&](auto&& task) {
        if (runner && bandCount > 1)
            runner->run(bandCount, task);
        else
            for (int k = 0; k < bandCount; ++k)
                task(k);
    };
    // markBand() is handed the partials of all bands, so every band's sums must be complete before
    // any band is marked; forEachBand() returns only then.
    if (sharePartials)
        forEachBand([&](int k) { sumBandColumns<T>(region, mask, plan, *bands[k]); });
    forEachBand([&](int k) {
        BandWorkspace& band = *bands[k];
        markBand<T>(region, mask, plan, band, data, stride, sharePartials ? &partials : nullptr,
                    workspace.marksAreClean());
        labelRuns(band.runs, band.components, band.stack);
    });
    mergeBands(workspace, bandCount);

    // The rows with runs are the rows written with marks, for the next frame to clear.
    std::vector<int>& marked = workspace.markedRowBuffer();
    marked.clear();
    for (int k = 0; k < bandCount; ++k) {
        const RunTable& runs = bands[k]->runs;
        for (int r = bands[k]->rowBegin; r < bands[k]->rowEnd; ++r) {
            const RunList list = runs.runList(r);
            if (list.first < list.last)
                marked.push_back(r);
        }
    }
}

template JIVIMAGE_EXPORT void findComponents<uchar>(const JivMatrix<uchar>&, const JivMatrix<uchar>&,
                                                    const MarkingPlan&, Workspace&, BandRunner*, int);
template JIVIMAGE_EXPORT void findComponents<int>(const JivMatrix<int>&, const JivMatrix<uchar>&,
                                                  const MarkingPlan&, Workspace&, BandRunner*, int);

} // namespace JivImage
