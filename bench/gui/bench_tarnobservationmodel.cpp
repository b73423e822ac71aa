// The live observation model as the client runs it: a processing thread calls
// addObservation(JivVariant) for every observation the engine emits, and the GUI thread
// takes the buffer in once a second (addBufferedObservations(), which also announces
// the new defects and keeps the limits).
//
// BM_Tick/rate: one second of input at that many defects per second (with 32 x 32
// images), fed by a thread of its own, then the GUI thread's tick; the time is the
// tick's alone. BM_ReleaseTick: the tick that finds the budget exceeded with 20 products
// of 5,000 defects held, in the GUI thread (the release thread destroys what it let go of
// afterwards: released_ms, until nothing waits). BM_Hour: 3,600 ticks at 10,000 defects
// per second, a product every 5 minutes, under a 16 MiB budget; it reports the peak bytes
// accounted, the peak of those and the bytes waiting for the release thread together, and
// the longest tick. Bytes per 100,000 defects are the model's own account and the growth
// of the process's resident memory.
//
// References, in the same run: cloning the 100 observations a tick keeps into a list and
// deleting them, the least the tick has to do with them; and deleting 50,000 of these
// defects (what the release tick lets go of) in one go, what a tick that frees in the GUI
// thread pays.
#include "gui/models/tarnobservationmodel.h"
#include "bench/support/runtimes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

JivVariant defectVariant(Tarn::ProductId product, int index)
{
    TarnImageObservation defect(JivVariant(JivMatrix<uchar>(32, 32)), 100 + index % 1000, unsigned(index) * 4);
    defect.setProductId(product);
    defect.setIndex(index);
    defect.setLength(3);
    return JivVariant::fromValue(defect, Tarn::ImageObservation);
}

// One second of input: rate defects offered to the buffer from a feeding thread.
void feedSecond(TarnObservationModel& model, Tarn::ProductId product, int& next, int rate)
{
    const JivVariant sample = defectVariant(product, 0);
    QThread* feeder = QThread::create([&model, &sample, product, &next, rate] {
        for (int i = 0; i < rate; ++i) {
            TarnImageObservation defect = sample.value<TarnImageObservation>();
            defect.setProductId(product);
            defect.setIndex(next++);
            model.addObservation(JivVariant::fromValue(defect, Tarn::ImageObservation));
        }
    });
    feeder->start();
    feeder->wait();
    delete feeder;
}

void BM_Tick(benchmark::State& state)
{
    const int rate = int(state.range(0));
    TarnObservationModel model;
    int next = 0;
    qint64 added = 0;
    for (auto _ : state) {
        feedSecond(model, 1, next, rate);
        const int before = model.defectCount(1);
        QElapsedTimer timer;
        timer.start();
        model.addBufferedObservations();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        added += model.defectCount(1) - before;
    }
    state.counters["kept_per_tick"] = double(added) / double(state.iterations());
}

void BM_ReferenceCopy(benchmark::State& state)
{
    QList<JivVariant> input;
    for (int i = 0; i < TarnObservationModel::maxBufferedObservations; ++i)
        input.append(defectVariant(1, i));
    for (auto _ : state) {
        QList<TarnObservation*> copies;
        for (const JivVariant& variant : std::as_const(input))
            copies.append(TarnObservation::fromVariant(variant)->clone());
        benchmark::DoNotOptimize(copies.data());
        qDeleteAll(copies);
    }
}

// 20 products of 5,000 defects, added directly (as the ticks would over many seconds).
void fillTwentyProducts(TarnObservationModel& model)
{
    for (Tarn::ProductId product = 1; product <= 20; ++product) {
        for (int i = 0; i < 5000; ++i) {
            const JivVariant variant = defectVariant(product, i);
            model.addObservation(TarnObservation::fromVariant(variant)->clone());
        }
    }
}

