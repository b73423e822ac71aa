/*
 * TarnRollChanger: decides when the continuous web is cut and announces each change as a
 * point in time on "time" (a QDateTime in UTC). The web observation combiner makes that
 * time the end of the current product and the start of the next.
 *
 * Sources of a change, all through sendCutter():
 *   - the daily schedule: changesPerDay changes at the points startTime + k * period of
 *     the UTC day (period = 86400 / changesPerDay s, integer division), each made delay
 *     seconds after the point and reporting the point itself;
 *   - the start-up: the transition to Running after a reset, when changeAtStartup is set;
 *   - any object on the optional input "trigger";
 *   - the slot changeRoll(), while Running.
 * A forced change (start-up, trigger, slot) reports the moment of the call minus delay.
 *
 * One change per UTC second at most. The schedule is evaluated once per second by a 1 s
 * timer that runs only while the operation is Running; an evaluation finds a change due
 * when a scheduled point lies after the previously evaluated second and not after now,
 * so after a stalled timer or a pause one change reports the first point missed. A
 * forced change is suppressed only when a change was already sent in the same UTC
 * second: a trigger that comes later in a second in which the timer merely evaluated is
 * not lost. The first unforced evaluation after a reset only records its second; it
 * never cuts on its own (with changeAtStartup off, the first cut comes from the
 * schedule or a trigger).
 *
 * Time: every reading comes from Jiv::currentDateTimeUtc(), so tests drive the operation
 * with a test clock and deliver timer events themselves.
 *
 * Life cycle: check(true) (a start from Stopped) forgets the last evaluated second, so
 * the next transition to Running may cut at start-up; a resume after a pause does not.
 *
 * Thread safety: process() runs in the processing thread; timerEvent() and changeRoll()
 * (the engine invokes it queued) in the thread that owns the object, and both take the
 * process lock for writing, so they never overlap a pass. The timer is started and
 * killed in the owner thread also when a state change is announced in another one.
 */
#ifndef TARNROLLCHANGER_H
#define TARNROLLCHANGER_H

#include "platform/core/jivmailbox.h"
#include "platform/keel/jivdefaultoperation.h"

#include <QDateTime>
#include <QTime>
#include <atomic>

class TarnRollChanger : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(int changesPerDay READ changesPerDay WRITE setChangesPerDay)
    Q_PROPERTY(QTime startTime READ startTime WRITE setStartTime)
    Q_PROPERTY(int delay READ delay WRITE setDelay)
    Q_PROPERTY(bool changeAtStartup READ changeAtStartup WRITE setChangeAtStartup)

public:
    // The most changes a day can hold at one per ten seconds.
    static constexpr int maxChangesPerDay = 8640;
    static constexpr int secondsPerDay = 86400;

    TarnRollChanger();
    ~TarnRollChanger() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void aboutToChangeState(JivOperation::State state) override;
    void process() override;

    int changesPerDay() const { return _changesPerDay; }
    void setChangesPerDay(int changes);
    // Seconds between two scheduled changes; 0 without a schedule.
    int period() const { return _period; }
    QTime startTime() const;
    void setStartTime(const QTime& time);
    int delay() const { return _delay; }
    void setDelay(int seconds);
    bool changeAtStartup() const { return _changeAtStartup; }
    void setChangeAtStartup(bool change);

    // The evaluation behind every change (see above); force is true for the start-up,
    // the trigger and changeRoll().
    void sendCutter(bool force);

public slots:
    void changeRoll();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void startScheduleTimer();
    void stopScheduleTimer();
    void applyScheduleTimer();

    int _changesPerDay = 0;
    int _period = 0;
    int _startSeconds = 0;
    int _delay = 0;
    bool _changeAtStartup = true;

    // UTC second of the day of the previous evaluation; -1 since the last reset.
    int _lastSecond = -1;
    // UTC seconds since the epoch of the last change sent; -1 for none.
    qint64 _lastSentSecond = -1;
    // Whether the schedule's timer should run: set where the state change is announced,
    // followed in the owner thread.
    std::atomic<bool> _timerWanted{false};
    // Touched only in the owner thread.
    int _timerId = -1;
    JivMailbox _mailbox{this};   // timer requests from the processing thread
};

#endif // TARNROLLCHANGER_H
