/*
 * TarnSignalWatcher: turns SIGINT and SIGTERM into the Qt signal terminationRequested(),
 * delivered in the thread that owns the watcher (its event loop), so that a host can
 * stop its engine cleanly instead of dying in the middle of a write.
 *
 * The process signal handler only writes one byte to a socket pair (async-signal-safe);
 * a socket notifier reads it in the event loop. One watcher per process; the handlers
 * are restored to the defaults when it is destroyed.
 */
#ifndef TARNSIGNALWATCHER_H
#define TARNSIGNALWATCHER_H

#include <QObject>

class QSocketNotifier;

class TarnSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TarnSignalWatcher(QObject* parent = nullptr);
    ~TarnSignalWatcher() override;

    bool isWatching() const { return _notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* _notifier = nullptr;
};

#endif // TARNSIGNALWATCHER_H
