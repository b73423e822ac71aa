/*
 * JivImage::toRoiMask: an 8-bit ROI mask from a ROI object that is not a rectangle
 * matrix (the packer's "roi" input).
 *
 * An 8-bit matrix is the mask as it is (shared, not copied). Any other matrix becomes a
 * new 8-bit matrix of its size with 255 where its element is not all zero bytes and 0
 * where it is. Anything that is not a matrix throws JivInvalidArgumentException with
 * the size-mismatch message: it has no pixels to be a mask of.
 *
 * Threads: a pure function.
 */
#ifndef JIVROIMASK_H
#define JIVROIMASK_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"

class JivVariant;

namespace JivImage {

JIVIMAGE_EXPORT JivMatrix<uchar> toRoiMask(const JivVariant& roi);

} // namespace JivImage

#endif // JIVROIMASK_H
