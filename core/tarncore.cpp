/*
 * Turns a matrix of four-byte pixels into a Qt image, by copying rows or through JivQImage.
 */
#include "core/tarncore.h"

#include "platform/core/jivqimage.h"

#include <cstring>

namespace TarnCore {

template<>
QImage toQImage<QImage>(const JivMatrix<JivColor4<uchar>>& matrix)
{
    QImage image(matrix.columns(), matrix.rows(), QImage::Format_RGB32);
    // An empty matrix or a failed allocation gives a null image, without rows to fill.
    if (image.isNull())
        return image;
    const size_t rowBytes = size_t(matrix.columns()) * sizeof(JivColor4<uchar>);
    for (int row = 0; row < matrix.rows(); ++row)
        std::memcpy(image.scanLine(row), matrix.constRow(row), rowBytes);
    return image;
}

template<>
QImage* toQImage<QImage*>(const JivMatrix<JivColor4<uchar>>& matrix)
{
    return JivQImage<JivColor4<uchar>>::create(matrix);
}

} // namespace TarnCore
