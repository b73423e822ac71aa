/*
 * Region marking: the mark matrix of a frame's region, one row band at a time.
 *
 * Concept: markBand() writes the marks (0, 1 dark, 2 bright) of the rows
 * band.rowBegin .. band.rowEnd - 1 of a region, ANDed with the ROI mask when there is
 * one, and collects the runs of those rows in band.runs. Each band reads the rows its
 * windows reach (its halo) and writes only its own rows, so bands may run in parallel
 * over one region and one mark matrix, and the marks do not depend on the bands.
 *
 * The local mean (MarkingPlan::LocalMean) gives exactly the marks of
 * adaptiveThresholdImpl() over the integral of the region (of the masked region, with
 * the mask counter when there is a mask): the same clipped windows, the same exact
 * integer window sums, the same double mean and float factors. It gets them from column
 * sums over the window's rows that slide down with the row, so memory stays O(columns)
 * and rows whose window rows are the same (all rows, for a window as tall as the
 * region) share one threshold computation. Thresholds are turned into integer levels
 * once per column (p < t exactly when p < ceil(t) for an integer p), so the per-pixel
 * work is two integer comparisons.
 *
 * Sums: 8-bit regions use 32-bit sums while a window cannot reach 2^32 (fewer than
 * about 16.8 million pixels), 64-bit sums otherwise; int regions use 64-bit sums.
 * Unsigned wrap-around throughout (see jivintegralimage.h); never signed overflow.
 *
 * Windows much taller than a band: the pipeline first lets every band sum its own rows
 * (sumBandColumns), then each band builds its first window from those partial sums
 * (BandPartials) instead of reading the whole region again.
 *
 * Threads: a band's workspace is used by one thread; the region, the mask and the
 * partial sums are only read.
 */
#ifndef JIVREGIONMARKING_H
#define JIVREGIONMARKING_H

#include "platform/image/jivimageglobal.h"
#include "platform/image/jivimageworkspace.h"
#include "platform/image/jivmarkingplan.h"
#include "platform/core/jivmatrix.h"

namespace JivImage {

// The bands of one region, in row order, covering all its rows.
struct BandPartials
{
    BandWorkspace* const* bands = nullptr;
    int count = 0;
};

// True when the bands should share partial column sums (windows much taller than them).
JIVIMAGE_EXPORT bool usesBandPartials(const MarkingPlan& plan, int regionRows, int bandCount);

// Column sums of band.rowBegin .. band.rowEnd - 1 into band.partial* (LocalMean only).
template<class T>
JIVIMAGE_EXPORT void sumBandColumns(const JivMatrix<T>& region, const JivMatrix<uchar>& mask,
                                    const MarkingPlan& plan, BandWorkspace& band);

// Marks of band.rowBegin .. band.rowEnd - 1 into the rows of marks (element (0, 0) at
// marks, rows markStride bytes apart) and their runs into band.runs. mask is empty or of
// the region's size; plan marks (FixedLevels or LocalMean); partials is null or the
// region's bands after sumBandColumns. With clean, the band's rows of marks hold 0
// already and rows without marks may be left unwritten: a frame of few defects then
// costs next to no writes to the mark matrix.
template<class T>
JIVIMAGE_EXPORT void markBand(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                              BandWorkspace& band, uchar* marks, qint64 markStride,
                              const BandPartials* partials = nullptr, bool clean = false);

// The whole region in one band into marks (resized to the region when needed).
template<class T>
JIVIMAGE_EXPORT void markRegion(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                                BandWorkspace& band, JivMatrix<uchar>& marks);

} // namespace JivImage

#endif // JIVREGIONMARKING_H
