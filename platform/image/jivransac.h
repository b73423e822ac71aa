/*
 * JivRansac: the random sample consensus search, the base of robust model fitters.
 *
 * Concept: a subclass knows its data points and its kind of model; it tells the search
 * how many points there are (totalSampleCount), how many make a model (minSamples),
 * which models a sample of that many point indices gives (findPossibleModels, one model
 * per row of the returned matrix) and how far a point lies from a model (fitToModel).
 * findBestModel() draws samples, builds their models and keeps the model that the most
 * points fit; a point fits when its residual is strictly below fittingThreshold() (a NaN
 * residual never fits). Among models with equally many fitting points the first found
 * is kept. bestModel() then gives it, as a one-row matrix.
 *
 * Fixed defaults: fitting threshold 2.0, 100 iterations (samples drawn per search).
 * Randomness: each search restarts a Mersenne Twister (std::mt19937) from seed(), so a
 * fitter with a given seed and the same points finds the same model every time. A new
 * fitter starts with the generator's default seed (5489), so fits are reproducible from
 * run to run and alike in every fitter; setSeed() chooses another search. Samples are
 * drawn with Floyd's method (distinct indices, a fixed number of draws).
 * With fewer points than minSamples() the search finds nothing and bestModel() is empty.
 *
 * Life cycle: a fitter is made once and reused; each findBestModel() replaces the result
 * of the previous search. Subclasses keep their state in a record derived from
 * JivRansac::Data, which the base owns and deletes.
 *
 * Thread safety: none; a fitter is used by one thread at a time.
 */
#ifndef JIVRANSAC_H
#define JIVRANSAC_H

#include "platform/image/jivimageglobal.h"
#include "platform/core/jivmatrix.h"

class JIVIMAGE_EXPORT JivRansac
{
public:
    static constexpr double defaultFittingThreshold = 2.0;
    static constexpr int defaultIterationCount = 100;

    class JIVIMAGE_EXPORT Data
    {
    public:
        Data();
        virtual ~Data();

        double fittingThreshold = defaultFittingThreshold;
        int iterationCount = defaultIterationCount;
        quint32 seed = 0;
        JivMatrix<double> bestModel;   // one row; empty until a search found a model
        int bestInlierCount = -1;      // fitting points of bestModel; -1 before a search
    };

    JivRansac();
    virtual ~JivRansac();
    JivRansac(const JivRansac&) = delete;
    JivRansac& operator=(const JivRansac&) = delete;

    // The model of the last search; empty when it found none.
    virtual JivMatrix<double> bestModel() const;
    virtual int totalSampleCount() const = 0;
    virtual int minSamples() const = 0;
    // The models through the points whose minSamples() indices are given: one per row.
    virtual JivMatrix<double> findPossibleModels(const int* sampleIndices) = 0;
    // The residual of point index against the model (a row of findPossibleModels).
    virtual double fitToModel(int index, const double* model) = 0;

    // Runs the search; the result is bestModel().
    void findBestModel();
    // The number of points that fit bestModel(); -1 before the first search.
    int bestInlierCount() const;

    double fittingThreshold() const;
    void setFittingThreshold(double threshold);
    int iterationCount() const;
    void setIterationCount(int count);
    quint32 seed() const;
    void setSeed(quint32 seed);

protected:
    // Adopts a subclass's record (derived from Data); the base deletes it.
    explicit JivRansac(Data* data);
    Data* d_ptr;
};

#endif // JIVRANSAC_H
