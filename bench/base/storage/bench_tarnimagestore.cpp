// Defect images written per second (items_per_second), for square 8-bit defect crops of
// 64 and 256 pixels with a mask ROI and the usual data roles:
//   BM_EncodePng     the PNG encoding with text entries alone, into memory
//   BM_LocalStore    one image file per defect in a local folder (mkpath, exists, write)
//   BM_RemoteStore   one PUT per defect to a WebDAV server (nginx on loopback), MKCOL once
//   BM_HttpPut       the transport alone: one PUT of an encoded picture per defect on one
//                    client (keep-alive); BM_HttpPutNewClient, a new client per PUT, is
//                    its reference in the same run
//   BM_WriterThread  the whole path of a result writer: enqueue on the caller's thread,
//                    written by the worker into a local folder, the queue kept from overflowing
#include "tests/support/nginxwebdavserver.h"
#include "base/storage/tarnimagewriterthread.h"
#include "platform/net/jivhttpclient.h"
#include "base/storage/tarnlocalimagestore.h"
#include "core/tarnproductid.h"
#include "base/storage/tarnremoteimagestore.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

// A textured crop (PNG compresses it about as badly as a real one) with a round mask.
TarnImageObservation defectImage(int size)
{
    JivMatrix<uchar> pixels(size, size);
    quint32 state = 12345;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            state = state * 1664525u + 1013904223u;
            pixels(r, c) = uchar(96 + ((state >> 24) & 0x3f));
        }
    }
    const int maskSize = size / 2;
    JivMatrix<uchar> mask(maskSize, maskSize);
    for (int r = 0; r < maskSize; ++r)
        for (int c = 0; c < maskSize; ++c) {
            const int dr = r - maskSize / 2, dc = c - maskSize / 2;
            mask(r, c) = dr * dr + dc * dc < maskSize * maskSize / 4 ? 1 : 0;
        }
    TarnImageObservation defect(JivVariant(pixels), 1200, 50000);
    defect.setProductId(Tarn::toProductId(QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC)));
    defect.setRoi(size / 4, size / 4, maskSize, maskSize);
    defect.setRoiMask(mask);
    defect.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {4})));
    defect.setData(Tarn::StorageLevelRole, JivVariant(2));
    defect.setData(Tarn::DefectShadeClassRole, JivVariant(0));
    defect.setData(Tarn::DefectContrastRole, JivVariant(-23.5));
    defect.setData(Tarn::DefectAreaRole, JivVariant(118.25));
    defect.setData(Tarn::DefectWidthRole, JivVariant(12.0));
    defect.setData(Tarn::DefectLengthRole, JivVariant(14.5));
    return defect;
}

// Numbers the images so that none is refused as already stored; a new product folder
// every 500 images keeps the folders at a realistic size and every product within
// the image writer thread's pixel budget.
void number(TarnImageObservation& defect, qint64 n)
{
    defect.setIndex(int(n % 500));
    defect.setProductId(Tarn::toProductId(QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC)) + n / 500);
}

void BM_EncodePng(benchmark::State& state)
{
    const TarnImageObservation defect = defectImage(int(state.range(0)));
    const std::unique_ptr<QImage> image = TarnDefectImageStore::storedImage(defect);
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        TarnDefectImageStore::encode(*image, &buffer, defect);
        bytes += png.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["png_bytes"] = benchmark::Counter(double(bytes) / double(state.iterations()));
}

// One image per iteration, straight into the store on the benchmark's thread.
void writeImages(benchmark::State& state, TarnDefectImageStore& store)
{
    TarnImageObservation defect = defectImage(int(state.range(0)));
    qint64 n = 0;
    for (auto _ : state) {
        number(defect, n++);
        store.writeImage(defect);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LocalStore(benchmark::State& state)
{
    QTemporaryDir root;
    TarnLocalImageStore store(QStringLiteral("file://") + root.path() + QLatin1Char('/'));
    writeImages(state, store);
}

void BM_RemoteStore(benchmark::State& state)
{
    NginxWebDavServer server;
    if (NginxWebDavServer::executable().isEmpty() || !server.start() || !QDir(server.rootPath()).mkpath(QStringLiteral("db"))) {
        state.SkipWithError("nginx with the DAV module is not available");
        return;
    }
    TarnRemoteImageStore store(server.url(QStringLiteral("db/")), nullptr);
    writeImages(state, store);
}

// The transport alone: one PUT of an encoded defect picture per iteration on one client
// (keep-alive), and, as the reference in the same run, a PUT on a new client each time.
void putImages(benchmark::State& state, bool keepClient)
{
    NginxWebDavServer server;
    if (NginxWebDavServer::executable().isEmpty() || !server.start() || !QDir(server.rootPath()).mkpath(QStringLiteral("db"))) {
        state.SkipWithError("nginx with the DAV module is not available");
        return;
    }
    const TarnImageObservation defect = defectImage(int(state.range(0)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    TarnDefectImageStore::encode(*TarnDefectImageStore::storedImage(defect), &buffer, defect);
    auto client = std::make_unique<JivHttpClient>();
    qint64 n = 0;
    for (auto _ : state) {
        if (!keepClient)
            client = std::make_unique<JivHttpClient>();
        const auto response = client->send("PUT", server.url(QStringLiteral("db/%1.png").arg(n++ % 500)), JivMimeHeader(), png);
        if (!response.received || (response.status != 201 && response.status != 204)) {
            state.SkipWithError("PUT failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HttpPut(benchmark::State& state)
{
    putImages(state, true);
}

void BM_HttpPutNewClient(benchmark::State& state)
{
    putImages(state, false);
}

void BM_WriterThread(benchmark::State& state)
{
    QTemporaryDir root;
    TarnImageWriterThread writer(QStringLiteral("file://") + root.path() + QLatin1Char('/'));
    TarnImageObservation defect = defectImage(int(state.range(0)));
    writer.start();
    qint64 n = 0;
    for (auto _ : state) {
        // Waits for room instead of having images refused.
        while (writer.queuedImages() > writer.maxQueueLength())
            std::this_thread::yield();
        number(defect, n++);
        writer.enqueueImage(defect);
    }
    writer.stop();
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_EncodePng)->Arg(64)->Arg(256);
BENCHMARK(BM_LocalStore)->Arg(64)->Arg(256);
BENCHMARK(BM_RemoteStore)->Arg(64)->Arg(256)->UseRealTime();
BENCHMARK(BM_HttpPut)->Arg(64)->Arg(256)->UseRealTime();
BENCHMARK(BM_HttpPutNewClient)->Arg(64)->Arg(256)->UseRealTime();
BENCHMARK(BM_WriterThread)->Arg(64)->Arg(256)->UseRealTime();
