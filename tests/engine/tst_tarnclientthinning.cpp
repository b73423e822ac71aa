// What the engine lets through to its clients: frame images at most once per interval,
// side edges at most once per second, defect images stripped (never dropped) while the
// average rate of the window exceeds the bandwidth, everything else unchanged, and the
// last product id taken from every observation before any thinning. Time comes from a
// test clock, so every boundary is exact.
#include "platform/core/jivmatrix.h"
#include "tests/support/testclock.h"
#include "engine/tarnclientthinning.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TarnImageObservation makeDefect(int rows, int columns, Tarn::ProductId product = 7)
{
    TarnImageObservation defect(JivVariant(JivMatrix<uchar>(rows, columns)), 3, 40);
    defect.setProductId(product);
    defect.setIndex(5);
    defect.setData(Tarn::StorageLevelRole, JivVariant(2));
    return defect;
}

JivVariant variant(const TarnImageObservation& defect)
{
    return JivVariant::fromValue(defect, Tarn::ImageObservation);
}

JivVariant sideEdge(Tarn::ProductId product = Tarn::invalidProductId)
{
    TarnSideEdgeObservation edge;
    edge.setLeft(10);
    edge.setRight(90);
    edge.setProductId(product);
    return JivVariant::fromValue(edge, Tarn::SideEdgeObservation);
}

bool hasImage(const JivVariant& value)
{
    return value.value<TarnImageObservation>().image().type() != JivVariant().type();
}

} // namespace

class TestTarnClientThinning : public QObject
{
    Q_OBJECT

private slots:
    void imagesAtMostOncePerInterval_data();
    void imagesAtMostOncePerInterval();
    void otherValuesOnTheImageProbeDoNotCount();
    void sideEdgesAtMostOncePerSecond_data();
    void sideEdgesAtMostOncePerSecond();
    void defectsKeepTheirImageInTheFirstSecond();
    void defectsLoseOnlyTheirImageAboveTheBandwidth();
    void zeroBandwidthStripsOnceBytesReachTheSeconds_data();
    void zeroBandwidthStripsOnceBytesReachTheSeconds();
    void windowRestartsAfterFiveWholeSeconds();
    void otherKindsPassUnchanged_data();
    void otherKindsPassUnchanged();
    void lastProductIdFollowsEveryObservation();
    void concurrentUse();
};

void TestTarnClientThinning::imagesAtMostOncePerInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<bool>>("passed");

    // The first image after construction is judged against the construction time.
    QTest::newRow("1000 ms, images 999 ms apart") << 1000 << 999 << QList<bool>{false, true, false, true};
    QTest::newRow("1000 ms, images 1000 ms apart") << 1000 << 1000 << QList<bool>{true, true, true, true};
    QTest::newRow("interval 0 sends every image") << 0 << 0 << QList<bool>{true, true, true, true};
    QTest::newRow("negative interval sends every image") << -5 << 0 << QList<bool>{true, true, true};
}

void TestTarnClientThinning::imagesAtMostOncePerInterval()
{
    QFETCH(int, interval);
    QFETCH(int, step);
    QFETCH(QList<bool>, passed);

    TestClock clock;
    TarnClientThinning thinning;
    const JivVariant frame = variant(makeDefect(8, 8));
    QList<bool> result;
    for (int i = 0; i < passed.size(); ++i) {
        clock.advanceMilliseconds(step);
        result.append(thinning.passImage(frame, interval));
    }
    QCOMPARE(result, passed);
}

void TestTarnClientThinning::otherValuesOnTheImageProbeDoNotCount()
{
    TestClock clock;
    TarnClientThinning thinning;
    clock.advanceMilliseconds(1000);
    QVERIFY(!thinning.passImage(sideEdge(), 1000));
    QVERIFY(!thinning.passImage(JivVariant(5), 1000));
    // Neither restarted the interval.
    QVERIFY(thinning.passImage(variant(makeDefect(4, 4)), 1000));
    QVERIFY(!thinning.passImage(variant(makeDefect(4, 4)), 1000));
}

