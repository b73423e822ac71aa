/*
 * TarnImageWriterThread: the worker thread through which the result writers store defect
 * images without holding up processing.
 *
 * Concept: a writer's processing thread hands over a copy of each defect image
 * observation (enqueueImage(); the copy shares the pixels) and, for the text-file writer,
 * the products whose image folders are to go (deleteImages()). The worker writes queued
 * images and deletes queued product folders one at a time through the defect image store
 * of the base URI (TarnDefectImageStore: a "file://" folder or a WebDAV server).
 *
 * Limits, all tested in enqueueImage() and logged as warnings when they refuse an image:
 *   - an image of more than maxImageSize() pixels (1,048,576) is refused ("Refusing to
 *     write a huge image.");
 *   - an image is refused while more than maxQueueLength() (20) images wait, so at most
 *     21 wait ("Too many images in write queue."); from the moment the image server
 *     counts as out (see below) until the queue is back within that length, the queue
 *     is bounded by maxRetainedPixels() instead (64 Mi pixels, so about as many bytes of
 *     pictures), so that neither the outage nor the catching up after it costs images;
 *   - the pixels of the images accepted for one product are counted; the image with which
 *     the count reaches maxPixelsPerProduct() (52,428,800) and every later image of that
 *     product are refused ("Too much image data for a product."). The count restarts when
 *     an image of another product comes (images without product id count as one product);
 *     images refused by the first two limits are not counted.
 * A storm of defects refuses images as fast as they come, so each message is logged at
 * most once per 10 s (JivLogThrottle): the first refusal logs it as it stands, a later
 * line adds how many images it stands for, and stop() states what is still untold.
 * Nothing is reported to the caller; every image that is finally not stored (refused,
 * failed for good, dropped at the drain) is counted in the loss counter.
 *
 * Waiting for room (setWaitForRoom(true), for a line that has no real time to keep: a
 * camera that waits for the processing): an image that finds the queue full by its
 * length waits in enqueueImage() while the worker takes images out, and is refused only
 * once the worker has taken none for stalledWorkerMilliseconds, the image server counts
 * as out (then the outage's pixel bound holds, as without waiting) or stop() has begun.
 * A real line cannot wait, so by default a full queue refuses at once.
 *
 * Worker loop: while running, take the first queued image and write it; with no image,
 * delete the first queued folder; with neither, sleep 50 ms. Images always come before
 * deletions. An image the store could not write for a reason that may pass (Retry: no
 * connection, a time-out, a 5xx status) goes back to the head of the queue and is sent
 * again after a back-off (100 ms, doubling up to 2000 ms); from that failure on, or once
 * one transfer has run longer than 1000 ms, the server counts as out; the store logs
 * the first failure of an outage only, and the first image stored again ends it with one
 * message that says how long it lasted and how many attempts failed. Any
 * other failure of one item is logged by the store and the loop goes on.
 *
 * Life cycle: construct with the base URI ("/" is appended when missing), start() once,
 * enqueue, stop(), delete. stop() starts the drain deadline (5000 ms on the layer clock)
 * and makes the worker finish the item in progress, then drain: it writes the images
 * still queued while the deadline has not passed (tested before each image; an image
 * that needs a retry ends the images' part), then deletes the queued folders while the
 * deadline has not passed (a product pruned by the retention at the stop takes its
 * pictures with it), and drops the rest. Every remote transfer running at the deadline
 * is cut, the one in progress when
 * stop() came included: the thread is the progress controller of its transfers, and
 * canContinue() answers false from 5000 ms after stop() on (true at any time before), so
 * that the whole stop stays within the deadline. stop() on an object never started
 * returns at once; start() on a running one does nothing; a stopped object is not
 * started again. The destructor stops a running worker.
 *
 * Threads and locks: enqueueImage() and deleteImages() are called from the writer's
 * processing thread, start() and stop() from the thread that starts and stops the
 * writer, canContinue() from the worker. One queue lock guards both queues and the pixel
 * counts; in normal running the worker holds it only to take an item, so enqueueImage()
 * never waits for a transfer. During the drain the worker holds it throughout, and calls
 * made meanwhile wait; what they queue is dropped with the object. The limit setters and
 * setWaitForRoom() take no lock: set them before start().
 */
#ifndef TARNIMAGEWRITERTHREAD_H
#define TARNIMAGEWRITERTHREAD_H

#include "platform/core/jivlogthrottle.h"
#include "platform/net/jivprogresscontroller.h"
#include "core/tarn.h"
#include "core/observation/tarnimageobservation.h"

#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

class TarnDefectImageStore;

