// The product classifier: per product it passes the observations on, accumulates the
// product's measures and emits one classified product observation at the end.
#include "platform/core/jivclock.h"
#include "tests/support/testclock.h"
#include "tests/base/basetestgraph.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnproductclassifier.h"
#include "core/tarnproductid.h"
#include "core/classification/tarnrangetest.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <cmath>
#include <limits>

namespace {
// Milliseconds since the epoch. Tests that run several products use productId + 1, productId + 2
// and so on, so the ids differ while the start times lie only a millisecond apart.
const Tarn::ProductId productId = 1577836800000; // 2020-01-01 00:00:00 UTC

// Packs one side edge as the variant the classifier receives on "observation". A position of -1
// stands for an edge that was not found. With the default resolution one pixel is one millimetre,
// so edges at 100 and 1100 mean a width of 1000 mm. The margins are fixed at 3 and 4 pixels, which
// rows that check them have to multiply by xResolution.
JivVariant sideEdge(unsigned y, int left, int right, int imageWidth = 1200, double xResolution = 1.0)
{
    TarnSideEdgeObservation edge;
    edge.setY(y);
    edge.setXResolution(xResolution);
    edge.setLeft(left);
    edge.setRight(right);
    edge.setImageWidth(imageWidth);
    edge.setLeftSafetyMargin(3);
    edge.setRightSafetyMargin(4);
    return JivVariant::fromValue(edge, Tarn::SideEdgeObservation);
}

// Without a time the edge carries an invalid QDateTime, so the end time of the product has to come
// from the clock; endTimes() checks both cases.
JivVariant endEdge(unsigned y, TarnEndEdgeObservation::EdgeType type, const QDateTime& time = QDateTime())
{
    TarnEndEdgeObservation edge(type, y);
    edge.setTime(time);
    return JivVariant::fromValue(edge, Tarn::EndEdgeObservation);
}

// An invalid classification leaves the role unset instead of storing an empty value, because an
// image observation without a classification and one with an empty class list are counted
// differently.
JivVariant defect(const JivVariant& classification)
{
    TarnImageObservation observation;
    if (classification.isValid())
        observation.setData(Tarn::ClassificationRole, classification);
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

// Builds a matrix with one column and one row per class id, in the order given. An empty list
// gives a matrix with no rows, which still is a classification: such a defect counts under -1.
JivVariant classes(const QList<int>& ids)
{
    JivMatrix<int> m(int(ids.size()), 1);
    for (int i = 0; i < ids.size(); ++i)
        m(i, 0) = ids[i];
    return JivVariant(m);
}

// Measures are stored as int or as double, so the stored type decides how the value is read. That
// lets one table with a double column check counts and lengths alike.
double number(const TarnDataMap& map, int role)
{
    const JivVariant v = map.data(role);
    return v.type() == JivVariant::Int ? v.value<int>() : v.value<double>();
}

// The timers of an object registered with the current thread's event dispatcher.
QList<QAbstractEventDispatcher::TimerInfo> timers(QObject* object)
{
    // The dispatcher is that of the calling thread, so timers that live in another thread do not
    // show up here. The threaded test relies on this to prove where the timer is registered.
    return QAbstractEventDispatcher::instance()->registeredTimers(object);
}

// NaN never equals itself, so a pair of NaNs needs its own test. If only one side is NaN, the
// difference is NaN too and the comparison with 1e-9 is false, as it should be for a missing
// measure.
bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9;
}

// Wires a feeder, the classifier and a recorder into one graph. Ids leave the feeder on output 0
// and observations on output 1; the recorder takes final products on input 0 and the passed-on
// stream on input 1. The graph has to be declared first, because the initialisers of the other
// members call graph.add(), and connectAll() may run only in the constructor body, when all the
// nodes exist. In Direct mode a test can read the recorder straight after a send.
struct Fixture
{
    explicit Fixture(JivOperation::ExecutionMode mode = JivOperation::Direct) : graph(mode) { connectAll(); }

