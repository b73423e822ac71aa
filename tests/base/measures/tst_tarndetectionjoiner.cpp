// The detection joiner: which fragments join (gaps at and around the distance, diagonals,
// touching rectangles, chains, row wrap), what a merged defect holds, ageing driven by the
// test clock, the byte limit, the size threshold, frames and the stop.
#include "tests/support/testclock.h"
#include "tests/base/measures/measurestestsupport.h"
#include "base/tarndetectionjoiner.h"
#include "base/tarnneighborgrid.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTimerEvent>

#include <functional>
#include <limits>
#include <memory>

class TestDetectionJoiner : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestClock> _clock;
    std::unique_ptr<BaseTestGraph> _graph;
    TarnDetectionJoiner* _joiner = nullptr;

    // A joiner in a running direct-mode graph, "observation" fed and tapped.
    void startJoiner(bool connectSync = false)
    {
        _joiner = new TarnDetectionJoiner;
        _graph = std::make_unique<BaseTestGraph>(_joiner);
        _graph->feed(QStringLiteral("observation"));
        if (connectSync)
            _graph->feed(QStringLiteral("sync"));
        _graph->tap(QStringLiteral("observation"));
    }
    QList<TarnImageObservation> emitted() const
    {
        QList<TarnImageObservation> out;
        for (const JivVariant& v : _graph->emitted(QStringLiteral("observation")))
            out.append(v.value<TarnImageObservation>());
        return out;
    }
    void send(const TarnImageObservation& fragment) { _graph->send(QStringLiteral("observation"), variantOf(fragment)); }
    void tick()
    {
        QTimerEvent event(_joiner->flushTimerId());
        QCoreApplication::sendEvent(_joiner, &event);
    }

