/*
 * Builds the summed counts of a mask's odd-valued pixels, and holds the out-of-line throw shared
 * by the header's templates.
 */
#include "platform/image/jivintegralimage.h"
#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"

namespace JivImage {

void Detail::throwSizeMismatch()
{
    throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());
}

JivMatrix<quint32> maskCountIntegral(const JivMatrix<uchar>& mask)
{
    // Row 0 and column 0 rely on this zero fill, since fillIntegral() skips them.
    JivMatrix<quint32> counts(mask.rows() + 1, mask.columns() + 1);
    Detail::fillIntegral<uchar>(mask.rows(), mask.columns(), counts,
                                [&mask](int r, int c) { return quint32(mask.constRow(r)[c] & 1u); });
    return counts;
}

} // namespace JivImage
