#include "base/storage/tarnimagewriterthread.h"

#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "base/tarnbaselog.h"
#include "base/storage/tarndefectimagestore.h"
#include "core/tarnproductid.h"

#include <optional>

TarnImageWriterThread::TarnImageWriterThread(const QString& baseUri)
    : _baseUri(baseUri.endsWith(QLatin1Char('/')) ? baseUri : baseUri + QLatin1Char('/'))
{
}

TarnImageWriterThread::~TarnImageWriterThread()
{
    // Deleting a running QThread aborts the process; an owner that forgot stop() loses
    // nothing more than the drain would drop.
    stop();
}

void TarnImageWriterThread::start()
{
    QMutexLocker lock(&_queueLock);
    if (_running || _started)
        return;
    _running = true;
    _started = true;
    QThread::start(QThread::InheritPriority);
}

void TarnImageWriterThread::stop()
{
    bool wasRunning = false;
    {
        QMutexLocker lock(&_queueLock);
        wasRunning = _running;
        if (wasRunning) {
            // From here on the deadline counts, for the transfer in progress too.
            _drainStart = Jiv::monotonicMilliseconds();
            _running = false;
        }
    }
    if (wasRunning) {
        _room.notify_all();
        wait();
    }
    // What the throttled lines have not told yet.
    QMutexLocker lock(&_queueLock);
    for (int kind = 0; kind < refusalKinds; ++kind)
        logRefusal(Refusal(kind), _refusalLog[kind].takeHeld());
}

void TarnImageWriterThread::enqueueImage(const TarnImageObservation& observation)
{
    const qint64 size = pixels(observation);
    std::unique_lock<std::mutex> lock(_queueLock);
    if (size > _maxImageSize) {
        refuse(Refusal::Huge);
        return;
    }
    if (_waitForRoom)
        waitForRoom(lock, size);
    if (isFull(size)) {
        refuse(Refusal::QueueFull);
        return;
    }
    if (observation.productId() != _countedProduct) {
        _countedProduct = observation.productId();
        _pixelCount = 0;
    }
    _pixelCount += size;
    if (_pixelCount >= _maxPixelsPerProduct) {
        refuse(Refusal::ProductFull);
        return;
    }
    _images.enqueue(observation);
    _queuedPixels += size;
}

void TarnImageWriterThread::refuse(Refusal kind)
{
    countLost(1);
    logRefusal(kind, _refusalLog[int(kind)].take());
}

void TarnImageWriterThread::logRefusal(Refusal kind, qint64 images)
{
    if (images <= 0)
        return;
    QString text;
    switch (kind) {
    case Refusal::Huge:
        text = tr("Refusing to write a huge image.");
        break;
    case Refusal::QueueFull:
        text = tr("Too many images in write queue.");
        break;
    case Refusal::ProductFull:
        text = tr("Too much image data for a product.");
        break;
    }
    if (images > 1)
        text = tr("%1 (%2 images refused since the last such line)").arg(text).arg(images);
    logWarning("%s", text.toLocal8Bit().constData());
}

bool TarnImageWriterThread::isFull(qint64 size) const
{
    return _retaining ? _queuedPixels + size > _maxRetainedPixels : _images.size() > _maxQueueLength;
}

void TarnImageWriterThread::waitForRoom(std::unique_lock<std::mutex>& lock, qint64 size)
{
    // While the server is out the pixel bound is the outage's, waited for by nobody.
    while (isFull(size) && _running && !_serverOut.load()) {
        const qint64 taken = _taken;
        _room.wait_for(lock, std::chrono::milliseconds(stalledWorkerMilliseconds),
                       [&] { return _taken != taken || !_running || _serverOut.load(); });
        if (_taken == taken)
            return;
    }
}

qint64 TarnImageWriterThread::pixels(const TarnImageObservation& image)
{
    // Width x length in 64 bits: the 32-bit product wraps for huge rectangles, and a
    // wrapped size would pass the size test and lower the product's count.
    return qint64(image.width()) * qint64(image.length());
}

void TarnImageWriterThread::deleteImages(Tarn::ProductId id)
{
    const QString folder = QStringLiteral("%1/%2").arg(Tarn::toDateTime(id).toString(QStringLiteral("yyMM")),
                                                       Tarn::toString(id));
    QMutexLocker lock(&_queueLock);
    _deletions.enqueue(folder);
}

int TarnImageWriterThread::queuedImages() const
{
    QMutexLocker lock(&_queueLock);
    return int(_images.size());
}

int TarnImageWriterThread::queuedDeletions() const
{
    QMutexLocker lock(&_queueLock);
    return int(_deletions.size());
}

void TarnImageWriterThread::countLost(qint64 images)
{
    if (_lossCounter && images > 0)
        _lossCounter->fetch_add(images);
}

