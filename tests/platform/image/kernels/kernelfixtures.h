/*
 * Test fixtures of the image kernels: a brute-force marking oracle that sums every
 * window pixel by pixel (independent of integral images and column sums), matrix
 * builders and printers.
 */
#ifndef KERNELFIXTURES_H
#define KERNELFIXTURES_H

#include "platform/image/jivmarkingplan.h"
#include "platform/core/jivmatrix.h"
#include "platform/image/jivregionproperties.h"
#include <QString>
#include <span>
#include <vector>

namespace KernelFixtures {

// The marks of the rules, window by window, 128-bit sums (small frames only).
template<class T>
JivMatrix<uchar> bruteForceMarks(const JivMatrix<T>& region, const JivMatrix<uchar>& mask,
                                 const JivImage::MarkingPlan& plan);

// An R x C matrix from a string of rows separated by ';' and values by spaces.
template<class T>
JivMatrix<T> matrix(const char* text);

template<class T>
QString toText(const JivMatrix<T>& m);

// (x y w h area) of each component, in order.
QString describe(std::span<const JivImage::ComponentStatistics> components);

} // namespace KernelFixtures

#endif // KERNELFIXTURES_H
