/*
 * Writes separate input objects and fixed property values into an observation that either arrives
 * or is made on the spot. process() branches on the active input group: group 0 builds and packs
 * an observation, group 1 only collects a role and its value. The pack() overloads call one
 * another from image down to the plain observation, so general fields are written before specific
 * ones. sendPackedObservation() emits the result or parks it in _pending, where syncEvent() later
 * merges _pendingData into it. Sockets and _mask both follow _observationType, so createInputs()
 * has to run after a change of it.
 */
#include "base/tarnobservationpacker.h"

#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/keel/jivprimitiveconversion.h"
#include "platform/image/jivroimask.h"
#include "base/tarnobservationkinds.h"

JIV_DEFINE_META_OBJECT(TarnObservationPacker, "TarnObservationPacker", 0)

namespace {

// The group id decides which pass of process() reads the socket. Being optional, these inputs
// leave the wiring rules to check().
JivInputSocket* optionalInput(const QString& name, int group)
{
    auto* socket = new JivInputSocket(name);
    socket->setOptional(true);
    socket->setGroupId(group);
    return socket;
}

} // namespace

TarnObservationPacker::TarnObservationPacker()
{
    // Must be added first: process() reads this socket by index 0, while the other inputs are
    // looked up by name.
    addSocket(optionalInput(QStringLiteral("observation"), 0));
    createInputs();
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
    setProtectionLevel("observationType", 2);
}

TarnObservationPacker::~TarnObservationPacker() = default;

void TarnObservationPacker::setObservationType(Tarn::ObservationType type)
{
    if (type == _observationType)
        return;
    _observationType = type;
    createInputs();
}

void TarnObservationPacker::createInputs()
{
    const quint32 type = quint32(_observationType);
    // A socket wanted both before and after the change is left alone and keeps its connections:
    // going from image to location type deletes "image" and "roi" but not "length" or "location".
    // removeSocket() comes before delete so that the operation does not hold a pointer to a freed
    // socket.
    auto keep = [this](const char* name, bool wanted) {
        JivInputSocket* socket = input(QLatin1String(name));
        if (wanted && !socket) {
            addSocket(optionalInput(QLatin1String(name), 0));
        } else if (!wanted && socket) {
            removeSocket(socket);
            delete socket;
        }
    };
    // Starts with the widest mask, which clears the low nine bits, and lets each more specific
    // family overwrite it. The order matters: an image type passes the length and location tests
    // too, and the last assignment must win.
    _mask = 0xfffffe00u;
    keep("length", Tarn::isLengthObservationType(type));
    if (Tarn::isLengthObservationType(type))
        _mask = Tarn::firstLevelTypeMask;
    keep("location", Tarn::isLocationObservationType(type));
    if (Tarn::isLocationObservationType(type))
        _mask = Tarn::secondLevelTypeMask;
    keep("image", type == Tarn::ImageObservation);
    keep("roi", type == Tarn::ImageObservation);
    if (type == Tarn::ImageObservation)
        _mask = 0xffffffffu;
    if (!input(QStringLiteral("role"))) {
        addSocket(optionalInput(QStringLiteral("role"), 1));
        addSocket(optionalInput(QStringLiteral("value"), 1));
    }
}

JivInputSocket* TarnObservationPacker::connectedInput(const char* name) const
{
    JivInputSocket* socket = input(QLatin1String(name));
    return socket && socket->isConnected() ? socket : nullptr;
}

// For the location family the mask clears the low three bits, so ids that differ from the
// configured one only there are accepted. A configured id with bits set where the mask clears can
// never equal the masked value.
bool TarnObservationPacker::accepts(quint32 type) const
{
    // Objects that are not observations never pass, whatever the type setting holds.
    return Tarn::isObservationType(type) && (type & _mask) == quint32(_observationType);
}

