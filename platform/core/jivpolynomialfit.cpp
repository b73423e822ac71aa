#include "platform/core/jivpolynomialfit.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"

#include <cmath>
#include <vector>

namespace Jiv {

JivMatrix<double> fitPolynomial(int order, const JivMatrix<double>& points, const JivMatrix<double>& weights)
{
    if (points.columns() != 2 && !points.isEmpty())
        throw JivInvalidArgumentException(sizeMismatchErrorMessage(), QString());
    const int n = points.rows();
    const bool weighted = !weights.isEmpty();
    if (weighted && qint64(weights.rows()) * weights.columns() != n)
        throw JivInvalidArgumentException(sizeMismatchErrorMessage(), QString());
    if (order < 0 || n < order + 1 || points.columns() != 2)
        return JivMatrix<double>();
    const int m = order + 1;

    // A (n x m, column-major) and b: rows scaled by the square root of their weight.
    std::vector<double> a(std::size_t(n) * std::size_t(m));
    std::vector<double> b(static_cast<std::size_t>(n));
    const auto A = [&a, n](int r, int c) -> double& { return a[std::size_t(c) * std::size_t(n) + std::size_t(r)]; };
    for (int r = 0; r < n; ++r) {
        double w = 1.0;
        if (weighted) {
            const double wr = weights.columns() == 1 ? weights.at(r, 0) : weights.at(0, r);
            if (!(wr >= 0.0))
                throw JivInvalidArgumentException(sizeMismatchErrorMessage(), QString());
            w = std::sqrt(wr);
        }
        const double x = points.at(r, 0);
        double power = 1.0;
        for (int c = 0; c < m; ++c) {
            A(r, c) = w * power;
            power *= x;
        }
        b[std::size_t(r)] = w * points.at(r, 1);
    }

    // Column norms before the reflections: the scale of the rank test below.
    std::vector<double> columnNorm(static_cast<std::size_t>(m));
    for (int c = 0; c < m; ++c)
        for (int r = 0; r < n; ++r)
            columnNorm[std::size_t(c)] = std::hypot(columnNorm[std::size_t(c)], A(r, c));

    // Householder QR, applying each reflection to b as well.
    std::vector<double> diagonal(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
        double norm = 0.0;
        for (int r = k; r < n; ++r)
            norm = std::hypot(norm, A(r, k));
        // What is left of column k beyond the span of the columns before it: (nearly)
        // nothing means the points do not determine the polynomial.
        if (!std::isfinite(norm) || norm <= columnNorm[std::size_t(k)] * 1e-12)
            return JivMatrix<double>();
        if (A(k, k) < 0)
            norm = -norm;
        for (int r = k; r < n; ++r)
            A(r, k) /= norm;
        A(k, k) += 1.0;
        for (int c = k + 1; c < m; ++c) {
            double s = 0.0;
            for (int r = k; r < n; ++r)
                s += A(r, k) * A(r, c);
            s = -s / A(k, k);
            for (int r = k; r < n; ++r)
                A(r, c) += s * A(r, k);
        }
        double s = 0.0;
        for (int r = k; r < n; ++r)
            s += A(r, k) * b[std::size_t(r)];
        s = -s / A(k, k);
        for (int r = k; r < n; ++r)
            b[std::size_t(r)] += s * A(r, k);
        diagonal[std::size_t(k)] = -norm;
    }
    // Back substitution R c = Q^T b (R's upper part in A, its diagonal apart).
    std::vector<double> coefficients(static_cast<std::size_t>(m));
    for (int k = m - 1; k >= 0; --k) {
        double s = b[std::size_t(k)];
        for (int c = k + 1; c < m; ++c)
            s -= A(k, c) * coefficients[std::size_t(c)];
        coefficients[std::size_t(k)] = s / diagonal[std::size_t(k)];
    }
    return JivMatrix<double>::fromData(1, m, coefficients.data());
}

} // namespace Jiv
