/*
 * The detection pipeline of the thresholding detector as one kernel: a frame's region
 * becomes a mark matrix and the list of its connected components, measured.
 *
 * findComponents(region, mask, plan, workspace, runner):
 *  1. A non-empty ROI mask must have the region's size, else the size-mismatch
 *     exception is thrown before anything else, in every mode.
 *  2. A plan that marks nothing (MarkingPlan::Off or Nothing) and an empty region give
 *     an empty mark matrix and no components.
 *  3. Otherwise the region is cut in row bands; each band is marked (jivregionmarking.h,
 *     the mask ANDed in), its runs are labelled (jivlabelling.h) and its components
 *     measured; then components that cross band borders are joined. The result does not
 *     depend on the number of bands: workspace.marks() holds the marks and
 *     workspace.components() the components in label order, i.e. in raster order of each
 *     component's first pixel (8-connectivity), with their areas, boxes and centroids.
 *
 * No label matrix is made: the components are measured from their runs.
 *
 * Threads: with a runner the bands run on its threads (one band per thread); without
 * one, on the calling thread. bandCount forces a number of bands (tests; 0 = one per
 * runner thread, fewer for short regions). A workspace serves one call at a time.
 */
#ifndef JIVDEFECTFINDER_H
#define JIVDEFECTFINDER_H

#include "platform/image/jivbandrunner.h"
#include "platform/image/jivimageglobal.h"
#include "platform/image/jivimageworkspace.h"
#include "platform/image/jivmarkingplan.h"
#include "platform/core/jivmatrix.h"

namespace JivImage {

template<class T>
JIVIMAGE_EXPORT void findComponents(const JivMatrix<T>& region, const JivMatrix<uchar>& mask, const MarkingPlan& plan,
                                    Workspace& workspace, BandRunner* runner = nullptr, int bandCount = 0);

} // namespace JivImage

#endif // JIVDEFECTFINDER_H