void BM_ReleaseTick(benchmark::State& state)
{
    double released = 0.0;
    for (auto _ : state) {
        TarnObservationModel model;
        fillTwentyProducts(model);
        model.setMaxBytesReserved(model.bytesReserved() / 2);
        QElapsedTimer timer;
        timer.start();
        model.addBufferedObservations();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        model.waitForReleases();
        released = std::max(released, double(timer.nsecsElapsed()) / 1e6);
        if (model.bytesReserved() > model.maxBytesReserved())
            state.SkipWithError("the tick left the model over its budget");
    }
    state.counters["released_ms"] = released;
}

void BM_ReferenceDelete(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<TarnObservation>> defects;
        for (int i = 0; i < 50000; ++i) {
            const JivVariant variant = defectVariant(1 + i / 5000, i % 5000);
            defects.emplace_back(TarnObservation::fromVariant(variant)->clone());
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        defects.clear();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void BM_BytesPer100000Defects(benchmark::State& state)
{
    for (auto _ : state) {
        const qint64 before = residentBytes();
        TarnObservationModel model;
        model.setProperty("maxDefectsPerProduct", -1);
        model.setMaxBytesReserved(UINT_MAX);
        for (int i = 0; i < 100000; ++i) {
            const JivVariant variant = defectVariant(1 + i / 5000, i % 5000);
            model.addObservation(TarnObservation::fromVariant(variant)->clone());
        }
        state.counters["accounted_MiB"] = double(model.bytesReserved()) / 1048576.0;
        state.counters["resident_MiB"] = double(residentBytes() - before) / 1048576.0;
    }
}

void BM_Hour(benchmark::State& state)
{
    for (auto _ : state) {
        TarnObservationModel model;
        model.setMaxBytesReserved(16u * 1024u * 1024u);
        quint32 peak = 0;
        quint64 peakWithPending = 0;
        qint64 longest = 0;
        int next = 0;
        for (int second = 0; second < 3600; ++second) {
            const Tarn::ProductId product = 1 + second / 300;
            if (second % 300 == 0)
                next = 0;
            for (int i = 0; i < TarnObservationModel::maxBufferedObservations; ++i) {
                const JivVariant variant = defectVariant(product, next++);
                model.addObservation(variant);
            }
            // What the buffer refuses costs the feeder one locked test each.
            next += 10000 - TarnObservationModel::maxBufferedObservations;
            QElapsedTimer timer;
            timer.start();
            model.addBufferedObservations();
            QCoreApplication::processEvents();
            longest = qMax(longest, timer.nsecsElapsed());
            peak = qMax(peak, model.bytesReserved());
            peakWithPending = qMax(peakWithPending, quint64(model.bytesReserved()) + model.bytesPendingRelease());
        }
        state.counters["peak_MiB"] = double(peak) / 1048576.0;
        state.counters["peak_with_pending_MiB"] = double(peakWithPending) / 1048576.0;
        state.counters["longest_tick_ms"] = double(longest) / 1e6;
        state.counters["products"] = model.productCount();
        if (peak > model.maxBytesReserved() + 100u * 2048u)
            state.SkipWithError("the model grew beyond its budget");
    }
}

BENCHMARK(BM_Tick)->ArgName("rate")->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleaseTick)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceDelete)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BytesPer100000Defects)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hour)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    const double reference = times.seconds("BM_ReferenceCopy");
    for (const char* rate : {"100", "1000", "10000", "50000"}) {
        const double tick = times.seconds(std::string("BM_Tick/rate:") + rate + "/iterations:50/manual_time");
        if (tick > 0.0 && reference > 0.0)
            std::printf("%s defects/s: tick %.3f ms (goal 5 ms), %.2f times the bare copy\n", rate, tick * 1e3,
                        tick / reference);
    }
    const double release = times.seconds("BM_ReleaseTick/iterations:3/manual_time");
    const double plainDelete = times.seconds("BM_ReferenceDelete/iterations:3/manual_time");
    if (release > 0.0 && plainDelete > 0.0)
        std::printf("release tick over 20 x 5000 defects: %.3f ms in the GUI thread (goal 5 ms), %.3f times "
                    "deleting the 50,000 defects it releases\n",
                    release * 1e3, release / plainDelete);
    benchmark::Shutdown();
    return 0;
}
