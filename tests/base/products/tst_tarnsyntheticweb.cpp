// A synthetic web of three products runs through the inspection path of the engine in
// direct mode: edge detection, thresholding, joining, shade and size measures,
// repetition counter, lane marker, defect classifier, roll changer, web observation
// combiner and product classifier. Cuts come from the roll changer's start-up change and
// its trigger input; time comes from the test clock.
#include "tests/support/testclock.h"
#include "tests/base/basetestgraph.h"
#include "base/tarndefectclassifier.h"
#include "base/tarndefectshademeasure.h"
#include "base/tarndefectsizemeasure.h"
#include "base/tarndetectionjoiner.h"
#include "base/tarnedgedetector.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnlanemarker.h"
#include "base/tarnproductclassifier.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnrangetest.h"
#include "base/tarnrepetitioncounter.h"
#include "base/tarnrollchanger.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "base/tarnthresholdingdetector.h"
#include "base/tarnwebobservationcombiner.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {
constexpr int frameRows = 100;
constexpr int frameColumns = 256;
constexpr int leftEdge = 30;   // first column of the material
constexpr int rightEdge = 226; // first column beyond it

struct Spot
{
    int frame;
    int row;
    int column;
    int size;
};

// Bright material between dark borders, with dark square spots.
JivVariant frame(int index, const QList<Spot>& spots)
{
    JivMatrix<uchar> image(frameRows, frameColumns);
    for (int r = 0; r < frameRows; ++r)
        for (int c = 0; c < frameColumns; ++c)
            image(r, c) = c >= leftEdge && c < rightEdge ? 180 : 20;
    for (const Spot& s : spots) {
        if (s.frame != index)
            continue;
        for (int r = s.row; r < s.row + s.size; ++r)
            for (int c = s.column; c < s.column + s.size; ++c)
                image(r, c) = 40;
    }
    TarnImageObservation observation(JivVariant(image), 0, unsigned(index * frameRows));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

// Class 7 for small spots, class 8 for spots of 100 mm² and more.
TarnRuleClassifier spotClassifier()
{
    TarnRuleClassifier rules;
    TarnClassInfo small;
    small.setClassId(7);
    TarnClassInfo large;
    large.setClassId(8);
    rules.setClassInfo(0, small);
    rules.setClassInfo(1, large);
    rules.addRule(new TarnRangeTest(Tarn::DefectAreaRole, 0, 100), 0);
    rules.addRule(new TarnRangeTest(Tarn::DefectAreaRole, 100, 1e9), 1);
    return rules;
}
} // namespace

