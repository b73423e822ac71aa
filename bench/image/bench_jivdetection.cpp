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
#include "jivbandrunner.h"
#include "jivdefectextraction.h"
#include "jivdefectfinder.h"
#include "jivedgesearch.h"
#include "opencvreference.h"
#include "syntheticframes.h"
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int frameRows = 1024;
constexpr int frameColumns = 4096;

const JivMatrix<uchar>& frame(int defects)
{
    static std::map<int, JivMatrix<uchar>> frames;
    auto it = frames.find(defects);
    if (it == frames.end()) {
        JivMatrix<uchar> f = SyntheticFrames::texturedFrame(frameRows, frameColumns, 40, 5, 1);
        SyntheticFrames::plantDefects(f, defects, 3, 250, 2);
        it = frames.emplace(defects, f).first;
    }
    return it->second;
}

JivImage::MarkingPlan plan()
{
    return JivImage::planMarking(QSize(5, -1), 0.0, 3.0, frameRows, frameColumns);
}

int threadsOf(const benchmark::State& state)
{
    return state.range(1) > 0 ? int(state.range(1)) : std::max(QThread::idealThreadCount(), 1);
}

void setRate(benchmark::State& state)
{
    state.counters["Mpix/s"] = benchmark::Counter(double(frameRows) * frameColumns / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Kernels(benchmark::State& state)
{
    const JivMatrix<uchar>& image = frame(int(state.range(0)));
    const JivImage::MarkingPlan p = plan();
    JivImage::BandRunner runner(threadsOf(state));
    JivImage::Workspace workspace;
    for (auto _ : state) {
        JivImage::findComponents(image, JivMatrix<uchar>(), p, workspace, &runner);
        JivImage::selectDefects(workspace.components(), 64, workspace.rankingBuffer(), workspace.selectionBuffer());
        benchmark::DoNotOptimize(workspace.selectionBuffer().data());
    }
    state.counters["components"] = double(workspace.components().size());
    setRate(state);
}

void BM_OpenCv(benchmark::State& state)
{
    const JivMatrix<uchar>& image = frame(int(state.range(0)));
    const JivImage::MarkingPlan p = plan();
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threadsOf(state));
    const cv::Mat region = OpenCvReference::wrap(image);
    size_t components = 0;
    for (auto _ : state) {
        const cv::Mat marks = OpenCvReference::marks(region, cv::Mat(), p);
        components = OpenCvReference::components(marks, false).size();
        benchmark::DoNotOptimize(components);
    }
    cv::setNumThreads(previous);
    state.counters["components"] = double(components);
    setRate(state);
}

void BM_EdgeSearch(benchmark::State& state)
{
    JivMatrix<uchar> image = SyntheticFrames::texturedFrame(frameRows, frameColumns, 40, 5, 3);
    for (int r = 0; r < frameRows; ++r)
        for (int c = 300 + r / 50; c < frameColumns - 280; ++c)
            image(r, c) = uchar(std::min(255, image(r, c) + 120));
    const int ww = 100;
    const JivImage::EdgeSegment left = JivImage::leftEdgeSegment(0, 1228, ww, frameColumns);
    const JivImage::EdgeSegment right = JivImage::rightEdgeSegment(0, 1228, ww, frameColumns);
    std::vector<qint64> buffer;
    JivMatrix<double> points(15, 2);
    int found = 0;
    for (auto _ : state) {
        JivImage::findEdgePoints(image, left, ww, 10, true, 15, frameRows / 16, buffer, points);
        found = points.rows();
        JivImage::findEdgePoints(image, right, ww, 10, false, 15, frameRows / 16, buffer, points);
        found += points.rows();
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = double(found);
}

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

// Keeps every run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nspeed-ups (time of the other / time of ours):\n");
    for (int defects : {0, 64, 10000}) {
        for (int threads : {1, 8, 0}) {
            const std::string args = "/defects:" + std::to_string(defects) + "/threads:" + std::to_string(threads)
                                     + "/real_time";
            const std::string one = "/defects:" + std::to_string(defects) + "/threads:1/real_time";
            const auto ours = reporter.times.find("BM_Kernels" + args);
            const auto theirs = reporter.times.find("BM_OpenCv" + args);
            if (ours == reporter.times.end() || theirs == reporter.times.end())
                continue;
            std::printf("  defects %5d, threads %-3s  ours vs OpenCV %6.2fx   ours vs ours single-threaded %5.2fx"
                        "   OpenCV vs OpenCV single-threaded %5.2fx\n",
                        defects, threads ? std::to_string(threads).c_str() : "all", theirs->second / ours->second,
                        reporter.times["BM_Kernels" + one] / ours->second,
                        reporter.times["BM_OpenCv" + one] / theirs->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
