#include "apps/qualonserver/tarnengineserver.h"

#include "apps/qualonserver/tarnstoragecheck.h"

#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"
#include "platform/core/jivexception.h"
#include "core/tarn.h"
#include "core/tarnstorageaddress.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnruleclassifier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QTimerEvent>
#include <cmath>
#include <limits>
#include <memory>

namespace {
constexpr int supervisionInterval = 100;
constexpr int progressInterval = 1000;
// How long a stop may take before the server gives up waiting (the engine's own stop
// wait is 5 s, an interrupt after it).
constexpr int stopWait = 20000;

QString millimetres(double mm)
{
    return QString::number(mm, 'f', 1) + QStringLiteral(" mm");
}
} // namespace

TarnEngineServer::TarnEngineServer(QTextStream* out, QTextStream* err, QObject* parent)
    : QObject(parent), _out(out), _err(err)
{
}

TarnEngineServer::~TarnEngineServer()
{
    if (_engine && _engine->state() != JivOperation::Stopped) {
        _engine->stop();
        _engine->wait(JivOperation::Stopped, stopWait);
    }
}

void TarnEngineServer::printLine(QTextStream* stream, const QString& line)
{
    QMutexLocker lock(&_mutex);
    *stream << line << Qt::endl;
}

bool TarnEngineServer::loadPlugins(const QStringList& names)
{
    for (const QString& name : names) {
        try {
            JivEngine::loadPlugin(name);
        } catch (const JivException& e) {
            printLine(_err, QStringLiteral("Cannot load the plug-in %1: %2").arg(name, e.message()));
            return false;
        }
    }
    return true;
}

bool TarnEngineServer::createEngine(const QString& engine)
{
    if (QFileInfo(engine).isFile()) {
        try {
            std::unique_ptr<JivOperation> loaded(JivEngine::load(engine));
            if (auto* e = qobject_cast<JivEngine*>(loaded.get())) {
                loaded.release();
                _engine.reset(e);
            }
        } catch (const JivException& e) {
            // A damaged archive often has no message of its own, only where it broke.
            const QString reason = e.message().isEmpty()
                                       ? QStringLiteral("it is damaged (at %1).").arg(e.location())
                                       : e.message();
            printLine(_err, QStringLiteral("Cannot load the engine file %1: %2").arg(engine, reason));
            return false;
        } catch (const std::exception& e) {
            printLine(_err, QStringLiteral("Cannot load the engine file %1: %2").arg(engine, QString::fromUtf8(e.what())));
            return false;
        }
        if (!_engine) {
            printLine(_err, QStringLiteral("The file %1 holds no engine.").arg(engine));
            return false;
        }
    } else {
        _engine.reset(JivKeel::createResource<JivEngine>(engine));
        if (!_engine) {
            printLine(_err, QStringLiteral("Cannot create an instance of %1.").arg(engine));
            return false;
        }
    }
    connect(_engine.get(), &JivOperation::errorOccured, this, &TarnEngineServer::reportError, Qt::QueuedConnection);
    // The engine's observations come from its processing threads; a slot that counts
    // them there needs no queue.
    connect(_engine.get(), SIGNAL(observation(JivVariant)), this, SLOT(receiveObservation(JivVariant)),
            Qt::DirectConnection);
    return true;
}

bool TarnEngineServer::applySettings(const QList<QPair<QByteArray, QString>>& settings)
{
    for (const auto& setting : settings) {
        if (!_engine->setProperty(setting.first.constData(), setting.second)) {
            printLine(_err, QStringLiteral("The engine does not take the setting %1.").arg(QString::fromUtf8(setting.first)));
            return false;
        }
    }
    return true;
}

// ---- Storage check ----

bool TarnEngineServer::checkStorage()
{
    const QString uri = _engine->property("databaseUri").toString();
    const QString problem = TarnStorageCheck::problem(uri);
    if (problem.isEmpty())
        return true;
    printLine(_err, problem);
    // Nothing will run: the writer need not wait for the database just refused with what
    // it queued while being set up (the class descriptions).
    if (JivOperation* writer = _engine->childOperation(QStringLiteral("databaseWriter"));
        writer && TarnStorageAddress::kind(uri) == TarnStorageAddress::Database)
        writer->setProperty("drainTimeout", 0);
    return false;
}

