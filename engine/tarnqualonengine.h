/*
 * TarnQualonEngine: the inspection engine. A framework engine (a top-level compound)
 * that builds the whole inspection graph, is configured through its properties, and
 * tells its clients what it sees.
 *
 * Graph. The constructor creates every child by registered class name and finds it
 * again by object name (imageSource, imageOverlapper, edgeDetector,
 * thresholdingDetector, detectionJoiner, defectShadeMeasure, defectImageMeasure,
 * defectSizeMeasure, defectPiso, repetitionCounter, laneMarker, defectClassifier,
 * productClassifier, indexer, ioUnpacker, ioOutputOperation), then the web inspector
 * (combiner, ioInputOperation, rollChanger) and the result writer (databaseWriter).
 * These names are part of every saved engine and of the dotted property names hosts
 * use ("imageSource.driverName"). A class that is not registered (a plug-in not loaded)
 * makes the constructor throw JivExecutionException naming the child and the class;
 * the registered factory turns that into no engine and a warning.
 *
 * Modes. Web inspection (continuous material cut into products by the roll changer) is
 * the default; sheet inspection (setDetectSheets(true)) replaces the web inspector by a
 * sheet detector in front of the edge detector. The engine is in sheet mode exactly
 * when a child sheetDetector exists.
 *
 * Storage. setDatabaseUri() chooses the writer by the kind of store the address names
 * (TarnStorageAddress): "file://" and a folder gives the text-file writer, any other
 * non-empty text the database writer, an empty text none.
 * A new writer takes the settings its predecessor of the same class had (the image
 * server's port, timeouts, retention: TarnWriterSettings) and the engine's classifiers.
 * The writer's "product id" input is connected to the product ids of the current mode
 * (the combiner's in web mode, the sheet detector's in sheet mode) whenever the mode or
 * the writer changes. At each start the writer learns whether the camera keeps real time
 * (JivCameraDriver::isRealTime()): behind one that waits for the processing (an emulator
 * running as fast as possible) its image queue holds the line back rather than dropping
 * images (waitForImageWriter).
 *
 * Safe reconfiguration. The setters of the unsafe properties (class information
 * "unsafeProperties") stop the engine (databaseUri, detectSheets, frameRect, frameSize,
 * freeRun) or pause it (customDefectMeasure, digitalOutputs), make the change and bring
 * back the former state: a running engine runs again, a stopped or paused one stays
 * so. An engine that does not stop within 5 s is reported with errorOccured ("Analysis
 * engine didn't stop in 5 seconds."), interrupted and waited for again; if it still has
 * not stopped, the graph is left unchanged and the setter refuses the change. A failed
 * restart is reported with errorOccured (and to the writer, see Values) and leaves the
 * engine stopped, waiting to run (waitsToRun()): every later setting that is taken, by
 * any setter or by a dotted name, tries the start again, so the line runs again as soon
 * as its settings let it; a failure for the same reason is not reported again. A start
 * by the host ends the wait. Every other setter writes the child property while the
 * engine may run.
 *
 * Values. Every setter checks its value before it keeps or forwards it, and an unsafe
 * one before it stops the line (TarnEngineValues, one row per writable property: declared
 * enum values only, finite numbers, speeds, rates and sizes above 0, periods, margins,
 * counts and intervals not below 0, window widths from 1, rectangles and windows within
 * the camera's full image) and returns whether it was taken; a value refused here or
 * by a child leaves the setting as it was and says why through JivRefusal (a warning under
 * "TarnQualon", an Error to a remote writer, false to a writer by name). The properties
 * that live in a child are one table, TarnEngineAliases, resolved whenever the graph is
 * built (construction, mode switch, archive): a child or a child property that is
 * missing there throws JivExecutionException.
 *
 * Clients. Probes pass the edge detector's frame images to sendImage() and the
 * indexer's observations to sendObservation(), both directly in the processing thread,
 * which thin them out (TarnClientThinning) and emit image() (a copy of the frame image
 * that passes, posted to the engine's thread through its mailbox: the camera's frame buffers
 * never wait for that thread or the clients) and observation(); a 100 ms timer emits digitalOutputStates() and currentSpeed() at their
 * intervals while the engine runs, and at every tick lets the matrix block pool free the
 * pixel memory nobody asked for lately (JivMatrixBlockPool::releaseIdle()). In sheet mode two further probes carry the sheet
 * detector's end edges and the edge detector's side edges, also directly in the
 * processing thread, to sendObservationInEngineThread(), which thins them as
 * sendObservation() does and emits observation() for them in the engine's thread (posted
 * through its mailbox); they bypass the indexer, so clients that insist on indexed
 * observations drop them.
 *
 * Life cycle. Build, switch modes and writers in the engine's own thread. The archive
 * constructor (JivSerialization::Void) makes no children: an archive fills the engine
 * and then calls createProbes() and resolveAliases(). The 100 ms timer runs from
 * construction to destruction and fires in the engine object's thread, which needs an
 * event loop.
 *
 * Thread safety. Getters and setters run in the caller's thread; the child operations
 * guard their own state, except the edge and sheet detectors, whose settings the engine
 * reads and writes under the detector's process lock (between two of its passes). The
 * thinning state is locked. generateUniqueId() is serialised process-wide.
 *
 * Subclasses (the demonstration engines). A derived engine calls the default
 * constructor, which builds the whole graph, and then presets what it needs through the
 * public setters (setMaximumSpeed, setLowThreshold, setHighThreshold, setPixelSize,
 * setEdgeSafetyMargin, setProductBrightness, setDefectRuleClassifier, setDatabaseUri
 * with an empty address) and through dotted names reaching the children
 * ("imageSource.driverName", "driver.<key>", "ioOutputOperation.ioDriver"). It
 * overrides jivMetaObject() for its own class name and registers its class itself; its
 * archive form is this engine's (the exported jivSerialize overloads of
 * tarnqualonenginearchive.h) and its archive constructor passes JivSerialization::Void
 * on. timerEvent() and check() may be extended, calling this class's version.
 */
