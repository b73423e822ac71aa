/*
 * TarnEdgeRansac: a robust straight line through edge points.
 *
 * The edge detector finds one edge point per scan line, the sheet detector one per scan
 * line near a sheet's front or back; some lie off the true edge. The fit first tries a
 * cheap line through two fixed points (the second and the second-to-last), then the
 * random search of JivRansac, and falls back to the least-squares line through all
 * points. A line is accepted when the fraction of points that fit it (residual strictly
 * below fittingThreshold(), the base's default 2.0 unless set) is strictly above the
 * goodness threshold (0.5 by default, always within 0 to 1); the least-squares line is
 * returned without that test.
 *
 * Points: N x 2 ints, x in column 0 and y in column 1 (the detectors give (row, column)
 * pairs, so x is the row along the material). A model is a 1 x 2 double matrix [b, k]
 * for the line y = b + k x; the residual of a point is its vertical distance. Two points
 * with equal x give an infinite slope (or NaN when they are equal) without an error, a
 * model no point fits. Fewer than two points give an empty model ("no line").
 *
 * Life cycle: made once by each detector and reused; every findBestModel() replaces the
 * points. Thread safety: none; one fitter per operation.
 */
#ifndef TARNEDGERANSAC_H
#define TARNEDGERANSAC_H

#include "core/tarncore_global.h"

#include "platform/image/jivransac.h"

class TARNCORE_EXPORT TarnEdgeRansac : public JivRansac
{
public:
    class TARNCORE_EXPORT Data : public JivRansac::Data
    {
    public:
        ~Data() override;

        JivMatrix<int> points;
        double goodnessThreshold = 0.5;
    };

    TarnEdgeRansac();
    ~TarnEdgeRansac() override;

    // Keeps (shares) the N x 2 matrix as the points.
    void setPoints(const JivMatrix<int>& points);
    int totalSampleCount() const override;
    int minSamples() const override;
    // Stores the threshold limited to 0 to 1 (NaN stores 0).
    void setGoodnessThreshold(double threshold);
    double goodnessThreshold() const;

    // The line through points i and j.
    JivMatrix<double> createLine(int i, int j) const;
    JivMatrix<double> findPossibleModels(const int* indices) override;
    // |k x_i + b - y_i|; NaN for a point that does not exist.
    double fitToModel(int i, const double* model) override;
    bool isGoodEnough(const JivMatrix<double>& model);
    // The fitted line of the points (see above); hides the base's findBestModel().
    JivMatrix<double> findBestModel(const JivMatrix<int>& points);

private:
    Data* data() const { return static_cast<Data*>(d_ptr); }
};

#endif // TARNEDGERANSAC_H