    BaseTestGraph graph;
    BaseTestFeeder* source = graph.add(new BaseTestFeeder({"id", "obs"}), "source");
    TarnProductClassifier* classifier = graph.add(new TarnProductClassifier, "productClassifier");
    BaseTestRecorder* recorder = graph.add(new BaseTestRecorder({"product", "observation"}), "recorder");

    // The port names have to match the lists given to the feeder and the recorder above; the
    // position in those lists is the index that send(), products() and the tests use.
    void connectAll()
    {
        BaseTestGraph::connect(source, "id", classifier, "product id");
        BaseTestGraph::connect(source, "obs", classifier, "observation");
        BaseTestGraph::connect(classifier, "product", recorder, "product");
        BaseTestGraph::connect(classifier, "observation", recorder, "observation");
    }
    // The id has to go out before the frame on "observation" is opened, since the product starts
    // with the id stored at that moment. The cast makes the variant hold a 64-bit integer whatever
    // type ProductId is.
    void begin(Tarn::ProductId id = productId)
    {
        source->send(JivVariant(qint64(id)), 0);
        source->start(1);
    }
    void send(const JivVariant& observation) { source->send(observation, 1); }
    // Closes the frame on "observation" only; this is what makes the classifier emit the final
    // product.
    void end() { source->end(1); }
    // The final product observations, in order.
    QList<TarnProductObservation> products() const
    {
        QList<TarnProductObservation> result;
        for (const JivVariant& v : recorder->objects(0))
            result.append(v.value<TarnProductObservation>());
        return result;
    }
    // The product observations on "observation" (interim ones and the final one).
    int productsOnObservation() const
    {
        // Interim and final products have the same type, so a product without interim updates
        // counts 1 here, not 0.
        int count = 0;
        for (const JivVariant& v : recorder->objects(1))
            count += v.type() == Tarn::ProductObservation ? 1 : 0;
        return count;
    }
    // Delivers a timer event to the classifier directly, without waiting and without an event
    // loop. In Direct mode the real timer gets no chance to fire during a test, so the calls to
    // tick() alone decide when the interval has passed.
    void tick() const
    {
        QTimerEvent event(1);
        QCoreApplication::sendEvent(classifier, &event);
    }
};
} // namespace

// Each test slot builds a Fixture of its own, so no product state passes from one test or table
// row to the next. The usual order is settings, graph.start(), then begin(), observations and
// end() per product, and finally a look at the recorder. A slot ending in _data supplies the rows
// for the slot of the same name.
class TestTarnProductClassifier : public QObject
{
    Q_OBJECT

private slots:
    void framesEachProduct()
    {
        Fixture f;
        f.graph.start();
        f.begin();
        f.send(endEdge(0, TarnEndEdgeObservation::StartEdge));
        f.send(sideEdge(100, 100, 1100));
        f.send(defect(classes({4})));
        f.send(endEdge(2000, TarnEndEdgeObservation::EndEdge));
        f.end();

        // "S" and "E" mark the start and end of the frame. The product comes after the last
        // observation but before "E", so a receiver still gets it inside the frame it belongs to.
        QCOMPARE(f.recorder->sequence(1),
                 (QStringList{"S", "EndEdge", "SideEdge", "Image", "EndEdge", "Product", "E"}));
        const QList<TarnProductObservation> products = f.products();
        QCOMPARE(products.size(), 1);
        // The same object on both outputs.
        const TarnProductObservation last = f.recorder->objects(1).last().value<TarnProductObservation>();
        // Checks for shared data, not for equal contents: a second product built from the same
        // figures would fail.
        QVERIFY(last.isSharedWith(products[0]));
        QCOMPARE(products[0].productId(), productId);
        // The start time is derived from the id and not read from the clock.
        QCOMPARE(products[0].time(), Tarn::toDateTime(productId));
    }