void TestTarnClientThinning::sideEdgesAtMostOncePerSecond_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("secondPasses");
    QTest::newRow("999 ms apart") << 999 << false;
    QTest::newRow("1000 ms apart") << 1000 << true;
    QTest::newRow("3000 ms apart") << 3000 << true;
}

void TestTarnClientThinning::sideEdgesAtMostOncePerSecond()
{
    QFETCH(int, gap);
    QFETCH(bool, secondPasses);

    TestClock clock;
    TarnClientThinning thinning;
    clock.advanceMilliseconds(1000);
    const std::optional<JivVariant> first = thinning.thin(sideEdge(), 0);
    QVERIFY(first.has_value());
    QCOMPARE(first->type(), quint32(Tarn::SideEdgeObservation));
    clock.advanceMilliseconds(gap);
    QCOMPARE(thinning.thin(sideEdge(), 0).has_value(), secondPasses);
}

void TestTarnClientThinning::defectsKeepTheirImageInTheFirstSecond()
{
    TestClock clock;
    TarnClientThinning thinning;
    // Far beyond any bandwidth, but within the first whole second of the window.
    for (int i = 0; i < 5; ++i) {
        clock.advanceMilliseconds(199);
        const std::optional<JivVariant> sent = thinning.thin(variant(makeDefect(1000, 1000)), 0);
        QVERIFY(sent.has_value());
        QVERIFY(hasImage(*sent));
    }
}

void TestTarnClientThinning::defectsLoseOnlyTheirImageAboveTheBandwidth()
{
    TestClock clock;
    TarnClientThinning thinning;
    const TarnImageObservation big = makeDefect(100, 100);
    const uint bytes = uint(big.bytesReserved());
    QVERIFY(bytes > 10000);

    thinning.thin(variant(big), bytes);
    thinning.thin(variant(big), bytes);
    clock.advanceMilliseconds(1000);
    // 2 x bytes in 1 whole second > bandwidth bytes: stripped.
    const std::optional<JivVariant> sent = thinning.thin(variant(big), bytes);
    QVERIFY(sent.has_value());
    QCOMPARE(sent->type(), quint32(Tarn::ImageObservation));
    QVERIFY(!hasImage(*sent));
    const TarnImageObservation stripped = sent->value<TarnImageObservation>();
    QCOMPARE(stripped.productId(), big.productId());
    QCOMPARE(stripped.index(), big.index());
    QCOMPARE(stripped.x(), big.x());
    QCOMPARE(stripped.y(), big.y());
    QCOMPARE(stripped.data(Tarn::StorageLevelRole).value<int>(), 2);
    QVERIFY(stripped.bytesReserved() < big.bytesReserved());
    // The defect the graph holds keeps its picture.
    QVERIFY(big.image().value<JivMatrix<uchar>>().rows() == 100);

    // At 2 whole seconds the average is exactly the bandwidth plus the stripped copy's
    // bytes; with a bandwidth of twice the bytes it is below again.
    clock.advanceMilliseconds(1000);
    const std::optional<JivVariant> later = thinning.thin(variant(big), 2 * bytes);
    QVERIFY(hasImage(*later));
}

void TestTarnClientThinning::zeroBandwidthStripsOnceBytesReachTheSeconds_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<bool>("stripped");
    // One 1 x 1 defect was counted before; bytes / seconds > 0 needs bytes >= seconds.
    QTest::newRow("999 ms: first second") << 999 << false;
    QTest::newRow("1000 ms") << 1000 << true;
    QTest::newRow("4999 ms") << 4999 << true;
}

void TestTarnClientThinning::zeroBandwidthStripsOnceBytesReachTheSeconds()
{
    QFETCH(int, elapsed);
    QFETCH(bool, stripped);

    TestClock clock;
    TarnClientThinning thinning;
    const TarnImageObservation tiny = makeDefect(1, 1);
    QVERIFY(tiny.bytesReserved() >= 5);
    thinning.thin(variant(tiny), 0);
    clock.advanceMilliseconds(elapsed);
    QCOMPARE(!hasImage(*thinning.thin(variant(tiny), 0)), stripped);
}

