#include "engine/tarnqualonengine.h"

#include "platform/core/jivapplicationpath.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivprobeinput.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "engine/tarnoutputchannels.h"
#include "engine/tarnuniqueidcounter.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTimerEvent>

namespace {
// How long a stop may take before the engine is interrupted, and a pause before it is
// given up for a stop.
constexpr int stopTimeout = 5000;
constexpr int pauseTimeout = 2000;

const char filePrefix[] = "file://";

// The result writer for a storage address, by the address's scheme (the text before
// "://", compared as written). A new storage back end is one writer class and one row
// here. The row without a scheme takes every other non-empty address; an empty address
// means no writer.
struct WriterChoice
{
    const char* scheme;      // null: any other address
    const char* className;
    const char* property;    // the writer property that receives the address
    bool withoutScheme;      // whether the property gets the address after "scheme://"
};
const WriterChoice writerChoices[] = {
    {"file", "TarnTextFileWriter", "path", true},
    {nullptr, "TarnDatabaseWriter", "databaseUri", false},
};

const WriterChoice* writerChoice(const QString& uri)
{
    if (uri.isEmpty())
        return nullptr;
    const qsizetype separator = uri.indexOf(QLatin1String("://"));
    const QString scheme = separator < 0 ? QString() : uri.left(separator);
    for (const WriterChoice& choice : writerChoices)
        if (!choice.scheme || (separator >= 0 && scheme == QLatin1String(choice.scheme)))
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
    setDatabaseUri(QLatin1String(filePrefix) + basePath() + QStringLiteral("/data/reports/"));
    if (!child("databaseWriter"))
        throw JivExecutionException(tr("Cannot create the operation %1: the class %2 is not registered.")
                                        .arg(QStringLiteral("databaseWriter"), QStringLiteral("TarnTextFileWriter")));
    createProbes();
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
    emit errorOccured(this, tr("Cannot create an operation of the class %1: it is not registered.").arg(QLatin1String(className)));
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

void TarnQualonEngine::setDetectSheets(bool detect)
{
    if (detect != detectSheets()) {
        // Nothing is taken down before everything that replaces it can be made.
        const QList<const char*> needed = detect ? QList<const char*>{"TarnSheetDetector"}
                                                 : QList<const char*>{"TarnWebObservationCombiner", "JivIoInputOperation", "TarnRollChanger"};
        for (const char* className : needed)
            if (!classAvailable(className))
                return;
    }
    const State former = ensureStopped();
    if (state() != Stopped)
        return;
    try {
        if (detect && !detectSheets()) {
            makeSheetInspector();
            connectWriter();
        } else if (!detect && detectSheets()) {
            makeWebInspector();
            connectWriter();
        }
    } catch (const JivException& e) {
        emit errorOccured(this, e.message());
    }
    createProbes();
    restoreState(former);
}

// ---- Result writer ----

QString TarnQualonEngine::databaseUri() const
{
    return property(child("databaseWriter"), "databaseUri").toString();
}

void TarnQualonEngine::setDatabaseUri(const QString& uri)
{
    const WriterChoice* choice = writerChoice(uri);
    if (choice && !classAvailable(choice->className))
        return;
    const State former = ensureStopped();
    if (state() != Stopped)
        return;
    delete child("databaseWriter");
    if (choice) {
        JivOperation* writer = createOperation(QLatin1String(choice->className), QStringLiteral("databaseWriter"));
        const QString address = choice->withoutScheme ? uri.mid(qstrlen(choice->scheme) + 3) : uri;
        setProperty(writer, choice->property, address);
        // A new writer knows nothing of the classes the engine classifies by: without them
        // its stored class links would name classes that are described nowhere.
        for (const auto& [name, classifier] : {std::pair{"defectRuleClassifier", defectRuleClassifier()},
                                               std::pair{"productRuleClassifier", productRuleClassifier()}})
            if (writer && writer->metaObject()->indexOfProperty(name) >= 0)
                setProperty(writer, name, QVariant::fromValue(classifier));
        connectWriter();
    }
    restoreState(former);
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
        make("edgeDetector", "image", "sendImage(JivVariant)", Qt::AutoConnection, "imageProbe");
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
    make("sheetDetector", "end edge", "sendObservation(JivVariant)", Qt::AutoConnection, "sideEdgeProbe");
    make("edgeDetector", "edges", "sendObservation(JivVariant)", Qt::AutoConnection, "endEdgeProbe");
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

void TarnQualonEngine::restoreState(JivOperation::State state)
{
    if (state != Running)
        return;
    try {
        execute();
    } catch (const JivExecutionException& e) {
        emit errorOccured(this, e.message());
    }
}

// ---- Camera ----

int TarnQualonEngine::cameraType() const
{
    return property(child("imageSource"), "driver.cameraType").toInt();
}

bool TarnQualonEngine::freeRun() const
{
    return property(child("imageSource"), "driver.triggerMode").toInt() == 2;
}

void TarnQualonEngine::setFreeRun(bool freeRun)
{
    if (freeRun == this->freeRun())
        return;
    const State former = ensureStopped();
    setProperty(child("imageSource"), "driver.triggerMode", freeRun ? 2 : 1);
    restoreState(former);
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

double TarnQualonEngine::encoderPulseFrequency() const
{
    return property(child("imageSource"), "driver.inputPulseFrequency").toDouble();
}

double TarnQualonEngine::triggerRate() const
{
    return property(child("imageSource"), "driver.triggerRate").toDouble();
}

void TarnQualonEngine::setTriggerRate(double rate)
{
    setProperty(child("imageSource"), "driver.triggerRate", rate);
}

int TarnQualonEngine::exposureTime() const
{
    return property(child("imageSource"), "driver.exposureTime").toInt();
}

void TarnQualonEngine::setExposureTime(int microseconds)
{
    setProperty(child("imageSource"), "driver.exposureTime", microseconds);
}

int TarnQualonEngine::exposurePeriod() const
{
    return property(child("imageSource"), "driver.exposurePeriod").toInt();
}

void TarnQualonEngine::setExposurePeriod(int microseconds)
{
    setProperty(child("imageSource"), "driver.exposurePeriod", microseconds);
}

double TarnQualonEngine::gain() const
{
    return property(child("imageSource"), "driver.gain").toDouble();
}

void TarnQualonEngine::setGain(double gain)
{
    setProperty(child("imageSource"), "driver.gain", gain);
}

QSizeF TarnQualonEngine::pixelSize() const
{
    return property(child("imageSource"), "pixelSize").toSizeF();
}

void TarnQualonEngine::setPixelSize(const QSizeF& size)
{
    setProperty(child("imageSource"), "pixelSize", size);
}

QRect TarnQualonEngine::frameRect() const
{
    return property(child("imageSource"), "driver.frameRect").toRect();
}

void TarnQualonEngine::setFrameRect(const QRect& rect)
{
    const State former = ensureStopped();
    setProperty(child("imageSource"), "driver.frameRect", rect);
    restoreState(former);
}

QSize TarnQualonEngine::frameSize() const
{
    return property(child("imageSource"), "driver.frameSize").toSize();
}

void TarnQualonEngine::setFrameSize(const QSize& size)
{
    QRect rect = frameRect();
    if (size.width() > 0)
        rect.setWidth(size.width());
    if (size.height() > 0)
        rect.setHeight(size.height());
    setFrameRect(rect);
}

QSize TarnQualonEngine::resolution() const
{
    return property(child("imageSource"), "driver.resolution").toSize();
}

// ---- Edges ----

Tarn::ProductBrightness TarnQualonEngine::productBrightness() const
{
    return Tarn::ProductBrightness(property(child("edgeDetector"), "productBrightness").toInt());
}

void TarnQualonEngine::setProductBrightness(Tarn::ProductBrightness brightness)
{
    setProperty(child("edgeDetector"), "productBrightness", int(brightness));
    setProperty(child("sheetDetector"), "productBrightness", int(brightness));
}

int TarnQualonEngine::edgeThreshold() const
{
    return property(child("edgeDetector"), "threshold").toInt();
}

void TarnQualonEngine::setEdgeThreshold(int threshold)
{
    setProperty(child("edgeDetector"), "threshold", threshold);
    setProperty(child("sheetDetector"), "threshold", threshold);
}

int TarnQualonEngine::edgeSafetyMargin() const
{
    return property(child("edgeDetector"), "leftSafetyMargin").toInt();
}

void TarnQualonEngine::setEdgeSafetyMargin(int margin)
{
    setProperty(child("edgeDetector"), "leftSafetyMargin", margin);
    setProperty(child("edgeDetector"), "rightSafetyMargin", margin);
    setProperty(child("sheetDetector"), "safetyMargin", margin);
}

int TarnQualonEngine::edgeWindowWidth() const
{
    return property(child("edgeDetector"), "windowWidth").toInt();
}

void TarnQualonEngine::setEdgeWindowWidth(int width)
{
    setProperty(child("edgeDetector"), "windowWidth", width);
}

bool TarnQualonEngine::leftEdgeTracked() const
{
    return property(child("edgeDetector"), "leftEnabled").toBool();
}

void TarnQualonEngine::setLeftEdgeTracked(bool tracked)
{
    setProperty(child("edgeDetector"), "leftEnabled", tracked);
}

bool TarnQualonEngine::rightEdgeTracked() const
{
    return property(child("edgeDetector"), "rightEnabled").toBool();
}

void TarnQualonEngine::setRightEdgeTracked(bool tracked)
{
    setProperty(child("edgeDetector"), "rightEnabled", tracked);
}

int TarnQualonEngine::leftEdgeMin() const
{
    return property(child("edgeDetector"), "leftMin").toInt();
}

void TarnQualonEngine::setLeftEdgeMin(int column)
{
    setProperty(child("edgeDetector"), "leftMin", column);
}

int TarnQualonEngine::rightEdgeMin() const
{
    return property(child("edgeDetector"), "rightMin").toInt();
}

void TarnQualonEngine::setRightEdgeMin(int column)
{
    setProperty(child("edgeDetector"), "rightMin", column);
}

int TarnQualonEngine::leftEdgeMax() const
{
    return property(child("edgeDetector"), "leftMax").toInt();
}

void TarnQualonEngine::setLeftEdgeMax(int column)
{
    setProperty(child("edgeDetector"), "leftMax", column);
}

int TarnQualonEngine::rightEdgeMax() const
{
    return property(child("edgeDetector"), "rightMax").toInt();
}

void TarnQualonEngine::setRightEdgeMax(int column)
{
    setProperty(child("edgeDetector"), "rightMax", column);
}

// ---- Defect detection ----

QSize TarnQualonEngine::thresholdingWindowSize() const
{
    return property(child("thresholdingDetector"), "windowSize").toSize();
}

void TarnQualonEngine::setThresholdingWindowSize(const QSize& size)
{
    setProperty(child("thresholdingDetector"), "windowSize", size);
}

double TarnQualonEngine::lowThreshold() const
{
    return property(child("thresholdingDetector"), "lowThreshold").toDouble();
}

void TarnQualonEngine::setLowThreshold(double threshold)
{
    setProperty(child("thresholdingDetector"), "lowThreshold", threshold);
}

double TarnQualonEngine::highThreshold() const
{
    return property(child("thresholdingDetector"), "highThreshold").toDouble();
}

void TarnQualonEngine::setHighThreshold(double threshold)
{
    setProperty(child("thresholdingDetector"), "highThreshold", threshold);
}

int TarnQualonEngine::defectContextMargin() const
{
    return property(child("thresholdingDetector"), "contextMargin").toInt();
}

void TarnQualonEngine::setDefectContextMargin(int margin)
{
    setProperty(child("thresholdingDetector"), "contextMargin", margin);
}

int TarnQualonEngine::maxDefectsPerFrame() const
{
    return property(child("thresholdingDetector"), "maxDefectsPerFrame").toInt();
}

void TarnQualonEngine::setMaxDefectsPerFrame(int count)
{
    setProperty(child("thresholdingDetector"), "maxDefectsPerFrame", count);
}

double TarnQualonEngine::joiningDistance() const
{
    return property(child("detectionJoiner"), "distance").toDouble();
}

void TarnQualonEngine::setJoiningDistance(double millimetres)
{
    setProperty(child("detectionJoiner"), "distance", millimetres);
}

JivOperationPtr TarnQualonEngine::customDefectMeasure() const
{
    const QVariant value = property(child("defectImageMeasure"), "measure");
    if (value.metaType() != QMetaType::fromType<JivOperation*>())
        return JivOperationPtr();
    const JivOperation* measure = value.value<JivOperation*>();
    return JivOperationPtr(measure ? measure->clone() : nullptr);
}

void TarnQualonEngine::setCustomDefectMeasure(JivOperationPtr measure)
{
    const State former = ensurePaused();
    JivOperation* copy = measure ? measure->clone() : nullptr;
    // The image measure owns what it accepts; what it refuses is ours to delete.
    if (!setProperty(child("defectImageMeasure"), "measure", QVariant::fromValue(copy)))
        delete copy;
    restoreState(former);
}

// ---- Classification, products and outputs ----

TarnRuleClassifier TarnQualonEngine::defectRuleClassifier() const
{
    const QVariant value = property(child("defectClassifier"), "ruleClassifier");
    return value.metaType() == QMetaType::fromType<TarnRuleClassifier>() ? value.value<TarnRuleClassifier>()
                                                                        : TarnRuleClassifier();
}

void TarnQualonEngine::setDefectRuleClassifier(const TarnRuleClassifier& classifier)
{
    const QVariant value = QVariant::fromValue(classifier);
    setProperty(child("defectClassifier"), "ruleClassifier", value);
    setProperty(child("databaseWriter"), "defectRuleClassifier", value);
}

TarnRuleClassifier TarnQualonEngine::productRuleClassifier() const
{
    const QVariant value = property(child("productClassifier"), "ruleClassifier");
    return value.metaType() == QMetaType::fromType<TarnRuleClassifier>() ? value.value<TarnRuleClassifier>()
                                                                        : TarnRuleClassifier();
}

void TarnQualonEngine::setProductRuleClassifier(const TarnRuleClassifier& classifier)
{
    const QVariant value = QVariant::fromValue(classifier);
    setProperty(child("productClassifier"), "ruleClassifier", value);
    setProperty(child("databaseWriter"), "productRuleClassifier", value);
}

int TarnQualonEngine::digitalOutputCount() const
{
    return property(child("ioOutputOperation"), "channelCount").toInt();
}

QVariantList TarnQualonEngine::digitalOutputStates() const
{
    const JivOperation* outputs = child("ioOutputOperation");
    return TarnOutputChannels::states(property(outputs, "pulseWidths").toList(), property(outputs, "channelStates").toList());
}

QVariantList TarnQualonEngine::digitalOutputs() const
{
    return TarnOutputChannels::outputInfos(property(child("ioOutputOperation"), "channelConfigs").toList());
}

void TarnQualonEngine::setDigitalOutputs(const QVariantList& outputs)
{
    JivOperation* operation = child("ioOutputOperation");
    if (!operation)
        return;
    const State former = ensurePaused();
    setProperty(operation, "channelConfigs",
                TarnOutputChannels::applyOutputInfos(property(operation, "channelConfigs").toList(), outputs));
    restoreState(former);
}

bool TarnQualonEngine::defectsBlocked() const
{
    return property(child("combiner"), "defectsBlocked").toBool();
}

void TarnQualonEngine::setDefectsBlocked(bool blocked)
{
    setProperty(child("combiner"), "defectsBlocked", blocked);
}

QVariantList TarnQualonEngine::lanes() const
{
    return property(child("laneMarker"), "lanes").toList();
}

void TarnQualonEngine::setLanes(const QVariantList& lanes)
{
    setProperty(child("laneMarker"), "lanes", lanes);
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
    if (_thinning.passImage(obj, imageUpdateInterval()))
        emit image(obj);
}

void TarnQualonEngine::sendObservation(JivVariant obj)
{
    if (std::optional<JivVariant> sent = _thinning.thin(obj, defectBandwidth()))
        emit observation(*sent);
}

void TarnQualonEngine::timerEvent(QTimerEvent*)
{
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
