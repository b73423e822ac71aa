/*
 * JivMatrix<T>: an implicitly shared two-dimensional array of T, the image and value
 * matrix of the whole system.
 *
 * Pixel types in use: uchar, int, float, double, JivColor<uchar>, JivColor4<uchar>,
 * JivColor<ushort>, JivColor<float> (their JivVariant ids: jivvariant.h). Any trivially
 * copyable T works.
 *
 * Concept, sharing, views, sizes and thread rules: see jivtypelessmatrix.h. In short:
 * copies share the elements; a write to a matrix that owns its elements copies them
 * first when anybody else (a copy or a view) shares them; createReference() makes views
 * that write through to the shared elements and keep them alive.
 *
 * Element access:
 *  - at(r, c), operator()(r, c) const, constRow(r): reads, unchecked in release builds
 *    (asserted in debug builds).
 *  - operator()(r, c), row(r), data(): writes; each call makes the matrix writable
 *    first (one branch once it is). For loops over many elements take row(r) once per
 *    row, or data() and stride(), and index the pointer.
 *  - checkedAt(r, c): reads with a bounds check that throws the size-mismatch exception.
 * Like Qt containers, the non-const accessors detach even when used only for reading:
 * read through a const reference (or constRow) when the matrix may be shared.
 */
#ifndef JIVMATRIX_H
#define JIVMATRIX_H

#include "platform/core/jivtypelessmatrix.h"
#include "platform/core/jivcolor.h"
#include "platform/core/jivcolor4.h"
#include <QList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace Jiv {
// Tag of the constructors that leave the elements uninitialised.
struct Uninitialized_t { explicit constexpr Uninitialized_t() = default; };
inline constexpr Uninitialized_t Uninitialized{};
} // namespace Jiv

template<class T>
class JivMatrix : public JivTypelessMatrix
{
    static_assert(std::is_trivially_copyable_v<T>, "matrix elements are copied as bytes");

public:
    using value_type = T;

    JivMatrix() : JivTypelessMatrix(0, 0, int(sizeof(T)), false) {}
    // rows x columns zero elements (N x 1 with N = 0 is an empty matrix of one column).
    JivMatrix(int rows, int columns) : JivTypelessMatrix(rows, columns, int(sizeof(T)), true) {}
    // rows x columns elements left uninitialised (to be overwritten at once).
    JivMatrix(int rows, int columns, Jiv::Uninitialized_t) : JivTypelessMatrix(rows, columns, int(sizeof(T)), false) {}
    // rows x columns elements from values in row order; values must hold rows x columns.
    JivMatrix(int rows, int columns, std::initializer_list<T> values)
        : JivTypelessMatrix(rows, columns, int(sizeof(T)), false)
    {
        assignValues(values.begin(), qint64(values.size()));
    }
    JivMatrix(int rows, int columns, const QList<T>& values)
        : JivTypelessMatrix(rows, columns, int(sizeof(T)), false)
    {
        assignValues(values.constData(), values.size());
    }
    // rows x columns elements copied from values (row order, rows x columns of them).
    static JivMatrix fromData(int rows, int columns, const T* values)
    {
        JivMatrix m(rows, columns, Jiv::Uninitialized);
        m.assignValues(values, qint64(rows) * columns);
        return m;
    }
    // A matrix over image's buffer (stride = bytesPerLine), holding the image alive;
    // columns defaults to bytesPerLine / sizeof(T).
    static JivMatrix wrap(const QImage& image, int columns = -1)
    {
        return JivMatrix(JivTypelessMatrix::wrap(image, int(sizeof(T)), columns));
    }
    // Adopts a type-free matrix whose element size is sizeof(T) (a matrix taken out of
    // a variant of the matching type id); anything else gives an empty matrix.
    static JivMatrix fromTypeless(const JivTypelessMatrix& m)
    {
        if (m.elementSize() != int(sizeof(T)))
            return JivMatrix();
        return JivMatrix(m);
    }