    void measures_data()
    {
        QTest::addColumn<QList<JivVariant>>("observations");
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("expected");

        // The full widths are 1000, 998 and 1003 mm. The fourth edge has no right side: its left
        // position still enters the mean and its y of 40 the length, but it adds no width.
        // Measured against the image width it would give 1200 - 106 = 1094 and become the largest.
        const QList<JivVariant> edges{sideEdge(10, 100, 1100), sideEdge(20, 102, 1100), sideEdge(30, 104, 1107),
                                      sideEdge(40, 106, -1)};
        // (100 + 102 + 104 + 106) / 4 = 103.
        QTest::newRow("left mean over found edges") << edges << int(Tarn::LeftEdgeMeanRole) << 103.0;
        // (100 + 104) / 2 = 102. Taking the -1 as a position would drag the mean down to about
        // 67.7.
        QTest::newRow("a missing left edge counts nothing")
            << QList<JivVariant>{sideEdge(10, 100, 1100), sideEdge(20, -1, 1100), sideEdge(30, 104, 1100)}
            << int(Tarn::LeftEdgeMeanRole) << 102.0;
        QTest::newRow("smallest width") << edges << int(Tarn::MinProductWidthRole) << 998.0;
        QTest::newRow("largest width") << edges << int(Tarn::MaxProductWidthRole) << 1003.0;
        QTest::newRow("width difference") << edges << int(Tarn::ProductWidthDifferenceRole) << 5.0;
        QTest::newRow("length from the furthest side edge") << edges << int(Tarn::ProductLengthRole) << 40.0;
        // An end edge replaces the length even when a side edge was already seen further on, so
        // 300 wins over 500.
        QTest::newRow("end edge sets the length, also shorter")
            << QList<JivVariant>{sideEdge(500, 100, 1100), endEdge(300, TarnEndEdgeObservation::EndEdge)}
            << int(Tarn::ProductLengthRole) << 300.0;
        // The same two observations the other way round: the later side edge lies beyond the end
        // edge and extends the length from 300 to 500.
        QTest::newRow("side edge after the end edge raises it again")
            << QList<JivVariant>{endEdge(300, TarnEndEdgeObservation::EndEdge), sideEdge(500, 100, 1100)}
            << int(Tarn::ProductLengthRole) << 500.0;
        QTest::newRow("start edge changes no length")
            << QList<JivVariant>{sideEdge(50, 100, 1100), endEdge(900, TarnEndEdgeObservation::StartEdge)}
            << int(Tarn::ProductLengthRole) << 50.0;
        // The mean width is formed from the means of the two sides, not from one width per
        // observation: 1200 - 200 = 1000, with the larger image width in place of the right edge.
        // Averaging 800 and 1000 would give 900.
        QTest::newRow("no right edge: the image width in mm stands for it")
            << QList<JivVariant>{sideEdge(10, 200, -1, 1000), sideEdge(20, 200, -1, 1200)}
            << int(Tarn::MeanProductWidthRole) << 1000.0;
        // Without a side edge there is nothing to average, and the measure says so with NaN
        // instead of a width of 0.
        QTest::newRow("no side edge: width NaN") << QList<JivVariant>{endEdge(300, TarnEndEdgeObservation::EndEdge)}
                                                 << int(Tarn::MeanProductWidthRole) << std::nan("");
        // The margin is converted with the resolution of the edge: 3 pixels at 0.5 mm give 1.5 mm.
        QTest::newRow("safety margins of the last side edge")
            << QList<JivVariant>{sideEdge(10, 100, 1100, 1200, 0.5)} << int(Tarn::LeftSafetyMarginRole) << 1.5;
        QTest::newRow("no side edge: no margins") << QList<JivVariant>{endEdge(300, TarnEndEdgeObservation::EndEdge)}
                                                  << int(Tarn::RightSafetyMarginRole) << std::nan("");
        // With a known area and no defects the density is a real 0, not NaN.
        QTest::newRow("no defects: density 0") << QList<JivVariant>{sideEdge(2000, 100, 1100)}
                                               << int(Tarn::MeanDefectDensityRole) << 0.0;
        QTest::newRow("no defects: count 0") << QList<JivVariant>{sideEdge(2000, 100, 1100)}
                                             << int(Tarn::DefectCountRole) << 0.0;
        // 3 defects on 2000 mm x 1000 mm: 1.5 per square metre.
        QTest::newRow("density per square metre")
            << QList<JivVariant>{sideEdge(10, 100, 1100), defect(classes({4})), defect(classes({4})), defect(JivVariant(4)),
                                 endEdge(2000, TarnEndEdgeObservation::EndEdge)}
            << int(Tarn::MeanDefectDensityRole) << 1.5;
    }

