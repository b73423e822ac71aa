#include "platform/image/jivransac.h"

#include <random>
#include <vector>

// The generator's own default seed: every fitter searches alike, so a fit depends on its
// points only (the same frames give the same edges in every run and in every thread).
JivRansac::Data::Data() : seed(std::mt19937::default_seed) {}

JivRansac::Data::~Data() = default;

JivRansac::JivRansac() : d_ptr(new Data) {}

JivRansac::JivRansac(Data* data) : d_ptr(data ? data : new Data) {}

JivRansac::~JivRansac()
{
    delete d_ptr;
}

JivMatrix<double> JivRansac::bestModel() const
{
    return d_ptr->bestModel;
}

int JivRansac::bestInlierCount() const
{
    return d_ptr->bestInlierCount;
}

double JivRansac::fittingThreshold() const
{
    return d_ptr->fittingThreshold;
}

void JivRansac::setFittingThreshold(double threshold)
{
    d_ptr->fittingThreshold = threshold;
}

int JivRansac::iterationCount() const
{
    return d_ptr->iterationCount;
}

void JivRansac::setIterationCount(int count)
{
    d_ptr->iterationCount = qMax(0, count);
}

quint32 JivRansac::seed() const
{
    return d_ptr->seed;
}

void JivRansac::setSeed(quint32 seed)
{
    d_ptr->seed = seed;
}

void JivRansac::findBestModel()
{
    Data* d = d_ptr;
    d->bestModel = JivMatrix<double>();
    d->bestInlierCount = -1;

    const int n = totalSampleCount();
    const int k = minSamples();
    if (k <= 0 || n < k)
        return;

    std::mt19937 generator(d->seed);
    // An index in 0 .. bound with a fixed recipe (the standard distributions differ
    // between library versions, which would change results for one seed).
    auto draw = [&generator](int bound) { return int(generator() % quint32(bound + 1)); };

    std::vector<int> sample(static_cast<size_t>(k));
    for (int iteration = 0; iteration < d->iterationCount; ++iteration) {
        // Floyd: k distinct indices out of n with exactly k draws.
        int taken = 0;
        for (int j = n - k; j < n; ++j) {
            const int t = draw(j);
            bool seen = false;
            for (int i = 0; i < taken; ++i)
                seen = seen || sample[size_t(i)] == t;
            sample[size_t(taken++)] = seen ? j : t;
        }

        const JivMatrix<double> models = findPossibleModels(sample.data());
        for (int m = 0; m < models.rows(); ++m) {
            const double* model = models.constRow(m);
            int inliers = 0;
            for (int i = 0; i < n; ++i) {
                if (fitToModel(i, model) < d->fittingThreshold)
                    ++inliers;
            }
            if (inliers > d->bestInlierCount) {
                d->bestInlierCount = inliers;
                d->bestModel = JivMatrix<double>::fromData(1, models.columns(), model);
            }
        }
    }
}
