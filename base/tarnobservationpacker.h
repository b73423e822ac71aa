/*
 * TarnObservationPacker: puts separate values into an observation.
 *
 * Concept: the packer completes the observation that arrives on "observation" or, with
 * that input unconnected, creates one of `observationType` (length, location or image,
 * stamped with the current UTC time). Into it go the objects of the geometry inputs that
 * the type can hold ("length": a number, the row; "location": a 1 x 4 int matrix x, y,
 * width, length; "image": the image; "roi": an N x 4 int matrix of rectangles, or
 * anything JivImage::toRoiMask() turns into a mask), in that order (so "location"
 * overrides the row of "length" and "image" the size of "location"), the fixed values of
 * the properties, and the (role, value) pairs of "role" and "value".
 *
 * Pairs: with "role" connected each observation waits (pending) until the end of its
 * group of pairs: the flow control delivers the observation (input group 0), then its
 * pairs one pass each (group 1), then an EndInput, at which the collected pairs are
 * merged into the observation (a later value replaces an earlier one, role -1 is
 * ignored, an invalid value drops an earlier pair of its role) and it is emitted. Without "role" every
 * observation is emitted at once. An EndInput with nothing pending emits nothing.
 *
 * Type test: an incoming observation is accepted when its type id masked with the mask
 * of `observationType` equals it (Observation: every kind; LengthObservation: the length
 * family; LocationObservation: location and image; ImageObservation: image only; any other
 * type: nothing). It is packed as its own kind and keeps its type, unless
 * `forceOutputType` converts it to exactly `observationType` (cutting it down).
 *
 * Inputs: "observation" (0, group 0), the geometry inputs of the type (group 0, rebuilt
 * when `observationType` changes; connections of a removed input are lost), "role" and
 * "value" (group 1), all optional; output "observation". Properties (stored):
 * `observationType` (Tarn::ImageObservation; writable only while stopped),
 * `forceOutputType` (false), `sourceId` (-1: not written), `classification` and
 * `outputChannel` (JivVariant, invalid: not written; roles 0 and 2), `storageLevel`
 * (int, -1: not written; role 1). `dataRole` (-1) is a plain setting: when set and
 * "value" is connected, packing also writes the current "value" object under it.
 *
 * Errors (JivExecutionException, empty location; nothing is emitted and the pending state
 * stays): the check's two wiring rules, objects of a wrong type on any input (the
 * unknown-type message), rectangle matrices of a wrong shape (the wrong-size message),
 * and "Cannot create an observation of type 0x%1." for a type the packer cannot make.
 *
 * Threads: process() and syncEvent() run in the processing thread under the process
 * lock; the pending observation and pairs are touched only there and in check().
 */
#ifndef TARNOBSERVATIONPACKER_H
#define TARNOBSERVATIONPACKER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"
#include "core/observation/tarnimageobservation.h"

class TarnObservationPacker : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(Tarn::ObservationType observationType READ observationType WRITE setObservationType STORED true)
    Q_PROPERTY(bool forceOutputType READ forceOutputType WRITE setForceOutputType STORED true)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId STORED true)
    Q_PROPERTY(JivVariant classification READ classification WRITE setClassification STORED true)
    Q_PROPERTY(JivVariant outputChannel READ outputChannel WRITE setOutputChannel STORED true)
    Q_PROPERTY(int storageLevel READ storageLevel WRITE setStorageLevel STORED true)

public:
    TarnObservationPacker();
    ~TarnObservationPacker() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;
    void syncEvent(JivFlowController::SyncEvent* event) override;

    Tarn::ObservationType observationType() const { return _observationType; }
    void setObservationType(Tarn::ObservationType type);
    bool forceOutputType() const { return _forceOutputType; }
    void setForceOutputType(bool force) { _forceOutputType = force; }
    int sourceId() const { return _sourceId; }
    void setSourceId(int source) { _sourceId = source; }
    JivVariant classification() const { return _classification; }
    void setClassification(const JivVariant& classification) { _classification = classification; }
    JivVariant outputChannel() const { return _outputChannel; }
    void setOutputChannel(const JivVariant& channel) { _outputChannel = channel; }
    int storageLevel() const { return _storageLevel; }
    void setStorageLevel(int level) { _storageLevel = level; }
    int dataRole() const { return _dataRole; }
    void setDataRole(int role) { _dataRole = role; }

    void pack(TarnObservation& observation);
    void pack(TarnLengthObservation& observation);
    void pack(TarnLocationObservation& observation);
    void pack(TarnImageObservation& observation);

    // The int matrix of object, checked to have 4 columns and, for rows 1, exactly one
    // row (rows 0: any number); the wrong-size error names "location" (rows 1) or "roi".
    JivMatrix<int> readRectangleMatrix(const JivVariant& object, int rows) const;

private:
    void createInputs();
    void sendPackedObservation(const JivVariant& object);
    [[noreturn]] void cannotCreate() const;
    JivInputSocket* connectedInput(const char* name) const;
    bool accepts(quint32 type) const;

    Tarn::ObservationType _observationType = Tarn::ImageObservation;
    quint32 _mask = 0xffffffffu;
    bool _forceOutputType = false;
    int _sourceId = -1;
    JivVariant _classification;
    JivVariant _outputChannel;
    int _storageLevel = -1;
    int _dataRole = -1;
    TarnDataMap _pendingData;
    JivVariant _pending;
};

#endif // TARNOBSERVATIONPACKER_H
