#include "engine/tarnqualonengine.h"

#include "platform/core/jivapplicationpath.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivmatrixblockpool.h"
#include "platform/core/jivrefusal.h"
#include "platform/keel/jivprobeinput.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "engine/tarnenginealiases.h"
#include "engine/tarnenginevalues.h"
#include "engine/tarnoutputchannels.h"
#include "engine/tarnuniqueidcounter.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnstorageaddress.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimerEvent>
#include <utility>

namespace {
// How long a stop may take before the engine is interrupted, and a pause before it is
// given up for a stop.
constexpr int stopTimeout = 5000;
constexpr int pauseTimeout = 2000;

const char qualonLog[] = "TarnQualon";
// The result writer for each kind of store (TarnStorageAddress decides the kind of an
// address). A new storage back end is one writer class and one row here; a kind without
// a row (no store) means no writer.
struct WriterChoice
{
    TarnStorageAddress::Kind kind;
    const char* className;
    const char* property;    // the writer property that receives the address
    bool reportFolder;       // whether the property gets the report folder, not the address
};
const WriterChoice writerChoices[] = {
    {TarnStorageAddress::ReportFiles, "TarnTextFileWriter", "path", true},
    {TarnStorageAddress::Database, "TarnDatabaseWriter", "databaseUri", false},
};

const WriterChoice* writerChoice(const QString& uri)
{
    const TarnStorageAddress::Kind kind = TarnStorageAddress::kind(uri);
    for (const WriterChoice& choice : writerChoices)
        if (choice.kind == kind)
            return &choice;
    return nullptr;
}

// The output of the sheet detector that carries each sheet's product id; a detector
// without it has only the sheet numbers on "index".
const char sheetProductIdOutput[] = "product id";
} // namespace

// ---- Construction ----

TarnQualonEngine::TarnQualonEngine()
{
    createChild("TarnImageSource", "imageSource");
    setProperty(child("imageSource"), "driver.autoExposureTarget", 0);
    createChild("TarnImageOverlapper", "imageOverlapper");
    createChild("TarnEdgeDetector", "edgeDetector");
    createChild("TarnThresholdingDetector", "thresholdingDetector");
    setLowThreshold(0.0);
    setHighThreshold(5.0);

    createChild("TarnDetectionJoiner", "detectionJoiner");
    createChild("TarnDefectShadeMeasure", "defectShadeMeasure");
    createChild("TarnImageMeasure", "defectImageMeasure");
    createChild("TarnDefectSizeMeasure", "defectSizeMeasure");
    setProperty(createChild("JivPisoOperation", "defectPiso"), "dynamicInputCount", 1);
    createChild("TarnRepetitionCounter", "repetitionCounter");
    createChild("TarnLaneMarker", "laneMarker");
    createChild("TarnDefectClassifier", "defectClassifier");
    createChild("TarnProductClassifier", "productClassifier");
    createChild("TarnObservationIndexer", "indexer");
    JivOperation* unpacker = createChild("TarnObservationUnpacker", "ioUnpacker");
    setProperty(unpacker, "observationType", int(Tarn::Observation));
    setProperty(unpacker, "dataRole", int(Tarn::OutputChannelRole));
    setProperty(unpacker, "defaultValue", QVariant::fromValue(JivVariant(-1)));
    createChild("JivIoOutputOperation", "ioOutputOperation");

    connectChildren("imageSource", "image", "imageOverlapper", "image");
    connectChildren("imageOverlapper", "image", "edgeDetector", "image");
    connectChildren("edgeDetector", "image", "thresholdingDetector", "image");
    connectChildren("thresholdingDetector", "image", "detectionJoiner", "observation");
    connectChildren("detectionJoiner", "observation", "defectShadeMeasure", "image");
    connectChildren("defectShadeMeasure", "image", "defectImageMeasure", "image");
    connectChildren("defectImageMeasure", "image", "defectSizeMeasure", "location");
    connectChildren("defectSizeMeasure", "location", "defectPiso", "input0");
    connectChildren("defectPiso", "output0", "repetitionCounter", "location");
    connectChildren("repetitionCounter", "location", "laneMarker", "observation");
    connectChildren("edgeDetector", "edges", "laneMarker", "edges");
    connectChildren("laneMarker", "observation", "defectClassifier", "observation");
    connectChildren("productClassifier", "observation", "indexer", "observation");
    connectChildren("indexer", "observation", "ioUnpacker", "observation");
    connectChildren("ioUnpacker", "value", "ioOutputOperation", "channel");

    setProperty(child("thresholdingDetector"), "windowSize", QSize(5, -1));
    makeWebInspector();
    setDatabaseUri(TarnStorageAddress::ofReportFolder(basePath() + QStringLiteral("/data/reports/")));
    if (!child("databaseWriter"))
        throw JivExecutionException(tr("Cannot create the operation %1: the class %2 is not registered.")
                                        .arg(QStringLiteral("databaseWriter"), QStringLiteral("TarnTextFileWriter")));
    createProbes();
    resolveAliases();
    startPeriodicTimer();
}