    void measures()
    {
        QFETCH(QList<JivVariant>, observations);
        QFETCH(int, role);
        QFETCH(double, expected);
        Fixture f;
        f.graph.start();
        f.begin();
        for (const JivVariant& o : observations)
            f.send(o);
        f.end();
        QCOMPARE(f.products().size(), 1);
        const double actual = number(f.products()[0], role);
        // NaN is an expected result in some rows, hence sameNumber(). The message names the role
        // by number, since several rows share the same observations and differ only in the role.
        if (!sameNumber(actual, expected))
            QFAIL(qPrintable(QStringLiteral("role %1: %2, expected %3").arg(role).arg(actual).arg(expected)));
    }

    // The width of the product is that of the image, not the distance between the edges. The
    // images are 2000 * 0.5 = 1000 mm and 1900 * 0.5 = 950 mm wide, and the later, narrower one
    // does not replace the 1000. The edges would give (1800 - 100) * 0.5 = 850 mm.
    void widthIsInMillimetres()
    {
        Fixture f;
        f.graph.start();
        f.begin();
        f.send(sideEdge(10, 100, 1800, 2000, 0.5));
        f.send(sideEdge(20, 100, 1800, 1900, 0.5));
        f.end();
        QCOMPARE(f.products()[0].width(), 1000.0);
    }

    // classIds and counts are parallel lists: counts[i] is the number expected for classIds[i].
    // The total covers the whole product, so it can be checked apart from the single classes.
    void defectCounts_data()
    {
        QTest::addColumn<QList<JivVariant>>("classifications");
        QTest::addColumn<QList<int>>("classIds");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("total");

        QTest::newRow("int class id") << QList<JivVariant>{JivVariant(7), JivVariant(7)} << QList<int>{7} << QList<int>{2} << 2;
        // A defect counts once, under the first row of its class matrix. Class 3 therefore gets
        // nothing and the total stays 1.
        QTest::newRow("first of several classes") << QList<JivVariant>{classes({7, 3})} << QList<int>{7, 3} << QList<int>{1, 0} << 1;
        QTest::newRow("unclassified counts under -1") << QList<JivVariant>{classes({})} << QList<int>{-1} << QList<int>{1} << 1;
        QTest::newRow("no classification counts nothing") << QList<JivVariant>{JivVariant()} << QList<int>{-1} << QList<int>{0} << 0;
        // The id has to be an int or a matrix of ints; a double is not converted, even if its
        // value is a whole number.
        QTest::newRow("other types count nothing") << QList<JivVariant>{JivVariant(7.0)} << QList<int>{7} << QList<int>{0} << 0;
        // The four defects count under 2, 5, -1 and 2 in turn, which gives 1, 2 and 1 for the
        // classes -1, 2 and 5.
        QTest::newRow("mixed") << QList<JivVariant>{JivVariant(2), classes({5}), classes({}), classes({2, 5})}
                               << QList<int>{-1, 2, 5} << QList<int>{1, 2, 1} << 4;
    }

    void defectCounts()
    {
        QFETCH(QList<JivVariant>, classifications);
        QFETCH(QList<int>, classIds);
        QFETCH(QList<int>, counts);
        QFETCH(int, total);
        Fixture f;
        f.graph.start();
        f.begin();
        // Supplies the width of 1000 mm. With the end edge at 2000 mm the product covers 2 square
        // metres, the divisor used for the densities below.
        f.send(sideEdge(10, 100, 1100));
        for (const JivVariant& c : classifications)
            f.send(defect(c));
        f.send(endEdge(2000, TarnEndEdgeObservation::EndEdge));
        f.end();
        const TarnProductObservation product = f.products()[0];
        QCOMPARE(product.defectCount(), total);
        // A class with defects has its own density, its count divided by the area. A class without
        // any has no density entry at all, so an invalid variant is expected there and not 0.
        for (int i = 0; i < classIds.size(); ++i) {
            QCOMPARE(product.defectCount(classIds[i]), counts[i]);
            const JivVariant density = product.data2(Tarn::MeanDefectDensityRole, classIds[i]);
            if (counts[i] > 0)
                QVERIFY(sameNumber(density.value<double>(), counts[i] / 2.0)); // 2 m² of product
            else
                QVERIFY(!density.isValid());
        }
    }