class TestTarnSyntheticWeb : public QObject
{
    Q_OBJECT

private slots:
    void threeProducts()
    {
        TestClock clock;
        const QDateTime start(QDate(2024, 5, 17), QTime(8, 0), Qt::UTC);
        clock.setDateTimeUtc(start);

        BaseTestGraph graph;
        auto* source = graph.add(new BaseTestFeeder({"image", "trigger"}), "camera");
        auto* edges = graph.add(new TarnEdgeDetector, "edgeDetector");
        auto* thresholds = graph.add(new TarnThresholdingDetector, "thresholdingDetector");
        auto* joiner = graph.add(new TarnDetectionJoiner, "joiner");
        auto* shade = graph.add(new TarnDefectShadeMeasure, "shadeMeasure");
        auto* size = graph.add(new TarnDefectSizeMeasure, "sizeMeasure");
        auto* repetitions = graph.add(new TarnRepetitionCounter, "repetitionCounter");
        auto* lanes = graph.add(new TarnLaneMarker, "laneMarker");
        auto* defects = graph.add(new TarnDefectClassifier, "defectClassifier");
        auto* changer = graph.add(new TarnRollChanger, "rollChanger");
        auto* combiner = graph.add(new TarnWebObservationCombiner, "combiner");
        auto* products = graph.add(new TarnProductClassifier, "productClassifier");
        auto* recorder = graph.add(new BaseTestRecorder({"observation", "product"}), "recorder");

        BaseTestGraph::connect(source, "image", edges, "image");
        BaseTestGraph::connect(edges, "image", thresholds, "image");
        BaseTestGraph::connect(thresholds, "image", joiner, "observation");
        BaseTestGraph::connect(joiner, "observation", shade, "image");
        BaseTestGraph::connect(shade, "image", size, "location");
        BaseTestGraph::connect(size, "location", repetitions, "location");
        BaseTestGraph::connect(repetitions, "location", lanes, "observation");
        BaseTestGraph::connect(lanes, "observation", defects, "observation");
        BaseTestGraph::connect(defects, "observation", combiner, "observation");
        BaseTestGraph::connect(edges, "edges", lanes, "edges");
        BaseTestGraph::connect(edges, "edges", combiner, "length");
        BaseTestGraph::connect(source, "trigger", changer, "trigger");
        BaseTestGraph::connect(changer, "time", combiner, "cutter");
        BaseTestGraph::connect(combiner, "product id", products, "product id");
        BaseTestGraph::connect(combiner, "observation", products, "observation");
        BaseTestGraph::connect(products, "observation", recorder, "observation");
        BaseTestGraph::connect(products, "product", recorder, "product");

        edges->setWindowWidth(8);
        edges->setThreshold(20);
        edges->setLeftSafetyMargin(4);
        edges->setRightSafetyMargin(4);
        thresholds->setWindowSize(QSize(0, 0));
        thresholds->setLowThreshold(0.5);
        thresholds->setHighThreshold(1.0);
        thresholds->setContextMargin(2);
        joiner->setDelay(0);
        defects->setRuleClassifier(spotClassifier());
        products->setProductCode(QStringLiteral("LOT-0099"));
        QSignalSpy errors(graph.compound(), &JivOperation::errorOccured);

        // Spots: two small in product 1, one small in product 2, two small and one large
        // in product 3. None lies in the first frame (the lane marker needs a side edge
        // first) or in the frame just before a cut (it would be released after the cut).
        const QList<Spot> spots{{3, 20, 60, 5},  {6, 40, 150, 5}, {14, 10, 100, 6},
                                {22, 30, 80, 5}, {25, 50, 120, 5}, {28, 20, 160, 12}};
        graph.start(); // the start-up change opens product 1
        QList<QDateTime> cuts{start};
        for (int i = 0; i < 30; ++i) {
            clock.advanceMilliseconds(100);
            if (i == 10 || i == 20) {
                source->send(JivVariant(1), 1);
                cuts.append(clock.currentDateTimeUtc());
            }
            source->send(frame(i, spots), 0);
        }
        clock.advanceMilliseconds(100);
        const QDateTime stopTime = clock.currentDateTimeUtc();
        graph.stop();
        QCOMPARE(errors.size(), 0);

        const QList<JivVariant> finals = recorder->objects(1);
        QCOMPARE(finals.size(), 3);
        const QList<QMap<int, int>> counts{{{7, 2}}, {{7, 1}}, {{7, 2}, {8, 1}}};
        const QStringList codes{"LOT-0100", "LOT-0101", "LOT-0102"};
        // Product 1 runs from the first side edge (row 0) to the last one before the cut
        // (row 900); product 2 from row 1000 to 1900; product 3 from 2000 to 2900, ended by
        // the stop.
        const QList<double> lengths{900.0, 900.0, 900.0};
        for (int p = 0; p < 3; ++p) {
            const auto product = finals[p].value<TarnProductObservation>();
            QCOMPARE(product.productId(), Tarn::toProductId(cuts[p]));
            QCOMPARE(product.productCode(), codes[p]);
            QCOMPARE(product.length(), lengths[p]);
            QCOMPARE(product.endTime(), p < 2 ? cuts[p + 1] : stopTime);
            int total = 0;
            for (auto it = counts[p].cbegin(); it != counts[p].cend(); ++it) {
                QCOMPARE(product.defectCount(it.key()), it.value());
                total += it.value();
            }
            QCOMPARE(product.defectCount(), total);
            QCOMPARE(product.width(), double(frameColumns));
            // The edge lies between the last background column and the first of the
            // material; the margin moves it inwards.
            QVERIFY(std::abs(product.leftEdge() - (leftEdge + 4)) <= 1.0);
            QVERIFY(std::abs(product.rightEdge() - (rightEdge - 4)) <= 1.0);
        }

        // On "observation": per product a frame with a start edge, side edges and defects
        // of that product (rows counted from its start), an end edge and the product.
        const QList<BaseTestRecorder::Entry>& entries = recorder->entries;
        int product = -1;
        int defectsSeen = 0;
        for (const BaseTestRecorder::Entry& e : entries) {
            if (e.input != 0)
                continue;
            if (e.event == "S") {
                ++product;
                continue;
            }
            if (!e.event.isEmpty())
                continue;
            const TarnObservation* o = TarnObservation::fromVariant(e.object);
            QVERIFY(o);
            QCOMPARE(o->productId(), Tarn::toProductId(cuts[product]));
            if (e.object.type() == Tarn::ImageObservation) {
                ++defectsSeen;
                const auto* defect = e.object.constData<TarnImageObservation>();
                QVERIFY2(defect->y() < 1000u, "rows count from the product's start");
                QVERIFY(defect->hasData(Tarn::DefectAreaRole));
                QVERIFY(defect->hasData(Tarn::DefectContrastRole));
                QVERIFY(defect->hasData(Tarn::LaneIndexRole));
            }
        }
        QCOMPARE(product, 2);
        QCOMPARE(defectsSeen, 6);
    }
};

QTEST_GUILESS_MAIN(TestTarnSyntheticWeb)
#include "tst_tarnsyntheticweb.moc"