TarnQualonEngine::TarnQualonEngine(JivSerialization::Void tag) : JivEngine(tag)
{
    startPeriodicTimer();
}

TarnQualonEngine::~TarnQualonEngine() = default;

void TarnQualonEngine::startPeriodicTimer()
{
    // Precise: the output states double as the remote clients' heartbeat.
    startTimer(100, Qt::PreciseTimer);
}

const JivMetaObject* TarnQualonEngine::jivMetaObject() const
{
    static const JivMetaObject meta{"TarnQualonEngine", 0, true};
    return &meta;
}

JivOperation* TarnQualonEngine::createChild(const char* className, const char* objectName)
{
    JivOperation* operation = createOperation(QLatin1String(className), QLatin1String(objectName));
    if (!operation)
        throw JivExecutionException(tr("Cannot create the operation %1: the class %2 is not registered.")
                                        .arg(QLatin1String(objectName), QLatin1String(className)));
    return operation;
}

void TarnQualonEngine::connectChildren(const char* from, const char* output, const char* to, const char* input)
{
    JivOperation* source = child(from);
    if (!source || !source->connectOutput(QLatin1String(output), child(to), QLatin1String(input)))
        throw JivExecutionException(tr("Cannot connect %1.%2 to %3.%4.")
                                        .arg(QLatin1String(from), QLatin1String(output), QLatin1String(to), QLatin1String(input)));
}

bool TarnQualonEngine::classAvailable(const char* className)
{
    if (JivSerializationFactory::factory<JivSerialization::Void>(className))
        return true;
    const QString message = tr("Cannot create an operation of the class %1: it is not registered.").arg(QLatin1String(className));
    emit errorOccured(this, message);
    JivRefusal::refuse(qualonLog, message);
    return false;
}

QString TarnQualonEngine::basePath()
{
    QString path = Jiv::applicationBasePath();
    if (path.endsWith(QLatin1String("/bin")))
        path.chop(4);
    return path;
}

// ---- Modes ----

void TarnQualonEngine::makeWebInspector()
{
    delete child("sheetDetector");
    connectChildren("imageOverlapper", "image", "edgeDetector", "image");
    createChild("TarnWebObservationCombiner", "combiner");
    createChild("JivIoInputOperation", "ioInputOperation");
    createChild("TarnRollChanger", "rollChanger");
    connectChildren("rollChanger", "time", "combiner", "cutter");
    connectChildren("edgeDetector", "edges", "combiner", "length");
    connectChildren("defectClassifier", "observation", "combiner", "observation");
    connectChildren("combiner", "product id", "productClassifier", "product id");
    connectChildren("combiner", "observation", "productClassifier", "observation");
    setProperty(child("productClassifier"), "interval", 1000);
}

