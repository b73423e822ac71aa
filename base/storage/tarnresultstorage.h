/*
 * TarnResultStorage: the part every result writer shares, owned by the writer (the
 * text-file writer, the database writer, and any new back end): its two inputs, the
 * framing of products on them, the image writer thread and the count of what was lost.
 *
 * Concept: the constructor gives the writer its sockets, "product id" (group 0) for the
 * id of each starting product (Tarn::readProductId) and "observation" (group 1) for the
 * product's numbered observations framed by StartInput and EndInput. The writer calls
 * process() from its own process() and syncEvent() from its own; they turn each pass
 * and frame event into a call of the writer's TarnResultSink:
 *   group 0 pass           productIdReceived(id)
 *   location observation   defectReceived(defect, object, level): level is the int under
 *                          StorageLevelRole, 2 when there is none; level 0 is dropped
 *   side edge observation  sideEdgeReceived(edge)
 *   finished product       finishedProductReceived(product)
 *   StartInput, EndInput   frameStarted(), frameEnded()
 *
 * Images: queueImage() and deleteImages() start the writer's TarnImageWriterThread on
 * the sink's imageBaseUri() at the first call of a run; stopImageWriter() stops it
 * (within its drain deadline) at the writer's stop, and the next run starts a new one.
 * setWaitForImageWriter(true) makes the threads of later runs wait for room in their
 * queue rather than refuse images (TarnImageWriterThread::setWaitForRoom): for a line
 * whose camera waits for the processing, where a full queue means only that the
 * processing runs ahead of the store.
 *
 * Losses: lostDefects(), lostProducts() and lostImages() count what was finally not
 * stored since the writer was made. The back end adds its defects and products
 * (addLostDefects(), addLostProducts()) and the images it did not queue because their
 * defects were lost (addLostImages()); the image writer thread adds its own losses.
 *
 * Threads: process(), syncEvent(), queueImage() and deleteImages() in the processing
 * thread; stopImageWriter() in the thread that stops the writer, after processing has
 * ended; the loss counts from any thread.
 */
#ifndef TARNRESULTSTORAGE_H
#define TARNRESULTSTORAGE_H

#include "platform/keel/jivflowcontroller.h"
#include "core/tarn.h"

#include <QtGlobal>
#include <atomic>
#include <memory>

class JivDefaultOperation;
class JivInputSocket;
class JivObservation;
class JivVariant;
class TarnImageObservation;
class TarnImageWriterThread;
class TarnObservation;
class TarnResultSink;

class TarnResultStorage
{
public:
    // Adds the two inputs to writer; sink is the writer's back end. Neither is owned.
    TarnResultStorage(JivDefaultOperation* writer, TarnResultSink* sink);
    ~TarnResultStorage();
    TarnResultStorage(const TarnResultStorage&) = delete;
    TarnResultStorage& operator=(const TarnResultStorage&) = delete;

    JivInputSocket* productIdInput() const { return _productIdInput; }
    JivInputSocket* observationInput() const { return _observationInput; }

    // One pass of the writer; activeGroup is its activeInputGroup().
    void process(int activeGroup);
    void syncEvent(const JivFlowController::SyncEvent* event);

    // The storage level of a defect: the int under StorageLevelRole, 2 without one.
    static int storageLevel(const TarnObservation& defect);

    void queueImage(const TarnImageObservation& image);
    void deleteImages(Tarn::ProductId id);
    void stopImageWriter();
    bool waitsForImageWriter() const { return _waitForImageWriter.load(); }
    void setWaitForImageWriter(bool wait) { _waitForImageWriter.store(wait); }
    // The running image writer thread, or null.
    TarnImageWriterThread* imageWriter() const { return _imageWriter.get(); }

    qint64 lostDefects() const { return _lostDefects.load(); }
    qint64 lostProducts() const { return _lostProducts.load(); }
    qint64 lostImages() const { return _lostImages.load(); }
    void addLostDefects(qint64 count) { _lostDefects.fetch_add(count); }
    void addLostProducts(qint64 count) { _lostProducts.fetch_add(count); }
    // Images the back end did not hand over because their defects were not stored.
    void addLostImages(qint64 count) { _lostImages.fetch_add(count); }

private:
    void startImageWriter();

    TarnResultSink* _sink;
    JivInputSocket* _productIdInput;
    JivInputSocket* _observationInput;
    std::unique_ptr<TarnImageWriterThread> _imageWriter;
    std::atomic<qint64> _lostDefects{0};
    std::atomic<qint64> _lostProducts{0};
    std::atomic<qint64> _lostImages{0};
    std::atomic<bool> _waitForImageWriter{false};
};

#endif // TARNRESULTSTORAGE_H
