// The RANSAC base: fixed defaults, the search's choice of model and its determinism.

#include "platform/image/jivransac.h"

#include <QTest>

#include <cmath>
#include <set>

namespace {

// Models are constants: y = c. A sample of one point gives the model of that point's y.
class ConstantFitter : public JivRansac
{
public:
    explicit ConstantFitter(QList<double> values) : _values(std::move(values)) {}

    int totalSampleCount() const override { return int(_values.size()); }
    int minSamples() const override { return _minSamples; }
    JivMatrix<double> findPossibleModels(const int* indices) override
    {
        std::set<int> distinct;
        for (int i = 0; i < _minSamples; ++i) {
            samples << indices[i];
            distinct.insert(indices[i]);
        }
        distinctSamples = distinctSamples && int(distinct.size()) == _minSamples;
        return JivMatrix<double>(1, 1, {_values.at(indices[0])});
    }
    double fitToModel(int index, const double* model) override { return std::fabs(_values.at(index) - model[0]); }

    int _minSamples = 1;
    QList<int> samples;
    bool distinctSamples = true;

private:
    QList<double> _values;
};

} // namespace

class TestJivRansac : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void mostInliersWin();
    void tiesKeepTheFirst();
    void nanResidualsNeverFit();
    void fewerPointsThanASample();
    void samplesAreDistinct();
    void sameSeedSameSearch();
    void newFittersSearchAlike();
};

void TestJivRansac::defaults()
{
    ConstantFitter fitter({1});
    QCOMPARE(fitter.fittingThreshold(), 2.0);
    QCOMPARE(fitter.iterationCount(), 100);
    QVERIFY(fitter.bestModel().isEmpty());
    QCOMPARE(fitter.bestInlierCount(), -1);
}

void TestJivRansac::mostInliersWin()
{
    ConstantFitter fitter({10, 10.5, 11, 50, 90, 10.2, 300});
    fitter.setSeed(1);
    fitter.findBestModel();
    QCOMPARE(fitter.bestInlierCount(), 4);
    QVERIFY(fitter.bestModel().at(0, 0) < 12);
    QCOMPARE(fitter.samples.size(), 100);
}

void TestJivRansac::tiesKeepTheFirst()
{
    // Two clusters of equal size: the model first drawn from either cluster stays.
    ConstantFitter fitter({0, 0, 100, 100});
    fitter.setSeed(8);
    fitter.findBestModel();
    const double expected = fitter.samples.first() < 2 ? 0.0 : 100.0;
    QCOMPARE(fitter.bestModel().at(0, 0), expected);
}

void TestJivRansac::nanResidualsNeverFit()
{
    ConstantFitter fitter({std::nan(""), std::nan("")});
    fitter.setSeed(2);
    fitter.findBestModel();
    QCOMPARE(fitter.bestInlierCount(), 0);
}

void TestJivRansac::fewerPointsThanASample()
{
    ConstantFitter fitter({5});
    fitter._minSamples = 2;
    fitter.findBestModel();
    QVERIFY(fitter.bestModel().isEmpty());
    QVERIFY(fitter.samples.isEmpty());
    ConstantFitter none({});
    none.findBestModel();
    QVERIFY(none.bestModel().isEmpty());
}

void TestJivRansac::samplesAreDistinct()
{
    ConstantFitter fitter({1, 2, 3});
    fitter._minSamples = 3; // all of them, every time
    fitter.setIterationCount(50);
    fitter.findBestModel();
    QVERIFY(fitter.distinctSamples);
    QCOMPARE(fitter.samples.size(), 150);
}

void TestJivRansac::sameSeedSameSearch()
{
    auto run = [](quint32 seed, bool twice = false) {
        ConstantFitter fitter({1, 2, 3, 4, 5, 6, 7, 8, 9});
        fitter._minSamples = 2;
        fitter.setSeed(seed);
        fitter.findBestModel();
        if (twice) { // every search restarts from the seed
            fitter.samples.clear();
            fitter.findBestModel();
        }
        return fitter.samples;
    };
    QCOMPARE(run(42), run(42));
    QCOMPARE(run(42, true), run(42));
    QVERIFY(run(42) != run(43));
}

// A fit must not depend on when its fitter was made: the edges of a recorded run are
// found again by a later one, and passes with fitters of their own find the same lines.
void TestJivRansac::newFittersSearchAlike()
{
    auto search = [] {
        ConstantFitter fitter({1, 2, 3, 4, 5, 6, 7, 8, 9});
        fitter._minSamples = 2;
        fitter.findBestModel();
        return fitter.samples;
    };
    const QList<int> first = search();
    QTest::qWait(5); // a clock seed would have moved on
    QCOMPARE(search(), first);
    ConstantFitter fitter({1});
    QCOMPARE(fitter.seed(), quint32(5489));
}

QTEST_GUILESS_MAIN(TestJivRansac)
#include "tst_jivransac.moc"
