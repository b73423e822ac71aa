/*
 * Turns rows of byte pixels into a run table and labels the runs that touch, along two separate
 * paths. The flood path needs a filled table and then resetLinks(); it starts at each unlabelled
 * seed run and reaches the rest through the stack, links and label counter that LabelInfo ties
 * together. The other path, labelRuns(), joins runs in a parent array and uses neither the links
 * nor the seed flags. Both leave the result in each run's label and number components from 1.
 */
#include "platform/image/jivlabelling.h"
#include <algorithm>
#include <QtAlgorithms>
#include <QtEndian>
#include <cstring>

namespace JivImage {

namespace {

// Reads through memcpy because p may be unaligned. The little-endian conversion puts the first
// pixel in the lowest byte on any host, so counting trailing zero bits finds the leftmost pixel.
quint64 load64(const uchar* p) noexcept
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

// A mask whose lowest set bit is the high bit of the first zero byte of v (bits above a
// zero byte may be set spuriously; only the lowest one is used).
quint64 zeroBytes(quint64 v) noexcept
{
    return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// Labels and unlinks the run before pushing it, so it can enter the stack only once. Its pixels
// are marked later, when spread() pops it.
void labelRun(LabelInfo& info, int index)
{
    RunTable& runs = *info.runs;
    runs.run(index).label = *info.label;
    runs.unlink(index);
    info.stack->push_back(index);
}

// Labels the unlabelled runs of row that touch start .. end - 1 and pushes them.
void claimTouching(LabelInfo& info, int row, int start, int end)
{
    RunTable& runs = *info.runs;
    if (!runs.hasRow(row))
        return;
    const RunList list = runs.runList(row);
    // The first run whose last pixel reaches column start - 1 (runs are sorted).
    int lo = list.first;
    // The search may end at list.last, when every run lies too far left; the loop below then does
    // nothing.
    int hi = list.last;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (runs.run(mid).end < start)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Touching includes diagonals: for the span 5 .. 7 (start 5, end 8), a run ending at 5 and a
    // run starting at 8 both qualify. Links may lead into later rows, so the list.last test must
    // come before the column test.
    for (int i = runs.nextUnlabelled(lo); i < list.last && runs.run(i).start <= end;
         i = runs.nextUnlabelled(i + 1))
        labelRun(info, i);
}

// Pops down to base only, leaving entries that were on the stack before the call.
void spread(LabelInfo& info, size_t base)
{
    std::vector<int>& stack = *info.stack;
    while (stack.size() > base) {
        const Run run = info.runs->run(stack.back());
        stack.pop_back();
        markToBuffer(info, run.row, run.start, run.end);
        claimTouching(info, run.row - 1, run.start, run.end);
        claimTouching(info, run.row + 1, run.start, run.end);
    }
}

// Opens the next label at run index and spreads it over the run's component.
void labelFrom(LabelInfo& info, int index)
{
    // The counter and the new component record must advance together, because markToBuffer()
    // indexes the record by label - 1.
    ++*info.label;
    if (info.components)
        info.components->emplace_back();
    const Run run = info.runs->run(index);
    info.runs->run(index).label = *info.label;
    info.runs->unlink(index);
    markToBuffer(info, run.row, run.start, run.end);
    connectRunsRecursively(info, run.row - 1, run.start, run.end);
    connectRunsRecursively(info, run.row + 1, run.start, run.end);
}

} // namespace

void RunTable::reset(int firstRow)
{
    _runs.clear();
    _rowFirst.clear();
    // _rowFirst holds one entry more than there are rows, so the end of a row is the next row's
    // first index.
    _rowFirst.push_back(0);
    _firstRow = firstRow;
}

void RunTable::append(int start, int end, bool seed)
{
    Run run;
    run.start = start;
    run.end = end;
    // The row under construction is not in _rowFirst yet, so rowCount() is its offset. Runs must
    // therefore be appended before the row is closed.
    run.row = _firstRow + rowCount();
    run.seed = seed;
    _runs.push_back(run);
}

void RunTable::addRow(const uchar* pixels, int columns)
{
    int c = 0;
    while (c < columns) {
        // Skip background eight pixels at a time.
        if (c + 8 <= columns) {
            const quint64 v = load64(pixels + c);
            if (v == 0) {
                c += 8;
                continue;
            }
            // Bits become bytes: pixels 0, 0, 2 give 17 trailing zero bits, and 17 >> 3 = 2 is the
            // run's first column within the word.
            c += qCountTrailingZeroBits(v) >> 3;
        } else if (pixels[c] == 0) {
            ++c;
            continue;
        }
        const int start = c;
        for (;;) {
            // Eight non-zero pixels extend the run by a whole word. The byte loop below handles
            // the last columns, where a full load would pass the row's end.
            if (c + 8 <= columns) {
                const quint64 z = zeroBytes(load64(pixels + c));
                if (z == 0) {
                    c += 8;
                    continue;
                }
                c += qCountTrailingZeroBits(z) >> 3;
                break;
            }
            while (c < columns && pixels[c] != 0)
                ++c;
            break;
        }
        append(start, c, true);
    }
    _rowFirst.push_back(int(_runs.size()));
}

void RunTable::addRow(const uchar* pixels, int columns, uchar background, uchar seedValue)
{
    int c = 0;
    while (c < columns) {
        if (pixels[c] == background) {
            ++c;
            continue;
        }
        const int start = c;
        // With background 0 and seed value 1, pixels 1 1 make a run that is no seed, while 1 2 1
        // make a seed.
        bool seed = false;
        for (; c < columns && pixels[c] != background; ++c)
            seed = seed || pixels[c] != seedValue;
        append(start, c, seed);
    }
    _rowFirst.push_back(int(_runs.size()));
}

qint64 RunTable::heldBytes() const noexcept
{
    return qint64(_runs.capacity() * sizeof(Run) + (_rowFirst.capacity() + _next.capacity()) * sizeof(int));
}

qint64 RunTable::usedBytes() const noexcept
{
    return qint64(_runs.size() * sizeof(Run) + (_rowFirst.size() + _next.size()) * sizeof(int));
}

void RunTable::shrinkToFit()
{
    _runs.shrink_to_fit();
    _rowFirst.shrink_to_fit();
    _next.shrink_to_fit();
}

void RunTable::resetLinks()
{
    // The extra last entry always links to itself, since no run has that index to unlink. It ends
    // nextUnlabelled() when no unlabelled run is left.
    _next.resize(_runs.size() + 1);
    for (size_t i = 0; i < _next.size(); ++i)
        _next[i] = int(i);
    for (Run& run : _runs)
        run.label = 0;
}

void markToBuffer(LabelInfo& info, int row, int start, int end)
{
    if (info.labels)
        std::fill(info.labels->row(row) + start, info.labels->row(row) + end, *info.label);
    if (info.components)
        (*info.components)[size_t(*info.label) - 1].addRun(row, start, end);
}

void connectRunsRecursively(LabelInfo& info, int row, int start, int end)
{
    const size_t base = info.stack->size();
    claimTouching(info, row, start, end);
    spread(info, base);
}

JivMatrix<int> labelConnectedRuns(const JivMatrix<uchar>& image, uchar background, uchar seedValue, int* count)
{
    RunTable runs;
    runs.reset(0);
    for (int r = 0; r < image.rows(); ++r)
        runs.addRow(image.constRow(r), image.columns(), background, seedValue);
    // Must follow the last addRow(), because the links are sized to the final run count.
    runs.resetLinks();

    JivMatrix<int> labels(image.rows(), image.columns());
    int label = 0;
    std::vector<int> stack;
    LabelInfo info;
    info.runs = &runs;
    info.labels = &labels;
    info.label = &label;
    info.stack = &stack;
    for (int r = 0; r < image.rows(); ++r) {
        const RunList list = runs.runList(r);
        for (int i = runs.nextUnlabelled(list.first); i < list.last; i = runs.nextUnlabelled(i + 1)) {
            // A run passed over here can still get a label later, when a seed run connected to it
            // floods.
            if (runs.run(i).seed)
                labelFrom(info, i);
        }
    }
    if (count)
        *count = label;
    return labels;
}

JivMatrix<int> labelComponents(const JivMatrix<uchar>& marks, int* count)
{
    return labelConnectedRuns(marks, 0, 0, count);
}

int labelRuns(RunTable& runs, std::vector<ComponentStatistics>& components, std::vector<int>& parents)
{
    // Every run is a seed, so the flood's result is plain connectivity: join touching
    // runs of each pair of rows in one linear sweep, keeping the smaller run index as
    // the root. Roots are then the first runs of their components in raster order, and
    // numbering the roots in index order gives the flood's labels.
    const int n = runs.runCount();
    components.clear();
    parents.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        parents[size_t(i)] = i;
    // Finds the root while halving the path: each visited entry is pointed at its grandparent,
    // which shortens later lookups.
    auto find = [&parents](int i) {
        while (parents[size_t(i)] != i) {
            parents[size_t(i)] = parents[size_t(parents[size_t(i)])];
            i = parents[size_t(i)];
        }
        return i;
    };
    const int lastRow = runs.firstRow() + runs.rowCount();
    for (int row = runs.firstRow() + 1; row < lastRow; ++row) {
        const RunList above = runs.runList(row - 1);
        const RunList below = runs.runList(row);
        int i = above.first;
        int j = below.first;
        while (i < above.last && j < below.last) {
            const Run& u = runs.run(i);
            const Run& v = runs.run(j);
            // Ends are exclusive, so <= also accepts diagonal contact: 2 .. 5 above and 5 .. 7
            // below touch through columns 4 and 5.
            if (u.start <= v.end && v.start <= u.end) {
                const int a = find(i);
                const int b = find(j);
                if (a < b)
                    parents[size_t(b)] = a;
                else if (b < a)
                    parents[size_t(a)] = b;
            }
            // The run that ends first can touch nothing further, since the next run in the other
            // row starts beyond its end by at least one background pixel. With equal ends this
            // holds for both, so either may advance.
            if (u.end < v.end)
                ++i;
            else
                ++j;
        }
    }
    int label = 0;
    for (int i = 0; i < n; ++i) {
        Run& run = runs.run(i);
        const int root = find(i);
        // A root has the smallest index of its component, so its label is already set when a later
        // member reads it.
        run.label = root == i ? ++label : runs.run(root).label;
        if (root == i)
            components.emplace_back();
        components[size_t(run.label) - 1].addRun(run.row, run.start, run.end);
    }
    return label;
}

} // namespace JivImage
