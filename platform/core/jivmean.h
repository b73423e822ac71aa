/*
 * Jiv::Mean<S, C>: a running sum of type S and a count of type C, for means taken over
 * many samples (a shade measure's background, for example). Pick S wide enough for the
 * sum: Mean<qint64, int> where 32-bit sums could overflow.
 *
 * Thread safety: a plain value.
 */
#ifndef JIVMEAN_H
#define JIVMEAN_H

namespace Jiv {

template<class S, class C>
struct Mean
{
    S sum{};
    C count{};

    constexpr Mean() = default;
    constexpr Mean(S s, C c) : sum(s), count(c) {}

    constexpr void add(S value)
    {
        sum += value;
        ++count;
    }
    constexpr Mean& operator+=(const Mean& other)
    {
        sum += other.sum;
        count += other.count;
        return *this;
    }
    // sum / count in double; 0 when nothing was counted.
    constexpr double mean() const { return count ? double(sum) / double(count) : 0.0; }
    constexpr void clear()
    {
        sum = S();
        count = C();
    }
};

} // namespace Jiv

#endif // JIVMEAN_H
