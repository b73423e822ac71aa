#include "base/tarnrollchanger.h"

#include "platform/core/jivclock.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/keel/jivinputsocket.h"

#include <QThread>
#include <QTimerEvent>

namespace {
constexpr int evaluationIntervalMs = 1000;

// floor(a / b) for b > 0, also for negative a.
qint64 floorDivide(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}
} // namespace

TarnRollChanger::TarnRollChanger()
{
    auto* trigger = new JivInputSocket(QStringLiteral("trigger"));
    trigger->setOptional(true);
    addSocket(trigger);
    addSocket(new JivOutputSocket(QStringLiteral("time")));
    setThreadingCapabilities(1);
}

TarnRollChanger::~TarnRollChanger()
{
    if (_timerId >= 0 && QThread::currentThread() == thread())
        killTimer(_timerId);
}

JIV_DEFINE_META_OBJECT(TarnRollChanger, "TarnRollChanger", 0)

void TarnRollChanger::setChangesPerDay(int changes)
{
    _changesPerDay = changes > maxChangesPerDay ? maxChangesPerDay : (changes < 1 ? 0 : changes);
    _period = _changesPerDay > 0 ? secondsPerDay / _changesPerDay : 0;
}

QTime TarnRollChanger::startTime() const
{
    return QTime(0, 0).addSecs(_startSeconds);
}

void TarnRollChanger::setStartTime(const QTime& time)
{
    // An invalid time counts as midnight; milliseconds are dropped.
    _startSeconds = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

void TarnRollChanger::setDelay(int seconds)
{
    _delay = seconds < 0 ? 0 : seconds;
}

void TarnRollChanger::setChangeAtStartup(bool change)
{
    _changeAtStartup = change;
}

void TarnRollChanger::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset) {
        _lastSecond = -1;
        // A new run may cut at once, also within the second in which the last one ended.
        _lastSentSecond = -1;
    }
}

void TarnRollChanger::aboutToChangeState(JivOperation::State state)
{
    if (state == JivOperation::Running) {
        {
            JivWriteLocker lock(&processLock());
            if (_changeAtStartup && _lastSecond == -1)
                sendCutter(true);
        }
        startScheduleTimer();
    } else {
        stopScheduleTimer();
    }
}

void TarnRollChanger::process()
{
    sendCutter(true);
}

void TarnRollChanger::changeRoll()
{
    if (state() != JivOperation::Running)
        return;
    // The write lock keeps the evaluation apart from a trigger pass in the processing thread.
    JivWriteLocker lock(&processLock());
    sendCutter(true);
}

void TarnRollChanger::timerEvent(QTimerEvent*)
{
    JivWriteLocker lock(&processLock());
    if (_changesPerDay != 0)
        sendCutter(false);
}

void TarnRollChanger::sendCutter(bool force)
{
    const QDateTime now = Jiv::currentDateTimeUtc().toUTC();
    const QDateTime midnight(now.date(), QTime(0, 0), Qt::UTC);
    const int n = int(midnight.secsTo(now));
    const qint64 epochSecond = now.toSecsSinceEpoch();

    if (force) {
        if (epochSecond == _lastSentSecond)
            return;
        const QDateTime time = Jiv::currentDateTimeUtc().addSecs(-qint64(_delay));
        _lastSecond = n;
        _lastSentSecond = epochSecond;
        outputAt(0)->emitObject(JivVariant(time));
        return;
    }

    if (n == _lastSecond)
        return;
    const int last = _lastSecond;
    _lastSecond = n;
    // The first evaluation after a reset only starts the schedule; cutting is the
    // start-up's or a trigger's decision.
    if (last == -1 || _period <= 0)
        return;

    const qint64 p = _period;
    const qint64 offset = qint64(_startSeconds) + _delay;
    const qint64 next = (floorDivide(qint64(last) - offset, p) + 1) * p + offset;
    QDateTime time;
    if (n >= last) {
        if (n >= next)
            time = midnight.addSecs(next - _delay);
    } else if (next <= qint64(n) + secondsPerDay) {
        // Midnight has passed: the point counts from the previous day.
        time = midnight.addDays(-1).addSecs(next - _delay);
    }
    if (!time.isValid() || epochSecond == _lastSentSecond)
        return;
    _lastSentSecond = epochSecond;
    outputAt(0)->emitObject(JivVariant(time));
}

void TarnRollChanger::startScheduleTimer()
{
    _timerWanted.store(true);
    applyScheduleTimer();
}

void TarnRollChanger::stopScheduleTimer()
{
    _timerWanted.store(false);
    applyScheduleTimer();
}

void TarnRollChanger::applyScheduleTimer()
{
    if (QThread::currentThread() != thread()) {
        // The state change was announced in another thread: the owner thread follows the
        // latest request once it gets there (the new state may not even be stored yet).
        _mailbox.post([this] { applyScheduleTimer(); });
        return;
    }
    const bool wanted = _timerWanted.load();
    if (wanted && _timerId < 0) {
        _timerId = startTimer(evaluationIntervalMs, Qt::PreciseTimer);
    } else if (!wanted && _timerId >= 0) {
        killTimer(_timerId);
        _timerId = -1;
    }
}
