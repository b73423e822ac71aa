/*
 * Synthetic camera frames for the kernel tests and benchmarks: reproducible from a seed.
 *
 *  - noiseFrame: uniform noise over 0..255 (many small components).
 *  - texturedFrame: a material-like background (level plus smooth waves plus noise).
 *  - plantDefects: count separate square blobs of a value on a regular grid, each
 *    size x size, at least one background pixel apart (so exactly count components).
 *
 * Pure functions.
 */
#ifndef SYNTHETICFRAMES_H
#define SYNTHETICFRAMES_H

#include "platform/core/jivmatrix.h"

namespace SyntheticFrames {

JivMatrix<uchar> noiseFrame(int rows, int columns, quint32 seed);
JivMatrix<uchar> texturedFrame(int rows, int columns, int level, int noise, quint32 seed);
// Returns the number of blobs planted (fewer than count when the frame is too small).
int plantDefects(JivMatrix<uchar>& frame, int count, int size, uchar value, quint32 seed);

} // namespace SyntheticFrames

#endif // SYNTHETICFRAMES_H