    const T& at(int r, int c) const noexcept
    {
        Q_ASSERT(r >= 0 && r < rows() && c >= 0 && c < columns());
        return reinterpret_cast<const T*>(constBytes() + r * stride())[c];
    }
    const T& operator()(int r, int c) const noexcept { return at(r, c); }
    T& operator()(int r, int c)
    {
        Q_ASSERT(r >= 0 && r < rows() && c >= 0 && c < columns());
        return reinterpret_cast<T*>(rowBytes(r))[c];
    }
    const T& checkedAt(int r, int c) const
    {
        if (r < 0 || r >= rows() || c < 0 || c >= columns())
            throwSizeMismatch();
        return at(r, c);
    }

    const T* constRow(int r) const noexcept { return reinterpret_cast<const T*>(constRowBytes(r)); }
    const T* row(int r) const noexcept { return constRow(r); }
    T* row(int r) { return reinterpret_cast<T*>(rowBytes(r)); }
    const T* constData() const noexcept { return reinterpret_cast<const T*>(constBytes()); }
    const T* data() const noexcept { return constData(); }
    T* data() { return reinterpret_cast<T*>(bytes()); }

    JivMatrix createReference(int r, int c, int h, int w) const
    {
        return JivMatrix(JivTypelessMatrix::createReference(r, c, h, w));
    }

    void fill(const T& value)
    {
        for (int r = 0; r < rows(); ++r)
            std::fill_n(row(r), columns(), value);
    }
    // Block copy and block OR into this matrix (a view, usually); equal sizes only.
    void copyFrom(const JivMatrix& source) { copyBlock(source); }
    void orFrom(const JivMatrix& source) { orBlock(source); }

    void appendRow(const T* values) { appendRowBytes(values, columns()); }
    // One row of values.size() elements (the matrix's width, or any width while the
    // matrix has no columns).
    void appendRow(std::initializer_list<T> values) { appendRowBytes(values.begin(), int(values.size())); }
    void appendRow(const QList<T>& values) { appendRowBytes(values.constData(), int(values.size())); }
    void insertRow(int index, const T* values) { insertRowBytes(index, values, columns()); }
    void insertRow(int index, std::initializer_list<T> values) { insertRowBytes(index, values.begin(), int(values.size())); }
    void insertRow(int index, const QList<T>& values) { insertRowBytes(index, values.constData(), int(values.size())); }

    // The largest element (T's operator<); T() for an empty matrix.
    T maximum() const
    {
        if (isEmpty())
            return T();
        T best = at(0, 0);
        for (int r = 0; r < rows(); ++r) {
            const T* p = constRow(r);
            for (int c = 0; c < columns(); ++c)
                if (best < p[c])
                    best = p[c];
        }
        return best;
    }

    // Element-wise conversion. Floating to integral truncates toward zero; NaN gives 0
    // and values outside U's range are clamped to it (no undefined conversions).
    template<class U>
    JivMatrix<U> convertTo() const
    {
        JivMatrix<U> out(rows(), columns(), Jiv::Uninitialized);
        for (int r = 0; r < rows(); ++r) {
            const T* in = constRow(r);
            U* o = out.row(r);
            for (int c = 0; c < columns(); ++c)
                o[c] = convertElement<U>(in[c]);
        }
        return out;
    }

    bool operator==(const JivMatrix& other) const noexcept { return equals(other); }

private:
    explicit JivMatrix(const JivTypelessMatrix& m) : JivTypelessMatrix(m) {}

    void assignValues(const T* values, qint64 count)
    {
        if (count != qint64(rows()) * columns())
            throwSizeMismatch();
        for (int r = 0; r < rows(); ++r)
            std::copy_n(values + qint64(r) * columns(), columns(), row(r));
    }

    template<class U>
    static U convertElement(const T& v)
    {
        if constexpr (std::is_floating_point_v<T> && std::is_integral_v<U>) {
            if (std::isnan(v))
                return U(0);
            if (v <= T(std::numeric_limits<U>::min()))
                return std::numeric_limits<U>::min();
            if (v >= T(std::numeric_limits<U>::max()))
                return std::numeric_limits<U>::max();
            return U(v);
        } else {
            return U(v);
        }
    }
};

#endif // JIVMATRIX_H
