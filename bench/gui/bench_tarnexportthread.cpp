// A product report exported as the client exports it: the live model holds a finished
// product of N defects (32 x 32 images, classified, with class names and diameters);
// a request takes the report out of the model in the GUI thread (TarnProductReport::share)
// and hands it to TarnExportThread, which writes the CSV file, or the CSV file and the
// PDF page. Meanwhile the GUI thread runs its event loop with a 10 ms timer.
//
// BM_Export/defects:N/pdf:P: wall seconds from the request to the end of the export
// (the thread's state signal); counters: the peak of resident memory above the level
// at the request (peak_MiB, from VmHWM after resetting it through clear_refs) and the
// GUI timer's worst lateness (jitter_ms), which includes the snapshot in the GUI thread.
//
// Reference, in the same run: BM_ReferenceCsv/N writes the same N rows straight from the
// model in one thread with a bare QTextStream loop (no snapshot, no filter, no quoting),
// the least a CSV export has to do. BM_Snapshot/N is the GUI thread's share of a request alone.
#include "gui/export/tarnexportthread.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "core/tarnproductid.h"
#include "bench/support/runtimes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr Tarn::ProductId productId = 1;
constexpr int holeClass = 3;
constexpr int timerMilliseconds = 10;

JivMatrix<int> classMatrix()
{
    JivMatrix<int> classes(1, 1);
    classes(0, 0) = holeClass;
    return classes;
}

// A finished product of count defects spread over 2 m by 1000 m, as the client's model holds it.
std::unique_ptr<TarnObservationModel> productModel(int count)
{
    auto model = std::make_unique<TarnObservationModel>();
    model->setProperty("maxDefectsPerProduct", -1);
    model->setMaxBytesReserved(UINT_MAX);
    TarnSideEdgeObservation edge;
    edge.setProductId(productId);
    edge.setLeft(10);
    edge.setRight(1990);
    edge.setIndex(0);
    model->addObservation(edge.clone());
    const QDateTime start = QDateTime::currentDateTime();
    const JivVariant names(QStringList{QStringLiteral("Hole")});
    const JivVariant classes(classMatrix());
    for (int i = 0; i < count; ++i) {
        TarnImageObservation defect(JivVariant(JivMatrix<uchar>(32, 32)), 20 + (i * 37) % 1960,
                                    unsigned(qint64(i) * 1000000 / count));
        defect.setProductId(productId);
        defect.setIndex(i);
        defect.setLength(3);
        defect.setTime(start.addMSecs(i));
        defect.setData(Tarn::ClassificationRole, classes);
        defect.setData(Tarn::DefectClassNamesRole, names);
        defect.setData(Tarn::DefectDiameterRole, JivVariant(0.5 + (i % 40) * 0.25));
        model->addObservation(defect.clone());
    }
    TarnEndEdgeObservation end(TarnEndEdgeObservation::EndEdge, 1000000);
    end.setProductId(productId);
    end.setIndex(0);
    end.setTime(start.addSecs(600));
    model->addObservation(end.clone());
    return model;
}

TarnObservationModel& modelOf(int count)
{
    static std::map<int, std::unique_ptr<TarnObservationModel>> models;
    auto& model = models[count];
    if (!model)
        model = productModel(count);
    return *model;
}

qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Sets the peak of resident memory back to the current level (Linux's clear_refs "5").
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_Export(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool pdf = state.range(1) != 0;
    TarnObservationModel& model = modelOf(count);
    if (model.defectCount(productId) != count) {
        state.SkipWithError("the model did not take every defect");
        return;
    }
    double peakMiB = 0;
    double jitterMs = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        TarnExportSettings settings;
        settings.setDirectory(folder.path());
        settings.setFlag(TarnExportSettings::SaveCsv, true);
        settings.setFlag(TarnExportSettings::SavePdf, pdf);
        settings.setClasses({holeClass});
        TarnExportThread thread;
        QEventLoop loop;
        QObject::connect(&thread, &TarnExportThread::exportStateChanged, &loop, [&loop](bool running) {
            if (!running)
                loop.quit();
        });
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 worstGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(timerMilliseconds);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstGap = qMax(worstGap, now - lastTick);
            lastTick = now;
        });
        resetPeakMemory();
        const qint64 base = statusBytes("VmRSS:");
        QElapsedTimer wall;
        QTimer::singleShot(0, &loop, [&] {
            wall.start();
            // What TarnApplication::exportProducts does: the snapshot here, the files there.
            const TarnProductReport report = TarnProductReport::share(model.product(productId), &model, {holeClass});
            thread.startExport(QList<QPair<TarnProductReport, TarnExportSettings>>{{report, settings}});
        });
        clock.start();
        ticker.start();
        loop.exec();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        ticker.stop();
        thread.wait();
        state.SetIterationTime(seconds);
        peakMiB = qMax(peakMiB, double(statusBytes("VmHWM:") - base) / 1048576.0);
        jitterMs = qMax(jitterMs, double(worstGap) / 1e6 - timerMilliseconds);
        const QString files = folder.path() + QStringLiteral("/") + Tarn::toString(productId);
        if (!QFileInfo::exists(files + QStringLiteral(".csv")) || pdf != QFileInfo::exists(files + QStringLiteral(".pdf")))
            state.SkipWithError("the export did not write its files");
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["jitter_ms"] = jitterMs;
}

// The part of a request that the GUI thread does: taking the report out of the model.
void BM_Snapshot(benchmark::State& state)
{
    TarnObservationModel& model = modelOf(int(state.range(0)));
    for (auto _ : state) {
        const TarnProductReport report = TarnProductReport::share(model.product(productId), &model, {holeClass});
        benchmark::DoNotOptimize(report.defects.size());
    }
}

void BM_ReferenceCsv(benchmark::State& state)
{
    TarnObservationModel& model = modelOf(int(state.range(0)));
    for (auto _ : state) {
        QTemporaryDir folder;
        QFile file(folder.path() + QStringLiteral("/reference.csv"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            state.SkipWithError("cannot write the reference file");
            return;
        }
        QTextStream out(&file);
        for (TarnDefectIterator it = model.firstDefect(productId); it.isValid(); ++it)
            out << "Hole;" << Tarn::dateTimeToString(it->time()) << ';' << it->mmX() << ';' << it->mmY() << ';'
                << it->data(Tarn::DefectDiameterRole).value<double>() << '\n';
        out.flush();
    }
}

void exportArguments(benchmark::internal::Benchmark* benchmark)
{
    for (int pdf : {0, 1})
        for (int count : {100, 10000, 100000})
            benchmark->Args({count, pdf});
}

BENCHMARK(BM_Export)->ArgNames({"defects", "pdf"})->Apply(exportArguments)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->ArgName("defects")->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceCsv)->ArgName("defects")->Arg(100)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The export paints in its own thread, which needs a GUI application; no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    for (const char* count : {"100", "10000", "100000"}) {
        const double reference = times.seconds(std::string("BM_ReferenceCsv/defects:") + count + "/iterations:3");
        for (const char* pdf : {"0", "1"}) {
            const double seconds =
                times.seconds(std::string("BM_Export/defects:") + count + "/pdf:" + pdf + "/iterations:3/manual_time");
            if (seconds > 0.0 && reference > 0.0)
                std::printf("%s defects, %s: %.3f s%s, %.1f times the bare CSV write\n", count,
                            *pdf == '1' ? "CSV + PDF" : "CSV", seconds,
                            *pdf == '0' && std::string(count) == "100000" ? " (goal 1 s)" : "", seconds / reference);
        }
    }
    std::printf("peak memory and the GUI timer's lateness (goal under 50 ms): the counters peak_MiB and jitter_ms\n");
    benchmark::Shutdown();
    return 0;
}