bool TarnImageWriterThread::canContinue(double) const
{
    const qint64 now = Jiv::monotonicMilliseconds();
    // Asked by the worker's transfers while they wait: a server that takes this long is
    // out, and the queue may hold what the outage brings.
    const qint64 writeStart = _writeStart.load();
    if (writeStart >= 0 && now - writeStart > slowTransferMilliseconds) {
        _retaining.store(true);
        // An image waiting for room now waits for the outage's bound instead.
        if (!_serverOut.exchange(true))
            _room.notify_all();
    }
    const qint64 drainStart = _drainStart.load();
    return drainStart < 0 || now - drainStart < drainMilliseconds;
}

void TarnImageWriterThread::deleteFolder(TarnDefectImageStore& store, const QString& relativeFolder)
{
    try {
        store.deleteFolder(relativeFolder);
    } catch (const JivException&) {
        logWarning("%s", tr("Cannot delete %1").arg(relativeFolder).toLocal8Bit().constData());
    }
}

void TarnImageWriterThread::writeFirstImage(TarnDefectImageStore& store)
{
    TarnImageObservation image;
    {
        QMutexLocker lock(&_queueLock);
        image = _images.head();
    }
    const qint64 started = Jiv::monotonicMilliseconds();
    // The first failure of an outage is logged, the attempts sent again after it are not.
    store.setQuiet(_retryMilliseconds > firstRetryMilliseconds);
    _writeStart = started;
    const TarnDefectImageStore::WriteResult result = store.writeImage(image);
    _writeStart = -1;
    if (result == TarnDefectImageStore::WriteResult::Retry) {
        _retaining = true;
        if (!_serverOut.exchange(true))
            _room.notify_all();
        if (_retryMilliseconds == firstRetryMilliseconds) {
            _outageStart = started;
            _failedAttempts = 0;
        }
        ++_failedAttempts;
        // Waits for the server in short steps, so that stop() is not held up.
        for (int waited = 0; waited < _retryMilliseconds && _running; waited += idleMilliseconds)
            QThread::msleep(idleMilliseconds);
        _retryMilliseconds = qMin(2 * _retryMilliseconds, lastRetryMilliseconds);
        return;
    }
    {
        // Only the worker takes images out, so the head is still this image.
        QMutexLocker lock(&_queueLock);
        _images.dequeue();
        _queuedPixels -= pixels(image);
        ++_taken;
        if (_images.size() <= _maxQueueLength)
            _retaining = false;
    }
    _room.notify_all();
    if (result == TarnDefectImageStore::WriteResult::Failed)
        countLost(1);
    else if (_serverOut.exchange(false) && _retryMilliseconds > firstRetryMilliseconds)
        logWarning("%s", tr("The image server at %1 answers again after %2 s and %3 failed attempts; the images "
                            "kept meanwhile are stored.")
                             .arg(_baseUri)
                             .arg(double(Jiv::monotonicMilliseconds() - _outageStart) / 1000.0, 0, 'f', 1)
                             .arg(_failedAttempts)
                             .toLocal8Bit()
                             .constData());
    _retryMilliseconds = firstRetryMilliseconds;
}

void TarnImageWriterThread::run()
{
    // Made here, so that a remote store's network connections belong to this thread.
    const std::unique_ptr<TarnDefectImageStore> store = TarnDefectImageStore::create(_baseUri, this);

    while (_running) {
        bool haveImage = false;
        {
            QMutexLocker lock(&_queueLock);
            haveImage = !_images.isEmpty();
        }
        if (haveImage) {
            writeFirstImage(*store);
            continue;
        }
        std::optional<QString> folder;
        {
            QMutexLocker lock(&_queueLock);
            if (!_deletions.isEmpty())
                folder = _deletions.dequeue();
        }
        if (folder)
            deleteFolder(*store, *folder);
        else
            QThread::msleep(idleMilliseconds);
    }

    QMutexLocker lock(&_queueLock);
    while (!_images.isEmpty() && canContinue(0.0)) {
        const TarnImageObservation image = _images.head();
        // A server that is out now will not be back within the deadline.
        const TarnDefectImageStore::WriteResult result = store->writeImage(image);
        if (result == TarnDefectImageStore::WriteResult::Retry)
            break;
        _images.dequeue();
        _queuedPixels -= pixels(image);
        if (result == TarnDefectImageStore::WriteResult::Failed)
            countLost(1);
    }
    // Then the folders of pruned products. The product that ends at the stop prunes one,
    // and nothing would delete it later: retention goes by defect files, and that
    // product's is gone. After the images, so that no image still queued brings a
    // deleted folder back.
    while (!_deletions.isEmpty() && canContinue(0.0))
        deleteFolder(*store, _deletions.dequeue());
    countLost(_images.size());
}