#ifndef TARNQUALONENGINE_H
#define TARNQUALONENGINE_H

#include "platform/keel/jivengine.h"
#include "platform/keel/jivoperationptr.h"
#include "platform/core/jivmailbox.h"
#include "platform/core/jivtimer.h"
#include "platform/core/jivvariant.h"
#include "core/tarn.h"
#include "engine/tarnclientthinning.h"
#include "engine/tarnqualonglobal.h"
#include "engine/tarnwritersettings.h"
#include "core/classification/tarnruleclassifier.h"
#include "qualonversion.h"

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QList>
#include <QVariantList>
#include <atomic>
#include <mutex>

class JivProbeInput;

class TARNQUALON_EXPORT TarnQualonEngine : public JivEngine
{
    Q_OBJECT
    Q_CLASSINFO("unsafeProperties", "customDefectMeasure detectSheets freeRun frameSize frameRect digitalOutputs databaseUri")
    Q_CLASSINFO("unsafeFunctions", "setDigitalOutputState(int,bool)")

    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString systemName READ systemName WRITE setSystemName STORED true)
    Q_PROPERTY(QString databaseUri READ databaseUri WRITE setDatabaseUri STORED false)
    Q_PROPERTY(int cameraType READ cameraType)
    Q_PROPERTY(bool freeRun READ freeRun WRITE setFreeRun STORED false)
    Q_PROPERTY(double currentSpeed READ currentSpeed)
    Q_PROPERTY(double maximumSpeed READ maximumSpeed WRITE setMaximumSpeed STORED true)
    Q_PROPERTY(double encoderPulseFrequency READ encoderPulseFrequency)
    Q_PROPERTY(double triggerRate READ triggerRate WRITE setTriggerRate STORED true)
    Q_PROPERTY(int maximumTriggerFrequency READ maximumTriggerFrequency WRITE setMaximumTriggerFrequency STORED true)
    Q_PROPERTY(int exposureTime READ exposureTime WRITE setExposureTime STORED false)
    Q_PROPERTY(int exposurePeriod READ exposurePeriod WRITE setExposurePeriod STORED false)
    Q_PROPERTY(double gain READ gain WRITE setGain STORED false)
    Q_PROPERTY(QSizeF pixelSize READ pixelSize WRITE setPixelSize STORED false)
    Q_PROPERTY(QRect frameRect READ frameRect WRITE setFrameRect STORED false)
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize STORED false)
    Q_PROPERTY(QSize resolution READ resolution)
    Q_PROPERTY(bool detectSheets READ detectSheets WRITE setDetectSheets STORED false)
    Q_PROPERTY(Tarn::ProductBrightness productBrightness READ productBrightness WRITE setProductBrightness STORED false)
    Q_PROPERTY(int edgeThreshold READ edgeThreshold WRITE setEdgeThreshold STORED false)
    Q_PROPERTY(int edgeSafetyMargin READ edgeSafetyMargin WRITE setEdgeSafetyMargin STORED false)
    Q_PROPERTY(int edgeWindowWidth READ edgeWindowWidth WRITE setEdgeWindowWidth STORED false)
    Q_PROPERTY(bool leftEdgeTracked READ leftEdgeTracked WRITE setLeftEdgeTracked STORED false)
    Q_PROPERTY(bool rightEdgeTracked READ rightEdgeTracked WRITE setRightEdgeTracked STORED false)
    Q_PROPERTY(int leftEdgeMin READ leftEdgeMin WRITE setLeftEdgeMin STORED false)
    Q_PROPERTY(int rightEdgeMin READ rightEdgeMin WRITE setRightEdgeMin STORED false)
    Q_PROPERTY(int leftEdgeMax READ leftEdgeMax WRITE setLeftEdgeMax STORED false)
    Q_PROPERTY(int rightEdgeMax READ rightEdgeMax WRITE setRightEdgeMax STORED false)
    Q_PROPERTY(QSize thresholdingWindowSize READ thresholdingWindowSize WRITE setThresholdingWindowSize STORED false)
    Q_PROPERTY(double lowThreshold READ lowThreshold WRITE setLowThreshold STORED false)
    Q_PROPERTY(double highThreshold READ highThreshold WRITE setHighThreshold STORED false)
    Q_PROPERTY(int defectContextMargin READ defectContextMargin WRITE setDefectContextMargin STORED false)
    Q_PROPERTY(int maxDefectsPerFrame READ maxDefectsPerFrame WRITE setMaxDefectsPerFrame STORED false)
    Q_PROPERTY(double joiningDistance READ joiningDistance WRITE setJoiningDistance STORED false)
    Q_PROPERTY(JivOperationPtr customDefectMeasure READ customDefectMeasure WRITE setCustomDefectMeasure STORED false)
    Q_PROPERTY(QString customDefectMeasureName READ customDefectMeasureName WRITE setCustomDefectMeasureName STORED true)
    Q_PROPERTY(TarnRuleClassifier defectRuleClassifier READ defectRuleClassifier WRITE setDefectRuleClassifier STORED false)
    Q_PROPERTY(TarnRuleClassifier productRuleClassifier READ productRuleClassifier WRITE setProductRuleClassifier STORED false)
    Q_PROPERTY(int imageUpdateInterval READ imageUpdateInterval WRITE setImageUpdateInterval STORED true)
    Q_PROPERTY(int ioUpdateInterval READ ioUpdateInterval WRITE setIoUpdateInterval STORED true)
    Q_PROPERTY(int speedUpdateInterval READ speedUpdateInterval WRITE setSpeedUpdateInterval STORED true)
    Q_PROPERTY(uint defectBandwidth READ defectBandwidth WRITE setDefectBandwidth STORED true)
    Q_PROPERTY(int digitalOutputCount READ digitalOutputCount)
    Q_PROPERTY(QVariantList digitalOutputStates READ digitalOutputStates)
    Q_PROPERTY(QVariantList digitalOutputs READ digitalOutputs WRITE setDigitalOutputs STORED false)
    Q_PROPERTY(bool defectsBlocked READ defectsBlocked WRITE setDefectsBlocked STORED false)
    Q_PROPERTY(QDateTime time READ time)
    Q_PROPERTY(QVariantList lanes READ lanes WRITE setLanes STORED false)

