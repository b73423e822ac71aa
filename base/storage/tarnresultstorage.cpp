/*
 * Reads one object per pass from two input sockets, sorts it by group and type, and hands it to
 * the sink as a typed call. Frame events reach the same sink through syncEvent(). Images go the
 * other way: the back end calls queueImage() or deleteImages(), which create the image writer
 * thread on demand, and stopImageWriter() ends it so that a later call creates a fresh one.
 */
#include "base/storage/tarnresultstorage.h"

#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "base/storage/tarnimagewriterthread.h"
#include "base/storage/tarnresultsink.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "core/tarnproductid.h"

TarnResultStorage::TarnResultStorage(JivDefaultOperation* writer, TarnResultSink* sink)
    : _sink(sink)
    , _productIdInput(new JivInputSocket(QStringLiteral("product id")))
    , _observationInput(new JivInputSocket(QStringLiteral("observation")))
{
    writer->addSocket(_productIdInput);
    _observationInput->setGroupId(1);
    writer->addSocket(_observationInput);
}

TarnResultStorage::~TarnResultStorage()
{
    // _lostImages is declared after _imageWriter and so is destroyed before it. Stopping the
    // thread here keeps it from counting into a dead counter.
    stopImageWriter();
}

int TarnResultStorage::storageLevel(const TarnObservation& defect)
{
    const JivVariant level = defect.data(Tarn::StorageLevelRole);
    // A value of another type counts as no level, so a defect is dropped just for an explicit int
    // 0.
    return level.type() == JivVariant::Int ? level.value<int>() : Tarn::NumericalDataAndImageStored;
}

void TarnResultStorage::process(int activeGroup)
{
    if (activeGroup != 1) {
        _sink->productIdReceived(
            Tarn::readProductId(_productIdInput->firstObject(), JivKeel::unknownTypeErrorMessage(_productIdInput)));
        return;
    }
    const JivVariant object = _observationInput->firstObject();
    const unsigned int type = object.type();
    const TarnObservation* observation = TarnObservation::fromVariant(object);
    if (Tarn::isLocationObservationType(type)) {
        // The type number picks the branch and the cast confirms the class; an object that fails
        // the cast is passed over silently.
        const auto* defect = dynamic_cast<const TarnLocationObservation*>(observation);
        if (!defect)
            return;
        const int level = storageLevel(*defect);
        if (level != 0)
            _sink->defectReceived(*defect, object, level);
    } else if (Tarn::isSideEdgeObservationType(type)) {
        if (const auto* edge = dynamic_cast<const TarnSideEdgeObservation*>(observation))
            _sink->sideEdgeReceived(*edge);
    } else if (Tarn::isProductObservationType(type)) {
        const auto* product = dynamic_cast<const TarnProductObservation*>(observation);
        // Product observations that are still unfinished are ignored, so the sink sees no interim
        // values.
        if (product && product->isFinished())
            _sink->finishedProductReceived(*product);
    }
}

void TarnResultStorage::syncEvent(const JivFlowController::SyncEvent* event)
{
    if (event->type() == JivFlowController::StartInput)
        _sink->frameStarted();
    else
        _sink->frameEnded();
}

void TarnResultStorage::startImageWriter()
{
    if (_imageWriter)
        return;
    // The target is read once, when the thread is created; a changed base URI takes effect with
    // the next thread.
    _imageWriter = std::make_unique<TarnImageWriterThread>(_sink->imageBaseUri());
    // Counter and waiting mode are set before start(), so the thread has both from its first image
    // on.
    _imageWriter->setLossCounter(&_lostImages);
    _imageWriter->setWaitForRoom(_waitForImageWriter.load());
    _imageWriter->start();
}

void TarnResultStorage::queueImage(const TarnImageObservation& image)
{
    startImageWriter();
    _imageWriter->enqueueImage(image);
}

void TarnResultStorage::deleteImages(Tarn::ProductId id)
{
    startImageWriter();
    _imageWriter->deleteImages(id);
}

void TarnResultStorage::stopImageWriter()
{
    // Makes a second stop harmless, as when the destructor follows a normal stop.
    if (!_imageWriter)
        return;
    _imageWriter->stop();
    _imageWriter.reset();
}