void TarnQualonEngine::makeSheetInspector()
{
    for (const char* name : {"combiner", "ioInputOperation", "rollChanger"})
        delete child(name);
    JivOperation* detector = createChild("TarnSheetDetector", "sheetDetector");
    setProperty(detector, "productBrightness", property(child("edgeDetector"), "productBrightness").toInt());
    connectChildren("imageOverlapper", "image", "sheetDetector", "image");
    connectChildren("sheetDetector", "image", "edgeDetector", "image");
    connectChildren("sheetDetector", "index", "detectionJoiner", "sync");
    // The product classifier stamps its products with what arrives here, so it takes the
    // sheet's product id where the detector offers one, not the sheet number.
    connectChildren("sheetDetector", detector->output(QLatin1String(sheetProductIdOutput)) ? sheetProductIdOutput : "index",
                    "productClassifier", "product id");
    connectChildren("defectClassifier", "observation", "productClassifier", "observation");
    setProperty(child("productClassifier"), "interval", -1);
}

bool TarnQualonEngine::detectSheets() const
{
    return child("sheetDetector") != nullptr;
}

bool TarnQualonEngine::setDetectSheets(bool detect)
{
    if (detect != detectSheets()) {
        // Nothing is taken down before everything that replaces it can be made.
        const QList<const char*> needed = detect ? QList<const char*>{"TarnSheetDetector"}
                                                 : QList<const char*>{"TarnWebObservationCombiner", "JivIoInputOperation", "TarnRollChanger"};
        for (const char* className : needed)
            if (!classAvailable(className))
                return false;
    }
    const State former = ensureStopped();
    if (state() != Stopped)
        return notStopped();
    bool built = true;
    try {
        if (detect && !detectSheets()) {
            makeSheetInspector();
            connectWriter();
        } else if (!detect && detectSheets()) {
            makeWebInspector();
            connectWriter();
        }
        resolveAliases();
    } catch (const JivException& e) {
        emit errorOccured(this, e.message());
        JivRefusal::refuse(qualonLog, e.message());
        built = false;
    }
    createProbes();
    return restoreState(former) && built;
}

// ---- Result writer ----

QString TarnQualonEngine::databaseUri() const
{
    return property(child("databaseWriter"), "databaseUri").toString();
}

bool TarnQualonEngine::setDatabaseUri(const QString& uri)
{
    const WriterChoice* choice = writerChoice(uri);
    if (choice && !classAvailable(choice->className))
        return false;
    const State former = ensureStopped();
    if (state() != Stopped)
        return notStopped();
    // What the operator set on the writer (the image server's port, the timeouts, the
    // retention) holds for the next store of the same kind too.
    _writerSettings.keep(child("databaseWriter"));
    delete child("databaseWriter");
    bool taken = true;
    if (choice) {
        JivOperation* writer = createOperation(QLatin1String(choice->className), QStringLiteral("databaseWriter"));
        _writerSettings.give(writer);
        const QString address = choice->reportFolder ? TarnStorageAddress::reportFolder(uri) : uri;
        taken = setProperty(writer, choice->property, address);
        // A new writer knows nothing of the classes the engine classifies by: without them
        // its stored class links would name classes that are described nowhere.
        for (const auto& [name, classifier] : {std::pair{"defectRuleClassifier", defectRuleClassifier()},
                                               std::pair{"productRuleClassifier", productRuleClassifier()}})
            if (writer && writer->metaObject()->indexOfProperty(name) >= 0)
                setProperty(writer, name, QVariant::fromValue(classifier));
        connectWriter();
    }
    return restoreState(former) && taken;
}

void TarnQualonEngine::connectWriter()
{
    JivOperation* writer = child("databaseWriter");
    if (!writer)
        return;
    if (JivOperation* detector = child("sheetDetector")) {
        if (detector->output(QLatin1String(sheetProductIdOutput)))
            detector->connectOutput(QLatin1String(sheetProductIdOutput), writer, QStringLiteral("product id"));
    } else {
        connectOutput(QStringLiteral("combiner.product id"), QStringLiteral("databaseWriter.product id"));
    }
    connectOutput(QStringLiteral("indexer.observation"), QStringLiteral("databaseWriter.observation"));
}

// ---- Probes ----