public:
    TarnQualonEngine();
    explicit TarnQualonEngine(JivSerialization::Void);
    ~TarnQualonEngine() override;

    const JivMetaObject* jivMetaObject() const override;
    // The compound's own property access by (dotted) name stays public beside the
    // null-safe child forms below.
    using JivOperationCompound::property;
    using JivOperationCompound::setProperty;
    // The compound's routing by (dotted) name; a write that reaches a child
    // ("imageSource.driver.frameBufferCount") may let a waiting line run again too.
    bool setProperty(const char* name, const QVariant& value) override;
    // In web mode connects the digital input's trigger to the roll changer when the
    // input operation has more than one output; then the compound's check.
    void check(bool reset) override;
    // A start or resume by anybody ends the wait after a failed restart.
    void aboutToChangeState(JivOperation::State newState) override;
    // Whether the line waits to run again after a failed restart.
    bool waitsToRun() const { return _waitsToRun.load(); }
    // The compound's reading by (dotted) name, and "waitsToRun" for hosts, which know the
    // engine only as a JivEngine (read by name only: it is no declared property, so no
    // remote client is shown it).
    QVariant property(const char* name) const override;

    // ---- Graph ----
    bool detectSheets() const;
    bool setDetectSheets(bool detect);
    QString databaseUri() const;
    bool setDatabaseUri(const QString& uri);
    // Makes the missing probes and matches the sheet-mode probes to the mode.
    void createProbes();
    // Checks the forwarded properties against the graph as it is now; throws
    // JivExecutionException naming what is missing. Runs whenever the graph is built.
    void resolveAliases() const;
    JivProbeInput* imageProbe() const;
    JivProbeInput* observationProbe() const;
    JivProbeInput* sideEdgeProbe() const;
    JivProbeInput* endEdgeProbe() const;
    // The application base path without a trailing "/bin".
    static QString basePath();
    QString version() const { return QStringLiteral(QUALON_VERSION); }

    // ---- Own settings ----
    QString systemName() const { return _systemName; }
    bool setSystemName(const QString& name);
    double maximumSpeed() const { return _maximumSpeed; }
    bool setMaximumSpeed(double speed);
    int maximumTriggerFrequency() const { return _maximumTriggerFrequency; }
    bool setMaximumTriggerFrequency(int frequency);
    QString customDefectMeasureName() const { return _customDefectMeasureName; }
    bool setCustomDefectMeasureName(const QString& name);
    int imageUpdateInterval() const { return _imageUpdateInterval.load(); }
    bool setImageUpdateInterval(int milliseconds);
    int ioUpdateInterval() const { return _ioUpdateInterval; }
    bool setIoUpdateInterval(int milliseconds);
    int speedUpdateInterval() const { return _speedUpdateInterval; }
    bool setSpeedUpdateInterval(int milliseconds);
    uint defectBandwidth() const { return _defectBandwidth.load(); }
    bool setDefectBandwidth(uint bytesPerSecond);

    // ---- Camera (the image source and its driver) ----
    int cameraType() const;
    bool freeRun() const;
    bool setFreeRun(bool freeRun);
    double currentSpeed() const;
    double encoderPulseFrequency() const;
    double triggerRate() const;
    bool setTriggerRate(double rate);
    int exposureTime() const;
    bool setExposureTime(int microseconds);
    int exposurePeriod() const;
    bool setExposurePeriod(int microseconds);
    double gain() const;
    bool setGain(double gain);
    QSizeF pixelSize() const;
    bool setPixelSize(const QSizeF& size);
    QRect frameRect() const;
    bool setFrameRect(const QRect& rect);
    QSize frameSize() const;
    bool setFrameSize(const QSize& size);
    QSize resolution() const;

    // ---- Edges ----
    Tarn::ProductBrightness productBrightness() const;
    bool setProductBrightness(Tarn::ProductBrightness brightness);
    int edgeThreshold() const;
    bool setEdgeThreshold(int threshold);
    int edgeSafetyMargin() const;
    bool setEdgeSafetyMargin(int margin);
    int edgeWindowWidth() const;
    bool setEdgeWindowWidth(int width);
    bool leftEdgeTracked() const;
    bool setLeftEdgeTracked(bool tracked);
    bool rightEdgeTracked() const;
    bool setRightEdgeTracked(bool tracked);
    int leftEdgeMin() const;
    bool setLeftEdgeMin(int column);
    int rightEdgeMin() const;
    bool setRightEdgeMin(int column);
    int leftEdgeMax() const;
    bool setLeftEdgeMax(int column);
    int rightEdgeMax() const;
    bool setRightEdgeMax(int column);

    // ---- Defect detection ----
    QSize thresholdingWindowSize() const;
    bool setThresholdingWindowSize(const QSize& size);
    double lowThreshold() const;
    bool setLowThreshold(double threshold);
    double highThreshold() const;
    bool setHighThreshold(double threshold);
    int defectContextMargin() const;
    bool setDefectContextMargin(int margin);
    int maxDefectsPerFrame() const;
    bool setMaxDefectsPerFrame(int count);
    double joiningDistance() const;
    bool setJoiningDistance(double millimetres);
    // A copy of the measure held by the image measure, never the object itself.
    JivOperationPtr customDefectMeasure() const;
    bool setCustomDefectMeasure(JivOperationPtr measure);

    // ---- Classification, products and outputs ----
    TarnRuleClassifier defectRuleClassifier() const;
    bool setDefectRuleClassifier(const TarnRuleClassifier& classifier);
    TarnRuleClassifier productRuleClassifier() const;
    bool setProductRuleClassifier(const TarnRuleClassifier& classifier);
    int digitalOutputCount() const;
    QVariantList digitalOutputStates() const;
    QVariantList digitalOutputs() const;
    bool setDigitalOutputs(const QVariantList& outputs);
    bool defectsBlocked() const;
    bool setDefectsBlocked(bool blocked);
    QVariantList lanes() const;
    bool setLanes(const QVariantList& lanes);
    QDateTime time() const { return QDateTime::currentDateTimeUtc(); }

    // The unique id counter file: basePath() + "/config/unique.id".
    static QString idFileName();

