/*
 * The detection operations per frame, on 4096 x 1024 8-bit frames.
 *
 * Thresholding: TarnThresholdingDetector::analyze() in the adaptive mode of the engine's
 * strip window (5 columns, all rows), bright marks at 3 x the local mean, the 64 largest
 * defects emitted as observations, on a textured frame with 0, 64 or 10,000 planted
 * defects. With t threads, t passes run at once on one detector (threadCount t: one
 * workspace per pass), as the runtime runs them. Next to it the OpenCV reference
 * pipeline (box filters, comparisons, connectedComponentsWithStats) with t OpenCV
 * threads, and the selection of the 64 largest. Rates in megapixels per second; the
 * figures and ratios are printed after the run.
 * Thresholding on cold frames: the same detector over a ring of 16 frames (64 MB, more
 * than the processor's caches, as the engine's frame memory is), each frame fresh from
 * memory, t passes at once as above. Its reference is what an OpenCV user would write
 * for the same strip marks, one frame per benchmark thread as well: cv::reduce to the
 * column sums, the 5-column window sums and levels of that one row, and cv::compare of
 * each frame row with the level row into a reused mark matrix. The reference finds no
 * components and writes marks of 255, so it does less than the detector.
 * Edge detector: one frame through process() in a direct-mode graph, both sides, the
 * default 15 rows and 100-pixel windows.
 */
#include "bench/support/detectionframes.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivoperationcompound.h"
#include "platform/keel/jivoutputsocket.h"
#include "bench/image/opencvreference.h"
#include "bench/support/runtimes.h"
#include "base/tarnedgedetector.h"
#include "base/tarnthresholdingdetector.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int frameRows = DetectionFrames::rows;
constexpr int frameColumns = DetectionFrames::columns;
constexpr int maxDefects = 64;

// One detector shared by the benchmark's threads, made by the first of them.
std::unique_ptr<TarnThresholdingDetector> sharedDetector;

// The detector in the engine's strip mode, for that many passes at once.
void makeSharedDetector(int threads)
{
    sharedDetector = std::make_unique<TarnThresholdingDetector>();
    sharedDetector->setWindowSize(QSize(5, -1));
    sharedDetector->setLowThreshold(0.0);
    sharedDetector->setHighThreshold(3.0);
    sharedDetector->setMaxDefectsPerFrame(maxDefects);
    sharedDetector->setThreadCount(threads);
    sharedDetector->check(true);
}

void BM_ThresholdingDetector(benchmark::State& state)
{
    const int defects = int(state.range(0));
    if (state.thread_index() == 0) {
        makeSharedDetector(state.threads());
    }
    TarnImageObservation observation(JivVariant(DetectionFrames::planted(defects)), 0, 0);
    observation.setRoi(0, 0, frameColumns, frameRows);
    // Google Benchmark starts the timing of all threads together, after the setup above.
    for (auto _ : state)
        sharedDetector->analyze<uchar>(observation);
}

void BM_OpenCvReference(benchmark::State& state)
{
    const JivMatrix<uchar>& image = DetectionFrames::planted(int(state.range(0)));
    const JivImage::MarkingPlan plan = JivImage::planMarking(QSize(5, -1), 0.0, 3.0, frameRows, frameColumns);
    const int previous = cv::getNumThreads();
    cv::setNumThreads(DetectionFrames::threads(int(state.range(1))));
    const cv::Mat region = OpenCvReference::wrap(image);
    size_t kept = 0;
    for (auto _ : state) {
        const cv::Mat marks = OpenCvReference::marks(region, cv::Mat(), plan);
        std::vector<OpenCvReference::Component> components = OpenCvReference::components(marks, false);
        const size_t n = std::min(components.size(), size_t(maxDefects));
        std::partial_sort(components.begin(), components.begin() + std::ptrdiff_t(n), components.end(),
                          [](const auto& a, const auto& b) { return a.area > b.area; });
        kept = n;
        benchmark::DoNotOptimize(components.data());
    }
    cv::setNumThreads(previous);
    state.counters["kept"] = double(kept);
}

// The cold ring: copies of the frame of 64 defects in 16 buffers of their own.
constexpr int coldFrameCount = 16;

const std::vector<JivMatrix<uchar>>& coldFrames()
{
    static const std::vector<JivMatrix<uchar>> frames = [] {
        std::vector<JivMatrix<uchar>> ring;
        for (int i = 0; i < coldFrameCount; ++i) {
            JivMatrix<uchar> copy(frameRows, frameColumns, Jiv::Uninitialized);
            copy.copyFrom(DetectionFrames::planted(64));
            ring.push_back(copy);
        }
        return ring;
    }();
    return frames;
}

void BM_ThresholdingColdFrames(benchmark::State& state)
{
    const std::vector<JivMatrix<uchar>>& frames = coldFrames();
    if (state.thread_index() == 0) {
        makeSharedDetector(state.threads());
    }
    std::vector<TarnImageObservation> observations;
    for (const JivMatrix<uchar>& f : frames) {
        observations.emplace_back(JivVariant(f), 0, 0);
        observations.back().setRoi(0, 0, frameColumns, frameRows);
    }
    size_t next = size_t(state.thread_index());
    for (auto _ : state) {
        sharedDetector->analyze<uchar>(observations[next % observations.size()]);
        next += size_t(state.threads());
    }
}

