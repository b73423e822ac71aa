/*
 * Jiv::fitPolynomial: weighted least-squares fit of a polynomial y = c0 + c1 x + ...
 *
 * points is N x 2 (x, y per row). weights is empty (equal weights) or holds N
 * non-negative values (N x 1 or 1 x N). The result is the 1 x (order + 1) matrix
 * [c0 c1 ...], so order 1 gives [b, k] of y = k x + b. Fewer than order + 1 points, a
 * negative order, or points that do not determine the polynomial (all x equal for a
 * line) give an empty matrix. points without two columns or weights of another count
 * throw JivInvalidArgumentException with the size-mismatch message.
 *
 * Solved by Householder QR of the weighted Vandermonde matrix (stable for the edge
 * fits' pixel coordinates, unlike the normal equations).
 */
#ifndef JIVPOLYNOMIALFIT_H
#define JIVPOLYNOMIALFIT_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivmatrix.h"

namespace Jiv {

JIVCORE_EXPORT JivMatrix<double> fitPolynomial(int order, const JivMatrix<double>& points,
                                                const JivMatrix<double>& weights);

} // namespace Jiv

#endif // JIVPOLYNOMIALFIT_H