signals:
    void image(JivVariant image);
    void observation(JivVariant defect);
    void digitalOutputStates(QVariantList states);
    void currentSpeed(double speed);

public slots:
    void setDigitalOutputState(int channel, bool value);
    void changeRoll();
    void setProductCode(Tarn::ProductId id, QString code);
    // A new id, unique across restarts; -1 when the counter file cannot be read.
    static int generateUniqueId();

protected slots:
    void sendImage(JivVariant obj);
    void sendObservation(JivVariant obj);
    // The same, emitted in the engine's thread (handed over through the mailbox).
    void sendObservationInEngineThread(JivVariant obj);

protected:
    void timerEvent(QTimerEvent* event) override;

    void makeWebInspector();
    void makeSheetInspector();

    // ---- Forwarding to children (null-safe) ----
    QVariant property(const JivOperation* operation, const char* name) const;
    // False when there is no operation or it refused the value.
    bool setProperty(JivOperation* operation, const char* name, const QVariant& value);
    // A forwarded property (TarnEngineAliases) read, and written after the value test
    // (TarnEngineValues); the write is true when every child took the value.
    QVariant readAlias(const char* name) const;
    bool writeAlias(const char* name, const QVariant& value);

    // ---- Reconfiguration protocol ----
    // Stops the engine and returns the state it had (starting reported as running).
    JivOperation::State ensureStopped();
    // Pauses the engine and returns the state it had (starting reported as running; an
    // engine already pausing stays reported as pausing, so it is not started again;
    // stopping and interrupted reported as stopped once the stop has come).
    JivOperation::State ensurePaused();
    // Waits for the stopped state; true when it came (after an interrupt if need be).
    bool waitStopped();
    // Runs the engine again when state is running, or when the line is waiting to run
    // again after a failed restart (see "Safe reconfiguration"). False when an engine that
    // was running did not start again (the writer has heard why).
    bool restoreState(JivOperation::State state);
    // Called after every setting that was taken: a line that waits after a failed restart
    // is tried again.
    void settingTaken();

