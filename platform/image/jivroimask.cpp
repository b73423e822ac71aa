/*
 * Turns a matrix of any element type into a byte mask by testing the raw bytes of each element.
 */
#include "platform/image/jivroimask.h"
#include "platform/image/jivintegralimage.h"
#include "platform/core/jivvariant.h"
#include <algorithm>

namespace JivImage {

JivMatrix<uchar> toRoiMask(const JivVariant& roi)
{
    // The values are not normalised to 0 and 255 here.
    if (roi.type() == JivVariant::UCharMatrix)
        return roi.value<JivMatrix<uchar>>();
    const JivTypelessMatrix* m = roi.typelessMatrix();
    if (!m)
        Detail::throwSizeMismatch();
    JivMatrix<uchar> mask(m->rows(), m->columns(), Jiv::Uninitialized);
    const int size = m->elementSize();
    for (int r = 0; r < m->rows(); ++r) {
        const uchar* in = m->constRowBytes(r);
        uchar* out = mask.row(r);
        for (int c = 0; c < m->columns(); ++c) {
            const uchar* e = in + qint64(c) * size;
            // Bytes are tested, not the number: a floating-point -0.0 has its sign bit set and so
            // gives 255.
            out[c] = std::any_of(e, e + size, [](uchar b) { return b != 0; }) ? 255 : 0;
        }
    }
    return mask;
}

} // namespace JivImage
