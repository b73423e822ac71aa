// The web observation combiner: release behind the cutter, product framing at cuts and
// rows counted from each product's start.
#include "platform/core/jivlog.h"
#include "tests/support/testclock.h"
#include "tests/base/basetestgraph.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "base/tarnwebobservationcombiner.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
// Midnight UTC makes the expected ids easy to derive: an id is the cut time in milliseconds since
// 1970, so firstCut gives firstId and a cut 60 s later gives firstId + 60000.
const QDateTime firstCut(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
const Tarn::ProductId firstId = 1577836800000;

// The edges at columns 10 and 90 are fixed filler. The tests vary just the row and the row height,
// from which the combiner works out the cutter position.
JivVariant sideEdge(quint32 y, double yResolution = 1.0)
{
    TarnSideEdgeObservation edge;
    edge.setY(y);
    edge.setYResolution(yResolution);
    edge.setLeft(10);
    edge.setRight(90);
    return JivVariant::fromValue(edge, Tarn::SideEdgeObservation);
}

// A classified defect carries a 1 x 1 class matrix holding class 5; an unclassified one has no
// classification data at all. defectsBlocked() relies on that difference.
JivVariant defect(quint32 y, int source = 0, bool classified = false)
{
    TarnImageObservation observation;
    observation.setY(y);
    observation.setSource(source);
    if (classified) {
        JivMatrix<int> classes(1, 1);
        classes(0, 0) = 5;
        observation.setData(Tarn::ClassificationRole, JivVariant(classes));
    }
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

// "Kind:row" of an emitted observation; end edges add their edge type ("EndEdge1:0").
QString describe(const JivVariant& v)
{
    // The row is read through the length observation base, so v must hold a kind of that family.
    const auto* o = v.constData<TarnLengthObservation>();
    QString kind = QString::fromLatin1(Tarn::typeName(v.type())).remove("Tarn").remove("Observation");
    if (v.type() == Tarn::EndEdgeObservation)
        kind += QString::number(v.constData<TarnEndEdgeObservation>()->edgeType());
    return QStringLiteral("%1:%2").arg(kind).arg(o->y());
}

// Wires a feeder, the combiner under test and a recorder into one graph. The numbers passed to
// send() are positions in the feeder's name list (0 length, 1 cutter, 2 obs), and the recorder's
// inputs are numbered the same way (0 product id, 1 observation), so reordering either list breaks
// the helpers below. The graph must stay the first member: members are initialised in declaration
// order, and the other three call graph.add() in their initialisers.
struct Fixture
{
    BaseTestGraph graph;
    BaseTestFeeder* source = graph.add(new BaseTestFeeder({"length", "cutter", "obs"}), "source");
    TarnWebObservationCombiner* combiner = graph.add(new TarnWebObservationCombiner, "combiner");
    BaseTestRecorder* recorder = graph.add(new BaseTestRecorder({"product id", "observation"}), "recorder");

    Fixture()
    {
        BaseTestGraph::connect(source, "length", combiner, "length");
        BaseTestGraph::connect(source, "cutter", combiner, "cutter");
        BaseTestGraph::connect(source, "obs", combiner, "observation");
        BaseTestGraph::connect(combiner, "product id", recorder, "product id");
        BaseTestGraph::connect(combiner, "observation", recorder, "observation");
    }
    void length(quint32 y, double resolution = 1.0) { source->send(sideEdge(y, resolution), 0); }
    void cut(const QDateTime& time = firstCut) { source->send(JivVariant(time), 1); }
    void observe(const JivVariant& v) { source->send(v, 2); }
    // Emitted observations and frame marks, as "Kind:row", "S", "E".
    QStringList out() const
    {
        QStringList result;
        for (const BaseTestRecorder::Entry& e : recorder->entries) {
            // Product ids arrive on input 0 and are read by ids(), so they are left out of the
            // sequence.
            if (e.input != 1)
                continue;
            result.append(e.event.isEmpty() ? describe(e.object) : e.event);
        }
        return result;
    }
    // Ids in order of arrival. Another variant type aborts the run instead of being converted,
    // since an id such as 1577836800000 needs 64 bits.
    QList<qint64> ids() const
    {
        QList<qint64> result;
        for (const JivVariant& v : recorder->objects(0)) {
            if (v.type() != JivVariant::Int64)
                qFatal("product id of type 0x%x", v.type());
            result.append(v.value<qint64>());
        }
        return result;
    }
};
} // namespace

// Each graph test builds its own Fixture, so no state passes between tests. The expected rows
// follow one pattern: a cut opens a product at once with a start edge at row 0, the first length
// after it fixes the product's start row at the cutter position, and rows before that start come
// out as 0.
class TestTarnWebObservationCombiner : public QObject
{
    Q_OBJECT

private slots:
    // The expected rows are offset divided by resolution, rounded: 100 / 0.3 = 333.3 gives 333. A
    // resolution that is zero, negative, NaN or infinite gives 0 rows, and 1e12 / 1e-3 = 1e15 is
    // capped at the largest int.
    void cutterRows_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("rows");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("half millimetre rows") << 100.0 << 0.5 << 200;
        QTest::newRow("rounded") << 100.0 << 0.3 << 333;
        QTest::newRow("a half goes up") << 2.5 << 1.0 << 3;
        QTest::newRow("no offset") << 0.0 << 0.5 << 0;
        QTest::newRow("resolution 0") << 100.0 << 0.0 << 0;
        QTest::newRow("negative resolution") << 100.0 << -1.0 << 0;
        QTest::newRow("NaN resolution") << 100.0 << std::nan("") << 0;
        QTest::newRow("infinite resolution") << 100.0 << inf << 0;
        QTest::newRow("beyond the row range") << 1e12 << 1e-3 << std::numeric_limits<int>::max();
    }

    void cutterRows()
    {
        QFETCH(double, offset);
        QFETCH(double, resolution);
        QFETCH(int, rows);
        QCOMPARE(TarnWebObservationCombiner::cutterRows(offset, resolution), rows);
    }

    // Unusable settings fall back to 0.0 instead of being stored: an empty offset list becomes a
    // single 0.0, so source 0 stays configured, and a text entry becomes 0.0 without shifting its
    // neighbours.
    void settings()
    {
        TarnWebObservationCombiner combiner;
        QCOMPARE(combiner.sourceOffsets(), QVariantList{0.0});
        combiner.setSourceOffsets({});
        QCOMPARE(combiner.sourceOffsets(), QVariantList{0.0});
        combiner.setSourceOffsets({1, "x", 2.5});
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(combiner.sourceOffsets(), (QVariantList{1.0, 0.0, 2.5}));
        for (double offset : {-1.0, 0.0, std::nan("")}) {
            combiner.setCutterOffset(offset);
            QCOMPARE(combiner.cutterOffset(), 0.0);
        }
        combiner.setCutterOffset(12.5);
        QCOMPARE(combiner.cutterOffset(), 12.5);
    }

    void releaseBehindTheCutter()
    {
        Fixture f;
        f.combiner->setCutterOffset(100);
        f.graph.start();
        f.cut();
        f.observe(defect(1800));
        f.observe(defect(1801));
        // The offset of 100 at 0.5 per row is 200 rows, so the cutter stands at row 2000 - 200 =
        // 1800. That is also the product's start row, hence Image:0.
        f.length(2000, 0.5); // releases rows up to 1800, the side edge itself not
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "Image:0"}));
    }

    // Defects leave in order of arrival, not of row. At length 1000 the defect at 900 goes, 1200
    // is not due, and 700 has to wait behind it although its row has passed. Side edges do not
    // queue behind defects: SideEdge:1000 comes out ahead of Image:900.
    void fifoHoldsBehindTheFirstNotDue()
    {
        Fixture f;
        f.graph.start();
        f.cut();
        f.length(0);
        f.observe(defect(900));
        f.observe(defect(1200));
        f.observe(defect(700));
        f.length(1000);
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "SideEdge:0", "SideEdge:1000", "Image:900"}));
        f.length(1300);
        QCOMPARE(f.out().mid(5), (QStringList{"SideEdge:1300", "Image:1200", "Image:700"}));
    }

    void observationsWaitForTheNextRelease()
    {
        Fixture f;
        f.graph.start();
        f.cut();
        f.length(1000);
        f.observe(defect(500)); // due already, but only the next length, cut or stop releases it
        // The three entries are the start mark, the start edge and the side edge; the defect is
        // still queued.
        QCOMPARE(f.out().size(), 3);
        f.length(1001);
        // Row 500 lies before the start row 1000, so it is reported as row 0, not as a negative or
        // wrapped number.
        QCOMPARE(f.out().mid(3), (QStringList{"SideEdge:1", "Image:0"}));
    }

    // The example of side edges every 1000 rows around a cut.
    void productsAroundACut()
    {
        Fixture f;
        f.graph.start();
        f.cut(firstCut);
        f.length(49000);
        f.length(50000);
        // The cutter stands at row 50000 here, so the first product ends at 50000 - 49000 = 1000.
        f.cut(firstCut.addSecs(60));
        // Sent after the second cut but before that product has a start row. The next length sets
        // the start to 51000, so 50600 becomes row 0, while 51700 later becomes 700.
        f.observe(defect(50600));
        f.length(51000);
        f.observe(defect(51700));
        f.length(52000);
        QCOMPARE(f.ids(), (QList<qint64>{firstId, firstId + 60000}));
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "SideEdge:0", "SideEdge:1000", "EndEdge2:1000", "E",
                                       "S", "EndEdge1:0", "SideEdge:0", "Image:0", "SideEdge:1000", "Image:700"}));
        // Every emitted item carries its product's id.
        const QList<JivVariant> observations = f.recorder->objects(1);
        // objects() leaves out the frame marks, so index 3 is the first product's end edge and
        // index 8 is Image:700.
        QCOMPARE(TarnObservation::fromVariant(observations[3])->productId(), firstId);
        QCOMPARE(TarnObservation::fromVariant(observations[8])->productId(), firstId + 60000);
    }

    // An end edge takes the time of the cut that closes the product but the id of the product
    // being closed. The new start edge has the new id and reuses the last resolution, as no length
    // has arrived for its product yet.
    void endEdgeCarriesTheProductsResolution()
    {
        Fixture f;
        f.graph.start();
        f.cut();
        f.length(100, 0.25);
        f.length(500, 0.25);
        f.cut(firstCut.addSecs(1));
        const QList<JivVariant> observations = f.recorder->objects(1);
        const auto end = observations[3].value<TarnEndEdgeObservation>();
        QCOMPARE(end.edgeType(), TarnEndEdgeObservation::EndEdge);
        QCOMPARE(end.y(), 400u);
        QCOMPARE(end.yResolution(), 0.25);
        QCOMPARE(end.time(), firstCut.addSecs(1));
        QCOMPARE(end.productId(), firstId);
        const auto start = observations[4].value<TarnEndEdgeObservation>();
        QCOMPARE(start.edgeType(), TarnEndEdgeObservation::StartEdge);
        QCOMPARE(start.y(), 0u);
        QCOMPARE(start.yResolution(), 0.25);
        QCOMPARE(start.productId(), firstId + 1000);
    }

    // The second product gets no length and so has no start row; its end edge must still be
    // emitted, at row 0, to keep the frames paired.
    void twoCutsWithoutLength()
    {
        Fixture f;
        f.graph.start();
        f.cut(firstCut);
        f.length(700);
        f.cut(firstCut.addSecs(1));
        f.cut(firstCut.addSecs(2));
        QCOMPARE(f.out().mid(3), (QStringList{"EndEdge2:0", "E", "S", "EndEdge1:0", "EndEdge2:0", "E", "S", "EndEdge1:0"}));
    }

    void cutTimes()
    {
        TestClock clock;
        clock.setDateTimeUtc(firstCut.addMSecs(1234));
        Fixture f;
        f.graph.start();
        // The clock stands at 1234 ms past firstCut, which gives the first id. The next cut
        // carries an earlier time and is taken as given, so ids need not rise.
        f.source->send(JivVariant(7), 1); // not a time: cut now
        f.cut(firstCut);
        clock.advanceMilliseconds(10);
        f.cut(QDateTime()); // an invalid time cuts now too: never a product without a valid id
        f.cut(firstCut.addSecs(5));
        QCOMPARE(f.ids(), (QList<qint64>{firstId + 1234, firstId, firstId + 1244, firstId + 5000}));
        // Every product was closed before the next one started.
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "EndEdge2:0", "E", "S", "EndEdge1:0", "EndEdge2:0", "E", "S",
                                       "EndEdge1:0", "EndEdge2:0", "E", "S", "EndEdge1:0"}));
    }

    // Without an open product, both defect and length are dropped, not queued. The start row
    // therefore comes from length 200, sent after the cut.
    void discardedBeforeTheFirstCut()
    {
        Fixture f;
        f.graph.start();
        f.observe(defect(10));
        f.length(100);
        f.cut();
        f.length(200);
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "SideEdge:0"}));
    }

    void defectsBlocked()
    {
        Fixture f;
        f.combiner->setDefectsBlocked(true);
        f.graph.start();
        f.cut();
        f.observe(defect(5, 0, true));
        f.observe(defect(6, 0, false));
        f.length(10);
        // Rows 5 and 6 both lie before the start row 10 and would both print as Image:0, so the
        // block shows in there being one such entry instead of two.
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "SideEdge:0", "Image:0"}));
    }

    // Three offsets are configured, so the valid sources are 0 to 2; 3 and -1 test just beyond
    // each end.
    void sources_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3") << 3 << false;
        QTest::newRow("-1") << -1 << false;
    }

    void sources()
    {
        QFETCH(int, source);
        QFETCH(bool, accepted);
        Jiv::LogCapture log;
        Fixture f;
        f.combiner->setSourceOffsets({0.0, 0.0, 0.0});
        f.graph.start();
        f.cut();
        f.observe(defect(5, source));
        f.length(10);
        QCOMPARE(f.out().contains("Image:0"), accepted);
        const QString message =
            QStringLiteral("TarnWebObservationCombiner received an observation from source %1 which is not configured.").arg(source);
        // A refused source must be logged exactly once, with its number in the text, and an
        // accepted one not at all.
        QCOMPARE(log.count("TarnBase", QtWarningMsg, message), accepted ? 0 : 1);
    }

    // A product observation on the observation input is ignored without an error, whereas a plain
    // number there, or a product on the length input, raises one. The image at row 3 counts as a
    // length: it sets the start row, so the side edge at 10 becomes row 7.
    void wrongKinds()
    {
        Jiv::LogCapture log;
        Fixture f;
        QSignalSpy errors(f.combiner, &JivOperation::errorOccured);
        f.graph.start();
        f.cut();
        f.observe(JivVariant::fromValue(TarnProductObservation(firstId), Tarn::ProductObservation));
        QCOMPARE(errors.size(), 0);
        f.observe(JivVariant(3));
        f.source->send(defect(3), 0); // an image observation is of the length family
        f.source->send(JivVariant::fromValue(TarnProductObservation(firstId), Tarn::ProductObservation), 0);
        QCOMPARE(errors.size(), 2);
        f.length(10);
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "Image:0", "SideEdge:7"}));
        QCOMPARE(log.count("TarnBase", QtWarningMsg), 0);
    }

    // With an offset of 100 the cutter stands at row 900 when the graph stops. The defect at 850
    // is due and is released before the end edge; 950 and the side edge at 1000 are not and never
    // come out.
    void stopEndsTheProduct()
    {
        TestClock clock;
        clock.setDateTimeUtc(firstCut.addSecs(30));
        Fixture f;
        f.combiner->setCutterOffset(100);
        f.graph.start();
        f.cut();
        f.length(1000);
        f.observe(defect(850));
        f.observe(defect(950)); // not due at the stop: lost
        f.graph.stop();
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "Image:0", "EndEdge2:0", "E"}));
        QCOMPARE(f.recorder->objects(1).at(2).value<TarnEndEdgeObservation>().time(), clock.currentDateTimeUtc());

        // A new start opens no product before its first cut.
        f.recorder->entries.clear();
        f.graph.start();
        f.observe(defect(950));
        f.length(1100);
        f.cut();
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0"}));
    }

    // The combiner rewrites the row and the product id of what it emits. The sender still holds
    // the same variant, so those changes must be made on a copy: the output shows row 50 while the
    // original keeps 150 and no product id.
    void ownCopiesOnly()
    {
        Fixture f;
        f.graph.start();
        f.cut();
        f.length(100);
        const JivVariant sent = defect(150);
        f.observe(sent);
        f.length(200);
        QCOMPARE(f.out().last(), QStringLiteral("Image:50"));
        QCOMPARE(sent.constData<TarnImageObservation>()->y(), 150u);
        QCOMPARE(sent.constData<TarnImageObservation>()->productId(), Tarn::invalidProductId);
    }

    // Rows are 32-bit counters that restart at 0 after 4294967295. Both the due test and the
    // subtraction of the start row have to allow for this: row 100 is 296 + 100 = 396 rows after
    // 4294967000, although it is the smaller number. A plain comparison would hold back the defect
    // at 4294967290 when length 200 arrives.
    void rowsAcrossTheCounterWrap()
    {
        Fixture f;
        f.graph.start();
        f.cut();
        f.length(4294967000u);
        f.observe(defect(4294967290u));
        f.observe(defect(100));
        f.length(200); // 496 rows after the start, past the wrap
        QCOMPARE(f.out(), (QStringList{"S", "EndEdge1:0", "SideEdge:0", "SideEdge:496", "Image:290", "Image:396"}));
    }
};

// A core application without a GUI is enough here. The moc file is included below because the
// Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestTarnWebObservationCombiner)
#include "tst_tarnwebobservationcombiner.moc"
