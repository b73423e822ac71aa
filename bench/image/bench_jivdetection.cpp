/*
 * Detection kernels against the OpenCV pipeline on 4096 x 1024 8-bit frames.
 *
 * Thresholding: the adaptive mode with the engine's strip window (5 columns, all rows),
 * bright marking at 3 x the local mean, on a textured frame with 0, 64 or 10,000 planted
 * defects; ours (marks, components, selection of the 64 largest) and OpenCV's (box
 * filters, comparisons, connectedComponentsWithStats) with 1, 8 and all threads.
 * Rates are megapixels per second; after the run the ratios are printed: ours against
 * OpenCV per thread count, and each against itself single-threaded.
 * Edge search: both side edges of one frame (15 rows, windows of 100 pixels).
 */
#include "bench/support/detectionframes.h"
#include "platform/image/jivbandrunner.h"
#include "platform/image/jivdefectextraction.h"
#include "platform/image/jivdefectfinder.h"
#include "platform/image/jivedgesearch.h"
#include "bench/image/opencvreference.h"
#include "bench/support/runtimes.h"
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int frameRows = DetectionFrames::rows;
constexpr int frameColumns = DetectionFrames::columns;

// Both pipelines take their plan from here, so the kernels and OpenCV are timed on the same
// thresholding rule. A width of 5 with height -1 is the strip window over all rows, and 3.0 is the
// bright factor: with a local mean of 40 a pixel must exceed 120 to be marked.
JivImage::MarkingPlan plan()
{
    return JivImage::planMarking(QSize(5, -1), 0.0, 3.0, frameRows, frameColumns);
}

// Reads the second argument set by arguments(), so it works only for benchmarks registered through
// it. An argument of 0 stands for all threads, as main() prints it.
int threadsOf(const benchmark::State& state)
{
    return DetectionFrames::threads(int(state.range(1)));
}

// The counter holds the pixels of one iteration; the library multiplies it by the iterations and
// divides by the measured time. One 4-megapixel frame per 2 ms thus shows as 2000 Mpix/s.
void setRate(benchmark::State& state)
{
    state.counters["Mpix/s"] = benchmark::Counter(DetectionFrames::megapixels,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Kernels(benchmark::State& state)
{
    const JivMatrix<uchar>& image = DetectionFrames::planted(int(state.range(0)));
    const JivImage::MarkingPlan p = plan();
    // The runner and workspace live outside the loop, so setting them up is not timed and each
    // iteration reuses the same buffers.
    JivImage::BandRunner runner(threadsOf(state));
    JivImage::Workspace workspace;
    for (auto _ : state) {
        JivImage::findComponents(image, JivMatrix<uchar>(), p, workspace, &runner);
        // Picks the 64 largest components into the workspace's own buffer. This step is part of
        // the timed work here, while BM_OpenCv stops after listing its components.
        JivImage::selectDefects(workspace.components(), 64, workspace.rankingBuffer(), workspace.selectionBuffer());
        benchmark::DoNotOptimize(workspace.selectionBuffer().data());
    }
    state.counters["components"] = double(workspace.components().size());
    setRate(state);
}

void BM_OpenCv(benchmark::State& state)
{
    const JivMatrix<uchar>& image = DetectionFrames::planted(int(state.range(0)));
    const JivImage::MarkingPlan p = plan();
    // OpenCV's thread count is a process-wide setting, so the old value is kept and put back after
    // the loop; otherwise it would carry over into the benchmarks that run later.
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threadsOf(state));
    const cv::Mat region = OpenCvReference::wrap(image);
    size_t components = 0;
    for (auto _ : state) {
        const cv::Mat marks = OpenCvReference::marks(region, cv::Mat(), p);
        // Passing false skips the raster scan and the sort, which only put the list in a
        // comparable order and would be charged to OpenCV's time.
        components = OpenCvReference::components(marks, false).size();
        benchmark::DoNotOptimize(components);
    }
    cv::setNumThreads(previous);
    state.counters["components"] = double(components);
    setRate(state);
}

void BM_EdgeSearch(benchmark::State& state)
{
    const JivMatrix<uchar> image = DetectionFrames::material();
    const int ww = 100;
    const JivImage::EdgeSegment left = JivImage::leftEdgeSegment(0, 1228, ww, frameColumns);
    const JivImage::EdgeSegment right = JivImage::rightEdgeSegment(0, 1228, ww, frameColumns);
    JivImage::EdgeSums buffer;
    JivMatrix<double> points(15, 2);
    int found = 0;
    for (auto _ : state) {
        JivImage::findEdgePoints(image, left, ww, 10, true, 15, frameRows / 16, buffer, points);
        // The row count of points is taken as the number of points found. It must be read before
        // the next call, because the right edge writes its result into the same matrix.
        found = points.rows();
        JivImage::findEdgePoints(image, right, ww, 10, false, 15, frameRows / 16, buffer, points);
        found += points.rows();
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = double(found);
}

// Registers nine runs per benchmark, each defect count with each thread count. The order in Args
// must match both the range() indexes and ArgNames. Real time is used because the CPU time of the
// calling thread would leave out the work of other threads.
void arguments(benchmark::internal::Benchmark* b)
{
    for (int defects : {0, 64, 10000})
        for (int threads : {1, 8, 0})
            b->Args({defects, threads});
    b->ArgNames({"defects", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Kernels)->Apply(arguments);
BENCHMARK(BM_OpenCv)->Apply(arguments);
BENCHMARK(BM_EdgeSearch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    std::printf("\nspeed-ups (time of the other / time of ours):\n");
    for (int defects : {0, 64, 10000}) {
        for (int threads : {1, 8, 0}) {
            // Rebuilds the run name the library forms from ArgNames and UseRealTime, such as
            // "/defects:64/threads:8/real_time". Changing the names, their order or the lists in
            // arguments() means changing this too, or the times are not found.
            const std::string args = "/defects:" + std::to_string(defects) + "/threads:" + std::to_string(threads)
                                     + "/real_time";
            const std::string one = "/defects:" + std::to_string(defects) + "/threads:1/real_time";
            const double ours = times.seconds("BM_Kernels" + args);
            const double theirs = times.seconds("BM_OpenCv" + args);
            // A run without a time, for example one left out by a benchmark filter, gets no line,
            // which also keeps the divisions below from dividing by zero.
            if (ours <= 0.0 || theirs <= 0.0)
                continue;
            // Each ratio is the other time over the one judged, so above 1 means faster: 6 ms for
            // OpenCV against 2 ms for ours prints 3.00x. The temporary string behind c_str() lives
            // until printf returns.
            std::printf("  defects %5d, threads %-3s  ours vs OpenCV %6.2fx   ours vs ours single-threaded %5.2fx"
                        "   OpenCV vs OpenCV single-threaded %5.2fx\n",
                        defects, threads ? std::to_string(threads).c_str() : "all", theirs / ours,
                        times.seconds("BM_Kernels" + one) / ours, times.seconds("BM_OpenCv" + one) / theirs);
        }
    }
    benchmark::Shutdown();
    return 0;
}
