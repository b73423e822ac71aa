/*
 * JivColor4<T>: a four-channel pixel in the memory order blue, green, red, alpha, the
 * byte order of a 32-bit QImage pixel (QImage::Format_RGB32 / ARGB32) on the
 * little-endian machines we run on. A row of a JivMatrix<JivColor4<uchar>> is
 * columns x 4 bytes.
 *
 * Thread safety: a plain value.
 */
#ifndef JIVCOLOR4_H
#define JIVCOLOR4_H

template<class T>
struct JivColor4
{
    T b{};
    T g{};
    T r{};
    T a{};

    constexpr JivColor4() = default;
    constexpr JivColor4(T red, T green, T blue, T alpha) : b(blue), g(green), r(red), a(alpha) {}

    constexpr T red() const { return r; }
    constexpr T green() const { return g; }
    constexpr T blue() const { return b; }
    constexpr T alpha() const { return a; }

    friend constexpr bool operator==(const JivColor4& x, const JivColor4& y) = default;
    constexpr JivColor4 operator|(const JivColor4& o) const { return JivColor4(T(r | o.r), T(g | o.g), T(b | o.b), T(a | o.a)); }
    constexpr JivColor4 operator&(const JivColor4& o) const { return JivColor4(T(r & o.r), T(g & o.g), T(b & o.b), T(a & o.a)); }
};

static_assert(sizeof(JivColor4<unsigned char>) == 4, "colour pixels are packed");

#endif // JIVCOLOR4_H
