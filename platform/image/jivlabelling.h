/*
 * Run labelling: connected components of the marked pixels of an 8-bit matrix.
 *
 * Concept: each row is cut into runs (maximal spans of pixels that differ from the
 * background value). A RunTable holds the runs of consecutive rows, row by row and left
 * to right; RunList names one row's runs. Runs of neighbouring rows belong to the same
 * component when they overlap or meet diagonally (8-connectivity: a thin diagonal
 * scratch is one defect).
 *
 * Labelling (labelConnectedRuns): rows top to bottom, runs left to right; every seed run
 * that is not labelled yet opens the next label (1, 2, ...), markToBuffer() writes it
 * and connectRunsRecursively() spreads it to every run connected to it. So labels are in
 * raster order of each component's first seed run. A run is a seed when one of its
 * pixels differs from the seed value; with seed value = background every run is one.
 * A component without seed runs stays unlabelled (0).
 *
 * "Recursively" names the effect: the spreading keeps an explicit stack of runs, so a
 * component of any size needs no call stack. Labelled runs leave their row's list of
 * unlabelled runs; a row's runs are found by binary search and the list skips labelled
 * runs with path-halving links, so labelling costs O(runs log runs) however the runs lie.
 *
 * LabelInfo ties one labelling together: the run table, the label matrix (optional;
 * markToBuffer writes it), the label counter, the component statistics (optional;
 * markToBuffer accumulates each run into its component, see jivregionproperties.h) and
 * the explicit stack.
 *
 * Threads: a RunTable, a LabelInfo and what they point to belong to one thread at a
 * time; different tables may be labelled in parallel (the detection pipeline labels one
 * table per row band and joins the bands afterwards).
 */
#ifndef JIVLABELLING_H
#define JIVLABELLING_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"
#include "platform/image/jivregionproperties.h"
#include <vector>

namespace JivImage {

struct Run
{
    int start = 0;      // first column
    int end = 0;        // one past the last column
    int row = 0;
    int label = 0;      // 0 until labelled
    bool seed = true;
};

// One row's runs: indices first .. last - 1 of the table.
struct RunList
{
    int first = 0;
    int last = 0;
};

class JIVIMAGE_EXPORT RunTable
{
public:
    // Empties the table (keeping its memory); the next row added is firstRow.
    void reset(int firstRow);

    // Appends the runs of the next row: runs of non-zero pixels, all seeds.
    void addRow(const uchar* pixels, int columns);
    // The same with any background and seed value (see the header comment).
    void addRow(const uchar* pixels, int columns, uchar background, uchar seedValue);
    // Appends a row without runs.
    void addEmptyRow() { _rowFirst.push_back(int(_runs.size())); }

    int firstRow() const noexcept { return _firstRow; }
    int rowCount() const noexcept { return int(_rowFirst.size()) - 1; }
    bool hasRow(int row) const noexcept { return row >= _firstRow && row - _firstRow < rowCount(); }
    RunList runList(int row) const noexcept
    {
        const int i = row - _firstRow;
        return {_rowFirst[size_t(i)], _rowFirst[size_t(i) + 1]};
    }
    int runCount() const noexcept { return int(_runs.size()); }
    Run& run(int i) noexcept { return _runs[size_t(i)]; }
    const Run& run(int i) const noexcept { return _runs[size_t(i)]; }

    // Unlabelled-run list (used while labelling): every run starts unlabelled.
    void resetLinks();
    // The first unlabelled run at index i or after it (runCount() when none).
    int nextUnlabelled(int i) noexcept
    {
        while (_next[size_t(i)] != i) {
            _next[size_t(i)] = _next[size_t(_next[size_t(i)])];
            i = _next[size_t(i)];
        }
        return i;
    }
    // Takes run i out of the unlabelled list.
    void unlink(int i) noexcept { _next[size_t(i)] = i + 1; }

    // Bytes the table has reserved, and those its rows use now; shrinkToFit() gives back
    // what they do not use.
    qint64 heldBytes() const noexcept;
    qint64 usedBytes() const noexcept;
    void shrinkToFit();

private:
    void append(int start, int end, bool seed);

    std::vector<Run> _runs;
    std::vector<int> _rowFirst{0};
    std::vector<int> _next;
    int _firstRow = 0;
};

struct LabelInfo
{
    RunTable* runs = nullptr;
    JivMatrix<int>* labels = nullptr;                     // written by markToBuffer when set
    int* label = nullptr;                                 // the label being given out
    int reserved = 0;
    std::vector<ComponentStatistics>* components = nullptr; // index label - 1, when set
    std::vector<int>* stack = nullptr;                    // explicit stack of run indices
};

// Writes the current label at row, columns start .. end - 1 of the label matrix (when
// there is one) and adds those pixels to the current label's statistics (when kept).
JIVIMAGE_EXPORT void markToBuffer(LabelInfo& info, int row, int start, int end);

// Gives the current label to every unlabelled run of row that touches columns
// start .. end - 1 (8-connectivity), and so on from each of them to the rows above and
// below, until every run connected to the span is labelled. Each labelled run leaves the
// unlabelled list and goes through markToBuffer. A row outside the table does nothing.
JIVIMAGE_EXPORT void connectRunsRecursively(LabelInfo& info, int row, int start, int end);

// Labels the components of image (see the header comment) in a new zero-filled int
// matrix of its size; the number of labels goes to *count when count is not null.
JIVIMAGE_EXPORT JivMatrix<int> labelConnectedRuns(const JivMatrix<uchar>& image, uchar background,
                                                  uchar seedValue, int* count);
// labelConnectedRuns with background 0 and seed value 0: every non-zero pixel counts.
JIVIMAGE_EXPORT JivMatrix<int> labelComponents(const JivMatrix<uchar>& marks, int* count);

// Labels every run of the table (all seeds) without a label matrix, as
// labelConnectedRuns would: components receives one record per label in label order,
// each run's label is set; returns the count. With every run a seed the labels are
// plain 8-connectivity, found here by one linear sweep over each pair of rows. parents
// is scratch; components and parents keep their memory.
JIVIMAGE_EXPORT int labelRuns(RunTable& runs, std::vector<ComponentStatistics>& components,
                              std::vector<int>& parents);

} // namespace JivImage

#endif // JIVLABELLING_H
