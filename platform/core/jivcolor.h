/*
 * JivColor<T>: a three-channel pixel (blue, green, red in memory order), packed, so a
 * row of a JivMatrix<JivColor<T>> is columns x 3 x sizeof(T) bytes (3, 6 or 12 bytes a
 * pixel for uchar, ushort and float).
 *
 * Thread safety: a plain value.
 */
#ifndef JIVCOLOR_H
#define JIVCOLOR_H

template<class T>
struct JivColor
{
    T b{};
    T g{};
    T r{};

    constexpr JivColor() = default;
    constexpr JivColor(T red, T green, T blue) : b(blue), g(green), r(red) {}

    constexpr T red() const { return r; }
    constexpr T green() const { return g; }
    constexpr T blue() const { return b; }

    friend constexpr bool operator==(const JivColor& x, const JivColor& y) = default;
    // Channel-wise OR and AND, for integer channels (mark and mask images).
    constexpr JivColor operator|(const JivColor& o) const { return JivColor(T(r | o.r), T(g | o.g), T(b | o.b)); }
    constexpr JivColor operator&(const JivColor& o) const { return JivColor(T(r & o.r), T(g & o.g), T(b & o.b)); }
};

static_assert(sizeof(JivColor<unsigned char>) == 3, "colour pixels are packed");
static_assert(sizeof(JivColor<unsigned short>) == 6, "colour pixels are packed");
static_assert(sizeof(JivColor<float>) == 12, "colour pixels are packed");

#endif // JIVCOLOR_H
