// The window counts that follow a live product: after every batch and every window asked
// for, the counter gives what walking the model's defects gives (TarnGui::countDefects),
// while defects arrive out of order, without a class or without a position, the window
// moves on, goes back or ends inside the product, the model trims the product's oldest
// defects, and the counter is asked about another product in between.
#include "core/tarnproductid.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/models/tarnobservationmodel.h"
#include "gui/toolkit/tarnwindowcounter.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

using ObservationFeed::Placed;

// A batch of defects of a product, count of them from index on, about where the line is.
QList<JivVariant> batch(Tarn::ProductId product, int index, int count, double line, QRandomGenerator& random)
{
    QList<Placed> placed;
    for (int i = 0; i < count; ++i) {
        // Mostly in line order, some a little behind, now and then one without a position.
        double y = line + random.bounded(400.0) - (random.bounded(8) == 0 ? 900.0 : 0.0);
        if (random.bounded(97) == 0)
            y = std::numeric_limits<double>::quiet_NaN();
        QList<int> classes;
        if (random.bounded(6) != 0)
            classes.append(1 + int(random.bounded(4)));
        placed.append(Placed(10.0, y, 1.0, 1.0, classes));
    }
    return ObservationFeed::placedDefects(product, placed, index);
}

QHash<int, int> walked(const TarnObservationModel& model, Tarn::ProductId id, double start, double end)
{
    return TarnGui::countDefects(model.lastDefect(id), start, end);
}

} // namespace

class TstTarnWindowCounter : public QObject
{
    Q_OBJECT

private slots:
    void countsAsTheWalkGives_data()
    {
        QTest::addColumn<quint32>("seed");
        // How the window is asked for: moving on with the line, jumping back and forth, or
        // also ending inside the product.
        QTest::addColumn<int>("windows");
        // The model's defect limit (-1: none), which trims the product's oldest defects.
        QTest::addColumn<int>("limit");
        QTest::newRow("moving on") << 1u << 0 << -1;
        QTest::newRow("moving on, trimmed") << 2u << 0 << 700;
        QTest::newRow("back and forth") << 3u << 1 << -1;
        QTest::newRow("ends inside") << 4u << 2 << -1;
        QTest::newRow("ends inside, trimmed") << 5u << 2 << 500;
    }
    void countsAsTheWalkGives()
    {
        QFETCH(quint32, seed);
        QFETCH(int, windows);
        QFETCH(int, limit);
        QRandomGenerator random(seed);
        TarnObservationModel model;
        model.setProperty("maxDefectsPerProduct", limit);
        // Told of nothing: the trims the counter must see for itself.
        TarnWindowCounter counter;
        const Tarn::ProductId older = ObservationFeed::productId(0);
        ObservationFeed::feed(&model, batch(older, 0, 300, 0.0, random));
        const Tarn::ProductId live = ObservationFeed::productId(1);
        int index = 0;
        double line = 0.0;
        const double window = 5000.0;
        for (int step = 0; step < 120; ++step) {
            const int count = int(random.bounded(40));
            ObservationFeed::feed(&model, batch(live, index, count, line, random));
            index += count;
            line += 150.0;
            for (int ask = 0; ask < 3; ++ask) {
                double start = line - window;
                double end = line + 500.0;
                if (windows >= 1 && random.bounded(3) == 0)
                    start -= random.bounded(3000.0);
                if (windows >= 2 && random.bounded(3) == 0)
                    end = start + random.bounded(window);
                QCOMPARE(counter.count(&model, live, start, end), walked(model, live, start, end));
            }
            if (step % 25 == 0) {
                const double start = random.bounded(20000.0);
                QCOMPARE(counter.count(&model, older, start, start + window), walked(model, older, start, start + window));
            }
        }
        QVERIFY(limit < 0 || model.defectCount(live) <= limit);
    }

    void noModelNoProductNoDefects()
    {
        TarnWindowCounter counter;
        QVERIFY(counter.count(nullptr, ObservationFeed::productId(0), 0.0, 1e9).isEmpty());
        TarnObservationModel model;
        QVERIFY(counter.count(&model, ObservationFeed::productId(0), 0.0, 1e9).isEmpty());
        ObservationFeed::feed(&model, ObservationFeed::placedDefects(ObservationFeed::productId(0), {Placed(1, 5, 1, 1, {2})}));
        QVERIFY(counter.count(&model, Tarn::invalidProductId, 0.0, 1e9).isEmpty());
        QCOMPARE(counter.count(&model, ObservationFeed::productId(0), 0.0, 1e9), (QHash<int, int>{{2, 1}}));
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnWindowCounter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnwindowcounter.moc"