private:
    // Creates a child by class name, or throws JivExecutionException naming it.
    JivOperation* createChild(const char* className, const char* objectName);
    // Connects an output of one child to an input of another, or throws.
    void connectChildren(const char* from, const char* output, const char* to, const char* input);
    // Reports a class that is not registered, for a change that is then not made.
    bool classAvailable(const char* className);
    // The writer's product ids from the current mode, and the indexer's observations.
    void connectWriter();
    JivProbeInput* probe(const char* name) const;
    JivOperation* child(const char* name) const { return childOperation(QLatin1String(name)); }
    // Refuses a change that needs a stopped engine, when it did not stop.
    bool notStopped();
    void startPeriodicTimer();

    JivTimer _outputStateTimer;
    JivTimer _speedTimer;
    TarnClientThinning _thinning;
    std::atomic<int> _imageUpdateInterval{1000};
    TarnWriterSettings _writerSettings;
    QString _customDefectMeasureName;
    QString _systemName;
    double _maximumSpeed = 5.0;
    std::atomic<uint> _defectBandwidth{8388608};
    int _ioUpdateInterval = 500;
    int _speedUpdateInterval = 1000;
    int _maximumTriggerFrequency = 9500;
    // A failed restart: the line runs again at the next setting that lets it start.
    std::atomic<bool> _waitsToRun{false};
    QString _restartError;   // the last failure reported; under _restartLock
    mutable std::mutex _restartLock;
    // Frame images from the processing threads to this one; last, so that what it still
    // holds is dropped before anything it would reach.
    JivMailbox _mailbox{this};
};

#endif // TARNQUALONENGINE_H
