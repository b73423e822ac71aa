// A small served object for the remote tests: properties of several types (one that changes
// at every read), slots with and without results, and the signals an engine forwards.
#ifndef REMOTETESTTARGET_H
#define REMOTETESTTARGET_H

#include "platform/core/jivvariant.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariantList>
#include <atomic>

// Gives the remote tests an object whose calls can be observed from outside. Its slots note the
// thread they run in and leave traces in counters and lists, which a test reads back from its own
// thread. For that reason the counters are atomic and the call records are guarded by a mutex.
// RemoteTestHost moves such an object into a thread of its own and stops that thread before the
// object is destroyed.
class RemoteTestTarget : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("role", "test engine")
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QDateTime time READ time WRITE setTime)
    Q_PROPERTY(JivVariant value READ value WRITE setValue)
    Q_PROPERTY(QVariantList states READ states)
    Q_PROPERTY(qint64 reads READ reads)
    Q_PROPERTY(QString secret READ secret)

public:
    int count() const { return _count; }
    void setCount(int count) { _count = count; }
    QString text() const
    {
        // Counts every run of the getter, so textReads tells whether the property was really read.
        // The counter is mutable because the getter is const.
        _textReads.fetch_add(1);
        return _text;
    }
    qint64 textReads() const { return _textReads.load(); }
    void setText(const QString& text) { _text = text; }
    QDateTime time() const { return _time; }
    void setTime(const QDateTime& time) { _time = time; }
    JivVariant value() const { return _value; }
    void setValue(const JivVariant& value) { _value = value; }
    QVariantList states() const { return _states; }
    // A live value: every read is a new call of the getter.
    qint64 reads() const { return ++_reads; }
    QString secret() const { return QStringLiteral("postgresql://inspector:hunter2@db/line"); }

    QThread* lastCallThread() const
    {
        QMutexLocker lock(&_mutex);
        return _lastCallThread;
    }
    QList<QPair<int, bool>> outputCalls() const
    {
        // Returns a copy made under the lock, so the caller can walk it while further calls
        // append.
        QMutexLocker lock(&_mutex);
        return _outputCalls;
    }
    int rollChanges() const { return _rollChanges.load(); }

public slots:
    int generateUniqueId()
    {
        noteCall();
        // Counts up from 100, so the first id is 101.
        return ++_nextId;
    }
    QString join(const QString& text, int times)
    {
        noteCall();
        // "ab" with times 3 gives "ababab"; 0 gives an empty string.
        return text.repeated(times);
    }
    void setDigitalOutputState(int channel, bool on)
    {
        // Has to come before the lock below: noteCall locks the same mutex, which is not
        // recursive, and would deadlock.
        noteCall();
        QMutexLocker lock(&_mutex);
        _outputCalls.append({channel, on});
        // _outputCalls keeps each call, while _states holds the last one only: after (3, true) it
        // is the list 3, true.
        _states = {channel, on};
    }
    void changeRoll()
    {
        noteCall();
        _rollChanges.fetch_add(1);
    }
    // Emits a signal before it answers.
    int announce(int value)
    {
        noteCall();
        emit observation(JivVariant(value));
        return value;
    }

signals:
    void observation(JivVariant observation);
    void image(JivVariant image);
    void digitalOutputStates(QVariantList states);

private:
    void noteCall()
    {
        QMutexLocker lock(&_mutex);
        _lastCallThread = QThread::currentThread();
    }

    int _count = 7;
    QString _text = QStringLiteral("line 4");
    QDateTime _time = QDateTime(QDate(2026, 12, 24), QTime(17, 30, 5, 250), Qt::UTC);
    JivVariant _value;
    QVariantList _states;
    mutable std::atomic<qint64> _reads{0};
    mutable std::atomic<qint64> _textReads{0};
    int _nextId = 100;
    // Mutable so that the const getters can lock it.
    mutable QMutex _mutex;
    QThread* _lastCallThread = nullptr;
    QList<QPair<int, bool>> _outputCalls;
    std::atomic<int> _rollChanges{0};
};

// The target in a thread of its own with a server on a free loopback port.
class RemoteTestHost
{
public:
    RemoteTestHost()
    {
        _thread.start();
        // Called from the thread that made the target, as Qt requires of moveToThread. From here
        // on, queued calls to the target run in _thread.
        target.moveToThread(&_thread);
    }
    ~RemoteTestHost()
    {
        // Ends the event loop, and wait then blocks until the thread has finished. Destroying a
        // QThread that still runs is a fatal error, and the target must not be deleted while its
        // slots may run.
        _thread.quit();
        _thread.wait();
    }
    QThread* thread() { return &_thread; }

    RemoteTestTarget target;

private:
    QThread _thread;
};

#endif // REMOTETESTTARGET_H
