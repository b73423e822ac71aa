// Where a defect lies: the repetition counter's chains along the web and the lane
// marker's lanes and distances across it.
#include "tests/base/measures/measurestestsupport.h"
#include "base/tarnlanemarker.h"
#include "base/tarnrepetitioncounter.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>

#include <cmath>

namespace {

// One defect position in the order of arrival. The row is unsigned so that a test can let it run
// past the 32-bit limit and start again near 0.
struct Sighting
{
    int x;
    unsigned int y;
};

// The y resolution of 0.1 makes the distance written to a defect differ from the row count: 1000
// rows are written as 100.0.
TarnLocationObservation defectAt(int x, unsigned int y)
{
    TarnLocationObservation defect(x, y, 10, 10);
    defect.setYResolution(0.1);
    return defect;
}

// (count, distance in rows) written to each defect; (0, 0) for none.
QList<QPair<int, int>> countRepetitions(BaseTestGraph& graph, const QList<Sighting>& sightings)
{
    QList<QPair<int, int>> marks;
    for (const Sighting& s : sightings) {
        // Emptying the record before each send makes value(0) below the output of this very
        // sighting.
        graph.clearEmitted();
        graph.send(QStringLiteral("location"), JivVariant::fromValue(defectAt(s.x, s.y), Tarn::LocationObservation));
        const TarnLocationObservation out = graph.emitted(QStringLiteral("location")).value(0).value<TarnLocationObservation>();
        // Divides by the resolution set in defectAt(), so the two must change together. Rounding
        // takes away the floating point error of the division, and a role that was not written
        // reads as 0.
        marks.append({out.data(Tarn::RepetitionCountRole).value<int>(),
                      int(std::lround(out.data(Tarn::RepetitionDistanceRole).value<double>() / 0.1))});
    }
    return marks;
}

// Edge positions are columns, and -1 stands for an edge that was not found.
TarnSideEdgeObservation sideEdge(int left, int right, int imageWidth)
{
    TarnSideEdgeObservation edge;
    edge.setLeft(left);
    edge.setRight(right);
    edge.setImageWidth(imageWidth);
    return edge;
}

} // namespace

using Marks = QList<QPair<int, int>>;
// QFETCH and addColumn need a metatype for the list of this struct; Marks needs no such line,
// being made of types Qt already knows. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(QList<Sighting>)

class TestDefectPositions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BaseTestGraph> _graph;
    // Points to the marker handed to the current graph. It is set by startMarker() and is not to
    // be used after cleanup() has reset that graph.
    TarnLaneMarker* _marker = nullptr;

    // Sets the lanes and connects the inputs before the graph starts. Whether "edges" is connected
    // changes what the marker does: connected, it drops defects until a side edge has come;
    // unconnected, it measures at once.
    void startMarker(const QVariantList& lanes, bool connectEdges = true)
    {
        _marker = new TarnLaneMarker;
        _marker->setLanes(lanes);
        _graph = std::make_unique<BaseTestGraph>(_marker);
        _graph->feed(QStringLiteral("observation"));
        if (connectEdges)
            _graph->feed(QStringLiteral("edges"));
        _graph->tap(QStringLiteral("observation"));
        _graph->start();
    }
    const TarnObservation* lastOut() const
    {
        // The static keeps the variant beyond the return, as the caller goes on reading through
        // the pointer taken from it. Each call replaces it, so finish with one result before
        // asking for the next.
        static JivVariant last;
        last = _graph->emitted(QStringLiteral("observation")).value(0);
        return TarnObservation::fromVariant(last);
    }

