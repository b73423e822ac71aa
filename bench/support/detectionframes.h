/*
 * The frames the detection benchmarks run on, 4096 x 1024 8-bit, so that the kernels and
 * the operations built on them are measured on the same pixels.
 *
 *  - planted(defects): the textured frame (level 40, noise 5, seed 1) with defects 3 x 3
 *    blobs of 250 planted; made once per count and kept for the program's life.
 *  - material(): a textured frame (seed 3) with material 120 brighter than the background
 *    from column 300 + row / 50 to 280 columns before the right border, for the edge
 *    searches.
 *  - threads(argument): a benchmark's thread argument, 0 meaning every core.
 *
 * planted() may be called from several benchmark threads at once; the others are pure.
 */
#ifndef DETECTIONFRAMES_H
#define DETECTIONFRAMES_H

#include "platform/core/jivmatrix.h"

namespace DetectionFrames {

constexpr int rows = 1024;
constexpr int columns = 4096;
constexpr double megapixels = double(rows) * columns / 1e6;

const JivMatrix<uchar>& planted(int defects);
JivMatrix<uchar> material();
int threads(int argument);

} // namespace DetectionFrames

#endif // DETECTIONFRAMES_H