class TarnImageWriterThread : public QThread, public JivProgressController
{
    Q_OBJECT
    Q_INTERFACES(JivProgressController)

public:
    static constexpr int defaultMaxImageSize = 0x100000;
    static constexpr int defaultMaxQueueLength = 20;
    static constexpr qint64 defaultMaxPixelsPerProduct = 50 * qint64(0x100000);
    static constexpr qint64 defaultMaxRetainedPixels = 64 * qint64(0x100000);
    static constexpr int drainMilliseconds = 5000;
    static constexpr int idleMilliseconds = 50;
    static constexpr int firstRetryMilliseconds = 100;
    static constexpr int lastRetryMilliseconds = 2000;
    // A transfer that takes longer than this is taken for a server that is out.
    static constexpr int slowTransferMilliseconds = 1000;
    // How long an image waits for room (see above) while the worker takes none out.
    static constexpr int stalledWorkerMilliseconds = 5000;

    explicit TarnImageWriterThread(const QString& baseUri);
    ~TarnImageWriterThread() override;

    QString baseUri() const { return _baseUri; }

    int maxImageSize() const { return _maxImageSize; }
    void setMaxImageSize(int pixels) { _maxImageSize = pixels; }
    int maxQueueLength() const { return _maxQueueLength; }
    void setMaxQueueLength(int length) { _maxQueueLength = length; }
    qint64 maxPixelsPerProduct() const { return _maxPixelsPerProduct; }
    void setMaxPixelsPerProduct(qint64 pixels) { _maxPixelsPerProduct = pixels; }
    qint64 maxRetainedPixels() const { return _maxRetainedPixels; }
    void setMaxRetainedPixels(qint64 pixels) { _maxRetainedPixels = pixels; }
    bool waitsForRoom() const { return _waitForRoom; }
    void setWaitForRoom(bool wait) { _waitForRoom = wait; }

    void start();
    void stop();

    // Where the images that are finally not stored are counted (refused, dropped at the
    // drain, failed for good); null for nowhere. Not owned; set before start().
    void setLossCounter(std::atomic<qint64>* counter) { _lossCounter = counter; }

    void enqueueImage(const TarnImageObservation& observation);
    void deleteImages(Tarn::ProductId id);

    // Items waiting now (for diagnostics and tests).
    int queuedImages() const;
    int queuedDeletions() const;
    // True while the image server counts as out (see above).
    bool isServerOut() const { return _serverOut.load(); }

    bool canContinue(double progress) const override;

protected:
    void run() override;

private:
    enum class Refusal { Huge, QueueFull, ProductFull };
    static constexpr int refusalKinds = 3;

    // Counts a refused image and logs its message unless one was logged in the last
    // throttle interval; under the queue lock.
    void refuse(Refusal kind);
    void logRefusal(Refusal kind, qint64 images);
    void deleteFolder(TarnDefectImageStore& store, const QString& relativeFolder);
    void writeFirstImage(TarnDefectImageStore& store);
    void countLost(qint64 images);
    static qint64 pixels(const TarnImageObservation& image);
    // Whether an image of size pixels finds the queue full; under the queue lock.
    bool isFull(qint64 size) const;
    // Waits under lock until an image of size pixels fits (see "Waiting for room").
    void waitForRoom(std::unique_lock<std::mutex>& lock, qint64 size);

    const QString _baseUri;
    std::atomic<bool> _running{false};
    mutable std::mutex _queueLock;
    // Signalled when the worker takes an image out, when the server goes out, and at stop().
    mutable std::condition_variable _room;
    // Images the worker has taken out; under the queue lock.
    qint64 _taken = 0;
    QQueue<TarnImageObservation> _images;
    QQueue<QString> _deletions;
    Tarn::ProductId _countedProduct = Tarn::invalidProductId;
    qint64 _pixelCount = 0;
    // Pixels of the images in the queue.
    qint64 _queuedPixels = 0;
    // Layer-clock milliseconds of stop(), -1 before it.
    std::atomic<qint64> _drainStart{-1};
    // Layer-clock milliseconds at which the worker's current image write began, -1 when
    // it writes none.
    std::atomic<qint64> _writeStart{-1};
    mutable std::atomic<bool> _serverOut{false};
    // The queue is bounded by pixels: set with _serverOut, cleared by the worker once the
    // queue is back within its length.
    mutable std::atomic<bool> _retaining{false};
    // The worker's own: the outage's start and the back-off of the next retry.
    qint64 _outageStart = 0;
    int _failedAttempts = 0;
    int _retryMilliseconds = firstRetryMilliseconds;
    int _maxImageSize = defaultMaxImageSize;
    int _maxQueueLength = defaultMaxQueueLength;
    qint64 _maxPixelsPerProduct = defaultMaxPixelsPerProduct;
    qint64 _maxRetainedPixels = defaultMaxRetainedPixels;
    bool _waitForRoom = false;
    bool _started = false;
    std::atomic<qint64>* _lossCounter = nullptr;
    // One per refusal kind; under the queue lock.
    JivLogThrottle _refusalLog[refusalKinds];
};

#endif // TARNIMAGEWRITERTHREAD_H
