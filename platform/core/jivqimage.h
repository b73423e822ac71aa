/*
 * JivQImage<T>: a QImage and a JivMatrix<T> that show the same pixels.
 *
 * JivQImage<uchar>::create(image): an 8-bit grey wrapper of a decoded picture. The
 * matrix shares the picture's own buffer (rows = height, columns = width, stride =
 * bytesPerLine) and holds the picture alive, so it may be kept after the wrapper is
 * deleted. A picture that is not 8-bit grey is converted first (Jiv::convertToGray).
 *
 * JivQImage<JivColor4<uchar>>::create(matrix): a QImage of format RGB32 over a private
 * copy of the matrix's pixels (blue, green, red, fourth byte: a 32-bit pixel's byte
 * order). JivQImage<uchar>::create(matrix) likewise gives a Grayscale8 image.
 *
 * Both return a new object that the caller owns and deletes. The pixel memory is
 * reference counted: QImage copies of the wrapper (and the matrix) stay valid after
 * the wrapper is deleted.
 *
 * Thread safety: like QImage and JivMatrix.
 */
#ifndef JIVQIMAGE_H
#define JIVQIMAGE_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivcolor4.h"
#include "platform/core/jivimageconversion.h"
#include "platform/core/jivmatrix.h"
#include <QImage>
#include <type_traits>

namespace JivQImageDetail {
// A QImage over the elements of an owned, contiguous matrix whose rows are 4-byte
// aligned; the image holds a reference to the pixel block.
JIVCORE_EXPORT QImage imageOver(const JivTypelessMatrix& matrix, int width, QImage::Format format);
} // namespace JivQImageDetail

template<class T>
class JivQImage : public QImage
{
    static_assert(std::is_same_v<T, uchar> || std::is_same_v<T, JivColor4<uchar>>,
                  "JivQImage shows 8-bit grey or 32-bit colour pixels");

public:
    static constexpr QImage::Format pixelFormat = std::is_same_v<T, uchar> ? QImage::Format_Grayscale8 : QImage::Format_RGB32;

    static JivQImage* create(const QImage& picture)
    {
        QImage image = picture;
        if constexpr (std::is_same_v<T, uchar>) {
            Jiv::convertToGray(image);
        } else if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        auto* wrapper = new JivQImage(image);
        wrapper->_matrix = image.isNull() ? JivMatrix<T>() : JivMatrix<T>::wrap(image, image.width());
        return wrapper;
    }

    static JivQImage* create(const JivMatrix<T>& matrix)
    {
        // A private copy whose rows are padded to 4 bytes, as QImage needs them.
        const int width = matrix.columns();
        const int rowBytes = width * int(sizeof(T));
        const int paddedColumns = ((rowBytes + 3) / 4 * 4) / int(sizeof(T));
        JivMatrix<T> copy(matrix.rows(), paddedColumns);
        JivMatrix<T> view = copy.createReference(0, 0, matrix.rows(), width);
        view.copyFrom(matrix);
        view = JivMatrix<T>();
        auto* wrapper = new JivQImage(JivQImageDetail::imageOver(copy, width, pixelFormat));
        wrapper->_matrix = copy.createReference(0, 0, matrix.rows(), width);
        return wrapper;
    }

    // The pixels as a matrix (shared with the image).
    const JivMatrix<T>& matrix() const { return _matrix; }

private:
    explicit JivQImage(const QImage& image) : QImage(image) {}

    JivMatrix<T> _matrix;
};

#endif // JIVQIMAGE_H
