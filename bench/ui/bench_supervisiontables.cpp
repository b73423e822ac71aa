// The supervision tables as the client runs them: the application connected to an
// engine, its live model holding one product of 100,000 defects among 20 products, the
// tables shown (offscreen) and fed as the supervision page feeds them.
//
// BM_DefectTableFill: setProduct() of the big product, locked, and the event processing
// that lays the view out. BM_DefectTableAppend: a tick's 100 new defects reaching
// addDefects(), the view following them at the bottom and repainting once, as it does
// once a second (the model's own tick is not timed); the figure per append is a tick's
// time over its defects.
// BM_ProductTableFill: binding the model (its 20 products), laid out and painted.
// BM_ProductTableAppend: the product-start slot, a row appended and painted each time
// (the table grows by a row per iteration, as it would if products were never dropped).
//
// References, in the same run: a QTableView over a minimal lazy model of the same
// defects (a QAbstractTableModel that formats the eight texts in data(), nothing else),
// reset to 100,000 rows, and appending a tick's rows as one range; and a QTableView on a
// QStandardItemModel given the same texts, 100,000 rows of 8 cells at once, and a tick's
// rows appended one by one. For the product table, a QTableView over a minimal lazy model
// of the model's products formatting the five texts in data(), reset to the products
// and appended a row at a time.
#include "ui/widgets/tarndefectinfotablewidget.h"
#include "ui/widgets/tarnproducttablewidget.h"
#include "ui/widgets/tarntableview.h"
#include "ui/widgets/tarntablezoom.h"
#include "bench/support/runtimes.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/support/tarngui/harnessengine.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int defectCount = 100000;
const Tarn::ProductId bigProduct = 1700000000000;

TarnObservationModel* model()
{
    return qobject_cast<TarnObservationModel*>(TarnApplication::instance()->engineConnection()->model());
}

