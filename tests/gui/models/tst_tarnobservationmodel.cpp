// The in-memory observation model: its input buffer, the product lifecycle, edge means,
// merged product observations, coalesced signals, the limits and the window of products,
// missed-data retries through the store hooks, and its iterators across products and
// across releases. Ticks are driven by calling addBufferedObservations() directly.
#include "gui/models/tarnobservationmodel.h"
#include "gui/models/tarnobservationmodeliterators.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/tarnproductid.h"
#include "platform/core/jivlog.h"
#include "tests/support/tarngui/observationfeed.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cmath>

namespace {

using ObservationFeed::feed;

// The observations at the model's own scale: raw product ids and places in pixels, so
// that lengths, edge means and the bytes of each picture come out as whole numbers.
JivVariant defect(Tarn::ProductId product, int index, unsigned y = 0, int length = 1, int imageBytes = 0)
{
    // With imageBytes above 0 the picture is one row of that many one-byte columns, so 1000 means
    // 1000 bytes of pixels. The assignment replaces the whole observation, which is why the
    // setters come after it.
    TarnImageObservation observation;
    if (imageBytes > 0)
        observation = TarnImageObservation(JivVariant(JivMatrix<uchar>(1, imageBytes)), 0, y);
    observation.setProductId(product);
    observation.setIndex(index);
    observation.setY(y);
    observation.setLength(length);
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

// Edges are told apart in the tests by their left value. The default right edge of -1 stands for
// an edge that was not found, and such a value is left out of the means.
JivVariant sideEdge(Tarn::ProductId product, int left, int right = -1, unsigned y = 0)
{
    TarnSideEdgeObservation observation;
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setLeft(left);
    observation.setRight(right);
    observation.setY(y);
    return JivVariant::fromValue(observation, Tarn::SideEdgeObservation);
}

// The place y matters for the end edge: it becomes the final length of the product.
JivVariant endEdge(Tarn::ProductId product, TarnEndEdgeObservation::EdgeType type, unsigned y)
{
    TarnEndEdgeObservation observation(type, y);
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

// Gives consecutive indices from firstIndex, without a gap that the model would take for missed
// data: defects(1, 5, 1) has the indices 1 to 5.
QList<JivVariant> defects(Tarn::ProductId product, int count, int firstIndex = 0, int imageBytes = 0)
{
    QList<JivVariant> list;
    for (int i = 0; i < count; ++i)
        list.append(defect(product, firstIndex + i, 0, 1, imageBytes));
    return list;
}

// A model with a scripted store: fetchDefects gives defects up to a limit per call
// (reached index = first + given), or -1; every call is recorded.
class ScriptedStoreModel : public TarnObservationModel
{
public:
    // The range one fetch asked for; end is exclusive.
    struct Call
    {
        int first;
        int end;
    };
    int perCall = 0; // defects a call gives; -1 fails
    // Mutable because fetchDefects() is const and still has to record its calls.
    mutable QList<Call> calls;

    // Calls the slot by name through the meta-object. The direct connection runs it before
    // fetchNow() returns, so a test can check the result at once and needs no timer.
    void fetchNow() { QMetaObject::invokeMethod(this, "fetchMissedObservations", Qt::DirectConnection); }

protected:
    // Plays the store: appends newly allocated defects to the list and returns the index after the
    // last one given, from which the next retry continues. With perCall 20, a request for 20 to
    // 100 gives the indices 20 to 39 and returns 40.
    int fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* list, int first, int end) const override
    {
        calls.append({first, end});
        // The call is recorded before it fails, so a failed fetch shows up in the list as well.
        if (perCall < 0)
            return -1;
        const int reached = qMin(end, first + perCall);
        for (int i = first; i < reached; ++i) {
            auto* observation = new TarnImageObservation;
            observation->setProductId(id);
            observation->setIndex(i);
            list->append(observation);
        }
        return reached;
    }
};

// Writes the adapter hooks down as text in the order they are called, so that a test can compare
// the whole sequence at once.
class RecordingAdapter : public TarnAbstractObservationModel::Adapter
{
public:
    QStringList calls;
    void prepareProduct(TarnProductInfo* product) override { calls << QStringLiteral("prepare %1").arg(product->productId()); }
    void finishProduct(TarnProductInfo* product) override { calls << QStringLiteral("finish %1").arg(product->productId()); }
    void prepareDefect(TarnImageObservation* defect) override { calls << QStringLiteral("defect %1").arg(defect->index()); }
};

} // namespace

// Each test builds its own model, so no state passes between them. feed() includes the ticks that
// empty the buffer, so results can be checked right after it; tests about the buffer itself call
// addObservation() and tick by hand.
class TstTarnObservationModel : public QObject
{
    Q_OBJECT

private slots:
    // All 150 defects arrive before a single tick, so the buffer fills at 100 and the other 50 are
    // counted as dropped.
    void bufferKeepsAHundredPerTickAndWarnsOnceWithTheDroppedCount()
    {
        TarnObservationModel model;
        Jiv::LogCapture log;
        for (int i = 0; i < 150; ++i)
            model.addObservation(defect(1, i));
        // Not an observation at all: ignored, not counted as dropped.
        model.addObservation(JivVariant(42));
        model.addBufferedObservations();
        QCOMPARE(model.defectCount(1), 100);
        QCOMPARE(model.droppedObservations(), qint64(50));
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("50 observations were dropped")), 1);
        // The next quiet tick warns of nothing.
        model.addBufferedObservations();
        // The total is still one: the count of dropped observations lasts, but only new drops
        // since the previous tick give a warning.
        QCOMPARE(log.count("Orvo", QtWarningMsg), 1);
    }

    // Edge marks may use a reserve beyond the ordinary hundred places. Without it a flood of
    // defects would crowd out the end edge, and the product would never be finished.
    void aFloodOfDefectsDoesNotCostTheProductItsEnd()
    {
        TarnObservationModel model;
        Jiv::LogCapture log;
        QSignalSpy finished(&model, &TarnAbstractObservationModel::productFinished);
        model.addObservation(endEdge(1, TarnEndEdgeObservation::StartEdge, 0));
        for (int i = 0; i < 150; ++i)
            model.addObservation(defect(1, i));
        model.addObservation(endEdge(1, TarnEndEdgeObservation::EndEdge, 900));
        model.addBufferedObservations();
        QCOMPARE(finished.count(), 1);
        // The start edge takes one of the 100 places and 99 defects the rest, so 150 - 99 = 51 are
        // dropped, while the end edge still gets in.
        QCOMPARE(model.droppedObservations(), qint64(51));
        // The reserve is bounded too: marks beyond it are dropped like anything else.
        for (int i = 0; i < 250; ++i)
            model.addObservation(endEdge(2 + i, TarnEndEdgeObservation::EndEdge, 0));
        model.addBufferedObservations();
        // Of 250 end edges 200 fit, the ordinary 100 and 100 in reserve, and 50 are dropped. The
        // counter adds up over ticks, hence 51 + 50.
        QCOMPARE(model.droppedObservations(), qint64(51 + 50));
    }

    void invalidIdentifierIsRefusedWithAWarning_data()
    {
        QTest::addColumn<qint64>("product");
        QTest::addColumn<int>("index");
        QTest::newRow("invalid product id") << qint64(-1) << 0;
        QTest::newRow("negative index") << qint64(5) << -1;
    }

    // A bad id or index must not create a product, and must leave exactly one log record that
    // names both values.
    void invalidIdentifierIsRefusedWithAWarning()
    {
        QFETCH(qint64, product);
        QFETCH(int, index);
        TarnObservationModel model;
        Jiv::LogCapture log;
        feed(&model, {defect(product, index)});
        QCOMPARE(model.productCount(), 0);
        const QList<Jiv::LogRecord> records = log.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).module, QByteArray("Orvo"));
        QCOMPARE(records.at(0).text, QStringLiteral("Tried to add an observation with an invalid identifier (product id %1, index %2).")
                                         .arg(Tarn::toString(product))
                                         .arg(index));
    }

    void productLifecycle()
    {
        TarnObservationModel model;
        RecordingAdapter adapter;
        model.setAdapter(&adapter);
        QSignalSpy started(&model, &TarnAbstractObservationModel::productStarted);
        QSignalSpy finished(&model, &TarnAbstractObservationModel::productFinished);

        // The length grows to the farthest point seen: the side edge reaches 400, the defect 500 +
        // 20 = 520.
        feed(&model, {sideEdge(7, 10, 20, 400), defect(7, 0, 500, 20)});
        QCOMPARE(started.count(), 1);
        QCOMPARE(model.currentProductId(), Tarn::ProductId(7));
        QCOMPARE(model.lastProduct()->length(), 520.0);
        // A start edge changes nothing; the end edge sets the length even when shorter.
        feed(&model, {endEdge(7, TarnEndEdgeObservation::StartEdge, 0)});
        QVERIFY(!model.lastProduct()->isFinished());
        QCOMPARE(finished.count(), 0);
        feed(&model, {endEdge(7, TarnEndEdgeObservation::EndEdge, 510)});
        QCOMPARE(finished.count(), 1);
        QVERIFY(model.lastProduct()->isFinished());
        QCOMPARE(model.lastProduct()->length(), 510.0);
        // Every hook ran once although the product was fed three times, and the side edge called
        // none of them.
        QCOMPARE(adapter.calls, QStringList({"prepare 7", "defect 0", "finish 7"}));

        // An id older than the held products still starts a new current product, linked
        // to the previously last one.
        feed(&model, {defect(3, 0)});
        QCOMPARE(started.count(), 2);
        QCOMPARE(model.currentProductId(), Tarn::ProductId(3));
        QCOMPARE(model.productCount(), 2);
        QCOMPARE(model.lastProduct()->productId(), Tarn::ProductId(3));
        // Products are linked in the order of arrival, not of their ids, so 7 comes before 3.
        QCOMPARE(model.previousProduct(3), Tarn::ProductId(7));
    }

    void sideEdgesGiveRunningMeans_data()
    {
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<double>("mean");
        QTest::addColumn<int>("stored");
        QTest::newRow("one") << QList<int>{100} << 100.0 << 1;
        QTest::newRow("two") << QList<int>{100, 102} << 101.0 << 2;
        QTest::newRow("three") << QList<int>{100, 102, 104} << 102.0 << 3;
        // The mean is (100 + 104) / 2 = 102. Counting the -1 in, or dividing by three, would pull
        // it away, yet the observation itself is stored as the third.
        QTest::newRow("missing edge is stored but not averaged") << QList<int>{100, -1, 104} << 102.0 << 3;
    }

    void sideEdgesGiveRunningMeans()
    {
        QFETCH(QList<int>, lefts);
        QFETCH(double, mean);
        QFETCH(int, stored);
        TarnObservationModel model;
        QList<JivVariant> edges;
        for (int left : std::as_const(lefts))
            edges.append(sideEdge(1, left, 900));
        // The right edge is the same 900 in every observation, so its mean must stay there
        // whatever the left edges do.
        feed(&model, edges);
        QCOMPARE(model.lastProduct()->leftEdge(), mean);
        QCOMPARE(model.lastProduct()->rightEdge(), 900.0);
        QCOMPARE(model.sideEdgeCount(1), stored);
    }

    void productObservationIsMerged()
    {
        TarnObservationModel model;
        TarnProductObservation summary(4);
        summary.setIndex(0);
        summary.setProductCode(QStringLiteral("A-17"));
        summary.setDefectCount(2, 5);
        // The side edge comes first and gives the product the means 100 and 900, so the zeros
        // checked below can only come from the summary that follows.
        feed(&model, {sideEdge(4, 100, 900), JivVariant::fromValue(summary, Tarn::ProductObservation)});
        const TarnProductInfo product = model.lastProduct().value();
        QCOMPARE(product.productCode(), QStringLiteral("A-17"));
        QCOMPARE(product.defectCount(2), 5);
        // A summary without edge means sets both edges to 0.
        QCOMPARE(product.leftEdge(), 0.0);
        QCOMPARE(product.rightEdge(), 0.0);
    }

    // Within a tick the additions of one kind to a product give one signal, whose iterator stands
    // on the first new item. The lambdas write down the order and keep the latest iterator.
    void signalsAreCoalescedAndOrdered()
    {
        TarnObservationModel model;
        QStringList order;
        TarnSideEdgeIterator firstEdge;
        TarnDefectIterator firstDefect;
        connect(&model, &TarnAbstractObservationModel::sideEdgesAdded, this, [&](TarnSideEdgeIterator it) {
            order << "edges";
            firstEdge = it;
        });
        connect(&model, &TarnAbstractObservationModel::defectsAdded, this, [&](TarnDefectIterator it) {
            order << "defects";
            firstDefect = it;
        });
        connect(&model, &TarnAbstractObservationModel::productStarted, this, [&] { order << "started"; });

        feed(&model, {defect(1, 0)});
        QCOMPARE(order, QStringList({"started", "defects"}));
        order.clear();
        // The tick becomes defects 1 and 2, edges 10 and 11, defects 3 to 5, edge 12. It must give
        // just two signals, edges before defects, although a defect came first.
        QList<JivVariant> tick = defects(1, 5, 1);
        tick.insert(2, sideEdge(1, 10));
        tick.insert(3, sideEdge(1, 11));
        tick.append(sideEdge(1, 12));
        feed(&model, tick);
        QCOMPARE(order, QStringList({"edges", "defects"}));
        QCOMPARE(firstEdge->left(), 10);
        QCOMPARE(firstDefect->index(), 1);

        // Product 2 starts while product 1 has unannounced defects: those come first.
        order.clear();
        // Defect 6 must be announced before productStarted, or a listener would hear of the new
        // product while the old one still had unreported defects.
        feed(&model, {defect(1, 6), defect(2, 0)});
        QCOMPARE(order, QStringList({"defects", "started", "defects"}));
        QCOMPARE(firstDefect->productId(), Tarn::ProductId(2));
    }

    void countsAndLookups()
    {
        TarnObservationModel model;
        feed(&model, {defect(1, 0), sideEdge(1, 5), sideEdge(2, 5), sideEdge(2, 6)});
        QCOMPARE(model.defectCount(Tarn::invalidProductId), 0);
        // For the invalid id the side edges of all products are added up, 1 + 2 = 3, whereas the
        // defect count above gives 0.
        QCOMPARE(model.sideEdgeCount(Tarn::invalidProductId), 3);
        QCOMPARE(model.sideEdgeCount(2), 2);
        QVERIFY(!model.product(99).isValid());
        model.setProductCode(99, QStringLiteral("x"));
        // The code set just before for the unknown product 99 must land nowhere: product 1 takes
        // only its own code and product 2 keeps an empty one.
        model.setProductCode(1, QStringLiteral("code"));
        QCOMPARE(model.product(1)->productCode(), QStringLiteral("code"));
        QCOMPARE(model.product(2)->productCode(), QString());
    }

    // Trimming starts when the count goes past the limit, not when it reaches it. It then takes a
    // whole block of the oldest: 101 - 100 leaves 1, and 301 - 257 leaves 44. A trim gives one
    // signal, however many defects go.
    void defectLimitTrimsTheCurrentProduct_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("removedSignals");
        QTest::newRow("100 trims to one at 101") << 100 << 101 << 1 << 1;
        QTest::newRow("at the limit nothing goes") << 100 << 100 << 100 << 0;
        QTest::newRow("negative never trims") << -1 << 700 << 700 << 0;
        QTest::newRow("300 deletes 257 beyond it") << 300 << 301 << 44 << 1;
    }

    void defectLimitTrimsTheCurrentProduct()
    {
        QFETCH(int, limit);
        QFETCH(int, received);
        QFETCH(int, kept);
        QFETCH(int, removedSignals);
        TarnObservationModel model;
        // setProperty() returns false for a property the class does not declare, so this also
        // catches a misspelt or renamed property.
        QVERIFY(model.setProperty("maxDefectsPerProduct", limit));
        QSignalSpy removed(&model, &TarnAbstractObservationModel::observationsRemoved);
        // Stops one short of the total, so that the iterator and the byte count below are taken
        // just before the defect that may set off the trim.
        feed(&model, defects(1, received - 1));
        const TarnDefectIterator early = model.firstDefect(1) + 5;
        const quint32 bytesBefore = model.bytesReserved();
        feed(&model, {defect(1, received - 1)});
        QCOMPARE(model.defectCount(1), kept);
        QCOMPARE(removed.count(), removedSignals);
        const TarnDefectIterator last = model.lastDefect(1);
        QCOMPARE(last->index(), received - 1);
        // Iterators on deleted defects are invalid; later ones follow their defect.
        QCOMPARE(early.isValid(), received - kept <= 5);
        if (early.isValid())
            QCOMPARE(early->index(), 5);
        if (received > kept)
            QVERIFY(model.bytesReserved() < bytesBefore);
    }

    // An iterator keeps its defect, not its position. After the 257 oldest go, the one on defect
    // 299 must stand at position 299 - 257 = 42, while the one on defect 100 has lost its defect.
    void defectLimitMovesIteratorsDown()
    {
        TarnObservationModel other;
        other.setProperty("maxDefectsPerProduct", 300);
        feed(&other, defects(1, 300));
        const TarnDefectIterator at300 = other.firstDefect(1) + 299;
        const TarnDefectIterator at100 = other.firstDefect(1) + 100;
        feed(&other, {defect(1, 300)});
        QCOMPARE(other.defectCount(1), 44);
        QVERIFY(!at100.isValid());
        QVERIFY(at300.isValid());
        // The implementation's index() is the position in the product's list; the defect's own
        // index, checked next, does not change. The cast is needed to reach the position.
        QCOMPARE(static_cast<const TarnObservationModel::ObservationIterator<TarnImageObservation>*>(at300.impl())->index(),
                 299 - 257);
        QCOMPARE(at300->index(), 299);
    }

    // Iterators leave the registry in any order (oldest first, from the middle, copies
    // of each other); every one still held keeps following the model.
    void iteratorsLeaveTheRegistryInAnyOrder()
    {
        TarnObservationModel other;
        other.setProperty("maxDefectsPerProduct", 300);
        feed(&other, defects(1, 300));
        std::vector<std::unique_ptr<TarnDefectIterator>> held;
        for (int i = 0; i < 300; ++i)
            held.push_back(std::make_unique<TarnDefectIterator>(other.firstDefect(1) + i));
        // Takes out every even entry, beginning with the oldest, which leaves gaps all through the
        // registry.
        for (int i = 0; i < 300; i += 2)
            held[size_t(i)].reset();
        // Of the odd ones left, 151, 155 and so on to 299 go too. Below 150 all odd ones stay,
        // above it 153, 157 and so on to 297, so entries are held on both sides of the cut at 257.
        for (int i = 151; i < 300; i += 4)
            held[size_t(i)].reset();
        // Copies share their implementation; a moved copy registers one of its own.
        TarnDefectIterator moved = *held[297];
        // The step back must give this copy an implementation of its own at 296 and leave the one
        // it shared with held[297] in place.
        --moved;
        held[297].reset();
        feed(&other, {defect(1, 300)});
        QCOMPARE(other.defectCount(1), 44);
        for (int i = 0; i < 300; ++i) {
            if (!held[size_t(i)])
                continue;
            // The trim removes the indices 0 to 256, so the iterators from 257 on must still be
            // valid and stand on the same defects as before.
            QCOMPARE(held[size_t(i)]->isValid(), i >= 257);
            if (i >= 257)
                QCOMPARE((*held[size_t(i)])->index(), i);
        }
        QCOMPARE(moved->index(), 296);
    }

    void releaseOrderUnderTheBudget()
    {
        TarnObservationModel model;
        QSignalSpy removed(&model, &TarnAbstractObservationModel::observationsRemoved);
        QSignalSpy deleted(&model, &TarnAbstractObservationModel::productDeleted);
        // Each product gets ten defects of 1000 image bytes and one side edge, so that there is
        // something of both kinds to release.
        for (Tarn::ProductId id = 1; id <= 3; ++id) {
            QList<JivVariant> tick = defects(id, 10, 0, 1000);
            tick.append(sideEdge(id, 5));
            feed(&model, tick);
        }
        // An iterator on product 1 keeps it from being emptied; product 2 is not looked at.
        const TarnDefectIterator held = model.firstDefect(1);
        const quint32 full = model.bytesReserved();
        // Noted before any release, because the expected total is worked out from it.
        const quint32 product2 = quint32(model.product(2)->bytesReserved());

        // Just over the budget: emptying product 2 suffices, quietly.
        model.setMaxBytesReserved(full - 1);
        QCOMPARE(model.bytesReserved(), full); // applied at the next tick, not at once
        model.addBufferedObservations();
        // Emptying a product gives back all but the 128 bytes it is still charged with, so the
        // total falls by product2 - 128.
        QCOMPARE(model.bytesReserved(), full - product2 + 128);
        QCOMPARE(model.defectCount(1), 10);
        QCOMPARE(model.product(2)->bytesReserved(), 128);
        QCOMPARE(removed.count(), 0);

        // Further: side edges of the older products go, then their images, and the
        // product still watched keeps its defects.
        const quint32 afterEmptying = model.bytesReserved();
        // Product 2 has nothing more to give and product 1 is held by the iterator, so going 100
        // bytes lower forces the model on to the next kind of release.
        model.setMaxBytesReserved(afterEmptying - 100);
        model.addBufferedObservations();
        QCOMPARE(model.sideEdgeCount(1), 0);
        QVERIFY(removed.count() >= 1);
        QCOMPARE(removed.at(0).at(0).value<Tarn::ProductId>(), Tarn::ProductId(1));
        QCOMPARE(model.defectCount(1), 10);
        QVERIFY(held.isValid());
        QCOMPARE(model.sideEdgeCount(3), 1); // the current product's come last
        QCOMPARE(deleted.count(), 0);

        // A tiny budget: older products leave, the current one loses its images down to
        // half the budget, and the product being received stays.
        model.setMaxBytesReserved(6000);
        model.addBufferedObservations();
        QCOMPARE(model.productCount(), 1);
        QCOMPARE(model.lastProduct()->productId(), Tarn::ProductId(3));
        // The defects are still counted although ten pictures of 1000 bytes cannot fit into 6000:
        // the current product loses pictures, not entries.
        QCOMPARE(model.defectCount(3), 10);
        QVERIFY(model.bytesReserved() <= 6000);
        // Quietly: the in-memory model's window still held them.
        QCOMPARE(deleted.count(), 0);
        // The iterator on the product that left finds nothing and says so.
        QVERIFY(!held.isValid());
        QCOMPARE(held.value().productId(), Tarn::invalidProductId);
    }

    // What a pass lets go of leaves the account at once and is destroyed in the release
    // thread after the tick; a copy that a view shares keeps its picture.
    void releasedDefectsAreDestroyedAfterTheTick()
    {
        // Each product holds 200 pictures of 1000 bytes, about 200,000 bytes. Half of the total is
        // about 300,000, so emptying product 1 alone is not enough and product 2 has to go as
        // well.
        TarnObservationModel model;
        for (Tarn::ProductId id = 1; id <= 3; ++id)
            feed(&model, defects(id, 200, 0, 1000));
        // Copies the observation before the release, so its picture must survive the destruction
        // of the model's own defect.
        const TarnImageObservation shared = model.firstDefect(1).value();
        model.setMaxBytesReserved(model.bytesReserved() / 2);
        model.addBufferedObservations();
        QVERIFY(model.bytesReserved() <= model.maxBytesReserved());
        QCOMPARE(model.product(1)->bytesReserved(), 128);
        QCOMPARE(model.product(2)->bytesReserved(), 128);
        // The release thread works on its own time; only after this wait is the pending count
        // certain to be zero.
        model.waitForReleases();
        QCOMPARE(model.bytesPendingRelease(), quint64(0));
        QCOMPARE(shared.image().value<JivMatrix<uchar>>().columns(), 1000);
        QCOMPARE(model.defectCount(3), 200);
    }

    // Twenty-two products pass through a window of twenty, so 1 and 2 leave, oldest first. Unlike
    // a release under the budget, this announces each removed product with productDeleted.
    void windowKeepsTwentyProducts()
    {
        TarnObservationModel model;
        QSignalSpy deleted(&model, &TarnAbstractObservationModel::productDeleted);
        feed(&model, {defect(1, 0)});
        const TarnDefectIterator first = model.firstDefect(1);
        const TarnProductIterator firstProduct = model.firstProduct();
        for (Tarn::ProductId id = 2; id <= 22; ++id) {
            feed(&model, {defect(id, 0)});
            // Handles events posted to this thread during the feed before the next product comes.
            QCoreApplication::processEvents();
        }
        QCOMPARE(model.productCount(), 20);
        QCOMPARE(deleted.count(), 2);
        QCOMPARE(deleted.at(0).at(0).value<Tarn::ProductId>(), Tarn::ProductId(1));
        QVERIFY(!first.isValid());
        // Reading through an iterator whose product has left must give a default observation, not
        // touch what was removed.
        QVERIFY(first.value().productId() == Tarn::invalidProductId);
        QVERIFY(!firstProduct.isValid());
        QCOMPARE(model.firstProduct()->productId(), Tarn::ProductId(3));
    }

    // The first defect seen has index 100, so 0 to 99 count as missed. With 20 per call the first
    // try and three retries ask from 0, 20, 40 and 60; that gives 80 defects, and the last 20 are
    // given up. A failure ends the matter after one call.
    void missedDataIsRetriedFromWhereItStopped_data()
    {
        QTest::addColumn<int>("perCall");
        QTest::addColumn<QList<int>>("firsts");
        QTest::addColumn<int>("inserted");
        QTest::newRow("all at once") << 100 << QList<int>{0} << 100;
        QTest::newRow("twenty per call, given up after three retries") << 20 << QList<int>{0, 20, 40, 60} << 80;
        QTest::newRow("failure drops the gap") << -1 << QList<int>{0} << 0;
    }

    void missedDataIsRetriedFromWhereItStopped()
    {
        QFETCH(int, perCall);
        QFETCH(QList<int>, firsts);
        QFETCH(int, inserted);
        ScriptedStoreModel model;
        model.perCall = perCall;
        QSignalSpy added(&model, &TarnAbstractObservationModel::observationsAdded);
        feed(&model, {defect(1, 100)});
        const TarnDefectIterator live = model.lastDefect(1);
        // Six ticks are more than the four calls expected at most, so a retry too many would show
        // up in the recorded calls.
        for (int tick = 0; tick < 6; ++tick)
            model.fetchNow();
        QList<int> asked;
        for (const auto& call : std::as_const(model.calls)) {
            // The end stays at the index of the live defect; only the start moves on as defects
            // arrive.
            QCOMPARE(call.end, 100);
            asked.append(call.first);
        }
        QCOMPARE(asked, firsts);
        QCOMPARE(model.defectCount(1), inserted + 1);
        // Each successful call announces its insertions once, so the signals match the calls; a
        // failed one announces nothing.
        QCOMPARE(added.count(), inserted > 0 ? int(firsts.size()) : 0);
        // The live defect stays last, its iterator moved along with the insertions.
        QCOMPARE(live->index(), 100);
        // Missed defects go in before the live one, which keeps the defects ordered by index.
        QCOMPARE(model.lastDefect(1)->index(), 100);
        QCOMPARE(model.firstDefect(1)->index(), inserted > 0 ? 0 : 100);
    }

    void missedDataOfARemovedProductIsNotFetched()
    {
        ScriptedStoreModel model;
        model.perCall = 10;
        feed(&model, {defect(1, 30)});
        model.calls.clear();
        // The feed has already fetched once: ten defects and the live one make 11. The indices 10
        // to 29 are still missing, so a retry is pending when the product leaves.
        QCOMPARE(model.defectCount(1), 11);
        // Twenty newer products fill the window and push product 1 out. Their defects start at
        // index 0, so they open no gap of their own.
        for (Tarn::ProductId id = 2; id <= 21; ++id)
            feed(&model, {defect(id, 0)});
        QCoreApplication::processEvents();
        QCOMPARE(model.product(1).isValid(), false);
        model.fetchNow();
        // The pending retry must go with its product; otherwise the store would be asked for a
        // product the model no longer holds.
        QVERIFY(model.calls.isEmpty());
    }

    // An iterator got with a product id is bound to that product, one got with the invalid id runs
    // through the whole model. Product 1 has five defects here and product 2 ten.
    void defectIteratorsCrossProducts()
    {
        TarnObservationModel model;
        feed(&model, defects(1, 5));
        feed(&model, defects(2, 10));
        TarnDefectIterator lastOfA = model.lastDefect(1);
        QCOMPARE(lastOfA->index(), 4);

        // Bound: stops at its product's end.
        TarnDefectIterator bound = lastOfA;
        QVERIFY(!(bound += 3).isValid());

        TarnDefectIterator free = model.firstDefect(Tarn::invalidProductId);
        free += 4;
        QCOMPARE(free->productId(), Tarn::ProductId(1));
        // From index 4, the last of product 1, the first step crosses to index 0 of product 2 and
        // two more reach index 2.
        free += 3;
        QCOMPARE(free->productId(), Tarn::ProductId(2));
        QCOMPARE(free->index(), 2);
        const TarnDefectIterator atB1 = free - 1;
        // Four steps back from index 2 of product 2 pass 1 and 0, then 4, and end on 3 of product
        // 1.
        const TarnDefectIterator back = free - 4;
        QCOMPARE(back->productId(), Tarn::ProductId(1));
        QCOMPARE(back->index(), 3);
        QCOMPARE(atB1->index(), 1);

        // Distances across products, both ways, and with the shared null.
        const TarnDefectIterator firstOfA = model.firstDefect(1);
        const TarnDefectIterator b2 = model.firstDefect(2) + 2;
        // Five defects of product 1 and two of product 2 lie between them, 5 + 2 = 7; the other
        // way round the sign changes.
        QCOMPARE(b2.impl()->diff(firstOfA.impl()), 7);
        QCOMPARE(firstOfA.impl()->diff(b2.impl()), -7);
        QCOMPARE(firstOfA.impl()->diff(TarnDefectIterator().impl()), 1);

        // From after the last defect of the model two steps back.
        TarnDefectIterator end = model.lastDefect(Tarn::invalidProductId);
        // Steps past the end. The iterator is invalid there but keeps its place, so two steps back
        // reach index 9 and then 8.
        ++end;
        QVERIFY(!end.isValid());
        end -= 2;
        QCOMPARE(end->index(), 8);
        QCOMPARE(end->productId(), Tarn::ProductId(2));
    }

    // Products 1 and 3 have side edges only. The search over the whole model must pass over them
    // from both ends, while a search bound to product 3 finds nothing and does not move on to a
    // neighbour.
    void firstAndLastSkipProductsWithoutDefects()
    {
        TarnObservationModel model;
        feed(&model, {sideEdge(1, 5)});
        feed(&model, defects(2, 3));
        feed(&model, {sideEdge(3, 5)});
        QCOMPARE(model.firstDefect(Tarn::invalidProductId)->productId(), Tarn::ProductId(2));
        const TarnDefectIterator last = model.lastDefect(Tarn::invalidProductId);
        QCOMPARE(last->productId(), Tarn::ProductId(2));
        QCOMPARE(last->index(), 2);
        QVERIFY(!model.firstDefect(3).isValid());
        QCOMPARE(model.lastSideEdge(Tarn::invalidProductId)->productId(), Tarn::ProductId(3));
    }

    void productIterators()
    {
        TarnObservationModel empty;
        TarnProductIterator none = empty.firstProduct();
        QVERIFY(!none.isValid());
        // Advancing in an empty model must stay invalid and not reach for a product.
        QVERIFY(!(none += 1).isValid());

        TarnObservationModel model;
        for (Tarn::ProductId id = 1; id <= 3; ++id)
            feed(&model, {defect(id, 0)});
        TarnProductIterator it = model.firstProduct();
        QList<Tarn::ProductId> ids;
        for (; it.isValid(); ++it)
            ids.append(it->productId());
        QCOMPARE(ids, QList<Tarn::ProductId>({1, 2, 3}));
        QCOMPARE(model.lastProduct()->productId(), Tarn::ProductId(3));
        QCOMPARE(model.lastProduct().impl()->diff(model.firstProduct().impl()), 2);
        // The two iterators were reached in different ways, so they compare equal by where they
        // stand.
        QVERIFY(model.product(2) == model.firstProduct() + 1);
    }

    void sideEdgeIteratorsBecomeInvalidWhenReleased()
    {
        TarnObservationModel model;
        feed(&model, {sideEdge(1, 5), defect(1, 0, 0, 1, 5000)});
        feed(&model, {sideEdge(2, 5)});
        const TarnSideEdgeIterator edge = model.firstSideEdge(1);
        // Holding a defect of product 1 keeps the model from emptying that product, so a budget
        // one byte too small has to be met by releasing its side edges.
        const TarnDefectIterator watch = model.firstDefect(1);
        QVERIFY(edge.isValid());
        model.setMaxBytesReserved(model.bytesReserved() - 1);
        model.addBufferedObservations();
        QVERIFY(!edge.isValid());
        QVERIFY(watch.isValid());
    }

    // The inner block destroys the model while both iterators live on. They must be told of it and
    // turn invalid; copying, stepping and reading them afterwards must not reach into the
    // destroyed model.
    void iteratorsOutliveTheModel()
    {
        TarnDefectIterator defectIt;
        TarnProductIterator productIt;
        {
            TarnObservationModel model;
            feed(&model, defects(1, 3));
            defectIt = model.firstDefect(Tarn::invalidProductId);
            productIt = model.firstProduct();
        }
        QVERIFY(!defectIt.isValid());
        TarnDefectIterator copy = defectIt;
        QVERIFY(!(++copy).isValid());
        QVERIFY(!(productIt += 1).isValid());
        QCOMPARE(copy.value().productId(), Tarn::invalidProductId);
    }

    // Four threads add 2000 defects each while this thread ticks. How many are dropped depends on
    // timing, so only the sum is checked: stored and dropped must make 8000, with none lost or
    // counted twice.
    void feedingThreadsAndTheTickMeetOnlyAtTheBuffer()
    {
        TarnObservationModel model;
        Jiv::LogCapture log;
        constexpr int threads = 4;
        constexpr int perThread = 2000;
        std::atomic<int> running{threads};
        QList<QThread*> feeders;
        for (int t = 0; t < threads; ++t) {
            // The indices of the threads do not overlap: thread 2 sends 4000 to 5999.
            feeders.append(QThread::create([&model, &running, t] {
                for (int i = 0; i < perThread; ++i)
                    model.addObservation(defect(1, t * perThread + i));
                // Counted down after the thread's last addition, so once the loop below sees zero,
                // everything has been handed to the buffer.
                --running;
            }));
            feeders.last()->start();
        }
        while (running > 0)
            model.addBufferedObservations();
        for (QThread* feeder : std::as_const(feeders)) {
            // Destroying a QThread that is still running aborts the program, so the wait must come
            // before the delete.
            feeder->wait();
            delete feeder;
        }
        // Defects may have come in between the loop's last tick and its final look at the counter;
        // this tick brings them in before the count.
        model.addBufferedObservations();
        QCOMPARE(model.defectCount(1) + model.droppedObservations(), qint64(threads * perThread));
    }
};

// The core application made here is what processEvents() in the tests works with; no window system
// is needed.
QTEST_GUILESS_MAIN(TstTarnObservationModel)

#include "tst_tarnobservationmodel.moc"
