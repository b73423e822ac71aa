// Frames per second of a full repaint of the image viewport: layer 0 a 4096 x 1024 8-bit
// image, layer 1 a colour mask drawn by its alpha at opacity 0.99, 1,000 overlays
// (rectangles and lines, some reaching +-50000 pixels), in a 1920 x 1080 viewport, at fit
// and at 4x zoom. Each frame is what a paint event does: QWidget::render() into an image
// of the viewport's size, as the backing store would get it.
//
// Reference, in the same run: one QPainter::drawImage of the same grey image (already in
// the layer's pixel format) at the same scale into the same target, the least any view
// of that image has to do. The program pins itself to one core and prints each case's
// frames per second and its time relative to the reference.
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivlayerimage.h"
#include "platform/widgets/jivlineoverlay.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include "bench/support/runtimes.h"
#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sched.h>
#include <vector>

namespace {

constexpr int imageWidth = 4096;
constexpr int imageHeight = 1024;
constexpr QSize viewSize(1920, 1080);

JivMatrix<uchar> webImage()
{
    JivMatrix<uchar> m(imageHeight, imageWidth);
    for (int r = 0; r < imageHeight; ++r) {
        uchar* row = m.row(r);
        for (int c = 0; c < imageWidth; ++c)
            row[c] = uchar(80 + (c * 97 + r * 31) % 100);
    }
    return m;
}

// A defect mask: opaque red and orange blobs on a transparent layer.
JivMatrix<JivColor4<uchar>> maskImage()
{
    JivMatrix<JivColor4<uchar>> m(imageHeight, imageWidth);
    QRandomGenerator random(7);
    for (int blob = 0; blob < 300; ++blob) {
        const int x0 = random.bounded(imageWidth - 40);
        const int y0 = random.bounded(imageHeight - 40);
        const JivColor4<uchar> colour = blob % 2 ? JivColor4<uchar>(255, 0, 0, 255) : JivColor4<uchar>(255, 127, 0, 255);
        for (int r = y0; r < y0 + 30; ++r)
            for (int c = x0; c < x0 + 30; ++c)
                m(r, c) = colour;
    }
    return m;
}

// What a live page holds: the viewport of its display loaded, and the overlays it owns.
struct LoadedView
{
    LoadedView()
    {
        // The layers as the image display converts them from the engine's matrices.
        view.setLayerImage(0, Jiv::greyToRgb32(webImage()));
        view.addLayer(nullptr, 0.99);
        view.setLayerImage(1, Jiv::colorToPremultiplied(maskImage()));
        view.resize(viewSize);
        QRandomGenerator random(11);
        for (int i = 0; i < 500; ++i) {
            auto rectangle = std::make_unique<JivRectangleOverlay>();
            rectangle->setPen(QPen(Qt::yellow, 0, Qt::DotLine));
            rectangle->setBrush(QColor(100, 0, 0, 10));
            const bool tall = i % 50 == 0;
            rectangle->setRect(tall ? QRect(random.bounded(imageWidth), -50000, 40, 100000)
                                    : QRect(random.bounded(imageWidth), random.bounded(imageHeight), 20 + random.bounded(60), 20 + random.bounded(60)));
            viewport()->addOverlay(rectangle.get());
            rectangles.push_back(std::move(rectangle));
            auto line = std::make_unique<JivLineOverlay>();
            line->setPen(QPen(Qt::red, 0));
            const int x = random.bounded(imageWidth);
            line->setLine(i % 50 == 0 ? QLine(x, -50000, x, 50000)
                                      : QLine(x, random.bounded(imageHeight), x + random.bounded(80), random.bounded(imageHeight)));
            viewport()->addOverlay(line.get());
            lines.push_back(std::move(line));
        }
    }
    JivImageViewport* viewport() { return &view; }

    JivImageViewport view;
    std::vector<std::unique_ptr<JivRectangleOverlay>> rectangles;
    std::vector<std::unique_ptr<JivLineOverlay>> lines;
};

LoadedView* loaded = nullptr;

void zoomTo(JivImageViewport* viewport, int zoom)
{
    if (zoom == 0) {
        viewport->fitToView();
    } else {
        viewport->setScale(double(zoom));
        viewport->setOrigin(QPointF(imageWidth / 2.0, imageHeight / 3.0));
    }
}

void BM_ViewportRepaint(benchmark::State& state)
{
    JivImageViewport* viewport = loaded->viewport();
    zoomTo(viewport, int(state.range(0)));
    if (viewport->size() != viewSize) {
        state.SkipWithError("the viewport is not 1920 x 1080");
        return;
    }
    QImage frame(viewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        viewport->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReferenceBlit(benchmark::State& state)
{
    JivImageViewport* viewport = loaded->viewport();
    zoomTo(viewport, int(state.range(0)));
    if (viewport->size() != viewSize) {
        state.SkipWithError("the viewport is not 1920 x 1080");
        return;
    }
    const QImage grey = viewport->layerImage(0);
    const QRectF visible = viewport->visibleArea().intersected(QRectF(0, 0, imageWidth, imageHeight));
    const QRectF source(std::floor(visible.left()), std::floor(visible.top()),
                        std::ceil(visible.right()) - std::floor(visible.left()), std::ceil(visible.bottom()) - std::floor(visible.top()));
    const QRectF target(viewport->mapFromImage(source.topLeft()), viewport->mapFromImage(source.bottomRight()));
    QImage frame(viewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.drawImage(target, grey, source);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ViewportRepaint)->ArgName("zoom")->Arg(0)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceBlit)->ArgName("zoom")->Arg(0)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The goal is a rate on one core: keep Qt's helper threads on it too.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LoadedView view;
    loaded = &view;
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    for (const char* zoom : {"0", "4"}) {
        const double frame = times.seconds(std::string("BM_ViewportRepaint/zoom:") + zoom + "/real_time");
        const double reference = times.seconds(std::string("BM_ReferenceBlit/zoom:") + zoom + "/real_time");
        if (frame > 0.0 && reference > 0.0)
            std::printf("%s: %.0f repaints per second (goal 60), %.2f times the bare blit\n",
                        std::string(zoom) == "0" ? "fit" : "4x zoom", 1.0 / frame, frame / reference);
    }
    benchmark::Shutdown();
    return 0;
}
