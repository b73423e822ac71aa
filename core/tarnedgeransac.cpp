/*
 * Fits a straight line to edge points in up to three stages, from cheapest to most general.
 * findBestModel() stores the points first, because createLine(), fitToModel() and isGoodEnough()
 * all read them from the shared Data. Lines from the first two stages must pass isGoodEnough(),
 * which counts the points that fitToModel() places close enough.
 */
#include "core/tarnedgeransac.h"

#include "platform/core/jivpolynomialfit.h"

#include <cmath>
#include <limits>

TarnEdgeRansac::Data::~Data() = default;

// data() casts the base's d_ptr back to Data unchecked, so the object handed over here must be a
// Data.
TarnEdgeRansac::TarnEdgeRansac() : JivRansac(new Data) {}

TarnEdgeRansac::~TarnEdgeRansac() = default;

void TarnEdgeRansac::setPoints(const JivMatrix<int>& points)
{
    data()->points = points;
}

int TarnEdgeRansac::totalSampleCount() const
{
    // A matrix without the two coordinate columns holds no point.
    return data()->points.columns() >= 2 ? data()->points.rows() : 0;
}

int TarnEdgeRansac::minSamples() const
{
    return 2;
}

void TarnEdgeRansac::setGoodnessThreshold(double threshold)
{
    data()->goodnessThreshold = threshold > 1.0 ? 1.0 : (threshold > 0.0 ? threshold : 0.0);
}

double TarnEdgeRansac::goodnessThreshold() const
{
    return data()->goodnessThreshold;
}

JivMatrix<double> TarnEdgeRansac::createLine(int i, int j) const
{
    const int n = totalSampleCount();
    // The NaN model fits no point, so isGoodEnough() refuses it.
    if (i < 0 || j < 0 || i >= n || j >= n) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return JivMatrix<double>(1, 2, {nan, nan});
    }
    const JivMatrix<int>& p = data()->points;
    // Differences in 64 bits: no overflow for any coordinates.
    const double k = double(qint64(p.at(j, 1)) - p.at(i, 1)) / double(qint64(p.at(j, 0)) - p.at(i, 0));
    // For points (1, 3) and (3, 7), k is 4 / 2 = 2 and b is 3 - 2 * 1 = 1.
    const double b = p.at(i, 1) - k * p.at(i, 0);
    return JivMatrix<double>(1, 2, {b, k});
}

JivMatrix<double> TarnEdgeRansac::findPossibleModels(const int* indices)
{
    return createLine(indices[0], indices[1]);
}

double TarnEdgeRansac::fitToModel(int i, const double* model)
{
    if (i < 0 || i >= totalSampleCount())
        return std::numeric_limits<double>::quiet_NaN();
    const JivMatrix<int>& p = data()->points;
    return std::fabs(model[1] * p.at(i, 0) + model[0] - p.at(i, 1));
}

bool TarnEdgeRansac::isGoodEnough(const JivMatrix<double>& model)
{
    if (model.rows() < 1 || model.columns() < 2)
        return false;
    const int n = totalSampleCount();
    int fitting = 0;
    for (int i = 0; i < n; ++i) {
        // A NaN residual compares false and so counts as not fitting.
        if (fitToModel(i, model.constRow(0)) < fittingThreshold())
            ++fitting;
    }
    // No points: 0 / 0 is NaN, never above the threshold.
    return double(fitting) / double(n) > goodnessThreshold();
}

JivMatrix<double> TarnEdgeRansac::findBestModel(const JivMatrix<int>& points)
{
    setPoints(points);
    const int n = totalSampleCount();
    if (n < 2)
        return JivMatrix<double>();

    // Ten points give indices 1 and 8, two give 1 and 0. Three give 1 twice, hence a NaN line that
    // passes on to the random search.
    const JivMatrix<double> quick = createLine(qMin(1, n - 1), qMax(n - 2, 0));
    if (isGoodEnough(quick))
        return quick;

    JivRansac::findBestModel();
    const JivMatrix<double> searched = bestModel();
    if (isGoodEnough(searched))
        return searched;

    JivMatrix<double> all(n, 2, Jiv::Uninitialized);
    for (int i = 0; i < n; ++i) {
        all(i, 0) = points.at(i, 0);
        all(i, 1) = points.at(i, 1);
    }
    return Jiv::fitPolynomial(1, all, JivMatrix<double>());
}
