#include "base/storage/tarnimagewriterthread.h"

#include "platform/core/jivexception.h"
#include "base/tarnbaselog.h"
#include "base/storage/tarndefectimagestore.h"
#include "core/tarnproductid.h"

#include <optional>

TarnImageWriterThread::TarnImageWriterThread(const QString& baseUri)
    : _baseUri(baseUri.endsWith(QLatin1Char('/')) ? baseUri : baseUri + QLatin1Char('/'))
{
    _drainTimer.stop();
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
    {
        QMutexLocker lock(&_queueLock);
        if (!_running)
            return;
        _running = false;
    }
    wait();
}

void TarnImageWriterThread::enqueueImage(const TarnImageObservation& observation)
{
    // Width x length in 64 bits: the 32-bit product wraps for huge rectangles, and a
    // wrapped size would pass the size test and lower the product's count.
    const qint64 size = qint64(observation.width()) * qint64(observation.length());
    QMutexLocker lock(&_queueLock);
    if (size > _maxImageSize) {
        logWarning("%s", tr("Refusing to write a huge image.").toLocal8Bit().constData());
        countLost(1);
        return;
    }
    if (_images.size() > _maxQueueLength) {
        logWarning("%s", tr("Too many images in write queue.").toLocal8Bit().constData());
        countLost(1);
        return;
    }
    if (observation.productId() != _countedProduct) {
        _countedProduct = observation.productId();
        _pixelCount = 0;
    }
    _pixelCount += size;
    if (_pixelCount >= _maxPixelsPerProduct) {
        logWarning("%s", tr("Too much image data for a product.").toLocal8Bit().constData());
        countLost(1);
        return;
    }
    _images.enqueue(observation);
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
    return !_drainTimer.isRunning() || _drainTimer.milliseconds() < drainMilliseconds;
}

void TarnImageWriterThread::deleteFolder(TarnDefectImageStore& store, const QString& relativeFolder)
{
    try {
        store.deleteFolder(relativeFolder);
    } catch (const JivException&) {
        logWarning("%s", tr("Cannot delete %1").arg(relativeFolder).toLocal8Bit().constData());
    }
}

void TarnImageWriterThread::run()
{
    // Made here, so that a remote store's network connections belong to this thread.
    const std::unique_ptr<TarnDefectImageStore> store = TarnDefectImageStore::create(_baseUri, this);

    while (_running) {
        std::optional<TarnImageObservation> image;
        {
            QMutexLocker lock(&_queueLock);
            if (!_images.isEmpty())
                image = _images.dequeue();
        }
        if (image) {
            store->writeImage(*image);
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
    _drainTimer.restart();
    while (!_images.isEmpty() && _drainTimer.milliseconds() < drainMilliseconds) {
        const TarnImageObservation image = _images.dequeue();
        store->writeImage(image);
    }
    countLost(_images.size());
}
