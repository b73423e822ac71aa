// The joiner's flush over a buffer of n fragments: 8 x 8 crops scattered over a web of
// 4096 columns and as many rows as keep the density of a busy frame (about one fragment
// per 64 x 64 pixels), a fifth of them in clusters of three that merge. Every fragment
// is released (a null time), so one iteration is the full flush: neighbour search,
// grouping, merging and emission.
#include "platform/core/jivclock.h"
#include "base/tarndetectionjoiner.h"
#include "base/tarnneighborgrid.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QList<TarnImageObservation> makeFragments(int count)
{
    QRandomGenerator random(1234);
    const int width = 4096;
    const int rows = std::max(64, count * 64 * 64 / width);
    JivMatrix<uchar> pixels(8, 8);
    pixels.fill(90);
    JivMatrix<uchar> mask(6, 6);
    mask.fill(1);
    QList<TarnImageObservation> fragments;
    const QDateTime time = Jiv::currentDateTimeUtc();
    while (fragments.size() < count) {
        const int x = int(random.bounded(width - 40));
        const unsigned int y = unsigned(random.bounded(rows));
        const int cluster = random.bounded(5) == 0 ? 3 : 1;
        for (int k = 0; k < cluster && fragments.size() < count; ++k) {
            TarnImageObservation fragment;
            fragment.setImage(JivVariant(pixels));
            fragment.setLocation(x + 10 * k, y + unsigned(3 * k));
            fragment.setRoi(1, 1, 6, 6);
            fragment.setRoiMask(mask);
            fragment.setXResolution(0.1);
            fragment.setYResolution(0.1);
            fragment.setTime(time);
            fragments.append(fragment);
        }
    }
    return fragments;
}

void flush(benchmark::State& state)
{
    const QList<TarnImageObservation> fragments = makeFragments(int(state.range(0)));
    TarnDetectionJoiner joiner;
    joiner.setDistance(1.0);
    for (auto _ : state) {
        state.PauseTiming();
        for (const TarnImageObservation& fragment : fragments)
            joiner.addToBuffer(fragment);
        state.ResumeTiming();
        joiner.joinNeighbors(QDateTime());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The neighbour search alone, against the pairwise test it replaces.
void neighborGrid(benchmark::State& state)
{
    const QList<TarnImageObservation> fragments = makeFragments(int(state.range(0)));
    QList<JivRectangle<double>> rectangles;
    for (const TarnImageObservation& fragment : fragments)
        rectangles.append(fragment.mmRoiLocation(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TarnNeighborGrid::neighborPairs(rectangles, 1.0));
}

void neighborPairwise(benchmark::State& state)
{
    const QList<TarnImageObservation> fragments = makeFragments(int(state.range(0)));
    QList<JivRectangle<double>> rectangles;
    for (const TarnImageObservation& fragment : fragments)
        rectangles.append(fragment.mmRoiLocation(0));
    for (auto _ : state) {
        int pairs = 0;
        for (int i = 0; i < rectangles.size(); ++i)
            for (int j = i + 1; j < rectangles.size(); ++j)
                pairs += TarnNeighborGrid::areNeighbors(rectangles[i], rectangles[j], 1.0);
        benchmark::DoNotOptimize(pairs);
    }
}

} // namespace

BENCHMARK(flush)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(neighborGrid)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(neighborPairwise)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
