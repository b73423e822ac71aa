/*
 * Wraps a user-supplied operation as the child "measure" and builds the graph around it that adds
 * its output values to each defect image passing through. setMeasure() and loadConfiguration()
 * both go through installMeasure(), which refuses or accepts the operation under the state lock
 * and settles who owns it, then hands it to connectMeasure() to rebuild the other children.
 * Without a measure, or when a helper cannot be created, shortCircuit() joins input and output
 * directly. save() and load() carry the finished graph, the configuration map and the file name in
 * one fixed order.
 */
#include "base/tarnimagemeasure.h"

#include "platform/keel/jivengine.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/keel/jivinputproxy.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputproxy.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivqvariantserialization.h"
#include "platform/core/jivvariant.h"
#include "base/tarnbaselog.h"

#include <QMutexLocker>
#include <mutex>

namespace {

// Names the compound's two proxies and also the image sockets looked up on the unpacker and on the
// measure, so changing it affects all of them.
const QString imageName = QStringLiteral("image");
const QString measureName = QStringLiteral("measure");

bool isRunningState(JivOperation::State state)
{
    // Every state other than these two counts as running, transitional ones included.
    return state != JivOperation::Stopped && state != JivOperation::Paused;
}

} // namespace

JIV_DEFINE_META_OBJECT(TarnImageMeasure, "TarnImageMeasure", 0)

TarnImageMeasure::TarnImageMeasure()
{
    // Both proxies must exist before shortCircuit(), which looks them up by name and does nothing
    // if either is missing.
    createInputProxy(imageName);
    createOutputProxy(imageName);
    shortCircuit();
    setProtectionLevel("measure", 1);
}

TarnImageMeasure::TarnImageMeasure(JivSerialization::Void tag) : JivOperationCompound(tag)
{
    setProtectionLevel("measure", 1);
}

TarnImageMeasure::~TarnImageMeasure() = default;

JivOperation* TarnImageMeasure::measure() const
{
    // Looked up by name on each call instead of being kept in a pointer, so nothing dangles after
    // the child is deleted. It relies on the object name that connectMeasure() sets.
    return childOperation(measureName);
}

void TarnImageMeasure::shortCircuit()
{
    JivInputProxy* in = inputProxy(imageName);
    JivOutputProxy* out = outputProxy(imageName);
    if (in && out)
        in->output()->connectInput(out->input());
}

bool TarnImageMeasure::hasMeasureInterface(JivOperation* measure) const
{
    // The null test comes first, so a null pointer is simply refused. An operation without outputs
    // would have no values to add.
    if (!measure || measure->outputCount() == 0)
        return false;
    const QStringList inputs = measure->inputNames();
    if (inputs.isEmpty())
        return false;
    if (inputs.contains(imageName))
        return true;
    // A single input "roi" is refused because nothing could take the image; a single input "mask"
    // would be accepted.
    return !(inputs.size() == 1 && inputs.first() == QLatin1String("roi"));
}

void TarnImageMeasure::setMeasure(JivOperation* measure)
{
    installMeasure(measure);
}

bool TarnImageMeasure::installMeasure(JivOperation* measure)
{
    // loadConfiguration() already holds this lock when it calls here, which works because the lock
    // is recursive.
    QMutexLocker lock(&stateLock());
    JivOperation* current = this->measure();
    if (isRunningState(state())) {
        logCritical("%s", tr("Cannot change measure while the operation is running.").toLocal8Bit().constData());
        // A refused operation is deleted here, so callers must not touch it after a false result.
        // The current measure is exempt because it is still a child in use.
        if (measure != current)
            delete measure;
        return false;
    }
    if (measure) {
        if (!hasMeasureInterface(measure)) {
            logCritical("%s", tr("The provided measure has an invalid interface.").toLocal8Bit().constData());
            if (measure != current)
                delete measure;
            return false;
        }
        // Offering the current measure again must not delete it: it is only rewired.
        if (current && current != measure)
            delete current;
        // The map belongs to the measure being replaced. loadConfiguration() therefore stores its
        // new map only after this method has returned.
        _configuration.clear();
    }
    // The result is not passed on: true means the measure was accepted, even if a helper was
    // missing and defects pass unmeasured.
    connectMeasure(measure);
    return true;
}

void TarnImageMeasure::deleteChildrenExcept(const JivOperation* kept)
{
    // Iterates over its own list, because each deletion removes a child from the compound.
    const QList<JivOperation*> children = childOperations();
    for (JivOperation* child : children)
        if (child != kept)
            delete child; // leaves the compound and drops its connections
}

