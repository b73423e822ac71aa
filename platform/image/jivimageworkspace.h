/*
 * JivImage::Workspace: the reusable memory of the detection pipeline for one caller
 * thread (jivdefectfinder.h).
 *
 * Concept: everything a frame needs beyond its own pixels (column sums, thresholds,
 * runs, component records, the mark matrix) lives here and is kept from frame to frame,
 * so that a steady stream of frames of a stable size allocates nothing.
 *
 * The mark matrix: marks() is a view of a store owned by the workspace. Views cut from
 * it (defect masks) keep the frame's marks alive: when the next frame starts while any
 * such view is still held, the workspace moves on to a fresh store instead of
 * overwriting marks that someone still reads. Most frames mark few rows, so the store
 * is kept all 0 but for the rows the last frame marked (markedRowBuffer); a new frame
 * clears just those and then writes just the rows that hold marks (marksAreClean()),
 * which keeps a frame of few defects from writing a whole frame's worth of zeros. When
 * the last frame marked most of its rows and the new one covers the whole store, the
 * new one writes every row instead.
 *
 * Memory follows what is in use: a setting that marks every pixel of noise (millions of
 * runs and components) or a larger frame makes the buffers grow, and settle(), called as
 * each frame starts, gives back what recent frames did not need. Every settleInterval
 * frames, when the workspace holds more than twice the most any of those frames used (and
 * at least settleSlackBytes more), every buffer is cut to the last frame's use and the
 * mark store is let go; the next frame takes what it needs again. So what a passing
 * setting took is given back within two intervals of frames after it.
 *
 * BandWorkspace is the scratch of one row band; the pipeline keeps one per band so
 * that bands run in parallel without sharing anything but the inputs.
 *
 * Threads: a workspace serves one frame at a time (one per processing thread); its
 * bands are used by the band tasks of that frame only. settle() and heldBytes() belong
 * to the frame's caller, between frames.
 */
#ifndef JIVIMAGEWORKSPACE_H
#define JIVIMAGEWORKSPACE_H

#include "platform/image/jivimageglobal.h"
#include "platform/image/jivlabelling.h"
#include "platform/core/jivmatrix.h"
#include "platform/image/jivregionproperties.h"
#include <memory>
#include <span>
#include <vector>

namespace JivImage {

struct BandWorkspace
{
    // Row band of the current frame: rows rowBegin .. rowEnd - 1 of the region.
    int rowBegin = 0;
    int rowEnd = 0;

    // Column sums of the current window rows, and their prefix sums.
    std::vector<quint32> strip32;
    std::vector<quint64> strip64;
    std::vector<quint32> countStrip;
    std::vector<quint32> prefix32;
    std::vector<quint64> prefix64;
    std::vector<quint32> countPrefix;
    // Per-column thresholds: dark where p < low[c], bright where p > high[c].
    std::vector<qint16> low16;
    std::vector<qint16> high16;
    std::vector<qint64> low64;
    std::vector<qint64> high64;
    std::vector<uchar> low8;  // the 16-bit levels as bytes, when they all fit
    std::vector<uchar> high8;
    // Column sums over the band's own rows, for windows much taller than a band.
    std::vector<quint32> partial32;
    std::vector<quint64> partial64;
    std::vector<quint32> partialCount;

    // One row of marks, for kernels that write only the rows holding marks.
    std::vector<uchar> scratchRow;

    RunTable runs;
    std::vector<ComponentStatistics> components;
    std::vector<int> stack;
};

class JIVIMAGE_EXPORT Workspace
{
public:
    static constexpr int settleInterval = 16;
    static constexpr qint64 settleSlackBytes = qint64(1) << 20;

    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The marks of the last frame (region-sized; 0 background, 1 dark, 2 bright).
    const JivMatrix<uchar>& marks() const noexcept { return _marks; }
    // The components of the last frame in label order (index = label - 1).
    std::span<const ComponentStatistics> components() const noexcept { return _components; }

    // For the pipeline.
    BandWorkspace& band(int index) { return *_bands[size_t(index)]; }
    // The bands made so far, in order (stable addresses).
    BandWorkspace* const* bands() const noexcept { return _bandPointers.data(); }
    void ensureBands(int count);
    // A writable rows x columns mark matrix for a new frame (see the header comment):
    // all 0 when marksAreClean(), else to be written whole. markedRowBuffer() then names
    // every row of the frame; the kernels replace that with the rows that hold marks.
    JivMatrix<uchar>& prepareMarks(int rows, int columns);
    bool marksAreClean() const noexcept { return _marksClean; }
    std::vector<int>& markedRowBuffer() noexcept { return _markedRows; }
    std::vector<ComponentStatistics>& componentBuffer() noexcept { return _components; }
    std::vector<int>& parentBuffer() noexcept { return _parents; }
    std::vector<int>& labelBuffer() noexcept { return _labels; }
    std::vector<int>& bandOffsetBuffer() noexcept { return _bandOffsets; }

    // The ranking of components by area, for selectDefects (jivdefectextraction.h).
    std::vector<std::pair<qint64, int>>& rankingBuffer() noexcept { return _ranking; }
    std::vector<int>& selectionBuffer() noexcept { return _selection; }

    // Before a frame: notes what the last frame used and gives back what recent frames
    // did not need (see the header comment).
    void settle();
    // Bytes reserved by the buffers and the mark store.
    qint64 heldBytes() const;

private:
    // Calls visit(vector) for every buffer of the workspace itself (not of its bands).
    template<class Self, class Visit>
    static void forEachOwnBuffer(Self& self, Visit&& visit);

    std::vector<std::unique_ptr<BandWorkspace>> _bands;
    std::vector<BandWorkspace*> _bandPointers;
    JivMatrix<uchar> _store;
    JivMatrix<uchar> _marks;
    // Rows of _store that may hold non-zero marks; all others are 0.
    std::vector<int> _markedRows;
    bool _marksClean = false;
    std::vector<ComponentStatistics> _components;
    std::vector<int> _parents;
    std::vector<int> _labels;
    std::vector<int> _bandOffsets;
    std::vector<std::pair<qint64, int>> _ranking;
    std::vector<int> _selection;
    // The most bytes a frame used since the last settling, and the frames counted.
    qint64 _recentPeak = 0;
    int _framesSettled = 0;
};

} // namespace JivImage

#endif // JIVIMAGEWORKSPACE_H