private slots:
    void init() { _clock = std::make_unique<TestClock>(); }
    void cleanup()
    {
        _graph.reset();
        _clock.reset();
    }

    void joinsByGap_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("gapX");
        QTest::addColumn<int>("gapY");
        QTest::addColumn<int>("expected");
        // Pixel gaps between two 10 x 10 ROIs; millimetres = pixels x resolution.
        QTest::newRow("exactly the distance across") << 0.5 << 10.0 << 20 << 0 << 1;
        QTest::newRow("half a millimetre beyond") << 0.5 << 10.0 << 21 << 0 << 2;
        QTest::newRow("exactly the distance along") << 0.5 << 10.0 << 0 << 20 << 1;
        QTest::newRow("diagonal 6 and 8 is 10") << 1.0 << 10.0 << 6 << 8 << 1;
        QTest::newRow("diagonal 6 and 9 is more") << 1.0 << 10.0 << 6 << 9 << 2;
        QTest::newRow("touching, distance 0") << 1.0 << 0.0 << 0 << 0 << 1;
        QTest::newRow("overlapping, distance 0") << 1.0 << 0.0 << -5 << -3 << 1;
        QTest::newRow("one pixel apart, distance 0") << 1.0 << 0.0 << 1 << 0 << 2;
        QTest::newRow("negative distance counts by its size") << 1.0 << -10.0 << 10 << 0 << 1;
    }
    void joinsByGap()
    {
        QFETCH(double, resolution);
        QFETCH(double, distance);
        QFETCH(int, gapX);
        QFETCH(int, gapY);
        QFETCH(int, expected);
        startJoiner();
        _joiner->setDistance(distance);
        _graph->start();
        // The ROIs sit 2 pixels inside 14 x 14 crops: the gap is measured between ROIs.
        TarnImageObservation a = makeFragment(100, 1000, 14, 14, uchar(100), {2, 2, 10, 10});
        TarnImageObservation b = makeFragment(100 + 10 + gapX, 1000 + 10 + gapY, 14, 14, uchar(100), {2, 2, 10, 10});
        a.setXResolution(resolution);
        a.setYResolution(resolution);
        b.setXResolution(resolution);
        b.setYResolution(resolution);
        send(a);
        send(b);
        QVERIFY(emitted().isEmpty());
        _graph->stop();
        QCOMPARE(emitted().size(), expected);
    }

    void chainJoinsTransitively()
    {
        startJoiner();
        _graph->start();
        // A-B and B-C are 8 mm apart, A-C 26 mm: one defect of all three.
        send(makeFragment(0, 0, 10, 10, uchar(1), {0, 0, 10, 10}));
        send(makeFragment(18, 0, 10, 10, uchar(2), {0, 0, 10, 10}));
        send(makeFragment(36, 0, 10, 10, uchar(4), {0, 0, 10, 10}));
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().location(), JivRectangle<int>(0, 0, 46, 10));
    }

    // The worked example: location, composed image, ROI union and mask, identity of A.
    void mergesLikeTheWorkedExample()
    {
        startJoiner();
        _graph->start();
        TarnImageObservation a = makeFragment(100, 1000, 40, 30, uchar(0x0F), {10, 10, 20, 10}, 1);
        a.setIndex(7);
        a.setData(1500, JivVariant(2.5));
        TarnImageObservation b = makeFragment(130, 1020, 40, 30, uchar(0xF0), {5, 8, 25, 12}, 2);
        b.setIndex(8);
        // B older than A: the merged defect still carries A's identity and time.
        b.setTime(a.time().addMSecs(-100));
        send(a);
        send(b);
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 1);
        const TarnImageObservation& merged = out.first();
        QCOMPARE(merged.index(), 7);
        QCOMPARE(merged.time(), a.time());
        QCOMPARE(merged.data(1500).value<double>(), 2.5);
        QCOMPARE(merged.location(), JivRectangle<int>(100, 1000, 70, 50));
        QCOMPARE(merged.image().type(), quint32(JivVariant::UCharMatrix));
        const JivMatrix<uchar> image = merged.image().value<JivMatrix<uchar>>();
        QCOMPARE(image.rows(), 50);
        QCOMPARE(image.columns(), 70);
        QCOMPARE(image.at(0, 0), uchar(0x0F));
        QCOMPARE(image.at(25, 35), uchar(0xFF)); // both members
        QCOMPARE(image.at(49, 69), uchar(0xF0));
        QCOMPARE(image.at(40, 10), uchar(0));    // no member
        QCOMPARE(image.at(5, 60), uchar(0));
        QCOMPARE(merged.roiType(), int(TarnImageObservation::MaskRoi));
        QCOMPARE(merged.roiRectangle(), JivRectangle<int>(10, 10, 50, 30));
        const JivMatrix<uchar> mask = merged.roiMask();
        QCOMPARE(mask.rows(), 30);
        QCOMPARE(mask.columns(), 50);
        QCOMPARE(mask.at(0, 0), uchar(1));   // A's mask at (10, 10)
        QCOMPARE(mask.at(9, 19), uchar(1));
        QCOMPARE(mask.at(18, 25), uchar(2)); // B's mask at (35, 28)
        QCOMPARE(mask.at(29, 49), uchar(2));
        QCOMPARE(mask.at(15, 5), uchar(0));
    }

    void mergedPixelsAndMarks_data()
    {
        QTest::addColumn<bool>("intPixels");
        QTest::addColumn<bool>("withRoi");
        QTest::newRow("8-bit with masks") << false << true;
        QTest::newRow("int with masks") << true << true;
        QTest::newRow("8-bit without ROI") << false << false;
    }
    void mergedPixelsAndMarks()
    {
        QFETCH(bool, intPixels);
        QFETCH(bool, withRoi);
        startJoiner();
        _graph->start();
        // Two overlapping fragments: pixels OR, dark (1) and light (2) marks overlap as 3.
        const JivRectangle<int> roi = withRoi ? JivRectangle<int>(0, 0, 10, 10) : JivRectangle<int>();
        if (intPixels) {
            send(makeFragment<int>(0, 0, 10, 10, 0x00010000, roi, 1));
            send(makeFragment<int>(5, 5, 10, 10, 0x00000001, roi, 2));
        } else {
            send(makeFragment<uchar>(0, 0, 10, 10, uchar(0x0F), roi, 1));
            send(makeFragment<uchar>(5, 5, 10, 10, uchar(0xF0), roi, 2));
        }
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 1);
        const TarnImageObservation& merged = out.first();
        QCOMPARE(merged.location(), JivRectangle<int>(0, 0, 15, 15));
        if (intPixels) {
            QCOMPARE(merged.image().type(), quint32(JivVariant::IntMatrix));
            const JivMatrix<int> image = merged.image().value<JivMatrix<int>>();
            QCOMPARE(image.at(7, 7), 0x00010001);
            QCOMPARE(image.at(0, 14), 0);
        } else {
            const JivMatrix<uchar> image = merged.image().value<JivMatrix<uchar>>();
            QCOMPARE(image.at(7, 7), uchar(0xFF));
            QCOMPARE(image.at(14, 0), uchar(0));
        }
        if (withRoi) {
            QCOMPARE(merged.roiRectangle(), JivRectangle<int>(0, 0, 15, 15));
            QCOMPARE(merged.roiMask().at(7, 7), uchar(3));
            QCOMPARE(merged.roiMask().at(0, 14), uchar(0));
        } else {
            QVERIFY(!merged.hasRoi());
            QCOMPARE(merged.roiType(), int(TarnImageObservation::RectangleRoi));
        }
    }

    // A run whose fragments differ in pixel type is not merged: both leave as they came.
    void mixedPixelTypesStayApart()
    {
        startJoiner();
        _graph->start();
        send(makeFragment<uchar>(0, 0, 10, 10, uchar(7), {0, 0, 10, 10}));
        send(makeFragment<int>(5, 0, 10, 10, 9, {0, 0, 10, 10}));
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0).image().type(), quint32(JivVariant::UCharMatrix));
        QCOMPARE(out.at(1).image().type(), quint32(JivVariant::IntMatrix));
        QCOMPARE(out.at(1).location(), JivRectangle<int>(5, 0, 10, 10));
    }

    // A fragment without ROI in a run with ROIs widens the union to its offset point.
    void fragmentWithoutRoiWidensTheUnion()
    {
        startJoiner();
        _graph->start();
        send(makeFragment(0, 0, 10, 10, uchar(1), {2, 2, 4, 4}));
        send(makeFragment(8, 8, 5, 5, uchar(2)));
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().location(), JivRectangle<int>(0, 0, 13, 13));
        QCOMPARE(out.first().roiRectangle(), JivRectangle<int>(2, 2, 6, 6));
        QCOMPARE(out.first().roiMask().at(0, 0), uchar(1));
        QCOMPARE(out.first().roiMask().at(5, 5), uchar(0));
    }

    void rowWrapFindsTheSmallestRow()
    {
        startJoiner();
        _graph->start();
        // Rows just before and after the wrap of the 32-bit row counter lie 10 rows apart.
        send(makeFragment(50, 3u, 10, 10, uchar(1), {0, 0, 10, 10}));
        send(makeFragment(50, 0xfffffff9u, 10, 10, uchar(2), {0, 0, 10, 10}));
        send(makeFragment(500, 0xfffffff9u, 10, 10, uchar(4), {0, 0, 10, 10}));
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0).x(), 500); // unmarked ones leave first
        QCOMPARE(out.at(1).location(), JivRectangle<int>(50, int(0xfffffff9u), 10, 20));
        QCOMPARE(out.at(1).image().value<JivMatrix<uchar>>().at(13, 0), uchar(1));
    }

    void sizeThresholdBypassesAndCuts()
    {
        startJoiner();
        _joiner->setSizeThreshold(1000);
        _graph->start();
        // 40 x 25 = 1000 pixels: passes at once, never waits.
        send(makeFragment(0, 5000, 40, 25));
        QCOMPARE(emitted().size(), 1);
        // Four adjacent 20 x 20 fragments: A, B and C reach 1200 pixels and close the run;
        // D starts the next one.
        for (int i = 0; i < 4; ++i)
            send(makeFragment(20 * i, 0, 20, 20, uchar(1 << i), {0, 0, 20, 20}));
        QCOMPARE(emitted().size(), 1);
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 3);
        QCOMPARE(out.at(1).location(), JivRectangle<int>(0, 0, 60, 20));
        QCOMPARE(out.at(2).location(), JivRectangle<int>(60, 0, 20, 20));
    }

    // A distance that joins everything: a defect that spans many frames is still one,
    // but two fragments a million rows apart (rows before and after a restart of the
    // counter) would compose an image of ten million pixels; the run is cut before the
    // far one instead, at twice the size threshold.
    void joinedSizeIsBounded_data()
    {
        QTest::addColumn<int>("fragments");
        QTest::addColumn<unsigned int>("rowStep");
        QTest::addColumn<int>("expected");
        QTest::addColumn<JivRectangle<int>>("first");
        // 200 fragments of 10 x 100 back to back: 10 x 20,000, within the threshold.
        QTest::newRow("long scratch") << 200 << 100u << 1 << JivRectangle<int>(0, 0, 10, 20000);
        QTest::newRow("a million rows apart") << 2 << 1000000u << 2 << JivRectangle<int>(0, 0, 10, 100);
        // Rows that wrapped back: the later fragment lies 3,000,000,000 rows before.
        QTest::newRow("counter started again") << 2 << 1294967296u << 2 << JivRectangle<int>(0, 0, 10, 100);
    }

    void joinedSizeIsBounded()
    {
        QFETCH(int, fragments);
        QFETCH(unsigned int, rowStep);
        QFETCH(int, expected);
        QFETCH(JivRectangle<int>, first);
        startJoiner();
        _joiner->setDistance(1e300);
        _graph->start();
        for (int i = 0; i < fragments; ++i)
            send(makeFragment(0, unsigned(i) * rowStep, 10, 100, uchar(1), {0, 0, 10, 100}));
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), expected);
        QCOMPARE(out.at(0).location(), first);
        for (const TarnImageObservation& defect : out)
            QVERIFY(qint64(defect.width()) * defect.length() <= 2 * qint64(_joiner->sizeThreshold()));
    }

    // A run starts its rows from 0: fragments an earlier run left behind leave as they are
    // at the start instead of joining the new rows across the whole distance.
    void restartCutsTheBuffer()
    {
        startJoiner();
        _joiner->setDistance(1e300);
        _joiner->addToBuffer(makeFragment(0, 1000, 10, 10, uchar(1), {0, 0, 10, 10}));
        _graph->start();
        QCOMPARE(_joiner->bufferedCount(), 0);
        QCOMPARE(emitted().size(), 1);
        send(makeFragment(0, 0, 10, 10, uchar(2), {0, 0, 10, 10}));
        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0).location(), JivRectangle<int>(0, 1000, 10, 10));
        QCOMPARE(out.at(1).location(), JivRectangle<int>(0, 0, 10, 10));
    }

    void otherObjectsPassAtOnceInOrder()
    {
        startJoiner();
        _graph->start();
        TarnImageObservation noImage;
        noImage.setLocation(1, 2, 3, 4);
        TarnLocationObservation location(1, 2, 3, 4);
        _graph->send(QStringLiteral("observation"), JivVariant(42));
        send(makeFragment(0, 0, 5, 5));
        _graph->send(QStringLiteral("observation"), JivVariant::fromValue(location, Tarn::LocationObservation));
        send(noImage);
        const QList<JivVariant> out = _graph->emitted(QStringLiteral("observation"));
        QCOMPARE(out.size(), 3);
        QCOMPARE(out.at(0).value<int>(), 42);
        QCOMPARE(out.at(1).type(), quint32(Tarn::LocationObservation));
        QCOMPARE(out.at(2).type(), quint32(Tarn::ImageObservation));
        QCOMPARE(_joiner->bufferedCount(), 1);
    }

    // A buffered fragment keeps copies of its pixels and of its marks, not views of the
    // window and of the detector's marking buffer it was cut from, which it would
    // otherwise keep whole for the delay.
    void bufferedFragmentsHoldOnlyTheirOwnPixels()
    {
        startJoiner();
        _graph->start();
        JivMatrix<uchar> window(300, 400);
        JivMatrix<uchar> marks(300, 400);
        window(12, 22) = 9;
        marks(12, 22) = 1;
        {
            TarnImageObservation fragment;
            fragment.setImage(JivVariant(window.createReference(10, 20, 6, 8)));
            fragment.setLocation(20, 10);
            fragment.setRoi(2, 2, 3, 3);
            fragment.setRoiMask(marks.createReference(12, 22, 3, 3));
            send(fragment);
        }
        QCOMPARE(_joiner->bufferedCount(), 1);
        QVERIFY(!window.isShared());
        QVERIFY(!marks.isShared());

        _graph->stop();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().image().value<JivMatrix<uchar>>().at(2, 2), uchar(9));
        QCOMPARE(out.first().roi(), (JivMatrix<int>(1, 4, {2, 2, 3, 3})));
        QCOMPARE(out.first().roiMask().at(0, 0), uchar(1));
    }

    // Clock-driven flushes come once delay ms have passed since the previous one; a flush
    // releases what is at least delay - 20 ms old.
    void ageing_data()
    {
        QTest::addColumn<int>("sinceFlush");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("released");
        QTest::newRow("no flush before the delay") << 499 << 1000 << false;
        QTest::newRow("flush at the delay, 480 ms old") << 500 << 480 << true;
        QTest::newRow("flush at the delay, 479 ms old") << 500 << 479 << false;
        QTest::newRow("late flush, young defect") << 900 << 100 << false;
    }
    void ageing()
    {
        QFETCH(int, sinceFlush);
        QFETCH(int, age);
        QFETCH(bool, released);
        startJoiner();
        _graph->start();
        TarnImageObservation fragment = makeFragment(0, 0, 5, 5);
        fragment.setTime(Jiv::currentDateTimeUtc().addMSecs(sinceFlush - age));
        send(fragment);
        _clock->advanceMilliseconds(sinceFlush);
        tick();
        QCOMPARE(emitted().size(), released ? 1 : 0);
        QCOMPARE(_joiner->bufferedCount(), released ? 0 : 1);
    }

    // A merged defect that is still young goes back to the buffer and absorbs a fragment
    // that comes later.
    void youngMergeGrowsFurther()
    {
        startJoiner();
        _graph->start();
        _clock->advanceMilliseconds(300);
        send(makeFragment(0, 0, 10, 10, uchar(1), {0, 0, 10, 10}));
        send(makeFragment(12, 0, 10, 10, uchar(2), {0, 0, 10, 10}));
        _clock->advanceMilliseconds(200);
        tick();
        QCOMPARE(emitted().size(), 0);
        QCOMPARE(_joiner->bufferedCount(), 1); // merged, 200 ms old: too young to leave
        send(makeFragment(24, 0, 10, 10, uchar(4), {0, 0, 10, 10}));
        _clock->advanceMilliseconds(499);
        tick();
        QCOMPARE(_joiner->bufferedCount(), 2); // 499 ms since the last flush: none yet
        _clock->advanceMilliseconds(1);
        tick();
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().location(), JivRectangle<int>(0, 0, 34, 10));
        QCOMPARE(out.first().image().value<JivMatrix<uchar>>().at(0, 30), uchar(4));
        QCOMPARE(_joiner->bufferedCount(), 0);
    }

    void byteLimitFlushKeepsYoungDefects()
    {
        startJoiner();
        _joiner->setSizeThreshold(4000000);
        _graph->start();
        // Eleven 1000 x 1000 crops far apart: more than 10,000,000 bytes, all young.
        for (int i = 0; i < 11; ++i)
            send(makeFragment(0, unsigned(i) * 5000, 1000, 1000));
        QVERIFY(_joiner->bufferedBytes() > TarnDetectionJoiner::byteLimit);
        tick(); // no time has passed: only the byte limit drives this flush
        QCOMPARE(emitted().size(), 0);
        QCOMPARE(_joiner->bufferedCount(), 11);
        _clock->advanceMilliseconds(480);
        tick();
        QCOMPARE(emitted().size(), 11);
    }

    // A delay of weeks: young defects stay, but not beyond the hard bound; then the
    // oldest leave until the buffer is back within the byte limit.
    void hardBoundReleasesTheOldest()
    {
        startJoiner();
        _joiner->setSizeThreshold(4000000);
        _joiner->setDelay(std::numeric_limits<int>::max());
        _graph->start();
        for (int i = 0; i < 120; ++i)
            send(makeFragment(0, unsigned(i) * 5000, 1000, 1000, uchar(1)));
        QVERIFY(_joiner->bufferedBytes() > TarnDetectionJoiner::maximumBufferedBytes);
        tick();
        QVERIFY2(_joiner->bufferedBytes() <= TarnDetectionJoiner::byteLimit, qPrintable(QString::number(_joiner->bufferedBytes())));
        const QList<TarnImageObservation> out = emitted();
        QCOMPARE(out.size() + _joiner->bufferedCount(), 120);
        for (int i = 0; i < out.size(); ++i)
            QCOMPARE(out.at(i).y(), unsigned(i) * 5000);
    }

    void pausedJoinerReleasesNothing()
    {
        startJoiner();
        _graph->start();
        send(makeFragment(0, 0, 5, 5));
        _graph->compound()->pause();
        QVERIFY(_graph->compound()->wait(JivOperation::Paused, 5000));
        _clock->advanceMilliseconds(5000);
        tick();
        QCOMPARE(emitted().size(), 0);
        _graph->compound()->execute();
        tick();
        QCOMPARE(emitted().size(), 1);
    }

    // An end of group flushes everything before the group is closed on the output.
    void framesEnclosetheFlush()
    {
        startJoiner();
        BaseTestRecorder* recorder = _graph->record({QStringLiteral("observation")});
        _graph->start();
        JivOutputSocket* feeder = _graph->feeder(QStringLiteral("observation"));
        feeder->startMany();
        send(makeFragment(0, 0, 10, 10, uchar(1), {0, 0, 10, 10}));
        send(makeFragment(5, 0, 10, 10, uchar(2), {0, 0, 10, 10}));
        send(makeFragment(500, 0, 10, 10, uchar(2), {0, 0, 10, 10}));
        QCOMPARE(recorder->events(), QStringList{QStringLiteral("S")});
        feeder->endMany();
        QCOMPARE(recorder->events(), (QStringList{"S", "o", "o", "E"}));
        QCOMPARE(_joiner->bufferedCount(), 0);
    }

    void delaySettings_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("syncConnected");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("buffers");
        QTest::newRow("below a tick") << 5 << false << 20 << true << true;
        QTest::newRow("zero: no buffering") << 0 << false << 0 << true << false;
        QTest::newRow("disabled without sync") << -1 << false << -1 << false << true;
        QTest::newRow("disabled with sync") << -1 << true << -1 << true << true;
    }
    void delaySettings()
    {
        QFETCH(int, delay);
        QFETCH(bool, syncConnected);
        QFETCH(int, stored);
        QFETCH(bool, starts);
        QFETCH(bool, buffers);
        startJoiner(syncConnected);
        QVERIFY(_joiner->setProperty("delay", delay));
        QCOMPARE(_joiner->delay(), stored);
        if (!starts) {
            try {
                _graph->start();
                QFAIL("the start must fail");
            } catch (const JivExecutionException& e) {
                QCOMPARE(e.message(), QStringLiteral("Delay cannot be disabled if the sync input is not connected."));
            }
            return;
        }
        _graph->start();
        // Writable only while stopped.
        QVERIFY(!_joiner->setProperty("delay", 700));
        QCOMPARE(_joiner->delay(), stored);
        send(makeFragment(0, 0, 5, 5));
        QCOMPARE(emitted().size(), buffers ? 0 : 1);
        _clock->advanceMilliseconds(100000);
        tick();
        // A disabled delay never flushes by the clock.
        QCOMPARE(emitted().size(), delay < 0 ? 0 : 1);
        _graph->stop();
        QCOMPARE(emitted().size(), 1);
    }

    // In threaded mode ticks (in this thread) and passes (in the joiner's thread) take
    // turns under the process lock; the stop releases what the ticks left.
    void threadedTicksAndStop()
    {
        JivOperationCompound graph;
        graph.setExecutionMode(JivOperation::Threaded);
        auto* feeder = new BaseTestFeeder;
        feeder->addSocket(new JivOutputSocket(QStringLiteral("out")));
        auto* joiner = new TarnDetectionJoiner;
        auto* recorder = new BaseTestRecorder;
        for (JivOperation* op : {static_cast<JivOperation*>(feeder), static_cast<JivOperation*>(joiner),
                                 static_cast<JivOperation*>(recorder)})
            graph.addOperation(op);
        JivOperation::connectOutput(feeder->outputAt(0), joiner->input(QStringLiteral("observation")));
        joiner->connectOutput(QStringLiteral("observation"), recorder, QStringLiteral("in"));
        graph.execute();
        for (int i = 0; i < 200; ++i) {
            // Pairs of touching fragments, 100 rows apart: 100 defects.
            feeder->outputAt(0)->emitObject(variantOf(makeFragment(0, unsigned(i / 2 * 100 + i % 2 * 10), 10, 10, uchar(1), {0, 0, 10, 10})));
            if (i % 10 == 0) {
                _clock->advanceMilliseconds(250);
                QTimerEvent event(joiner->flushTimerId());
                QCoreApplication::sendEvent(joiner, &event);
            }
        }
        graph.stop();
        QVERIFY(graph.wait(JivOperation::Stopped, 20000));
        QCOMPARE(joiner->bufferedCount(), 0);
        QVERIFY(recorder->objects().size() >= 100 && recorder->objects().size() <= 200);
        int fragments = 0;
        for (const JivVariant& v : recorder->objects())
            fragments += v.value<TarnImageObservation>().length() / 10;
        QCOMPARE(fragments, 200);
    }

    // The grid's answer is the pairwise one: same groups on random layouts.
    void gridMatchesPairwise_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("spread");
        QTest::newRow("sparse") << 300 << 10.0 << 5000.0;
        QTest::newRow("dense") << 300 << 10.0 << 300.0;
        QTest::newRow("distance 0") << 300 << 0.0 << 200.0;
        QTest::newRow("huge distance") << 60 << 1.0e9 << 1000.0;
    }
    void gridMatchesPairwise()
    {
        QFETCH(int, count);
        QFETCH(double, distance);
        QFETCH(double, spread);
        QRandomGenerator random(4711);
        QList<JivRectangle<double>> rectangles;
        for (int i = 0; i < count; ++i)
            rectangles.append({random.bounded(spread), random.bounded(spread), random.bounded(30.0), random.bounded(30.0)});
        // Outliers the grid cannot place: a NaN, a negative width and a huge rectangle.
        rectangles.append({qQNaN(), 10.0, 5.0, 5.0});
        rectangles.append({100.0, 100.0, -20.0, 5.0});
        rectangles.append({-1.0e12, 50.0, 2.0e12, 1.0});
        const double squared = distance * distance;
        auto groupsOf = [](int n, const QList<QPair<int, int>>& pairs) {
            QList<int> group(n);
            for (int i = 0; i < n; ++i)
                group[i] = i;
            std::function<int(int)> find = [&](int i) { return group[i] == i ? i : group[i] = find(group[i]); };
            for (const auto& p : pairs)
                group[find(p.first)] = find(p.second);
            QList<int> roots;
            for (int i = 0; i < n; ++i)
                roots.append(find(i));
            return roots;
        };
        QList<QPair<int, int>> all;
        for (int i = 0; i < rectangles.size(); ++i)
            for (int j = i + 1; j < rectangles.size(); ++j)
                if (TarnNeighborGrid::areNeighbors(rectangles[i], rectangles[j], squared))
                    all.append({i, j});
        const QList<QPair<int, int>> grid = TarnNeighborGrid::neighborPairs(rectangles, squared);
        QVERIFY(grid.size() < rectangles.size());
        for (const auto& p : grid)
            QVERIFY(p.first < p.second && TarnNeighborGrid::areNeighbors(rectangles[p.first], rectangles[p.second], squared));
        const QList<int> expected = groupsOf(int(rectangles.size()), all);
        const QList<int> actual = groupsOf(int(rectangles.size()), grid);
        for (int i = 0; i < rectangles.size(); ++i)
            for (int j = i + 1; j < rectangles.size(); ++j)
                QCOMPARE(actual[i] == actual[j], expected[i] == expected[j]);
    }
};

QTEST_GUILESS_MAIN(TestDetectionJoiner)
#include "tst_tarndetectionjoiner.moc"
