/*
 * Jiv::matlabParse: reads a matrix written in Matlab style: "[a b;c d]".
 *
 * Elements are separated by white space, rows by ";". "[]" is the 0 x 0 matrix; rows
 * without elements ("[;;]") give a matrix of that many rows and no columns. White space
 * around the brackets and the elements is ignored. Any malformed text (no "[" or "]" at
 * the ends, an element that is not a number, rows of unequal length) gives the 0 x 0
 * matrix: the text may come from files served over the network, so it never fails.
 */
#ifndef JIVMATLABPARSE_H
#define JIVMATLABPARSE_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivmatrix.h"
#include <QString>

namespace Jiv {

JIVCORE_EXPORT JivMatrix<double> matlabParse(const QString& text);

} // namespace Jiv

#endif // JIVMATLABPARSE_H
