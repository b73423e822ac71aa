/*
 * Runs the defect finder on one noise frame twice, as a single band without a runner and then with
 * a four-thread runner, and requires equal marks and equal components. The single-band result
 * serves as the reference, and each data row selects a different kind of window.
 */
#include "platform/image/jivbandrunner.h"
#include "platform/image/jivdefectfinder.h"
#include "tests/platform/image/kernels/kernelfixtures.h"
#include "bench/image/syntheticframes.h"
#include <QTest>

using namespace JivImage;
using KernelFixtures::toText;

// Bands on a runner's threads give the marks and components of one band.
class TestJivBandedFinder : public QObject
{
    Q_OBJECT

private slots:
    void runnerThreadsGiveTheSameResult_data();
    void runnerThreadsGiveTheSameResult();
};

void TestJivBandedFinder::runnerThreadsGiveTheSameResult_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("strip (shared partial sums)") << QSize(5, -1);
    QTest::newRow("square (halo rows)") << QSize(9, 9);
    QTest::newRow("fixed levels") << QSize(0, 0);
}

void TestJivBandedFinder::runnerThreadsGiveTheSameResult()
{
    QFETCH(QSize, window);
    const JivMatrix<uchar> frame = SyntheticFrames::noiseFrame(80, 64, 5);
    // The thresholds change meaning with the mode: without a window they are fractions of the full
    // level range, with one they are factors of the local mean.
    const MarkingPlan plan = window.width() == 0 ? planMarking(window, 0.15, 0.85, 80, 64)
                                                 : planMarking(window, 0.3, 1.7, 80, 64);
    Workspace single;
    findComponents(frame, JivMatrix<uchar>(), plan, single, nullptr, 1);
    BandRunner runner(4);
    Workspace banded;
    // Runner and workspace are reused over three rounds, so state left from an earlier round would
    // show up as a difference.
    for (int round = 0; round < 3; ++round) {
        findComponents(frame, JivMatrix<uchar>(), plan, banded, &runner);
        QCOMPARE(toText(banded.marks()), toText(single.marks()));
        // The text keeps the component order, so boxes, areas and labelling order must all match,
        // not just the set of components.
        QCOMPARE(KernelFixtures::describe(banded.components()), KernelFixtures::describe(single.components()));
    }
}

QTEST_APPLESS_MAIN(TestJivBandedFinder)
#include "tst_jivbandedfinder.moc"