bool TarnImageMeasure::connectMeasure(JivOperation* measure)
{
    if (!measure) {
        deleteChildrenExcept(nullptr);
        shortCircuit();
        return true;
    }
    // Clears the helpers of the previous wiring, so the ones created below do not pile up beside
    // them.
    deleteChildrenExcept(measure);
    measure->setObjectName(measureName);
    addOperation(measure);

    JivOperation* unpacker = createOperation(QStringLiteral("TarnObservationUnpacker"), QStringLiteral("unpacker"));
    JivOperation* piso = createOperation(QStringLiteral("JivPisoOperation"), QStringLiteral("piso"));
    JivOperation* packer = createOperation(QStringLiteral("TarnObservationPacker"), QStringLiteral("packer"));
    // Deleting a null pointer does nothing, so this removes just the helpers that were created
    // before falling back to the direct link.
    if (!unpacker || !piso || !packer) {
        // createOperation() has named the missing class; the measure stays installed.
        delete unpacker;
        delete piso;
        delete packer;
        shortCircuit();
        return false;
    }
    piso->setProperty("groupSize", 2);
    piso->setProperty("operationMode", QStringLiteral("SynchronousMode"));
    piso->setProperty("defaultValueMode", QStringLiteral("IndividualDefaults"));
    auto connectPairs = [piso, packer]() {
        piso->connectOutput(QStringLiteral("output0"), packer, QStringLiteral("role"));
        piso->connectOutput(QStringLiteral("output1"), packer, QStringLiteral("value"));
    };
    connectPairs();

    exposeInput(unpacker->input(QStringLiteral("observation")), imageName, DefaultExposure);
    exposeInput(packer->input(QStringLiteral("observation")), imageName, DefaultExposure);
    exposeOutput(packer->output(QStringLiteral("observation")), imageName, DefaultExposure);

    // A measure with no input called "image" receives the image on its first input.
    JivInputSocket* imageInput = measure->input(imageName);
    if (!imageInput)
        imageInput = measure->inputAt(0);
    JivOperation::connectOutput(unpacker->output(imageName), imageInput);
    if (JivInputSocket* roiInput = measure->input(QStringLiteral("roi")))
        JivOperation::connectOutput(unpacker->output(QStringLiteral("roi")), roiInput);

    // Each output needs two inputs, one for the role and one for the value. With 3 outputs and a
    // first role of 1500 there are 6 inputs: 0, 2 and 4 default to 1500, 1501 and 1502, while 1, 3
    // and 5 are connected to outputs 0, 1 and 2.
    const int count = measure->outputCount();
    piso->setProperty("dynamicInputCount", 2 * count);
    JivVariantList defaults;
    defaults.reserve(2 * count);
    for (int i = 0; i < count; ++i) {
        // The empty variant fills the odd place, keeping list positions equal to input numbers.
        defaults << JivVariant(_firstRole + i) << JivVariant();
        JivOperation::connectOutput(measure->outputAt(i), piso->input(QStringLiteral("input%1").arg(2 * i + 1)));
    }
    piso->setProperty("defaultValues", QVariant::fromValue(defaults));
    connectPairs();
    return true;
}

bool TarnImageMeasure::loadConfiguration(const QString& fileName)
{
    QMutexLocker lock(&stateLock());
    // Tested before the file is read, so no graph is built only to be refused.
    if (isRunningState(state()))
        return false;
    try {
        // Filled locally, so an exception from the load leaves the members as they were.
        QVariantMap configuration;
        JivOperation* loaded = JivEngine::load(fileName, &configuration);
        // A refused graph is a failure: the previous measure, file name and map stay.
        if (!installMeasure(loaded))
            return false;
        _fileName = fileName;
        _configuration = configuration;
        return true;
    } catch (const JivException& e) {
        logCritical("%s", e.message().toLocal8Bit().constData());
        return false;
    }
}

bool TarnImageMeasure::saveConfiguration(const QString& fileName)
{
    QMutexLocker lock(&stateLock());
    // The cast gives null both for no measure and for one that is not an engine; either way the
    // result is false without a log entry.
    const JivEngine* engine = qobject_cast<const JivEngine*>(measure());
    if (!engine)
        return false;
    try {
        engine->save(fileName, _configuration, 0);
        return true;
    } catch (const JivException& e) {
        logWarning("%s", e.message().toLocal8Bit().constData());
        return false;
    }
}

void TarnImageMeasure::save(JivGenericOutputArchive& archive, unsigned int version) const
{
    // load() must read back exactly this sequence, so any change here needs its counterpart there.
    JivSerialization::writeVersionWords(archive, 1);
    JivOperationCompound::save(archive, version);
    JivSerialization::saveProperties(archive, this, "TarnBase");
    archive.writeUInt8(0);
    JivSerialization::save(archive, _configuration, 0, "TarnBase");
    archive.writeString(_fileName);
}

void TarnImageMeasure::load(JivGenericInputArchive& archive, unsigned int version)
{
    JivSerialization::readVersionWords(archive, 1);
    JivOperationCompound::load(archive, version);
    JivSerialization::loadProperties(archive, *this, "TarnBase");
    // By this point the children and properties have already been replaced; the exception only
    // keeps the old map and file name.
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString(), "JivInputArchive", 343);
    // Map and file name are both read before either member is assigned, so a failure in between
    // cannot leave one new and the other old.
    QVariantMap configuration;
    JivSerialization::load(archive, configuration, 0, "TarnBase");
    const QString fileName = archive.readString();
    _configuration = configuration;
    _fileName = fileName;
}

void jivSerialize(JivGenericOutputArchive& archive, TarnImageMeasure& measure, unsigned int version)
{
    // The archive type selects the overload: an output archive saves, an input archive loads.
    measure.save(archive, version);
}

void jivSerialize(JivGenericInputArchive& archive, TarnImageMeasure& measure, unsigned int version)
{
    measure.load(archive, version);
}