void BM_OpenCvColdStripMarks(benchmark::State& state)
{
    const std::vector<JivMatrix<uchar>>& frames = coldFrames();
    const double factor = 3.0;
    const int b = 2;
    if (state.thread_index() == 0)
        cv::setNumThreads(1);
    cv::Mat columnSums;
    cv::Mat levels(1, frameColumns, CV_8U);
    cv::Mat marks(frameRows, frameColumns, CV_8U);
    size_t next = size_t(state.thread_index());
    for (auto _ : state) {
        const cv::Mat region = OpenCvReference::wrap(frames[next % frames.size()]);
        next += size_t(state.threads());
        cv::reduce(region, columnSums, 0, cv::REDUCE_SUM, CV_32S);
        const int* sums = columnSums.ptr<int>(0);
        uchar* level = levels.ptr<uchar>(0);
        for (int c = 0; c < frameColumns; ++c) {
            const int c0 = std::max(c - b, 0);
            const int c1 = std::min(c + b + 1, frameColumns);
            qint64 sum = 0;
            for (int k = c0; k < c1; ++k)
                sum += sums[k];
            const double t = double(sum) / (double(frameRows) * (c1 - c0)) * factor;
            level[c] = uchar(std::clamp(std::floor(t), 0.0, 255.0));
        }
        for (int r = 0; r < frameRows; ++r) {
            cv::Mat out = marks.row(r);
            cv::compare(region.row(r), levels, out, cv::CMP_GT);
        }
        benchmark::DoNotOptimize(marks.data);
    }
    state.counters["marked"] = double(cv::countNonZero(marks));
}

class FrameFeeder : public JivDefaultOperation
{
public:
    FrameFeeder() { addSocket(new JivOutputSocket(QStringLiteral("image"))); }
    void process() override {}
};

void BM_EdgeDetector(benchmark::State& state)
{
    TarnImageObservation observation(JivVariant(DetectionFrames::material()), 0, 0);
    const JivVariant frame = JivVariant::fromValue(observation, Tarn::ImageObservation);

    JivOperationCompound graph;
    graph.setExecutionMode(JivOperation::Direct);
    auto* feeder = new FrameFeeder;
    auto* detector = new TarnEdgeDetector;
    detector->setThreshold(10);
    graph.addOperation(feeder);
    graph.addOperation(detector);
    JivOperation::connectOutput(feeder->outputAt(0), detector->input(QStringLiteral("image")));
    graph.execute();
    for (auto _ : state)
        feeder->outputAt(0)->emitObject(frame);
    graph.stop();
    graph.wait(JivOperation::Stopped, 20000);
    state.counters["left"] = double(detector->intersection(detector->leftLine(), 0.0));
}

void detectorArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"defects"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (int defects : {0, 64, 10000})
        b->Arg(defects);
    b->Threads(1)->Threads(8)->Threads(DetectionFrames::threads(0));
}

void openCvArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"defects", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (int defects : {0, 64, 10000})
        for (int threads : {1, 8, DetectionFrames::threads(0)})
            b->Args({defects, threads});
}

BENCHMARK(BM_ThresholdingDetector)->Apply(detectorArguments);
BENCHMARK(BM_OpenCvReference)->Apply(openCvArguments);
BENCHMARK(BM_ThresholdingColdFrames)->UseRealTime()->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->Threads(DetectionFrames::threads(0));
BENCHMARK(BM_OpenCvColdStripMarks)->UseRealTime()->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->Threads(DetectionFrames::threads(0));
BENCHMARK(BM_EdgeDetector)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // Megapixels per second of a run from its wall time per frame (with several threads:
    // the wall time over the frames of all of them).
    auto rate = [&times](const std::string& name) {
        const double seconds = times.seconds(name);
        return seconds > 0.0 ? DetectionFrames::megapixels / seconds : 0.0;
    };
    std::printf("\nthresholding, megapixels per second (detector / OpenCV reference):\n");
    for (int defects : {0, 64, 10000}) {
        const std::string d = std::to_string(defects);
        const double ours1 = rate("BM_ThresholdingDetector/defects:" + d + "/real_time/threads:1");
        for (int threads : {1, 8, DetectionFrames::threads(0)}) {
            const std::string t = std::to_string(threads);
            const double ours = rate("BM_ThresholdingDetector/defects:" + d + "/real_time/threads:" + t);
            const double theirs = rate("BM_OpenCvReference/defects:" + d + "/threads:" + t + "/real_time");
            if (ours <= 0.0 || theirs <= 0.0)
                continue;
            std::printf("  defects %5d, threads %2d: %8.1f / %8.1f = %5.2fx   detector vs itself on 1 thread %5.2fx\n",
                        defects, threads, ours, theirs, ours / theirs, ours1 > 0.0 ? ours / ours1 : 0.0);
        }
    }
    std::printf("\nthresholding on cold frames, megapixels per second (detector / OpenCV strip marks):\n");
    const double cold1 = rate("BM_ThresholdingColdFrames/real_time/threads:1");
    for (int threads : {1, 8, DetectionFrames::threads(0)}) {
        const std::string t = std::to_string(threads);
        const double ours = rate("BM_ThresholdingColdFrames/real_time/threads:" + t);
        const double theirs = rate("BM_OpenCvColdStripMarks/real_time/threads:" + t);
        if (ours <= 0.0 || theirs <= 0.0)
            continue;
        std::printf("  threads %2d: %8.1f / %8.1f = %5.2fx   detector vs itself on 1 thread %5.2fx\n", threads, ours,
                    theirs, ours / theirs, cold1 > 0.0 ? ours / cold1 : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