void TarnObservationPacker::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (!connectedInput("observation")) {
        // A null socket means the type has no such input and the rule skips it, so a length type
        // may start with no geometry connected. The general Observation type passes as well and is
        // refused later by cannotCreate().
        JivInputSocket* location = input(QStringLiteral("location"));
        JivInputSocket* image = input(QStringLiteral("image"));
        if ((location && !location->isConnected()) || (image && !image->isConnected()))
            throw JivExecutionException(tr("If observation input is not connected, location and image must be connected."),
                                        QString());
    }
    // Compares presence only. Without the bool conversions two different sockets would compare
    // unequal even when both are connected.
    if (bool(connectedInput("value")) != bool(connectedInput("role")))
        throw JivExecutionException(tr("Value and role inputs must be connected together."), QString());
    if (reset) {
        _pending = JivVariant();
        _pendingData.clear();
    }
}

void TarnObservationPacker::cannotCreate() const
{
    throw JivExecutionException(tr("Cannot create an observation of type 0x%1.")
                                    .arg(QString::number(quint32(_observationType), 16)),
                                QString());
}

void TarnObservationPacker::process()
{
    if (activeInputGroup() == 1) {
        JivInputSocket* roleInput = input(QStringLiteral("role"));
        const JivVariant role = roleInput->firstObject();
        if (role.type() != JivVariant::Int)
            throw JivExecutionException(JivKeel::unknownTypeErrorMessage(roleInput), QString());
        if (role.value<int>() != -1)
            _pendingData.setData(role.value<int>(), input(QStringLiteral("value"))->firstObject());
        return;
    }

    // Packs an observation of a given kind and sends it as a variant of type.
    auto packAndSend = [this](auto observation, quint32 type) {
        pack(observation);
        sendPackedObservation(JivVariant::fromValue(observation, type));
    };
    auto create = [&packAndSend](auto observation) {
        observation.setTime(Jiv::currentDateTimeUtc());
        packAndSend(observation, observation.type());
    };
    JivInputSocket* observationInput = inputAt(0);
    if (!observationInput->isConnected()) {
        // Matches exact ids, so an edge or product type ends in cannotCreate(), which does not
        // return and so never reaches readInput() below.
        switch (_observationType) {
        case Tarn::LocationObservation: create(TarnLocationObservation()); return;
        case Tarn::ImageObservation: create(TarnImageObservation()); return;
        case Tarn::LengthObservation: create(TarnLengthObservation()); return;
        default: cannotCreate();
        }
    }

    const JivVariant object = readInput(0);
    if (!accepts(object.type()))
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(observationInput), QString());
    if (!_forceOutputType) {
        // Packed as its own kind: the overload of the closest kind is chosen.
        const JivVariant packed = TarnObservationKinds::modify(object, [this](auto& observation) { pack(observation); });
        if (!packed.isValid())
            throw JivExecutionException(JivKeel::unknownTypeErrorMessage(observationInput), QString());
        sendPackedObservation(packed);
        return;
    }
    // Cut down to exactly the configured kind; the type test guarantees the family.
    const TarnObservation* source = TarnObservation::fromVariant(object);
    switch (_observationType) {
    case Tarn::ImageObservation:
        packAndSend(object.value<TarnImageObservation>(), Tarn::ImageObservation);
        return;
    case Tarn::LocationObservation:
        packAndSend(TarnLocationObservation(*static_cast<const TarnLocationObservation*>(source)), Tarn::LocationObservation);
        return;
    case Tarn::LengthObservation:
        packAndSend(TarnLengthObservation(*static_cast<const TarnLengthObservation*>(source)), Tarn::LengthObservation);
        return;
    default:
        // Reached by the general Observation type, which accepts() lets through but which is no
        // target of this conversion.
        cannotCreate();
    }
}