bool TarnEngineServer::start(qint64 frames, double metres, double seconds)
{
    // Class names for the lines of the defects, from the classifier in place now.
    const TarnRuleClassifier classifier = _engine->property("defectRuleClassifier").value<TarnRuleClassifier>();
    for (const TarnClassInfo& info : classifier.classInfos())
        _classNames.insert(info.classId(), info.name());

    _frameLimit = frames;
    if (metres > 0) {
        const double pixelHeight = _engine->property("pixelSize").toSizeF().height();
        const int frameHeight = _engine->property("frameSize").toSize().height();
        if (pixelHeight <= 0 || frameHeight <= 0) {
            printLine(_err, QStringLiteral("The engine knows no frame height and pixel size: a length cannot be run."));
            return false;
        }
        const double needed = std::ceil(metres * 1000.0 / (pixelHeight * frameHeight));
        // The camera numbers its frames with an int.
        if (!(needed <= std::numeric_limits<int>::max())) {
            printLine(_err, QStringLiteral("The length is too long: it takes more than %1 frames.")
                                .arg(std::numeric_limits<int>::max()));
            return false;
        }
        const qint64 forLength = qint64(needed);
        _frameLimit = _frameLimit > 0 ? qMin(_frameLimit, forLength) : forLength;
    }
    if (_frameLimit > 0 && !_engine->setProperty("imageSource.driver.frameLimit", _frameLimit)) {
        // A real camera does not stop by itself; the supervision stops the engine once
        // the frames are counted, or at once if they cannot be.
        if (!_engine->property("imageSource.driver.frameCount").isValid()) {
            printLine(_err, QStringLiteral("The camera does not count its frames: a frame count or length cannot be run."));
            return false;
        }
    }
    _seconds = seconds;
    try {
        _engine->execute();
    } catch (const JivException& e) {
        printLine(_err, QStringLiteral("Cannot start the engine: %1").arg(e.message()));
        return false;
    } catch (const std::exception& e) {
        printLine(_err, QStringLiteral("Cannot start the engine: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    _clock.start();
    _timer.start(supervisionInterval, this);
    printLine(_out, QStringLiteral("Running %1%2.")
                        .arg(QString::fromUtf8(_engine->metaObject()->className()),
                             _frameLimit > 0 ? QStringLiteral(" for %1 frames").arg(_frameLimit) : QString()));
    return true;
}

qint64 TarnEngineServer::frameCount() const
{
    return _engine ? _engine->property("imageSource.driver.frameCount").toLongLong() : 0;
}

QHash<QString, int> TarnEngineServer::defectsPerClass() const
{
    QMutexLocker lock(&_mutex);
    return _perClass;
}

QString TarnEngineServer::className(int classId) const
{
    if (classId < 0)
        return QStringLiteral("Unclassified");
    return _classNames.value(classId, QStringLiteral("class %1").arg(classId));
}

void TarnEngineServer::receiveObservation(JivVariant variant)
{
    const quint32 type = variant.type();
    if (JivVariant::isInFamily(type, Tarn::ProductObservation, Tarn::firstLevelTypeMask)) {
        const TarnProductObservation product = variant.value<TarnProductObservation>();
        if (!product.isFinished())
            return;
        // A product counts once, however often its summary passes.
        {
            QMutexLocker lock(&_mutex);
            if (_finished.contains(product.productId()))
                return;
            _finished.insert(product.productId());
        }
        const int n = ++_finishedProducts;
        printLine(_out, QStringLiteral("product %1 finished: %2, %3 defects")
                            .arg(n)
                            .arg(QString::number(product.length() / 1000.0, 'f', 2) + QStringLiteral(" m"))
                            .arg(product.defectCount()));
        return;
    }
    if (type != Tarn::ImageObservation && type != Tarn::LocationObservation)
        return;
    const TarnLocationObservation defect = variant.value<TarnLocationObservation>();
    const QString name = className(defect.classification());
    const int n = ++_defects;
    {
        QMutexLocker lock(&_mutex);
        ++_perClass[name];
    }
    if (_quiet)
        return;
    const double diameter = defect.data(Tarn::DefectDiameterRole).value<double>();
    const double contrast = defect.data(Tarn::DefectContrastRole).value<double>();
    printLine(_out, QStringLiteral("defect %1: %2 at %3 across, %4 along; %5, contrast %6 %")
                        .arg(n)
                        .arg(name, millimetres(defect.mmX()), millimetres(defect.mmY()), millimetres(diameter))
                        .arg(contrast, 0, 'f', 0));
}

void TarnEngineServer::reportError(JivOperation* operation, const QString& message)
{
    ++_errors;
    const QString where = operation ? operation->objectName() : QString();
    printThrottled(_err, where.isEmpty() ? QStringLiteral("Error: %1").arg(message)
                                         : QStringLiteral("Error in %1: %2").arg(where, message));
}

void TarnEngineServer::printThrottled(QTextStream* stream, const QString& line)
{
    // Keyed by the whole line: each message of each operation has its own interval.
    Throttled& throttled = _throttled[line];
    throttled.stream = stream;
    if (const qint64 lines = throttled.throttle.take())
        printLine(stream, line + JivLogThrottle::note(lines));
}

void TarnEngineServer::printHeldLines()
{
    for (auto it = _throttled.begin(); it != _throttled.end(); ++it) {
        if (const qint64 held = it->throttle.takeHeld())
            printLine(it->stream, it.key() + JivLogThrottle::note(held));
    }
}

void TarnEngineServer::printProgress()
{
    printLine(_out, QStringLiteral("frames %1, products finished %2, defects found %3")
                        .arg(frameCount())
                        .arg(_finishedProducts.load())
                        .arg(_defects.load()));
}

void TarnEngineServer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != _timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // An engine that could not start again after a change of its settings (a remote
    // client's) waits for settings that let it run: a client's next write may bring it
    // back, so the server goes on serving it and says so once. Any other stop comes from
    // the engine itself, and the run ends at once instead of counting frames that no
    // longer come. (Asked by name: the server knows the engine only as a JivEngine.)
    const bool stopped = _engine->state() == JivOperation::Stopped;
    const bool waiting = stopped && _engine->property("waitsToRun").toBool();
    if (stopped && !waiting) {
        _stoppedByItself = true;
        printLine(_err, QStringLiteral("The engine stopped by itself. The run ends."));
        stop();
        return;
    }
    if (waiting != _waiting) {
        _waiting = waiting;
        // A client that alternates between settings that fail and work sets the rate.
        printThrottled(_err, waiting ? QStringLiteral("The engine waits for settings that let it run again; the "
                                                      "server goes on serving it.")
                                     : QStringLiteral("The engine runs again."));
    }
    const qint64 elapsed = _clock.elapsed();
    if (elapsed - _lastProgress >= progressInterval) {
        _lastProgress = elapsed;
        printProgress();
    }
    const bool framesDone = _frameLimit > 0 && frameCount() >= _frameLimit;
    // In doubles: a time beyond what a qint64 of milliseconds holds never comes.
    const bool timeDone = _seconds > 0 && double(elapsed) >= _seconds * 1000.0;
    if (framesDone || timeDone)
        stop();
}

void TarnEngineServer::stop()
{
    if (_stopping || !_engine)
        return;
    _stopping = true;
    _timer.stop();
    _engine->stop();
    // Events go on meanwhile: what the engine sends to this thread while it drains is
    // still delivered.
    QElapsedTimer waited;
    waited.start();
    while (_engine->state() != JivOperation::Stopped && waited.elapsed() < stopWait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
    const bool stopped = _engine->state() == JivOperation::Stopped;
    if (!stopped)
        printLine(_err, QStringLiteral("The engine did not stop within %1 seconds.").arg(stopWait / 1000));
    else
        finishStoring();
    printHeldLines();
    printProgress();
    const Losses lost = losses();
    if (lost.any())
        printLine(_err, QStringLiteral("Results were not stored: %1 defects, %2 products, %3 images.")
                            .arg(lost.defects)
                            .arg(lost.products)
                            .arg(lost.images));
    printLine(_out, summary(lost));
    emit finished(exitCode(stopped, lost));
}

// ---- Losses and the end of the run ----

void TarnEngineServer::finishStoring()
{
    // A writer that stores in the background (the database writer) counts its losses
    // only once it has stored what it queued or given up; it decides how long that
    // takes. It waits in a thread of its own, so that events are still delivered here.
    JivOperation* writer = _engine->childOperation(QStringLiteral("databaseWriter"));
    if (!writer || writer->metaObject()->indexOfMethod("finishStoring()") < 0)
        return;
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> waiter(QThread::create([writer, &done] {
        QMetaObject::invokeMethod(writer, "finishStoring", Qt::DirectConnection);
        done.store(true);
    }));
    waiter->start();
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        waiter->wait(20);
        if (!told && !done.load() && waited.elapsed() >= progressInterval) {
            printLine(_out, QStringLiteral("Storing the last results ..."));
            told = true;
        }
    }
    waiter->wait();
}

TarnEngineServer::Losses TarnEngineServer::losses() const
{
    // Read by name through the engine: a writer without the counts has lost nothing
    // that it could tell.
    const auto count = [this](const char* name) {
        return _engine ? _engine->property((QByteArray("databaseWriter.") + name).constData()).toLongLong() : 0;
    };
    Losses lost;
    lost.defects = count("lostDefects");
    lost.products = count("lostProducts");
    lost.images = count("lostImages");
    return lost;
}

int TarnEngineServer::exitCode(bool stopped, const Losses& lost) const
{
    if (lost.any())
        return ResultsLost;
    return stopped && !_stoppedByItself && _errors.load() == 0 ? Success : Failure;
}

QString TarnEngineServer::summary(const Losses& lost) const
{
    const QHash<QString, int> perClass = defectsPerClass();
    QStringList names = perClass.keys();
    names.sort();
    QStringList parts;
    for (const QString& name : names)
        parts << QStringLiteral("%1 %2").arg(name).arg(perClass.value(name));
    const double pixelHeight = _engine->property("pixelSize").toSizeF().height();
    const int frameHeight = _engine->property("frameSize").toSize().height();
    const double metres = double(frameCount()) * frameHeight * pixelHeight / 1000.0;
    QString text = QStringLiteral("Inspected %1 m in %2 frames: %3 defects")
                       .arg(QString::number(metres, 'f', 1))
                       .arg(frameCount())
                       .arg(_defects.load());
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    text += QStringLiteral(", %1 products finished.").arg(_finishedProducts.load());
    if (lost.any())
        text += QStringLiteral(" Not stored: %1 defects, %2 products, %3 images.")
                    .arg(lost.defects)
                    .arg(lost.products)
                    .arg(lost.images);
    const QString uri = _engine->property("databaseUri").toString();
    if (TarnStorageAddress::kind(uri) == TarnStorageAddress::ReportFiles)
        text += QStringLiteral(" Report files and defect images are in %1.").arg(TarnStorageAddress::reportFolder(uri));
    return text;
}
