/*
 * JivRectangle<T>: an axis-aligned rectangle given by its left (x), top (y), width and
 * height. JivRectangle<int> holds pixel rectangles, JivRectangle<double> millimetres.
 * The right and bottom edges are exclusive: right() = x + width.
 *
 * Thread safety: a plain value.
 */
#ifndef JIVRECTANGLE_H
#define JIVRECTANGLE_H

template<class T>
struct JivRectangle
{
    T x{};
    T y{};
    T width{};
    T height{};

    constexpr JivRectangle() = default;
    constexpr JivRectangle(T left, T top, T w, T h) : x(left), y(top), width(w), height(h) {}

    constexpr T left() const { return x; }
    constexpr T top() const { return y; }
    constexpr T right() const { return x + width; }
    constexpr T bottom() const { return y + height; }
    constexpr bool isEmpty() const { return !(width > T(0)) || !(height > T(0)); }

    friend constexpr bool operator==(const JivRectangle& a, const JivRectangle& b) = default;
};

#endif // JIVRECTANGLE_H