JivProbeInput* TarnQualonEngine::probe(const char* name) const
{
    return findChild<JivProbeInput*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

JivProbeInput* TarnQualonEngine::imageProbe() const
{
    return probe("imageProbe");
}

JivProbeInput* TarnQualonEngine::observationProbe() const
{
    return probe("observationProbe");
}

JivProbeInput* TarnQualonEngine::sideEdgeProbe() const
{
    return probe("sideEdgeProbe");
}

JivProbeInput* TarnQualonEngine::endEdgeProbe() const
{
    return probe("endEdgeProbe");
}

void TarnQualonEngine::createProbes()
{
    auto make = [this](const char* operation, const char* output, const char* slot, Qt::ConnectionType type, const char* name) {
        JivOperation* source = child(operation);
        JivOutputSocket* socket = source ? source->output(QLatin1String(output)) : nullptr;
        if (!socket)
            return;
        auto* p = new JivProbeInput(socket, this, slot, type, this);
        p->setObjectName(QLatin1String(name));
    };
    if (!imageProbe())
        make("edgeDetector", "image", "sendImage(JivVariant)", Qt::DirectConnection, "imageProbe");
    if (!observationProbe())
        make("indexer", "observation", "sendObservation(JivVariant)", Qt::DirectConnection, "observationProbe");
    if (!detectSheets()) {
        delete sideEdgeProbe();
        delete endEdgeProbe();
        return;
    }
    if (sideEdgeProbe())
        return;
    // The names are swapped against what they tap; they only serve to find the probes.
    // Direct, and handed to this thread through the mailbox: a queued call would carry
    // each observation here ordered by Qt's event queue alone.
    make("sheetDetector", "end edge", "sendObservationInEngineThread(JivVariant)", Qt::DirectConnection, "sideEdgeProbe");
    make("edgeDetector", "edges", "sendObservationInEngineThread(JivVariant)", Qt::DirectConnection, "endEdgeProbe");
}

// ---- Start check ----

void TarnQualonEngine::check(bool reset)
{
    if (!detectSheets()) {
        JivOperation* input = child("ioInputOperation");
        if (input && input->outputCount() >= 2)
            input->connectOutput(QStringLiteral("output0"), child("rollChanger"), QStringLiteral("trigger"));
    }
    // The overlapper keeps the last frame until the next one has come: a camera with one
    // frame buffer waits for it for ever (a camera without the setting manages its own).
    const QVariant buffers = property(child("imageSource"), "driver.frameBufferCount");
    if (buffers.isValid() && buffers.toInt() < 2)
        throw JivExecutionException(tr("frameBufferCount is %1: the inspection keeps one frame while the next is "
                                       "taken, so the camera needs at least 2 frame buffers.")
                                        .arg(buffers.toInt()));
    // A camera that waits for the processing keeps no real time: the writer then holds the
    // line back while its images are stored instead of dropping those it cannot keep up with.
    const auto* camera = qobject_cast<const JivCameraOperation*>(child("imageSource"));
    const bool realTime = !camera || !camera->driver() || camera->driver()->isRealTime();
    setProperty(child("databaseWriter"), "waitForImageWriter", !realTime);
    JivEngine::check(reset);
}

// ---- Forwarding ----

// Most settings are changed while frames are processed; every operation guards its own
// (see JivOperation), so the engine only forwards.
QVariant TarnQualonEngine::property(const JivOperation* operation, const char* name) const
{
    return operation ? operation->property(name) : QVariant();
}

bool TarnQualonEngine::setProperty(JivOperation* operation, const char* name, const QVariant& value)
{
    return operation && operation->setProperty(name, value);
}

QVariant TarnQualonEngine::readAlias(const char* name) const
{
    return TarnEngineAliases::read(*this, name);
}

bool TarnQualonEngine::writeAlias(const char* name, const QVariant& value)
{
    if (!TarnEngineValues::accept(name, value, resolution()))
        return false;
    if (!TarnEngineAliases::write(*this, name, value))
        return false;
    settingTaken();
    return true;
}

void TarnQualonEngine::resolveAliases() const
{
    TarnEngineAliases::resolve(*this);
}

QVariant TarnQualonEngine::property(const char* name) const
{
    if (name && std::strcmp(name, "waitsToRun") == 0)
        return waitsToRun();
    return JivEngine::property(name);
}

bool TarnQualonEngine::setProperty(const char* name, const QVariant& value)
{
    if (!JivEngine::setProperty(name, value))
        return false;
    // A plain name went through one of the setters below, which did this already.
    if (std::strchr(name, '.'))
        settingTaken();
    return true;
}

// ---- Reconfiguration protocol ----

JivOperation::State TarnQualonEngine::ensureStopped()
{
    State former;
    {
        QMutexLocker lock(&stateLock());
        former = state();
        stop();
    }
    waitStopped();
    return former == Starting ? Running : former;
}

bool TarnQualonEngine::waitStopped()
{
    if (wait(Stopped, stopTimeout))
        return true;
    emit errorOccured(this, tr("Analysis engine didn't stop in %1 seconds.").arg(stopTimeout / 1000));
    // Rebuilding the graph under running threads would free what they use: interrupt,
    // and leave the graph alone if even that does not bring the engine to a stop.
    {
        QMutexLocker lock(&stateLock());
        interrupt();
    }
    return wait(Stopped, stopTimeout);
}

JivOperation::State TarnQualonEngine::ensurePaused()
{
    QMutexLocker lock(&stateLock());
    State result = state();
    switch (result) {
    case Starting:
    case Running:
        pause();
        result = Running;
        [[fallthrough]];
    case Pausing:
        lock.unlock();
        if (wait(Paused, pauseTimeout))
            return result;
        lock.relock();
        interrupt();
        lock.unlock();
        waitStopped();
        return result;
    case Stopping:
    case Interrupted:
        lock.unlock();
        // A bounded wait: a remote property write must not hang the server.
        if (!wait(Stopped, stopTimeout)) {
            emit errorOccured(this, tr("Analysis engine didn't stop in %1 seconds.").arg(stopTimeout / 1000));
            return state();
        }
        return Stopped;
    case Stopped:
    case Paused:
        break;
    }
    return result;
}

bool TarnQualonEngine::restoreState(JivOperation::State state)
{
    // A line that waits after a failed restart is stopped; any stopping setter brings it
    // here again with "stopped", and then it is tried as if it had been running.
    const bool waiting = _waitsToRun.load() && this->state() == Stopped;
    if (state != Running && !waiting)
        return true;
    try {
        execute();
        return true;
    } catch (const JivExecutionException& e) {
        _waitsToRun.store(true);
        QString former;
        {
            QMutexLocker lock(&_restartLock);
            former = std::exchange(_restartError, e.message());
        }
        // A line that keeps failing for the same reason is reported once.
        if (state == Running || e.message() != former)
            emit errorOccured(this, e.message());
        if (state == Running)
            JivRefusal::refuse(qualonLog, tr("The engine did not start again: %1").arg(e.message()));
        return state != Running;
    }
}

void TarnQualonEngine::settingTaken()
{
    if (_waitsToRun.load())
        restoreState(Stopped);
}

void TarnQualonEngine::aboutToChangeState(JivOperation::State newState)
{
    if (newState == Running) {
        _waitsToRun.store(false);
        QMutexLocker lock(&_restartLock);
        _restartError.clear();
    }
    JivEngine::aboutToChangeState(newState);
}

bool TarnQualonEngine::notStopped()
{
    JivRefusal::refuse(qualonLog, tr("The engine did not stop, so the change was not made."));
    return false;
}

// ---- Own settings ----

bool TarnQualonEngine::setSystemName(const QString& name)
{
    _systemName = name;
    settingTaken();
    return true;
}

bool TarnQualonEngine::setMaximumSpeed(double speed)
{
    if (!TarnEngineValues::accept("maximumSpeed", speed))
        return false;
    _maximumSpeed = speed;
    settingTaken();
    return true;
}

bool TarnQualonEngine::setMaximumTriggerFrequency(int frequency)
{
    if (!TarnEngineValues::accept("maximumTriggerFrequency", frequency))
        return false;
    _maximumTriggerFrequency = frequency;
    settingTaken();
    return true;
}

bool TarnQualonEngine::setCustomDefectMeasureName(const QString& name)
{
    _customDefectMeasureName = name;
    settingTaken();
    return true;
}

bool TarnQualonEngine::setImageUpdateInterval(int milliseconds)
{
    if (!TarnEngineValues::accept("imageUpdateInterval", milliseconds))
        return false;
    _imageUpdateInterval.store(milliseconds);
    settingTaken();
    return true;
}

// The timer that sends the updates runs every 100 ms, so a shorter interval is kept as
// the 100 ms it comes to.
bool TarnQualonEngine::setIoUpdateInterval(int milliseconds)
{
    if (!TarnEngineValues::accept("ioUpdateInterval", milliseconds))
        return false;
    _ioUpdateInterval = qMax(100, milliseconds);
    settingTaken();
    return true;
}

bool TarnQualonEngine::setSpeedUpdateInterval(int milliseconds)
{
    if (!TarnEngineValues::accept("speedUpdateInterval", milliseconds))
        return false;
    _speedUpdateInterval = qMax(100, milliseconds);
    settingTaken();
    return true;
}

bool TarnQualonEngine::setDefectBandwidth(uint bytesPerSecond)
{
    _defectBandwidth.store(bytesPerSecond);
    settingTaken();
    return true;
}

// ---- Forwarded properties ----

// A getter that reads its alias, converted to the property's type, and a setter that
// writes it (see TarnEngineAliases and TarnEngineValues).
#define TARN_ENGINE_ALIAS_GETTER(Type, getter)                                                                  \
    Type TarnQualonEngine::getter() const                                                                       \
    {                                                                                                          \
        return qvariant_cast<Type>(readAlias(#getter));                                                         \
    }
#define TARN_ENGINE_ALIAS(Type, getter, setter, Argument)                                                       \
    TARN_ENGINE_ALIAS_GETTER(Type, getter)                                                                      \
    bool TarnQualonEngine::setter(Argument value)                                                              \
    {                                                                                                          \
        return writeAlias(#getter, QVariant::fromValue(value));                                                 \
    }

TARN_ENGINE_ALIAS_GETTER(int, cameraType)
TARN_ENGINE_ALIAS_GETTER(double, encoderPulseFrequency)
TARN_ENGINE_ALIAS(double, triggerRate, setTriggerRate, double)
TARN_ENGINE_ALIAS(int, exposureTime, setExposureTime, int)
TARN_ENGINE_ALIAS(int, exposurePeriod, setExposurePeriod, int)
TARN_ENGINE_ALIAS(double, gain, setGain, double)
TARN_ENGINE_ALIAS(QSizeF, pixelSize, setPixelSize, const QSizeF&)
TARN_ENGINE_ALIAS_GETTER(QRect, frameRect)
TARN_ENGINE_ALIAS_GETTER(QSize, frameSize)
TARN_ENGINE_ALIAS_GETTER(QSize, resolution)
TARN_ENGINE_ALIAS(Tarn::ProductBrightness, productBrightness, setProductBrightness, Tarn::ProductBrightness)
TARN_ENGINE_ALIAS(int, edgeThreshold, setEdgeThreshold, int)
TARN_ENGINE_ALIAS(int, edgeSafetyMargin, setEdgeSafetyMargin, int)
TARN_ENGINE_ALIAS(int, edgeWindowWidth, setEdgeWindowWidth, int)
TARN_ENGINE_ALIAS(bool, leftEdgeTracked, setLeftEdgeTracked, bool)
TARN_ENGINE_ALIAS(bool, rightEdgeTracked, setRightEdgeTracked, bool)
TARN_ENGINE_ALIAS(int, leftEdgeMin, setLeftEdgeMin, int)
TARN_ENGINE_ALIAS(int, rightEdgeMin, setRightEdgeMin, int)
TARN_ENGINE_ALIAS(int, leftEdgeMax, setLeftEdgeMax, int)
TARN_ENGINE_ALIAS(int, rightEdgeMax, setRightEdgeMax, int)
TARN_ENGINE_ALIAS(QSize, thresholdingWindowSize, setThresholdingWindowSize, const QSize&)
TARN_ENGINE_ALIAS(double, lowThreshold, setLowThreshold, double)
TARN_ENGINE_ALIAS(double, highThreshold, setHighThreshold, double)
TARN_ENGINE_ALIAS(int, defectContextMargin, setDefectContextMargin, int)
TARN_ENGINE_ALIAS(int, maxDefectsPerFrame, setMaxDefectsPerFrame, int)
TARN_ENGINE_ALIAS(double, joiningDistance, setJoiningDistance, double)
TARN_ENGINE_ALIAS(TarnRuleClassifier, defectRuleClassifier, setDefectRuleClassifier, const TarnRuleClassifier&)
TARN_ENGINE_ALIAS(TarnRuleClassifier, productRuleClassifier, setProductRuleClassifier, const TarnRuleClassifier&)
TARN_ENGINE_ALIAS_GETTER(int, digitalOutputCount)
TARN_ENGINE_ALIAS(bool, defectsBlocked, setDefectsBlocked, bool)
TARN_ENGINE_ALIAS(QVariantList, lanes, setLanes, const QVariantList&)

#undef TARN_ENGINE_ALIAS
#undef TARN_ENGINE_ALIAS_GETTER

// ---- Camera ----

bool TarnQualonEngine::freeRun() const
{
    return property(child("imageSource"), "driver.triggerMode").toInt() == 2;
}

bool TarnQualonEngine::setFreeRun(bool freeRun)
{
    if (freeRun == this->freeRun())
        return true;
    const State former = ensureStopped();
    const bool taken = setProperty(child("imageSource"), "driver.triggerMode", freeRun ? 2 : 1);
    return restoreState(former) && taken;
}

double TarnQualonEngine::currentSpeed() const
{
    const double pixelHeight = pixelSize().height();
    if (freeRun()) {
        const int period = exposurePeriod();
        // No exposure period (a driver without one): no line rate, no speed.
        return period > 0 ? (1000000.0 / period) * pixelHeight / 1000.0 : 0.0;
    }
    return triggerRate() * (encoderPulseFrequency() * pixelHeight) / 1000.0;
}

bool TarnQualonEngine::setFrameRect(const QRect& rect)
{
    // Judged before the stop: a rectangle that means nothing leaves the line running.
    if (!TarnEngineValues::accept("frameRect", rect, resolution()))
        return false;
    const State former = ensureStopped();
    const bool taken = TarnEngineAliases::write(*this, "frameRect", rect);
    return restoreState(former) && taken;
}

bool TarnQualonEngine::setFrameSize(const QSize& size)
{
    if (!TarnEngineValues::accept("frameSize", size))
        return false;
    QRect rect = frameRect();
    if (size.width() > 0)
        rect.setWidth(size.width());
    if (size.height() > 0)
        rect.setHeight(size.height());
    return setFrameRect(rect);
}

// ---- Defect detection ----

JivOperationPtr TarnQualonEngine::customDefectMeasure() const
{
    const QVariant value = property(child("defectImageMeasure"), "measure");
    if (value.metaType() != QMetaType::fromType<JivOperation*>())
        return JivOperationPtr();
    const JivOperation* measure = value.value<JivOperation*>();
    return JivOperationPtr(measure ? measure->clone() : nullptr);
}

bool TarnQualonEngine::setCustomDefectMeasure(JivOperationPtr measure)
{
    const State former = ensurePaused();
    JivOperation* copy = measure ? measure->clone() : nullptr;
    // The image measure owns what it accepts; what it refuses is ours to delete.
    const bool taken = setProperty(child("defectImageMeasure"), "measure", QVariant::fromValue(copy));
    if (!taken)
        delete copy;
    return restoreState(former) && taken;
}

// ---- Outputs ----

QVariantList TarnQualonEngine::digitalOutputStates() const
{
    const JivOperation* outputs = child("ioOutputOperation");
    return TarnOutputChannels::states(property(outputs, "pulseWidths").toList(), property(outputs, "channelStates").toList());
}

QVariantList TarnQualonEngine::digitalOutputs() const
{
    return TarnOutputChannels::outputInfos(property(child("ioOutputOperation"), "channelConfigs").toList());
}

bool TarnQualonEngine::setDigitalOutputs(const QVariantList& outputs)
{
    JivOperation* operation = child("ioOutputOperation");
    if (!operation)
        return false;
    const State former = ensurePaused();
    const bool taken = setProperty(operation, "channelConfigs",
                                   TarnOutputChannels::applyOutputInfos(property(operation, "channelConfigs").toList(), outputs));
    return restoreState(former) && taken;
}

// ---- Commands ----

void TarnQualonEngine::setDigitalOutputState(int channel, bool value)
{
    if (JivOperation* outputs = child("ioOutputOperation"))
        QMetaObject::invokeMethod(outputs, "setChannelState", Qt::DirectConnection, Q_ARG(int, channel), Q_ARG(bool, value));
}

void TarnQualonEngine::changeRoll()
{
    if (JivOperation* changer = child("rollChanger"))
        QMetaObject::invokeMethod(changer, "changeRoll", Qt::QueuedConnection);
}

void TarnQualonEngine::setProductCode(Tarn::ProductId id, QString code)
{
    if (id == _thinning.lastProductId())
        setProperty(child("productClassifier"), "productCode", code);
    if (JivOperation* writer = child("databaseWriter"))
        QMetaObject::invokeMethod(writer, "setProductCode", Qt::DirectConnection, Q_ARG(Tarn::ProductId, id),
                                  Q_ARG(QString, code));
}

QString TarnQualonEngine::idFileName()
{
    return basePath() + QStringLiteral("/config/unique.id");
}

int TarnQualonEngine::generateUniqueId()
{
    return TarnUniqueIdCounter::next(idFileName());
}

// ---- Results to clients ----

void TarnQualonEngine::sendImage(JivVariant obj)
{
    // Thinned where the frame image is made, and what passes goes on as a copy: a frame
    // image is a view of the camera's frame buffers, which must not wait for the
    // engine's thread (or for the clients that keep it) while the camera needs them.
    if (!_thinning.passImage(obj, imageUpdateInterval()))
        return;
    TarnImageObservation copy = obj.value<TarnImageObservation>();
    copy.detachImage();
    JivVariant sent = JivVariant::fromValue(copy, Tarn::ImageObservation);
    if (QThread::currentThread() == thread()) {
        emit image(sent);
        return;
    }
    _mailbox.post([this, sent = std::move(sent)] { emit image(sent); });
}

void TarnQualonEngine::sendObservation(JivVariant obj)
{
    if (std::optional<JivVariant> sent = _thinning.thin(obj, defectBandwidth()))
        emit observation(*sent);
}

void TarnQualonEngine::sendObservationInEngineThread(JivVariant obj)
{
    std::optional<JivVariant> sent = _thinning.thin(obj, defectBandwidth());
    if (!sent)
        return;
    if (QThread::currentThread() == thread()) {
        emit observation(*sent);
        return;
    }
    _mailbox.post([this, sent = std::move(*sent)] { emit observation(sent); });
}

void TarnQualonEngine::timerEvent(QTimerEvent*)
{
    // Pixel memory that a burst of large defects left in the pool goes back once nobody
    // asks for it, also while nothing else comes back to the pool (or the line is stopped).
    JivMatrixBlockPool::releaseIdle();
    if (state() != Running)
        return;
    if (_outputStateTimer.milliseconds() > _ioUpdateInterval) {
        _outputStateTimer.restart();
        emit digitalOutputStates(digitalOutputStates());
    }
    if (_speedTimer.milliseconds() > _speedUpdateInterval) {
        _speedTimer.restart();
        emit currentSpeed(currentSpeed());
    }
}