JivVariant defect(Tarn::ProductId product, int index)
{
    TarnImageObservation observation;
    observation.setProductId(product);
    observation.setIndex(index);
    observation.setXResolution(0.1);
    observation.setYResolution(0.1);
    observation.setX(100 + index % 3000);
    observation.setY(unsigned(index) * 40);
    observation.setTime(QDateTime::currentDateTimeUtc());
    observation.setData(Tarn::DefectAreaRole, JivVariant(1.5 + index % 7));
    observation.setData(Tarn::DefectDiameterRole, JivVariant(0.5 + index % 5));
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

// Feeds count defects of a product through the model's input, a tick per 100.
void feed(Tarn::ProductId product, int first, int count)
{
    TarnObservationModel* live = model();
    for (int i = 0; i < count; ++i) {
        live->addObservation(defect(product, first + i));
        if ((i + 1) % TarnObservationModel::maxBufferedObservations == 0 || i + 1 == count)
            live->addBufferedObservations();
    }
}

int nextIndex = defectCount;
// Defects per tick of a busy line: the model takes at most this many a second.
constexpr int perTick = TarnObservationModel::maxBufferedObservations;

// One tick of the model at a busy line's rate; returns its first new defect.
TarnDefectIterator feedTick()
{
    const TarnDefectIterator last = model()->lastDefect(bigProduct);
    for (int i = 0; i < perTick; ++i)
        model()->addObservation(defect(bigProduct, nextIndex++));
    model()->addBufferedObservations();
    return last + 1;
}

// The defect table shown on the big product, following it, laid out and painted.
void showBigProduct(TarnDefectInfoTableWidget& table)
{
    table.resize(900, 600);
    table.show();
    table.setProduct(model()->product(bigProduct), true);
    QCoreApplication::processEvents();
}

void BM_DefectTableFill(benchmark::State& state)
{
    TarnDefectInfoTableWidget table;
    table.setObservationModel(model());
    table.resize(900, 600);
    table.show();
    const TarnProductIterator product = model()->product(bigProduct);
    for (auto _ : state) {
        table.setProduct(product, true);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["rows"] = table.rowCount();
}

void BM_DefectTableAppend(benchmark::State& state)
{
    TarnDefectInfoTableWidget table;
    table.setObservationModel(model());
    showBigProduct(table);
    qint64 timed = 0;
    for (auto _ : state) {
        // One tick of the model: its defects reach the table from the first new one on.
        const TarnDefectIterator added = feedTick();
        QElapsedTimer timer;
        timer.start();
        table.addDefects(added);
        QCoreApplication::processEvents();
        const qint64 elapsed = timer.nsecsElapsed();
        timed += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    state.counters["rows"] = table.rowCount();
    // The timed part over the defects it appended: a rate counter would divide by the CPU
    // time of the whole loop, the untimed feeding included.
    state.counters["per_defect_us"] = double(timed) / 1e3 / (double(perTick) * double(state.iterations()));
}

void BM_DefectTableZoom(benchmark::State& state)
{
    TarnDefectInfoTableWidget table;
    table.setObservationModel(model());
    showBigProduct(table);
    bool in = true;
    for (auto _ : state) {
        if (in)
            table.tableView()->zoom()->zoomIn();
        else
            table.tableView()->zoom()->zoomOut();
        in = !in;
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = table.rowCount();
}

void BM_ProductTableFill(benchmark::State& state)
{
    TarnProductTableWidget table;
    table.resize(600, 400);
    table.show();
    for (auto _ : state) {
        table.setObservationModel(model());
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = table.rowCount();
}

void BM_ProductTableAppend(benchmark::State& state)
{
    TarnProductTableWidget table;
    table.resize(600, 400);
    table.show();
    table.setObservationModel(model());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The model's signal as a new product starts: the table appends its row.
        emit model()->productStarted();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = table.rowCount();
}

// A plain table view over a lazy reference, shown at the size of the table it stands for.
template<class Model>
struct LazyTable
{
    LazyTable(int width, int height)
    {
        view.setModel(&reference);
        view.resize(width, height);
        view.show();
    }
    Model reference;
    QTableView view;
};

// The lazy reference of the product table: rows are product iterators, the five texts
// formatted when asked.
class ProductReferenceModel : public QAbstractTableModel
{
public:
    void setProducts(QList<TarnProductIterator> products)
    {
        beginResetModel();
        _products = std::move(products);
        endResetModel();
    }
    void append(const TarnProductIterator& it)
    {
        beginInsertRows(QModelIndex(), int(_products.size()), int(_products.size()));
        _products.append(it);
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(_products.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const TarnProductIterator& it = _products.at(index.row());
        switch (index.column()) {
        case 0:
            return Tarn::dateTimeToString(it->time());
        case 1:
            return Tarn::dateTimeToString(it->endTime());
        case 2:
            return it->isFinished() ? Tarn::lengthToString(it->length(), -1) : QString();
        case 3:
            return QStringLiteral("%L1").arg(it->defectCount());
        default:
            return it->productCode().isEmpty() ? QStringLiteral("Click to set") : it->productCode();
        }
    }

private:
    QList<TarnProductIterator> _products;
};

QList<TarnProductIterator> products()
{
    QList<TarnProductIterator> list;
    for (TarnProductIterator it = model()->firstProduct(); it.isValid(); ++it)
        list.append(it);
    return list;
}

void BM_ProductReferenceFill(benchmark::State& state)
{
    LazyTable<ProductReferenceModel> table(600, 400);
    const QList<TarnProductIterator> list = products();
    for (auto _ : state) {
        table.reference.setProducts(list);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = table.reference.rowCount(QModelIndex());
}

void BM_ProductReferenceAppend(benchmark::State& state)
{
    LazyTable<ProductReferenceModel> table(600, 400);
    table.reference.setProducts(products());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        table.reference.append(model()->lastProduct());
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = table.reference.rowCount(QModelIndex());
}

// The lazy reference: rows are the defects' records, every text formatted when asked.
class ReferenceModel : public QAbstractTableModel
{
public:
    explicit ReferenceModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setDefects(std::vector<const TarnImageObservation*> defects)
    {
        beginResetModel();
        _defects = std::move(defects);
        endResetModel();
    }
    void append(const std::vector<const TarnImageObservation*>& defects)
    {
        beginInsertRows(QModelIndex(), int(_defects.size()), int(_defects.size() + defects.size()) - 1);
        _defects.insert(_defects.end(), defects.begin(), defects.end());
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(_defects.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const TarnImageObservation* defect = _defects[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return QStringLiteral("Undefined");
        case 1:
            return Tarn::dateTimeToString(defect->time());
        case 2:
            return Tarn::lengthToString(defect->mmX(), -1);
        case 3:
            return Tarn::lengthToString(defect->mmY(), -1);
        case 4:
            return Tarn::areaToString(defect->data(Tarn::DefectAreaRole).value<double>());
        case 5:
            return Tarn::lengthToString(defect->data(Tarn::DefectDiameterRole).value<double>(), -1);
        case 6:
            return QStringLiteral("No output");
        default:
            return QStringLiteral("Not required");
        }
    }

private:
    std::vector<const TarnImageObservation*> _defects;
};

// The records of the product's defects as the model holds them.
std::vector<const TarnImageObservation*> records(Tarn::ProductId product)
{
    std::vector<const TarnImageObservation*> list;
    for (TarnDefectIterator it = model()->firstDefect(product); it.isValid(); ++it)
        list.push_back(it.operator->());
    return list;
}

void BM_LazyReferenceFill(benchmark::State& state)
{
    LazyTable<ReferenceModel> table(900, 600);
    ReferenceModel& reference = table.reference;
    const std::vector<const TarnImageObservation*> defects = records(bigProduct);
    for (auto _ : state) {
        reference.setDefects(defects);
        table.view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = reference.rowCount(QModelIndex());
}

void BM_LazyReferenceAppend(benchmark::State& state)
{
    LazyTable<ReferenceModel> table(900, 600);
    table.reference.setDefects(records(bigProduct));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        std::vector<const TarnImageObservation*> added;
        for (TarnDefectIterator it = feedTick(); it.isValid(); ++it)
            added.push_back(it.operator->());
        QElapsedTimer timer;
        timer.start();
        table.reference.append(added);
        table.view.scrollToBottom();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

QList<QStandardItem*> referenceRow(int index)
{
    QList<QStandardItem*> row;
    row << new QStandardItem(QStringLiteral("Undefined")) << new QStandardItem(Tarn::dateTimeToString(QDateTime::currentDateTime()))
        << new QStandardItem(Tarn::lengthToString(10.0 + index, -1)) << new QStandardItem(Tarn::lengthToString(4.0 * index, -1))
        << new QStandardItem(Tarn::areaToString(1.5)) << new QStandardItem(Tarn::lengthToString(0.5, -1))
        << new QStandardItem(QStringLiteral("No output")) << new QStandardItem(QStringLiteral("Not required"));
    return row;
}

void BM_ReferenceFill(benchmark::State& state)
{
    QTableView view;
    view.resize(900, 600);
    view.show();
    for (auto _ : state) {
        auto* items = new QStandardItemModel(0, 8);
        for (int i = 0; i < defectCount; ++i)
            items->appendRow(referenceRow(i));
        QAbstractItemModel* old = view.model();
        view.setModel(items);
        delete old;
        QCoreApplication::processEvents();
    }
}

void BM_ReferenceAppend(benchmark::State& state)
{
    QTableView view;
    auto* items = new QStandardItemModel(0, 8, &view);
    for (int i = 0; i < defectCount; ++i)
        items->appendRow(referenceRow(i));
    view.setModel(items);
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    int index = defectCount;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < perTick; ++i)
            items->appendRow(referenceRow(index++));
        view.scrollToBottom();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(BM_DefectTableFill)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazyReferenceFill)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFill)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefectTableAppend)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LazyReferenceAppend)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAppend)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefectTableZoom)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductTableFill)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductReferenceFill)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductTableAppend)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductReferenceAppend)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TarnApplicationFixture fixture(argv[0]);
    if (!fixture.connectHarnessEngine())
        return 1;
    // The model keeps the whole product: the limits are raised above what is fed.
    model()->setProperty("maxDefectsPerProduct", 2 * defectCount);
    model()->setProperty("maxBytesReserved", 2000000000u);
    for (int product = 0; product < 19; ++product)
        feed(bigProduct - 60000 * (19 - product), 0, 10);
    feed(bigProduct, 0, defectCount);
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double fill = times.seconds("BM_DefectTableFill/iterations:5");
    const double lazyFill = times.seconds("BM_LazyReferenceFill/iterations:5");
    const double referenceFill = times.seconds("BM_ReferenceFill/iterations:5");
    const double append = times.seconds("BM_DefectTableAppend/iterations:100/manual_time") / perTick;
    const double lazyAppend = times.seconds("BM_LazyReferenceAppend/iterations:100/manual_time") / perTick;
    const double referenceAppend = times.seconds("BM_ReferenceAppend/iterations:100/manual_time") / perTick;
    if (fill > 0.0 && lazyFill > 0.0 && referenceFill > 0.0)
        std::printf("defect table, %d defects: fill %.1f ms (goal 300 ms and 3 times the lazy table), %.2f times "
                    "the lazy table (%.1f ms), %.3f times the item table (%.1f ms)\n",
                    defectCount, fill * 1e3, fill / lazyFill, lazyFill * 1e3, fill / referenceFill,
                    referenceFill * 1e3);
    if (append > 0.0 && lazyAppend > 0.0 && referenceAppend > 0.0)
        std::printf("defect table: live append %.4f ms per defect (goal 0.1 ms), %.2f times the lazy table "
                    "(%.4f ms), %.2f times the item table (%.4f ms)\n",
                    append * 1e3, append / lazyAppend, lazyAppend * 1e3, append / referenceAppend,
                    referenceAppend * 1e3);
    const double productFill = times.seconds("BM_ProductTableFill/iterations:20");
    const double productAppend = times.seconds("BM_ProductTableAppend/iterations:200");
    const double lazyProductFill = times.seconds("BM_ProductReferenceFill/iterations:20");
    const double lazyProductAppend = times.seconds("BM_ProductReferenceAppend/iterations:200");
    if (productFill > 0.0 && productAppend > 0.0 && lazyProductFill > 0.0 && lazyProductAppend > 0.0)
        std::printf("product table: fill %.3f ms, %.2f times the lazy table (%.3f ms); append %.3f ms, %.2f times "
                    "the lazy table (%.3f ms)\n",
                    productFill * 1e3, productFill / lazyProductFill, lazyProductFill * 1e3, productAppend * 1e3,
                    productAppend / lazyProductAppend, lazyProductAppend * 1e3);
    benchmark::Shutdown();
    return 0;
}
