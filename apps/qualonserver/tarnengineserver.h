/*
 * TarnEngineServer: hosts one inspection engine in this process and tells what it
 * inspects. (Serving the engine to remote clients is not part of it yet.)
 *
 * Life cycle, in the host's main thread:
 *   loadPlugins() - the framework and system plug-ins by name;
 *   createEngine() - by class name through the class registry (superclass "JivEngine"),
 *     or from an engine file when the text names an existing file;
 *   applySettings() - each NAME=VALUE through the engine's own property routing
 *     ("imageSource.driver.simulationMode" reaches the camera driver), the text
 *     converted to the property's type; a name the engine refuses is an error;
 *   checkStorage() - where the engine stores its results must work before it runs
 *     (TarnStorageCheck: a report folder made and written to, a database connected
 *     to); no URI at all stores nothing and is accepted;
 *   start() - sets the camera's frame limit when a frame count or a length is asked
 *     for (a length of more frames than an int counts is refused), runs the engine and
 *     a 100 ms supervision timer;
 *   the timer prints progress once a second (frames, products finished, defects found)
 *     and ends the run after the frames, the length or the time asked for, or at once
 *     with exit code 1 when the engine has stopped by itself. An engine whose restart
 *     after a change of its settings failed is not stopped for good: it waits for
 *     settings that let it run again ("waitsToRun", read by name), so the server says so
 *     once and goes on serving it, and the next setting a client writes may bring it back;
 *   stop() (also on a termination signal) stops the engine, waits for it while
 *     events are processed, lets a result writer that stores in the background finish
 *     (its finishStoring(): as long as its database takes work, and a bounded time
 *     after it stops taking any), then prints the summary and emits finished(exit
 *     code). The summary and the exit code count what the result writer could not
 *     store (its lostDefects, lostProducts and lostImages, final once it has finished;
 *     0 for a writer without them).
 * Exit codes (ExitCode): 0 success; 1 failure to set up, start or run; 2 bad command
 * line; 3 storage unusable at start; 4 results lost (ahead of 1: what was not stored
 * matters most).
 * Every failure is reported as one line on stderr; values of settings are never
 * printed (a database URI holds a password). The engine's errors and the wait come at
 * the rate of the data or of a client (a frame size that fails every frame): each such
 * line is printed at most once per 10 s (JivLogThrottle), with the number of times it
 * stands for, and stop() prints what is still held back.
 *
 * Threads: observations arrive directly in the processing threads; the counters are
 * atomic and the printed lines go out whole under a mutex. The engine's errors, the
 * supervision and the throttled lines are the host's thread's.
 */
#ifndef TARNENGINESERVER_H
#define TARNENGINESERVER_H

#include "platform/core/jivlogthrottle.h"
#include "platform/core/jivvariant.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <atomic>
#include <memory>
#include <mutex>

class JivEngine;
class JivOperation;

class TarnEngineServer : public QObject
{
    Q_OBJECT

public:
    enum ExitCode { Success = 0, Failure = 1, UsageError = 2, StorageUnusable = 3, ResultsLost = 4 };

    // What the result writer could not store, counted since it was made.
    struct Losses
    {
        qint64 defects = 0;
        qint64 products = 0;
        qint64 images = 0;
        bool any() const { return defects > 0 || products > 0 || images > 0; }
    };

    // Lines go to out (progress, defects, summary) and err (failures).
    TarnEngineServer(QTextStream* out, QTextStream* err, QObject* parent = nullptr);
    ~TarnEngineServer() override;

    bool loadPlugins(const QStringList& names);
    bool createEngine(const QString& engine);
    bool applySettings(const QList<QPair<QByteArray, QString>>& settings);
    bool checkStorage();
    // frames 0 and metres 0 mean no frame limit, seconds 0 no time limit.
    bool start(qint64 frames, double metres, double seconds);
    void setQuiet(bool quiet) { _quiet = quiet; }

    JivEngine* engine() const { return _engine.get(); }
    qint64 frameCount() const;
    qint64 frameLimit() const { return _frameLimit; }
    int defectCount() const { return _defects.load(); }
    int finishedProductCount() const { return _finishedProducts.load(); }
    int errorCount() const { return _errors.load(); }
    Losses losses() const;
    // Defects found per class name ("Unclassified" for none), under the lock.
    QHash<QString, int> defectsPerClass() const;

public slots:
    void stop();

signals:
    void finished(int exitCode);

private slots:
    void receiveObservation(JivVariant observation);
    void reportError(JivOperation* operation, const QString& message);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void printLine(QTextStream* stream, const QString& line);
    // Prints a line whose rate others set, at most once per interval (see above).
    void printThrottled(QTextStream* stream, const QString& line);
    void printHeldLines();
    void printProgress();
    void finishStoring();
    int exitCode(bool stopped, const Losses& lost) const;
    QString summary(const Losses& lost) const;
    QString className(int classId) const;

    QTextStream* _out;
    QTextStream* _err;
    std::unique_ptr<JivEngine> _engine;
    QHash<int, QString> _classNames;
    QBasicTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastProgress = 0;
    qint64 _frameLimit = 0;
    double _seconds = 0;
    bool _quiet = false;
    bool _stopping = false;
    bool _stoppedByItself = false;
    bool _waiting = false;   // the engine waits to run again
    struct Throttled
    {
        QTextStream* stream = nullptr;
        JivLogThrottle throttle;
    };
    QHash<QString, Throttled> _throttled;   // by line
    mutable std::mutex _mutex;
    QHash<QString, int> _perClass;
    QSet<qint64> _finished;
    std::atomic<int> _defects{0};
    std::atomic<int> _finishedProducts{0};
    std::atomic<int> _errors{0};
};

#endif // TARNENGINESERVER_H
