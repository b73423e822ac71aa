// A product report taken out of a live model: the GUI thread shares the defects, the
// export thread lists them later. What the report lists is what the model held when it
// was taken, whatever the model does afterwards: deleted with its connection, or
// releasing defect images to keep its memory budget while the export thread reads.
#include "gui/export/tarnexportthread.h"
#include "gui/models/tarnobservationmodel.h"
#include "gui/export/tarnproductreport.h"
#include "gui/application/tarnclasscatalogue.h"
#include "core/tarnproductid.h"
#include "tests/support/tarngui/observationfeed.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>

namespace {

constexpr int product = 3;
const Tarn::ProductId productId = ObservationFeed::productId(product);

// A defect at x mm (one pixel a millimetre) with its class ids and the class name the
// client gives it (no ids: a defect without a class), its picture of pictureBytes.
ObservationFeed::Defect defect(int index, int x, const QList<int>& ids, int pictureBytes = 1)
{
    ObservationFeed::Defect spec;
    spec.product = product;
    spec.index = index;
    spec.picture = QSize(pictureBytes, 1);
    spec.resolution = 1.0;
    spec.x = x;
    spec.y = unsigned(index);
    spec.classes = ids;
    if (!ids.isEmpty())
        spec.classNames = QStringList{QStringLiteral("class %1").arg(ids.first())};
    return spec;
}

// Without limits, the product's edges at 100 and 900 mm.
std::unique_ptr<TarnObservationModel> model()
{
    auto model = std::make_unique<TarnObservationModel>();
    model->setProperty("maxDefectsPerProduct", -1);
    model->setMaxBytesReserved(UINT_MAX);
    ObservationFeed::feed(model.get(), QList<JivVariant>{ObservationFeed::sideEdge(productId, 0.0, 100.0, 900.0)});
    return model;
}

QStringList listed(const TarnProductReport& report)
{
    QStringList rows;
    for (const TarnProductReport::Defect& d : report.defects)
        rows << QStringLiteral("%1@%2").arg(d.className.isEmpty() ? QStringLiteral("-") : d.className).arg(d.mmX);
    return rows;
}

} // namespace

class TstTarnProductReport : public QObject
{
    Q_OBJECT

private slots:
    void listsWhatTheModelHeld_data()
    {
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("first class only") << QList<int>{7} << QStringList{"class 7@300"};
        QTest::newRow("both") << QList<int>{5, 7} << QStringList{"class 5@200", "class 7@300"};
        QTest::newRow("without a class") << QList<int>{-1} << QStringList{"-@400"};
        QTest::newRow("none listed") << QList<int>{} << QStringList{};
    }
    void listsWhatTheModelHeld()
    {
        QFETCH(QList<int>, classes);
        QFETCH(QStringList, rows);
        auto live = model();
        ObservationFeed::feed(live.get(), {defect(0, 200, {5, 7}), defect(1, 300, {7}), defect(2, 400, {})});
        TarnProductReport report = TarnProductReport::share(live->product(productId), live.get(), classes);
        QVERIFY(report.valid);
        QCOMPARE(report.codeText, Tarn::toString(productId));
        QCOMPARE(report.left, 100.0);
        QCOMPARE(report.span, 800.0);
        // Changed and then gone before the report is listed, as when the connection ends.
        live->firstDefect(productId)->setData(Tarn::DefectClassNamesRole, JivVariant(QStringList{"renamed"}));
        live.reset();
        report.resolve();
        QCOMPARE(listed(report), rows);
        QVERIFY(report.sharedDefects.isEmpty());
    }

    // Under the thread sanitizer in its build: the model empties the images of the very
    // records the export thread reads.
    void modelReleasesImagesWhileTheThreadWrites()
    {
        constexpr int count = 20000;
        auto live = model();
        QList<ObservationFeed::Defect> defects;
        for (int i = 0; i < count; ++i)
            defects.append(defect(i, 100 + i % 800, {i % 2 ? 7 : 5}, 256));
        ObservationFeed::feed(live.get(), defects);
        QTemporaryDir folder;
        TarnExportThread thread;
        // The states as the export thread emits them, taken under a lock: the thread's end,
        // which QThread::wait() learns through Qt's own mutex, does not order them for the
        // thread sanitizer, and a signal spy appends without one.
        std::mutex stateLock;
        QList<bool> states;
        connect(&thread, &TarnExportThread::exportStateChanged, &thread, [&](bool state) {
            std::lock_guard lock(stateLock);
            states << state;
        }, Qt::DirectConnection);
        thread.startExport(QList<QPair<TarnProductReport, TarnExportSettings>>{
            {TarnProductReport::share(live->product(productId), live.get(), {7}),
             QVariantMap{{"directory", folder.path()}, {"saveCSV", true}}}});
        const quint32 before = live->bytesReserved();
        live->setMaxBytesReserved(before / 4);
        live->addBufferedObservations();
        const quint32 after = live->bytesReserved();
        QVERIFY(thread.wait(60000));
        // Images emptied (the records themselves stay accounted), every defect still held.
        QVERIFY(after < before * 3 / 4);
        QCOMPARE(live->defectCount(productId), count);
        QFile csv(folder.path() + QLatin1Char('/') + Tarn::toString(productId) + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // The product block, the header, a row for every defect of class 7, the last line break.
        QCOMPARE(lines.size(), 7 + count / 2 + 1);
        QCOMPARE(lines.at(7).left(8), QByteArray("class 7;"));
        std::lock_guard lock(stateLock);
        QCOMPARE(states, (QList<bool>{true, false}));
    }
};

QTEST_MAIN(TstTarnProductReport)
#include "tst_tarnproductreport.moc"