void TestTarnClientThinning::windowRestartsAfterFiveWholeSeconds()
{
    TestClock clock;
    TarnClientThinning thinning;
    const TarnImageObservation big = makeDefect(100, 100);
    const uint bandwidth = uint(big.bytesReserved());
    for (int i = 0; i < 20; ++i)
        thinning.thin(variant(big), bandwidth);

    // 5 whole seconds: still the old window, stripped, and not restarted.
    clock.advanceMilliseconds(5999);
    QVERIFY(!hasImage(*thinning.thin(variant(big), bandwidth)));
    // 6 whole seconds: judged against the old window (stripped), then the window restarts.
    clock.advanceMilliseconds(1);
    QVERIFY(!hasImage(*thinning.thin(variant(big), bandwidth)));
    // A fresh window: its first second keeps every image.
    clock.advanceMilliseconds(500);
    QVERIFY(hasImage(*thinning.thin(variant(big), bandwidth)));
    QVERIFY(hasImage(*thinning.thin(variant(big), bandwidth)));
}

void TestTarnClientThinning::otherKindsPassUnchanged_data()
{
    QTest::addColumn<JivVariant>("value");
    TarnProductObservation product(1700000000000LL);
    QTest::newRow("product") << JivVariant::fromValue(product, Tarn::ProductObservation);
    TarnEndEdgeObservation end;
    end.setEdgeType(TarnEndEdgeObservation::EdgeType(2));
    QTest::newRow("end edge") << JivVariant::fromValue(end, Tarn::EndEdgeObservation);
    QTest::newRow("int") << JivVariant(42);
    QTest::newRow("invalid") << JivVariant();
}

void TestTarnClientThinning::otherKindsPassUnchanged()
{
    QFETCH(JivVariant, value);
    TestClock clock;
    TarnClientThinning thinning;
    for (int i = 0; i < 3; ++i) {
        const std::optional<JivVariant> sent = thinning.thin(value, 0);
        QVERIFY(sent.has_value());
        QCOMPARE(sent->type(), value.type());
    }
}

void TestTarnClientThinning::lastProductIdFollowsEveryObservation()
{
    TestClock clock;
    TarnClientThinning thinning;
    QCOMPARE(thinning.lastProductId(), Tarn::invalidProductId);
    clock.advanceMilliseconds(1000);
    thinning.thin(sideEdge(11), 0);
    QCOMPARE(thinning.lastProductId(), Tarn::ProductId(11));
    // Dropped (too soon), yet it still counts.
    QVERIFY(!thinning.thin(sideEdge(12), 0).has_value());
    QCOMPARE(thinning.lastProductId(), Tarn::ProductId(12));
    thinning.thin(variant(makeDefect(2, 2, 13)), 0);
    QCOMPARE(thinning.lastProductId(), Tarn::ProductId(13));
    // No observation: unchanged.
    thinning.thin(JivVariant(99), 0);
    QCOMPARE(thinning.lastProductId(), Tarn::ProductId(13));
}

void TestTarnClientThinning::concurrentUse()
{
    // The processing thread, the engine's thread (sheet-mode probes) and a caller of
    // setProductCode use one object at once.
    TarnClientThinning thinning;
    std::atomic<bool> go{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            for (int i = 0; i < 2000; ++i) {
                if (thinning.thin(t == 0 ? sideEdge(i) : variant(makeDefect(2, 2, i)), 100))
                    ++sent;
                thinning.passImage(variant(makeDefect(1, 1)), 0);
            }
        });
    }
    threads.emplace_back([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < 4000; ++i)
            QVERIFY(thinning.lastProductId() >= Tarn::invalidProductId);
    });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Every defect is sent (images are stripped, never dropped); side edges are thinned.
    QVERIFY(sent.load() >= 4000);
    QVERIFY(sent.load() < 6000);
}

QTEST_GUILESS_MAIN(TestTarnClientThinning)
#include "tst_tarnclientthinning.moc"