void TarnObservationPacker::syncEvent(JivFlowController::SyncEvent* event)
{
    if (event->type() != JivFlowController::EndInput)
        return;
    // Nothing pending (an EndInput without its observation): nothing to emit.
    if (!_pending.isValid()) {
        _pendingData.clear();
        return;
    }
    const TarnDataMap pairs = _pendingData;
    const JivVariant completed
        = TarnObservationKinds::modify(_pending, [&pairs](TarnObservation& observation) { observation.merge(pairs); });
    // State is cleared before emitting, so an exception from emitObject() cannot leave this
    // observation to be merged and sent again.
    _pending = JivVariant();
    _pendingData.clear();
    if (completed.isValid())
        emitObject(completed, 0);
}

void TarnObservationPacker::sendPackedObservation(const JivVariant& object)
{
    if (connectedInput("role")) {
        _pending = object;
        return;
    }
    emitObject(object, 0);
}

void TarnObservationPacker::pack(TarnObservation& observation)
{
    // The tests for "not set" differ: a source id of -5 is skipped like -1, whereas a storage
    // level of -5 is written.
    if (_sourceId >= 0)
        observation.setSource(_sourceId);
    if (_classification.isValid())
        observation.setData(Tarn::ClassificationRole, _classification);
    if (_outputChannel.isValid())
        observation.setData(Tarn::OutputChannelRole, _outputChannel);
    if (_storageLevel != -1)
        observation.setData(Tarn::StorageLevelRole, JivVariant(_storageLevel));
    if (_dataRole >= 0)
        if (JivInputSocket* value = connectedInput("value"))
            observation.setData(_dataRole, value->firstObject());
}

void TarnObservationPacker::pack(TarnLengthObservation& observation)
{
    pack(static_cast<TarnObservation&>(observation));
    if (JivInputSocket* length = connectedInput("length"))
        observation.setY(JivKeel::convertPrimitiveTo<unsigned int>(length));
}

void TarnObservationPacker::pack(TarnLocationObservation& observation)
{
    pack(static_cast<TarnLengthObservation&>(observation));
    if (JivInputSocket* location = connectedInput("location")) {
        const JivVariant object = location->firstObject();
        if (object.type() != JivVariant::IntMatrix)
            throw JivExecutionException(JivKeel::unknownTypeErrorMessage(location), QString());
        observation.setLocation(readRectangleMatrix(object, 1));
    }
}

void TarnObservationPacker::pack(TarnImageObservation& observation)
{
    pack(static_cast<TarnLocationObservation&>(observation));
    if (JivInputSocket* image = connectedInput("image"))
        observation.setImage(image->firstObject());
    if (JivInputSocket* roi = connectedInput("roi")) {
        const JivVariant object = roi->firstObject();
        // An int matrix is read as rectangles, never as a mask: with a wrong shape it fails with
        // the size error instead of reaching toRoiMask().
        if (object.type() == JivVariant::IntMatrix) {
            observation.setRoi(readRectangleMatrix(object, 0));
        } else {
            JivMatrix<uchar> mask = JivImage::toRoiMask(object);
            mask.detach();
            observation.setRoiMask(mask);
        }
    }
}

JivMatrix<int> TarnObservationPacker::readRectangleMatrix(const JivVariant& object, int rows) const
{
    const JivMatrix<int> matrix = object.value<JivMatrix<int>>();
    // With rows 0 an empty matrix passes if it has four columns. With rows 1 a 2 x 4 matrix fails,
    // reporting "2 x 4" as actual and "1 x 4" as expected.
    if (matrix.columns() == 4 && (rows == 0 || matrix.rows() == rows))
        return matrix;
    const QString format = QStringLiteral("%1 x %2");
    const QString actual = format.arg(matrix.rows()).arg(matrix.columns());
    const QString expected = format.arg(rows == 0 ? QStringLiteral("0-N") : QString::number(rows)).arg(4);
    const JivInputSocket* source = input(rows == 1 ? QStringLiteral("location") : QStringLiteral("roi"));
    throw JivExecutionException(JivKeel::wrongSizeErrorMessage(source, actual, expected), QString());
}