    // The stored code is the last one used, so the first product already gets its successor.
    void productCodes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("codes");
        // The trailing digits are counted on as a number and filled up to their old length: 0999
        // becomes 1000, and in the next row 0099 becomes 0100. Only when the number no longer fits
        // does the code grow, as from R99 to R100.
        QTest::newRow("counts on with carry") << "LOT-0999" << QStringList{"LOT-1000", "LOT-1001"};
        QTest::newRow("keeps its digits") << "R-0099" << QStringList{"R-0100", "R-0101"};
        QTest::newRow("more digits when they run out") << "R99" << QStringList{"R100", "R101"};
        // The digits run straight on from the date into the counter, so the number is 20240517001,
        // far above the 4294967295 that 32 bits can hold.
        QTest::newRow("a running number beyond 32 bits") << "LOT20240517001" << QStringList{"LOT20240517002", "LOT20240517003"};
        QTest::newRow("past the int range") << "R2147483647" << QStringList{"R2147483648", "R2147483649"};
        QTest::newRow("no digits stays") << "ABC" << QStringList{"ABC", "ABC"};
        QTest::newRow("empty stays") << "" << QStringList{"", ""};
    }

    void productCodes()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, codes);
        Fixture f;
        f.classifier->setProductCode(stored);
        f.graph.start();
        for (int i = 0; i < codes.size(); ++i) {
            // A product without any observation still uses up a code, and it is reported like any
            // other.
            f.begin(productId + i);
            f.end();
        }
        QCOMPARE(f.products().size(), codes.size());
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(f.products()[i].productCode(), codes[i]);
        // The setting moves on with the products, so reading it back gives the last code issued
        // and counting can resume from there.
        QCOMPARE(f.classifier->productCode(), codes.last());
    }

    void interimUpdates_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("expected"); // product observations on "observation", final included
        // Sequence: defect, side edge, defect, defect (tick before each when asked), end.
        QTest::newRow("never") << -1 << false << 1;
        // The first defect comes before any side edge and brings no update. The side edge and the
        // two defects after it bring one each, and the final product makes four.
        QTest::newRow("after every observation once a side edge came") << 0 << false << 1 + 3;
        // A tick does not send anything itself but lets the next observation be followed by an
        // update. Sending at the tick would give only two updates, because the first two ticks
        // come before the side edge.
        QTest::newRow("once per timer tick") << 1000 << true << 1 + 3;
        QTest::newRow("no tick, no update") << 1000 << false << 1;
    }

    void interimUpdates()
    {
        QFETCH(int, interval);
        QFETCH(bool, tick);
        QFETCH(int, expected);
        Fixture f;
        // Has to be set before begin(): a running product keeps the interval it started with.
        f.classifier->setInterval(interval);
        f.graph.start();
        f.begin();
        const QList<JivVariant> sequence{defect(JivVariant(1)), sideEdge(10, 100, 1100), defect(JivVariant(1)),
                                         defect(JivVariant(1))};
        for (const JivVariant& o : sequence) {
            if (tick)
                f.tick();
            f.send(o);
        }
        f.end();
        QCOMPARE(f.productsOnObservation(), expected);
    }

    // With interval 0 the recorded objects are side edge, product, defect, product. The update has
    // to come after the observation that caused it, so that a receiver never sees a count ahead of
    // the defects it has received.
    void interimUpdateFollowsItsObservation()
    {
        Fixture f;
        f.classifier->setInterval(0);
        f.graph.start();
        f.begin();
        f.send(sideEdge(10, 100, 1100));
        f.send(defect(JivVariant(3)));
        const QList<JivVariant> out = f.recorder->objects(1);
        QCOMPARE(out.size(), 4);
        QCOMPARE(out[2].type(), quint32(Tarn::ImageObservation));
        const TarnProductObservation interim = out[3].value<TarnProductObservation>();
        QCOMPARE(interim.defectCount(3), 1); // already counts the defect before it
        // Only the final product has an end time, which is how a receiver can tell it from an
        // interim one.
        QVERIFY(!interim.endTime().isValid());
    }

    // The first product started while interim updates were off and stays without them, although
    // the interval changes before its first observation. The second one sends an update after its
    // side edge and then the final product, which adds 2.
    void intervalTakesEffectAtTheNextProduct()
    {
        Fixture f;
        f.graph.start();
        f.begin();
        f.classifier->setInterval(0);
        f.send(sideEdge(10, 100, 1100));
        f.send(defect(JivVariant(1)));
        f.end();
        QCOMPARE(f.productsOnObservation(), 1);
        f.begin(productId + 1);
        f.send(sideEdge(10, 100, 1100));
        f.end();
        QCOMPARE(f.productsOnObservation(), 1 + 2);
    }

    // The first product takes 05:00 from its end edge although the clock stands at 05:06:07. The
    // second has no end edge and takes the time of the clock.
    void endTimes()
    {
        // Declared before the fixture and so destroyed after it: the graph never outlives the
        // clock.
        TestClock clock;
        clock.setDateTimeUtc(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
        Fixture f;
        f.graph.start();
        const QDateTime edgeTime(QDate(2021, 3, 4), QTime(5, 0), Qt::UTC);
        f.begin();
        f.send(endEdge(100, TarnEndEdgeObservation::EndEdge, edgeTime));
        f.end();
        f.begin(productId + 1);
        f.end();
        QCOMPARE(f.products().size(), 2);
        QCOMPARE(f.products()[0].endTime(), edgeTime);
        QCOMPARE(f.products()[1].endTime(), clock.currentDateTimeUtc());
    }

    void stopFinishesTheRunningProduct()
    {
        TestClock clock;
        Fixture f;
        f.graph.start();
        f.begin();
        f.send(sideEdge(10, 100, 1100));
        // Moves the clock between the last observation and the stop, so the end time can only
        // match if it is read while stopping.
        clock.advanceMilliseconds(1500);
        f.graph.stop();
        QCOMPARE(f.products().size(), 1);
        QCOMPARE(f.products()[0].endTime(), clock.currentDateTimeUtc());
        // The stop itself closes the open frame, and the product still gets out before the "E".
        QCOMPARE(f.recorder->sequence(1), (QStringList{"S", "SideEdge", "Product", "E"}));
        // A new start begins with clean figures.
        f.graph.start();
        f.begin(productId + 1);
        f.end();
        QCOMPARE(f.products().size(), 2);
        // A leftover of the first product would show here as a mean of 100 and a length of 10.
        QVERIFY(std::isnan(number(f.products()[1], Tarn::LeftEdgeMeanRole)));
        QCOMPARE(number(f.products()[1], Tarn::ProductLengthRole), 0.0);
    }

    // Something that is no observation on "observation" is dropped without an error; the
    // product goes on.
    void dropsWhatIsNoObservation()
    {
        Fixture f;
        QSignalSpy errors(f.classifier, &JivOperation::errorOccured);
        f.graph.start();
        f.begin();
        f.send(JivVariant(7));
        f.send(sideEdge(10, 100, 1100));
        f.end();
        QCOMPARE(errors.size(), 0);
        QCOMPARE(f.recorder->sequence(1), (QStringList{"S", "SideEdge", "Product", "E"}));
    }

    void productIsClassified()
    {
        TarnRuleClassifier rules;
        TarnClassInfo longProduct;
        longProduct.setClassId(21);
        rules.setClassInfo(0, longProduct);
        // The 0 refers to the class info set above, so a product between 1000 and 1e9 mm long gets
        // that entry's class. The classification then holds the class id 21, not the index 0.
        rules.addRule(new TarnRangeTest(Tarn::ProductLengthRole, 1000, 1e9), 0);
        Fixture f;
        f.classifier->setRuleClassifier(rules);
        f.graph.start();
        f.begin();
        f.send(endEdge(1500, TarnEndEdgeObservation::EndEdge));
        f.end();
        QCOMPARE(f.products()[0].classification(), 21);
    }

    // Running in threads, the product starts in the processing thread while its timer
    // lives in the owner thread: interim updates still come, and the stop ends the product.
    void threadedInterimUpdates()
    {
        Fixture f(JivOperation::Threaded);
        f.classifier->setInterval(20);
        f.graph.start();
        f.begin();
        f.send(sideEdge(10, 100, 1100));
        // The product's timer is registered with this (the owner) thread.
        QTRY_COMPARE(timers(f.classifier).size(), 1);
        QCOMPARE(timers(f.classifier).first().interval, 20);
        // Waits in small steps for at most about 2.5 seconds. Each qWait() lets the owner thread
        // handle the timer, and a fresh defect has to follow, because a timer tick becomes visible
        // only with the next observation.
        for (int i = 0; i < 500 && f.productsOnObservation() == 0; ++i) {
            QTest::qWait(5);
            f.send(defect(JivVariant(1)));
        }
        QVERIFY(f.productsOnObservation() > 0);
        f.end();
        QTRY_COMPARE(f.recorder->objectCount(0), 1);
        // The product ends in the processing thread but its timer has to be stopped in this one,
        // which happens only when events are handled here. Hence the wait instead of a plain
        // check.
        QTRY_VERIFY(timers(f.classifier).isEmpty());
        // Products that start and end before the owner thread gets to their timer leave
        // none behind either.
        for (int i = 1; i <= 20; ++i) {
            // No events are handled in this thread inside the loop, so requests to start and stop
            // timers can pile up and are worked off later, when their product may be long over.
            f.begin(productId + i);
            f.end();
        }
        QTRY_COMPARE(f.recorder->objectCount(0), 21);
        // Works off whatever is still queued, so that the check after it sees the settled state
        // and not a timer about to be started.
        QCoreApplication::processEvents();
        QVERIFY(timers(f.classifier).isEmpty());
        f.graph.stop();
    }

    // Values that cannot become a 64-bit id. 1e30 is finite but far above the limit of about
    // 9.2e18, and "12ab" must not pass as 12 because of its leading digits.
    void unreadableProductId_data()
    {
        QTest::addColumn<JivVariant>("id");
        QTest::newRow("a date-time") << JivVariant(QDateTime());
        QTest::newRow("NaN") << JivVariant(std::nan(""));
        QTest::newRow("infinite") << JivVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("beyond 64 bits") << JivVariant(1e30);
        QTest::newRow("no number") << JivVariant(QStringLiteral("12ab"));
    }

    void unreadableProductId()
    {
        QFETCH(JivVariant, id);
        Fixture f;
        QSignalSpy errors(f.classifier, &JivOperation::errorOccured);
        f.graph.start();
        // A complete product with a readable id comes first, to show that its id is not used again
        // for the next one.
        f.begin(productId);
        f.end();
        f.source->send(id, 0);
        // The error is raised by the id itself, before any product starts.
        QCOMPARE(errors.size(), 1);
        // Opens the frame directly, since begin() would send a readable id first. The product runs
        // all the same, under the invalid id.
        f.source->start(1);
        f.end();
        // The stored id was not replaced: it is still the reset value.
        QCOMPARE(f.products().size(), 2);
        QCOMPARE(f.products()[1].productId(), Tarn::invalidProductId);
    }
};

// Creates a QCoreApplication without any GUI, which is enough for the timers, queued calls and
// waits used above.
QTEST_GUILESS_MAIN(TestTarnProductClassifier)
#include "tst_tarnproductclassifier.moc"