private slots:
    // QTest calls this after each test function and each data row, so no marker keeps edges from
    // the row before. Resetting an empty pointer does no harm in the tests that build their own
    // graph.
    void cleanup() { _graph.reset(); }

    void repetitions_data()
    {
        QTest::addColumn<QList<Sighting>>("sightings");
        QTest::addColumn<Marks>("expected");
        // Marks start with the third member of a chain; the first two stay unmarked even after the
        // chain is known. The distance is the one to the previous member: 3002 - 2000 = 1002, then
        // 4010 - 3002 = 1008, a small difference that does not break the chain.
        QTest::newRow("third and fourth occurrence")
            << QList<Sighting>{{300, 1000}, {300, 2000}, {300, 3002}, {300, 4010}}
            << Marks{{0, 0}, {0, 0}, {3, 1002}, {4, 1008}};
        // The third defect lies 200 rows from the first, which is far enough, but that makes a
        // pair and not a chain of three.
        QTest::newRow("100 rows are too close") << QList<Sighting>{{0, 1000}, {0, 1100}, {0, 1200}}
                                                << Marks{{0, 0}, {0, 0}, {0, 0}};
        // One row more than above: the distance has to exceed 100 rows.
        QTest::newRow("101 rows count") << QList<Sighting>{{0, 1000}, {0, 1101}, {0, 1202}}
                                        << Marks{{0, 0}, {0, 0}, {3, 101}};
        // The second defect is one column too far off to join, which leaves only the two at column
        // 0.
        QTest::newRow("21 columns apart") << QList<Sighting>{{0, 1000}, {21, 2000}, {0, 3000}}
                                          << Marks{{0, 0}, {0, 0}, {0, 0}};
        // A shift of 20 columns is still the same place across the web, so the three form a chain.
        QTest::newRow("20 columns apart") << QList<Sighting>{{0, 1000}, {20, 2000}, {0, 3000}}
                                          << Marks{{0, 0}, {0, 0}, {3, 1000}};
        // The last gap of 2000 rows is twice the usual 1000 and is taken as one occurrence left
        // out. The count goes up by one, from 3 to 4, and the distance written is the real 2000.
        QTest::newRow("one occurrence missed")
            << QList<Sighting>{{5, 1000}, {5, 2000}, {5, 3000}, {5, 5000}} << Marks{{0, 0}, {0, 0}, {3, 1000}, {4, 2000}};
        // The defect at column 900 is remembered too but neither joins nor interrupts the chain at
        // column 300.
        QTest::newRow("another column in between")
            << QList<Sighting>{{300, 1000}, {300, 2000}, {900, 2500}, {300, 3000}}
            << Marks{{0, 0}, {0, 0}, {0, 0}, {3, 1000}};
        // Gaps of 1000 and 1200 rows are neither close to each other nor multiples, so three
        // defects in one column are not enough.
        QTest::newRow("distances disagree") << QList<Sighting>{{0, 1000}, {0, 2000}, {0, 3200}}
                                            << Marks{{0, 0}, {0, 0}, {0, 0}};
        // The first row is 2^32 - 1000. Unsigned subtraction gives 1000 - 0xfffffc18 = 2000, the
        // same as the next gap of 3000 - 1000, so the chain holds across the wrap.
        QTest::newRow("across the row wrap")
            << QList<Sighting>{{7, 0xfffffc18u}, {7, 1000}, {7, 3000}} << Marks{{0, 0}, {0, 0}, {3, 2000}};
    }
    void repetitions()
    {
        QFETCH(QList<Sighting>, sightings);
        QFETCH(Marks, expected);
        BaseTestGraph graph(new TarnRepetitionCounter);
        graph.feed(QStringLiteral("location"));
        graph.tap(QStringLiteral("location"));
        graph.start();
        QCOMPARE(countRepetitions(graph, sightings), expected);
    }

    void repetitionKeepsKindsAndPassesOthers()
    {
        // The plain pointer stays at hand to look into detections() while the graph runs the
        // counter.
        auto* counter = new TarnRepetitionCounter;
        BaseTestGraph graph(counter);
        graph.feed(QStringLiteral("location"));
        graph.tap(QStringLiteral("location"));
        graph.start();
        graph.send(QStringLiteral("location"), JivVariant::fromValue(sideEdge(1, 2, 3), Tarn::SideEdgeObservation));
        // An object that is no defect goes through without taking a place in the memory.
        QCOMPARE(counter->detections().size(), size_t(0));
        for (unsigned int y : {1000u, 2000u, 3000u})
            graph.send(QStringLiteral("location"), variantOf(makeFragment(40, y, 8, 8)));
        const QList<JivVariant> out = graph.emitted(QStringLiteral("location"));
        QCOMPARE(out.size(), 4);
        QCOMPARE(out.at(0).type(), quint32(Tarn::SideEdgeObservation));
        QCOMPARE(out.at(3).type(), quint32(Tarn::ImageObservation));
        // The side edge came out first, so index 3 is the third fragment. It must still be an
        // image observation with its pixels, not cut down to a location.
        const TarnImageObservation third = out.at(3).value<TarnImageObservation>();
        QCOMPARE(third.data(Tarn::RepetitionCountRole).value<int>(), 3);
        QVERIFY(third.image().isMatrix());
    }

    void bufferSizeAndEmptying()
    {
        TarnRepetitionCounter counter;
        // The size is clamped to 1 to 1024 and not refused: 0 becomes 1 and 5000 becomes 1024.
        counter.setMaxBufferSize(0);
        QCOMPARE(counter.maxBufferSize(), 1);
        counter.setMaxBufferSize(5000);
        QCOMPARE(counter.maxBufferSize(), 1024);

        auto* operation = new TarnRepetitionCounter;
        operation->setMaxBufferSize(2);
        BaseTestGraph graph(operation);
        graph.feed(QStringLiteral("location"));
        graph.feed(QStringLiteral("sync"));
        graph.tap(QStringLiteral("location"));
        graph.start();
        // With two remembered, the third detection forgets the first.
        countRepetitions(graph, {{0, 1000}, {50, 1500}, {0, 2000}});
        QCOMPARE(operation->detections().size(), size_t(2));
        // The newest detection stands at the front and the oldest at the back. Of rows 1000, 1500
        // and 2000 the last two remain, so the back is 1500.
        QCOMPARE(operation->detections().back().y, 1500u);
        // The end of a group on "sync" starts afresh.
        JivOutputSocket* sync = graph.feeder(QStringLiteral("sync"));
        sync->startMany();
        sync->endMany();
        QCOMPARE(operation->detections().size(), size_t(0));
        // Puts one detection in again; without it the check after stop() would hold even if
        // stopping cleared nothing.
        countRepetitions(graph, {{0, 3000}});
        graph.stop();
        QCOMPARE(operation->detections().size(), size_t(0));
    }

    void laneBorders_data()
    {
        QTest::addColumn<QVariantList>("lanes");
        QTest::addColumn<QVariantList>("stored");
        QTest::newRow("sorted") << QVariantList{1000, 500} << QVariantList{500.0, 1000.0};
        // Text that does not convert counts as 0.0 and is then sorted in front of the 7.
        QTest::newRow("text that is no number") << QVariantList{QStringLiteral("abc"), 7} << QVariantList{0.0, 7.0};
        QTest::newRow("equal values stay") << QVariantList{3.5, 3.5} << QVariantList{3.5, 3.5};
        QTest::newRow("none") << QVariantList{} << QVariantList{};
    }
    // A border at NaN or infinity means nothing and cannot be sorted: the list is refused.
    void laneBordersThatAreNoNumbers()
    {
        TarnLaneMarker marker;
        marker.setLanes({10.0, 20.0});
        // One bad value refuses the list as a whole: the 5.0 beside it is not taken over, and the
        // borders set before stay in force.
        QVERIFY(!marker.setProperty("lanes", QVariantList{5.0, double(NAN)}));
        QVERIFY(!marker.setProperty("lanes", QVariantList{INFINITY}));
        QCOMPARE(marker.lanes(), (QVariantList{10.0, 20.0}));
    }
    void laneBorders()
    {
        QFETCH(QVariantList, lanes);
        QFETCH(QVariantList, stored);
        TarnLaneMarker marker;
        QVERIFY(marker.setProperty("lanes", lanes));
        QCOMPARE(marker.property("lanes").toList(), stored);
    }

    // The lane index is the number of borders at or to the left of the position, so two borders
    // make lanes 0 to 2 and a border belongs to the lane on its right. NaN compares false with
    // each border and ends in the last lane.
    void laneIndex_data()
    {
        QTest::addColumn<QVariantList>("lanes");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("lane");
        const QVariantList two{500, 1000};
        QTest::newRow("left of the first border") << two << 499.9 << 0;
        QTest::newRow("on a border") << two << 500.0 << 1;
        QTest::newRow("right of the last") << two << 1200.0 << 2;
        QTest::newRow("NaN") << two << double(NAN) << 2;
        QTest::newRow("no borders") << QVariantList{} << 1200.0 << 0;
    }
    void laneIndex()
    {
        QFETCH(QVariantList, lanes);
        QFETCH(double, position);
        QFETCH(int, lane);
        TarnLaneMarker marker;
        marker.setLanes(lanes);
        QCOMPARE(marker.laneIndex(position), lane);
    }

    // The defect covers the columns from "from" up to but not including "to". In the first row it
    // spans 650 to 670: 650 - 100 = 550 and 1900 - 670 = 1230 to the product edges, 650 - 600 = 50
    // and 1200 - 670 = 530 to the borders of its lane.
    void laneDistances_data()
    {
        QTest::addColumn<QVariantList>("lanes");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<double>>("expected"); // lane, to left edge, to right edge, to left border, to right border
        const QVariantList lanes{600, 1200};
        QTest::newRow("inside lane 1") << lanes << 100 << 1900 << 650 << 670 << QList<double>{1, 550, 1230, 50, 530};
        QTest::newRow("left edge not found") << lanes << -1 << 1900 << 650 << 670 << QList<double>{1, 650, 1230, 50, 530};
        // A missing right edge is replaced by the image width, 2048 - 670 = 1378; a missing left
        // edge, in the row above, by column 0.
        QTest::newRow("right edge not found") << lanes << 100 << -1 << 650 << 670 << QList<double>{1, 550, 1378, 50, 530};
        // The lane is not taken from the left end, since 590 would be lane 0. The overhang to the
        // left border is cut to 0 instead of giving -10.
        QTest::newRow("across a border") << lanes << 100 << 1900 << 590 << 610 << QList<double>{1, 490, 1290, 0, 590};
        // Distances to product edges may be negative, 50 - 100 = -50, unlike the one to a lane
        // border above. The outermost lane starts at column 0 and not at the product edge, hence
        // 50.
        QTest::newRow("over the product edge") << lanes << 100 << 1900 << 50 << 70 << QList<double>{0, -50, 1830, 50, 530};
        QTest::newRow("no borders") << QVariantList{} << 100 << 1900 << 650 << 670 << QList<double>{0, 550, 1230, 650, 1378};
    }
    void laneDistances()
    {
        QFETCH(QVariantList, lanes);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<double>, expected);
        startMarker(lanes);
        _graph->send(QStringLiteral("edges"), JivVariant::fromValue(sideEdge(left, right, 2048), Tarn::SideEdgeObservation));
        // The side edge is only remembered for the defects that follow and does not appear on the
        // output.
        QVERIFY(_graph->emitted(QStringLiteral("observation")).isEmpty());
        TarnLocationObservation defect(from, 0, to - from, 5);
        _graph->send(QStringLiteral("observation"), JivVariant::fromValue(defect, Tarn::LocationObservation));
        const TarnObservation* out = lastOut();
        QVERIFY(out);
        QCOMPARE(out->data(Tarn::LaneIndexRole).value<int>(), int(expected[0]));
        QCOMPARE(out->data(Tarn::DistanceToLeftProductEdgeRole).value<double>(), expected[1]);
        QCOMPARE(out->data(Tarn::DistanceToRightProductEdgeRole).value<double>(), expected[2]);
        QCOMPARE(out->data(Tarn::DistanceToLeftLaneEdgeRole).value<double>(), expected[3]);
        QCOMPARE(out->data(Tarn::DistanceToRightLaneEdgeRole).value<double>(), expected[4]);
    }

    // The ROI marks the defect inside its crop: the context margin does not count.
    void imageDefectIsMeasuredByItsRoi()
    {
        startMarker({600, 1200});
        _graph->send(QStringLiteral("edges"), JivVariant::fromValue(sideEdge(100, 1900, 2048), Tarn::SideEdgeObservation));
        // The crop starts at 640 and its ROI 10 columns further in, so the defect spans 650 to 670
        // and gives the figures of the first row above. Measured by the whole crop they would be
        // 540 and 520.
        TarnImageObservation defect = makeFragment(640, 0, 40, 40, uchar(9), {10, 10, 20, 20});
        _graph->send(QStringLiteral("observation"), variantOf(defect));
        const TarnObservation* out = lastOut();
        QCOMPARE(_graph->emitted(QStringLiteral("observation")).first().type(), quint32(Tarn::ImageObservation));
        QCOMPARE(out->data(Tarn::DistanceToLeftProductEdgeRole).value<double>(), 550.0);
        QCOMPARE(out->data(Tarn::DistanceToRightLaneEdgeRole).value<double>(), 530.0);
    }

    void whatPassesAndWhatIsDropped()
    {
        startMarker({});
        // Before the first side edge (with "edges" connected) defects are dropped.
        _graph->send(QStringLiteral("observation"), JivVariant::fromValue(TarnLocationObservation(1, 0, 2, 2), Tarn::LocationObservation));
        QVERIFY(_graph->emitted(QStringLiteral("observation")).isEmpty());
        // A plain int is an error on "edges", while on "observation" below the same kind of value
        // passes through.
        _graph->send(QStringLiteral("edges"), JivVariant(5));
        QCOMPARE(_graph->errors(), QStringList{QStringLiteral("Unsupported object of type 0x2 on input \"edges\".")});
        _graph->send(QStringLiteral("edges"), JivVariant::fromValue(sideEdge(0, 10, 20), Tarn::SideEdgeObservation));
        _graph->send(QStringLiteral("observation"), JivVariant::fromValue(sideEdge(1, 2, 3), Tarn::SideEdgeObservation));
        _graph->send(QStringLiteral("observation"), JivVariant(17));
        const QList<JivVariant> out = _graph->emitted(QStringLiteral("observation"));
        QCOMPARE(out.size(), 2);
        // A side edge on "observation" is passed on without lane data; it neither is measured nor
        // raises an error.
        QVERIFY(!TarnObservation::fromVariant(out.at(0))->hasData(Tarn::LaneIndexRole));
        QCOMPARE(out.at(1).value<int>(), 17);
    }

    void unconnectedEdgesMeasureAtOnce()
    {
        startMarker({}, false);
        _graph->send(QStringLiteral("observation"), JivVariant::fromValue(TarnLocationObservation(4, 0, 2, 2), Tarn::LocationObservation));
        const TarnObservation* out = lastOut();
        QVERIFY(out);
        // The default side edge: no edges, image width 0.
        QCOMPARE(out->data(Tarn::DistanceToLeftProductEdgeRole).value<double>(), 4.0);
        // The defect ends at column 6, and with no right edge the image width of 0 takes its
        // place: 0 - 6 = -6.
        QCOMPARE(out->data(Tarn::DistanceToRightProductEdgeRole).value<double>(), -6.0);
    }
};

QTEST_GUILESS_MAIN(TestDefectPositions)
#include "tst_tarndefectpositions.moc"
