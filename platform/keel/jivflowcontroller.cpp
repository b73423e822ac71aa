/*
 * Queues what arrives at an operation's inputs and decides, under one mutex, what its threads do
 * next. push() numbers and stores each accepted item, nextAction() goes by the operation's state
 * and asks select() for a pass or sync event, and run() carries that out with the mutex released.
 * In threaded mode workerLoop() repeats this; in direct mode pumpLocked() does so on the calling
 * thread. prepareStart() has to precede startWorkers(), and workers leave only once
 * stopAccepting() has set the exit flag, so a join() before that would wait.
 */
#include "platform/keel/jivflowcontroller.h"

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivflowbatch.h"
#include "platform/keel/jivflowqueue.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"

#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

JivFlowController::SyncListener::~SyncListener() = default;

namespace {

// Read once per start by prepareStart(), so a change does not reach an operation that is already
// running.
std::atomic<int> s_defaultCapacity{256};

// The pass (or event) that runs on this thread, innermost first. Direct-mode graphs
// nest them: a pass that emits runs the receiver's pass inside its own.
struct Context
{
    const JivFlowController* flow;
    int group;
    const JivVariant* objects; // indexed by input index
    int count;
    Context* previous;
    quint64 ordinal = 0;       // the pass's place in the order passes were taken
    bool sequenced = false;    // ordered passes on several threads
    bool admittedNext = false; // the next pass may enter
};
thread_local Context* t_context = nullptr;
// Nanoseconds this thread spent waiting for room in a full queue (back pressure), so
// that a pass's busy time leaves out the time it only waited for its receivers.
thread_local qint64 t_blocked = 0;

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

class JivFlowController::Private
{
public:
    // One input and its queue, at the same index as the input has in the operation. The group and
    // the connected flag are copies that refresh() takes; between a topology change and the next
    // refresh() they may be out of date.
    struct Slot
    {
        JivInputSocket* socket = nullptr;
        JivFlowQueue queue;
        int group = 0;
        bool connected = false;
    };

    struct Group
    {
        int id = 0;
        int depth = 0; // open frames delivered on this group
        QVarLengthArray<int, 4> inputs; // connected inputs, by index
    };

    // Where group 0 stands in a gated operation. Idle: no frame has been paid for. Credited: a
    // group-0 pass was taken, or a delay marker stood in for it, and one frame of a higher group
    // may open. InFrame: that frame is open, until its outermost end returns the state to Idle.
    enum class Leader { Idle, Credited, InFrame };

    // What select() decided, carried from under the mutex into run(), which works without it.
    struct Unit
    {
        quint64 ordinal = 0; // passes only
        bool event = false;
        int group = 0;
        SyncType type = StartInput;
        bool forward = false;
        JivInputSocket* input = nullptr;
        QVarLengthArray<int, 4> used; // inputs whose objects the pass holds
    };

    // The objects of one thread's current pass, indexed by input. Concurrent passes have a Worker
    // each, so they can read their objects without a lock.
    struct Worker
    {
        std::vector<JivVariant> objects;
    };

    // Whoever receives an action must carry it out: count a Run in inFlight before releasing the
    // mutex, and clear transitioning after a Pause or Finish.
    enum class Action { Run, Pause, Finish, Sleep, Exit };

    explicit Private(JivFlowController* q, JivDefaultOperation* op) : q(q), op(op) {}

    JivFlowController* q;
    JivDefaultOperation* op;

    mutable std::mutex mutex;
    std::condition_variable workCondition;
    std::condition_variable spaceCondition;

    std::vector<Slot> entries;
    std::vector<Group> groups; // non-negative groups with connected inputs, by id
    std::vector<int> independents; // connected inputs of negative groups
    bool topologyDirty = true;
    // True when group 0 and at least one higher group have connected inputs; only then do the
    // leader rules apply.
    bool gated = false;
    Leader leader = Leader::Idle;
    int frameGroup = -1;
    // The open or coming frame was allowed by a delay marker, and its group-0 pass is still owed.
    bool delayedPass = false;

    quint64 seq = 0;
    int inFlight = 0;
    // Ordered passes (JivDefaultOperation::setOrderedPasses) on several threads: passes
    // are numbered as they are taken; the pass numbered admitted may enter, and every
    // pass below ended has ended (those that ended before an earlier one wait in
    // endedEarly). The order has a mutex of its own, so that passes handing on their
    // turn never queue behind producers and workers on the controller's mutex, and a
    // condition per ordinal (modulo orderConditionCount): admitted and ended step one by
    // one, and each step wakes only the pass whose turn it is, not every waiting one.
    // Ordinals that share a condition only wake each other spuriously.
    static constexpr std::size_t orderConditionCount = 32;
    bool sequenced = false;
    quint64 passesTaken = 0;
    std::mutex orderMutex;
    quint64 admitted = 0;
    quint64 ended = 0;
    std::vector<quint64> endedEarly;
    std::condition_variable orderConditions[orderConditionCount];
    bool eventInFlight = false; // R3: nothing starts beside a sync event
    bool stopArmed = false;     // every operation of the stopping graph is marked
    // One thread is carrying out a pause or stop with the mutex released; the others must not
    // begin the same transition.
    bool transitioning = false;
    bool accepting = false;
    bool exit = false;
    bool direct = false;
    bool pumping = false;
    // Set by a pump request that found the pump already running, so that the running one looks at
    // the queues again.
    bool repump = false;
    int threads = 1;
    std::size_t capacity = 256;
    int sleepers = 0;
    int waitingProducers = 0;
    std::vector<std::thread> workers;
    std::vector<JivOperation*> upstream;
    Worker directWorker;
    std::atomic<qint64> busy{0}; // nanoseconds in process() and syncEvent()

    // ---- Topology ----
    void syncSlots()
    {
        // Rebuilds the slots in the operation's input order and moves the queues along, so waiting
        // items survive. With B removed from A, B, C, input 1 is now C: the look at old place 1
        // finds B, and the search then finds C at place 2. A removed input's queue goes away with
        // the old vector.
        std::vector<Slot> updated;
        int count = op->inputCount();
        updated.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            JivInputSocket* socket = op->inputAt(i);
            updated[std::size_t(i)].socket = socket;
            // Inputs mostly keep their places (one is added or removed at a time): look
            // there first, so that building n inputs costs n^2, not n^3.
            if (std::size_t(i) < entries.size() && entries[std::size_t(i)].socket == socket) {
                updated[std::size_t(i)].queue = std::move(entries[std::size_t(i)].queue);
                continue;
            }
            for (Slot& old : entries)
                if (old.socket == socket) {
                    updated[std::size_t(i)].queue = std::move(old.queue);
                    break;
                }
        }
        entries.swap(updated);
        topologyDirty = true;
    }

    void refresh()
    {
        if (!topologyDirty)
            return;
        topologyDirty = false;
        // The open-frame depth is carried over by group id. Without it, a connection made in the
        // middle of a frame would reset the depth to 0 and the frame's end would no longer match
        // its start.
        std::vector<Group> previous;
        previous.swap(groups);
        independents.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Slot& s = entries[i];
            s.connected = s.socket && s.socket->isConnected();
            s.group = s.socket ? s.socket->groupId() : 0;
            if (!s.connected)
                continue;
            // Inputs of negative groups stand alone: they wait for no other input, have no frame
            // depth, and their events are not forwarded.
            if (s.group < 0) {
                independents.push_back(int(i));
                continue;
            }
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == s.group; });
            if (it == groups.end()) {
                Group g;
                g.id = s.group;
                for (const Group& p : previous)
                    if (p.id == g.id)
                        g.depth = p.depth;
                groups.push_back(g);
                it = groups.end() - 1;
            }
            it->inputs.append(int(i));
        }
        // The sort lets the ends of the list answer the question: ids 0 and 2 are gated, 1 and 2
        // are not, and neither is 0 alone. select() also relies on group 0 coming first.
        std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.id < b.id; });
        gated = !groups.empty() && groups.front().id == 0 && groups.back().id > 0;
    }

    // ---- Selection ----
    static SyncType typeOf(const JivFlowItem& item) { return item.kind == JivFlowItem::StartInput ? StartInput : EndInput; }

    // Producers for different inputs share one condition, so all are woken; a single wake-up could
    // go to one whose own queue is still full.
    void popped()
    {
        if (waitingProducers > 0)
            spaceCondition.notify_all();
    }

    // Takes the delay markers at the head of a queue. A DelayStart that R5 cannot honour
    // yet stays and blocks its input (false).
    bool settleMarkers(Slot& s, int groupId, bool relaxed)
    {
        while (!s.queue.isEmpty() && s.queue.front().isMarker()) {
            // Only a DelayStart on group 0 of a gated operation touches the leader state. Other
            // markers are just removed, and so is this one when a relaxed selection meets it while
            // the leader is not Idle.
            if (s.queue.front().kind == JivFlowItem::DelayStart && gated && groupId == 0) {
                if (leader != Leader::Idle && !relaxed)
                    return false;
                if (leader == Leader::Idle) {
                    // Gives the credit without a pass, so the next frame can open; allowed() then
                    // lets the missing pass in during that frame and holds the frame's end until
                    // it has come.
                    leader = Leader::Credited;
                    delayedPass = true;
                }
            }
            s.queue.pop();
            popped();
        }
        return true;
    }

    struct Candidate
    {
        enum Kind { None, Pass, Event } kind = None;
        int groupIndex = -1; // -1: an independent input
        int input = -1;
        quint64 seq = std::numeric_limits<quint64>::max();
        SyncType type = StartInput;
    };

    // Order between group 0 and the higher groups. Take object X on group 0 and start, a, end on
    // group 1: the start waits until X's pass gives the credit, then opens the frame; a is
    // processed; the end returns the leader to Idle. A second group-0 object waits until then, and
    // a second frame waits for that object's pass.
    bool allowed(const Candidate& c, const Group& g) const
    {
        if (!gated)
            return true;
        if (c.kind == Candidate::Pass)
            return g.id != 0 || leader == Leader::Idle || (leader == Leader::InFrame && delayedPass);
        if (g.id == 0)
            return true;
        // Only the outermost start needs the credit; nested starts, at depth 1 or more, fall
        // through to true.
        if (c.type == StartInput && g.depth == 0)
            return leader == Leader::Credited;
        // The end that would close the leading frame waits while its delayed group-0 pass is still
        // owed.
        if (c.type == EndInput && g.depth == 1 && g.id == frameGroup)
            return !delayedPass;
        return true;
    }

    // Picks the ready candidate with the smallest sequence number and takes it from the queues;
    // needs the mutex. Relaxed selection serves the end of a stop, when nothing more will arrive:
    // it drops the leader rules and lets an event run although other inputs of its group are
    // empty. Even a false result may have removed delay markers.
    bool select(Unit& unit, Worker& worker, bool relaxed)
    {
        if (eventInFlight)
            return false;
        refresh();
        Candidate best;
        auto consider = [&](const Candidate& c) {
            if (best.kind == Candidate::None || c.seq < best.seq)
                best = c;
        };

        for (int i : independents) {
            Slot& s = entries[std::size_t(i)];
            settleMarkers(s, s.group, relaxed);
            if (s.queue.isEmpty())
                continue;
            const JivFlowItem& head = s.queue.front();
            Candidate c;
            c.kind = head.isEvent() ? Candidate::Event : Candidate::Pass;
            c.input = i;
            c.seq = head.seq;
            c.type = typeOf(head);
            consider(c);
        }

        for (std::size_t gi = 0; gi < groups.size(); ++gi) {
            Group& g = groups[gi];
            int events = 0;
            int empty = 0;
            bool blocked = false;
            // A pass counts as old as the newest of its objects, the one that completed it. With
            // heads 3 and 7 it ranks as 7, so a candidate numbered 5 goes before it.
            quint64 lastObject = 0;
            Candidate event;
            event.kind = Candidate::Event;
            event.groupIndex = int(gi);
            for (int i : g.inputs) {
                Slot& s = entries[std::size_t(i)];
                if (!settleMarkers(s, g.id, relaxed)) {
                    blocked = true;
                    break;
                }
                if (s.queue.isEmpty()) {
                    ++empty;
                    continue;
                }
                const JivFlowItem& head = s.queue.front();
                if (head.isEvent()) {
                    ++events;
                    if (head.seq < event.seq) {
                        event.seq = head.seq;
                        event.type = typeOf(head);
                        event.input = i;
                    }
                } else {
                    lastObject = std::max(lastObject, head.seq);
                }
            }
            if (blocked)
                continue;
            Candidate c;
            // An event needs no empty input in its group, but the other heads may be objects; the
            // earliest event decides the type. A pass needs an object at the head of every
            // connected input, relaxed or not, so incomplete sets stay behind and are counted as
            // dropped at the stop.
            if (events > 0 && (empty == 0 || relaxed)) {
                c = event;
            } else if (events == 0 && empty == 0) {
                c.kind = Candidate::Pass;
                c.groupIndex = int(gi);
                c.seq = lastObject;
            } else {
                continue;
            }
            if (!relaxed && !allowed(c, g))
                continue;
            // This replaces even an older candidate from an independent input: a group-0 pass
            // numbered 9 goes before an independent one numbered 2.
            if (gated && c.kind == Candidate::Pass && g.id == 0 && leader == Leader::Idle) {
                // A ready group-0 pass goes first: the frame that follows belongs to it.
                best = c;
                break;
            }
            consider(c);
        }

        if (best.kind == Candidate::None)
            return false;
        // No other candidate is taken in its place, otherwise a steady flow of passes could hold
        // the event back for good. The worker that ends the last pass selects again.
        if (best.kind == Candidate::Event && inFlight > 0)
            return false; // R3: events wait for every running pass
        take(best, unit, worker);
        return true;
    }

    // Removes the chosen items from the queues and moves the leader state on. It must run under
    // the same hold of the mutex as the choice, because the candidate only names queue heads.
    void take(const Candidate& c, Unit& unit, Worker& worker)
    {
        if (worker.objects.size() < entries.size())
            worker.objects.resize(entries.size());
        unit.used.clear();
        // Events get no ordinal: the ordered passes step through the numbers one by one and would
        // wait forever at a gap.
        if (c.kind == Candidate::Pass)
            unit.ordinal = passesTaken++;
        if (c.groupIndex < 0) {
            Slot& s = entries[std::size_t(c.input)];
            unit.group = s.group;
            unit.input = s.socket;
            unit.forward = false;
            if (c.kind == Candidate::Pass) {
                unit.event = false;
                s.queue.pop(&worker.objects[std::size_t(c.input)]);
                unit.used.append(c.input);
            } else {
                unit.event = true;
                unit.type = c.type;
                eventInFlight = true;
                s.queue.pop();
            }
            popped();
            return;
        }

        Group& g = groups[std::size_t(c.groupIndex)];
        unit.group = g.id;
        if (c.kind == Candidate::Pass) {
            unit.event = false;
            unit.input = nullptr;
            for (int i : g.inputs) {
                entries[std::size_t(i)].queue.pop(&worker.objects[std::size_t(i)]);
                unit.used.append(i);
            }
            // From Idle the pass earns the credit for one frame; inside a frame that a marker let
            // in, it settles the owed pass, and the frame may end.
            if (gated && g.id == 0) {
                if (leader == Leader::Idle)
                    leader = Leader::Credited;
                else if (leader == Leader::InFrame && delayedPass)
                    delayedPass = false;
            }
            popped();
            return;
        }

        unit.event = true;
        unit.type = c.type;
        unit.forward = true;
        eventInFlight = true;
        unit.input = entries[std::size_t(c.input)].socket;
        // One event that reached several inputs of the group runs once: with starts at the heads
        // of inputs 0 and 1, both are removed for a single syncEvent(). A head of another kind
        // stays where it is.
        JivFlowItem::Kind kind = c.type == StartInput ? JivFlowItem::StartInput : JivFlowItem::EndInput;
        for (int i : g.inputs) {
            Slot& s = entries[std::size_t(i)];
            if (!s.queue.isEmpty() && s.queue.front().kind == kind)
                s.queue.pop();
        }
        if (c.type == StartInput) {
            if (gated && g.id > 0 && g.depth == 0) {
                leader = Leader::InFrame;
                frameGroup = g.id;
            }
            ++g.depth;
        } else {
            // An end without a start must not take the depth below 0.
            if (g.depth > 0)
                --g.depth;
            // The outermost end closes the leading frame, so the next group-0 pass can run. An end
            // that comes with no leading frame open also resets the state and uses up a credit.
            if (gated && g.id > 0 && g.depth == 0 && (g.id == frameGroup || frameGroup < 0)) {
                leader = Leader::Idle;
                frameGroup = -1;
                delayedPass = false;
            }
        }
        popped();
    }

    // ---- Decisions ----
    bool upstreamStopped() const
    {
        // Only operations that are still stopping or interrupted can delay this one's stop; an
        // upstream that is paused, for instance, does not.
        for (JivOperation* u : upstream) {
            JivOperation::State s = u->state();
            if (s == JivOperation::Stopping || s == JivOperation::Interrupted)
                return false;
        }
        return true;
    }

    // Empties the queues and returns the number of objects lost. The frame state goes too, since
    // the ends that would have closed the open frames may have been among the items.
    int discardQueues()
    {
        int objects = 0;
        for (Slot& s : entries)
            objects += s.queue.clear();
        for (Group& g : groups)
            g.depth = 0;
        leader = Leader::Idle;
        frameGroup = -1;
        delayedPass = false;
        popped();
        return objects;
    }

    // Turns the operation's state into the next step; call it with the mutex held.
    Action nextAction(Unit& unit, Worker& worker)
    {
        if (exit)
            return Action::Exit;
        switch (op->state()) {
        case JivOperation::Running:
            return select(unit, worker, false) ? Action::Run : Action::Sleep;
        case JivOperation::Stopping:
            // A stop drains in stages: first what the normal rules allow, then, once the whole
            // graph is marked and the upstream has stopped, what the relaxed rules allow. Relaxing
            // earlier would run events on incomplete groups although their missing items were
            // still on the way.
            if (select(unit, worker, false))
                return Action::Run;
            if (!stopArmed || !upstreamStopped())
                return Action::Sleep;
            if (select(unit, worker, true))
                return Action::Run;
            if (inFlight > 0 || transitioning)
                return Action::Sleep;
            transitioning = true;
            return Action::Finish;
        case JivOperation::Pausing:
            // Nothing new is taken while pausing, but the queues keep their items.
            if (inFlight > 0 || transitioning)
                return Action::Sleep;
            transitioning = true;
            return Action::Pause;
        case JivOperation::Interrupted:
            // Repeated at each look, so items that arrive after the interruption are dropped as
            // well.
            discardQueues();
            if (inFlight > 0 || transitioning)
                return Action::Sleep;
            transitioning = true;
            return Action::Finish;
        default:
            return Action::Sleep;
        }
    }

    // ---- Ordered passes ----
    std::condition_variable& orderCondition(quint64 ordinal)
    {
        // Ordinals 3 and 35 share condition 3, which is why the waits test a predicate and the
        // wake-ups use notify_all().
        return orderConditions[ordinal % orderConditionCount];
    }

    // Waits until the pass may take the process lock: passes enter in the order they were
    // taken, so a setter waiting for the lock never stands between a pass and an earlier
    // one it waits for.
    void enterInOrder(const Context& context)
    {
        std::unique_lock<std::mutex> lock(orderMutex);
        orderCondition(context.ordinal).wait(lock, [&] { return admitted == context.ordinal; });
    }

    void admitAfter(Context& context)
    {
        // The context belongs to this thread, so the flag needs no lock. It makes a second call
        // harmless: admitted may have moved on by then, and writing it again would set it back.
        if (context.admittedNext)
            return;
        context.admittedNext = true;
        {
            std::lock_guard<std::mutex> lock(orderMutex);
            admitted = context.ordinal + 1;
        }
        orderCondition(context.ordinal + 1).notify_all();
    }

    // Called for a pass that threw as well, and admits the next pass if this one had not, so the
    // chain cannot stall. If passes 1 and 2 end before 0, they wait in endedEarly while ended
    // stays 0; when 0 ends, ended runs through 1 and 2 to 3, and the passes 1 to 3 are woken.
    void endInOrder(Context& context)
    {
        bool admitting = false;
        quint64 endedBefore;
        quint64 endedAfter;
        {
            std::lock_guard<std::mutex> lock(orderMutex);
            if (!context.admittedNext) {
                context.admittedNext = true;
                admitted = context.ordinal + 1;
                admitting = true;
            }
            endedBefore = ended;
            if (context.ordinal != ended) {
                endedEarly.push_back(context.ordinal);
            } else {
                ++ended;
                for (auto it = std::find(endedEarly.begin(), endedEarly.end(), ended); it != endedEarly.end();
                     it = std::find(endedEarly.begin(), endedEarly.end(), ended)) {
                    endedEarly.erase(it);
                    ++ended;
                }
            }
            endedAfter = ended;
        }
        // The pass of each ordinal that ended reached may emit now; the next one may enter.
        // Waking after the lock is let go spares the woken pass a wait for it.
        for (quint64 ordinal = endedBefore + 1; ordinal <= endedAfter; ++ordinal)
            orderCondition(ordinal).notify_all();
        if (admitting)
            orderCondition(context.ordinal + 1).notify_all();
    }

    void waitForEarlier(const Context& context)
    {
        // The wait happens inside process(), so it is added to the blocked time that run() takes
        // off the busy time.
        const auto waited = std::chrono::steady_clock::now();
        {
            std::unique_lock<std::mutex> lock(orderMutex);
            orderCondition(context.ordinal).wait(lock, [&] { return ended >= context.ordinal; });
        }
        t_blocked += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - waited).count();
    }

    // ---- Running a unit (no lock held) ----
    void forward(SyncType type, int group)
    {
        JivFlowItem::Kind kind = type == StartInput ? JivFlowItem::StartInput : JivFlowItem::EndInput;
        for (int i = 0; i < op->outputCount(); ++i) {
            JivOutputSocket* output = op->outputAt(i);
            if (output && output->groupId() == group)
                output->sendNow(JivVariant(), kind);
        }
    }

    // Carries out one unit without the controller's mutex, so process() may emit, even back into
    // this operation. The caller has counted the unit in inFlight, which keeps pauses, stops and
    // events away until it returns.
    void run(Unit& unit, Worker& worker)
    {
        // An event has no objects: a null array with count 0 makes currentObject() return a null
        // variant during syncEvent().
        Context context{q, unit.group, unit.event ? nullptr : worker.objects.data(),
                        unit.event ? 0 : int(worker.objects.size()), t_context};
        context.ordinal = unit.ordinal;
        context.sequenced = sequenced && !unit.event;
        t_context = &context;
        QString error;
        bool failed = false;
        // The start goes out before syncEvent() and the end after it, so whatever the operation
        // emits from its handler lies inside the frame for its receivers.
        if (unit.event && unit.forward && unit.type == StartInput)
            forward(StartInput, unit.group);
        if (context.sequenced)
            enterInOrder(context);
        op->processLock().lockForRead();
        const auto started = std::chrono::steady_clock::now();
        const qint64 blockedBefore = t_blocked;
        // An exception must not leave the thread: it would end the program, and the process lock
        // and the order of passes would stay held.
        try {
            if (unit.event) {
                SyncEvent event(unit.type, unit.group, unit.input);
                op->syncEvent(&event);
            } else {
                op->process();
            }
        } catch (const JivException& e) {
            failed = true;
            error = e.message();
        } catch (const std::exception& e) {
            failed = true;
            error = describe(e);
        } catch (...) {
            failed = true;
            error = QStringLiteral("Unknown error.");
        }
        const qint64 elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
        // A pass that took 10 ms and spent 4 of them waiting for others counts as 6 ms busy.
        busy.fetch_add(elapsed - (t_blocked - blockedBefore), std::memory_order_relaxed);
        op->processLock().unlock();
        if (context.sequenced)
            endInOrder(context);
        if (unit.event && unit.forward && unit.type == EndInput)
            forward(EndInput, unit.group);
        t_context = context.previous;
        // The worker's array outlives the pass; without clearing, it would hold on to the objects
        // until the next pass overwrites them.
        for (int i : unit.used)
            worker.objects[std::size_t(i)].clear();
        // Reported last, when the process lock is free, the next pass is admitted and the context
        // is gone, so the reporting code does not run as part of the pass.
        if (failed)
            op->reportError(error);
    }

    // ---- Threads ----
    void afterUnit(const Unit& unit)
    {
        if (unit.event)
            eventInFlight = false;
        --inFlight;
        // No wake-up here: the worker that finished selects again itself, and hands
        // further work on when it takes some (workerLoop).
    }

    // Counts items that cannot run yet too, so a worker woken because of it may find nothing to do
    // and go back to sleep.
    bool anythingQueued() const
    {
        for (const Slot& s : entries)
            if (!s.queue.isEmpty())
                return true;
        return false;
    }

    // Holds the mutex except while it runs a unit, carries out a transition or sleeps, so choosing
    // a unit and counting it in inFlight are one step for the other workers.
    void workerLoop()
    {
        Worker worker;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            Unit unit;
            Action action = nextAction(unit, worker);
            switch (action) {
            case Action::Exit:
                return;
            case Action::Run:
                ++inFlight;
                // Wake-ups cascade: one sleeper is woken per unit taken while more is
                // queued, so a burst reaches as many workers as it can use, one at a time.
                if (sleepers > 0 && anythingQueued())
                    workCondition.notify_one();
                lock.unlock();
                run(unit, worker);
                lock.lock();
                afterUnit(unit);
                continue;
            case Action::Pause:
                lock.unlock();
                op->finishPause();
                lock.lock();
                transitioning = false;
                continue;
            case Action::Finish:
                // finishStop() calls stopAccepting(), which locks this same mutex. It also sets
                // the exit flag, so the next round ends the thread.
                lock.unlock();
                op->finishStop();
                lock.lock();
                transitioning = false;
                continue;
            case Action::Sleep:
                break;
            }
            ++sleepers;
            // No predicate is needed: after any wake-up, a spurious one included, nextAction()
            // judges the situation afresh.
            workCondition.wait(lock);
            --sleepers;
        }
    }

    void pumpLocked(std::unique_lock<std::mutex>& lock)
    {
        // Reached when a receiver's emission comes back to this operation, or when a second thread
        // emits into it. Returning keeps process() from being entered twice and directWorker from
        // being shared; the outer loop picks up the new item.
        if (pumping) {
            repump = true;
            return;
        }
        pumping = true;
        for (;;) {
            Unit unit;
            Action action = nextAction(unit, directWorker);
            if (action == Action::Run) {
                ++inFlight;
                lock.unlock();
                run(unit, directWorker);
                lock.lock();
                if (unit.event)
                    eventInFlight = false;
                --inFlight;
                continue;
            }
            if (action == Action::Pause) {
                lock.unlock();
                op->finishPause();
                lock.lock();
                transitioning = false;
                continue;
            }
            if (action == Action::Finish) {
                lock.unlock();
                op->finishStop();
                lock.lock();
                transitioning = false;
                continue;
            }
            if (repump) {
                repump = false;
                continue;
            }
            break;
        }
        pumping = false;
    }

    // Producers wait only in states in which the queue will be emptied. While pausing or paused
    // nobody takes items, so a push beyond the capacity is stored at once instead of blocking the
    // emitting thread.
    bool backPressure() const
    {
        JivOperation::State s = op->state();
        return s == JivOperation::Running || s == JivOperation::Starting || s == JivOperation::Stopping;
    }
};

JivFlowController::JivFlowController(JivDefaultOperation* operation) : d(new Private(this, operation)) {}

JivFlowController::~JivFlowController()
{
    // The workers use the private part, so they must be gone before it is deleted.
    join();
    delete d;
}

int JivFlowController::defaultQueueCapacity()
{
    return s_defaultCapacity.load();
}

void JivFlowController::setDefaultQueueCapacity(int capacity)
{
    // With a capacity of 0 even an empty queue would count as full, and producers would wait
    // forever.
    s_defaultCapacity.store(std::max(capacity, 1));
}

void JivFlowController::push(JivInputSocket* input, const JivVariant& value, JivFlowItem::Kind kind, JivFlowBatch& batch)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    // Looks the slot up again after each wait: waiting releases the mutex, and inputsChanged() may
    // meanwhile have replaced the vector that the old pointer led into.
    auto slotOf = [&]() -> Private::Slot* {
        int index = input->index();
        if (index < 0 || std::size_t(index) >= d->entries.size() || d->entries[std::size_t(index)].socket != input)
            return nullptr;
        return &d->entries[std::size_t(index)];
    };
    if (!d->accepting)
        return;
    Private::Slot* slot = slotOf();
    if (!slot)
        return;
    // Direct mode has no capacity limit, since waiting could block the very thread that has to
    // empty the queue. The pump is left to the batch, which runs it after the fan-out.
    if (d->direct) {
        slot->queue.push(value, kind, ++d->seq);
        lock.unlock();
        batch.addPump(this);
        return;
    }
    while (slot->queue.size() >= d->capacity && d->backPressure()) {
        ++d->waitingProducers;
        const auto waited = std::chrono::steady_clock::now();
        d->spaceCondition.wait(lock);
        t_blocked += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - waited).count();
        --d->waitingProducers;
        if (!d->accepting)
            return;
        slot = slotOf();
        if (!slot)
            return;
    }
    slot->queue.push(value, kind, ++d->seq);
    // One wake-up is enough for one item; a worker that finds more queued wakes the next.
    if (d->sleepers > 0)
        d->workCondition.notify_one();
}

void JivFlowController::topologyChanged()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // The groups are rebuilt at the next selection. The sleepers are woken because a disconnected
    // input may have been the one a pass was waiting for.
    d->topologyDirty = true;
    d->workCondition.notify_all();
}

void JivFlowController::inputsChanged()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Done at once rather than lazily, because push() drops an item whose input does not match its
    // slot.
    d->syncSlots();
    d->workCondition.notify_all();
}

void JivFlowController::prepareStart(bool direct, int threads)
{
    // Comes before the lock, since workers of the previous run need the mutex to leave their loop.
    join();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->syncSlots();
    for (Private::Slot& s : d->entries)
        s.queue.clear();
    d->groups.clear();
    d->independents.clear();
    d->topologyDirty = true;
    d->leader = Private::Leader::Idle;
    d->frameGroup = -1;
    d->delayedPass = false;
    d->seq = 0;
    d->inFlight = 0;
    d->sequenced = !direct && threads > 1 && d->op->hasOrderedPasses();
    d->passesTaken = 0;
    d->admitted = 0;
    d->ended = 0;
    d->endedEarly.clear();
    d->eventInFlight = false;
    d->stopArmed = false;
    d->transitioning = false;
    // Items are accepted from here on, before any worker exists, so what other operations send in
    // the meantime waits in the queues.
    d->accepting = true;
    d->exit = false;
    d->direct = direct;
    d->pumping = false;
    d->repump = false;
    d->threads = std::max(threads, 1);
    d->capacity = std::size_t(defaultQueueCapacity());
    d->upstream.clear();
}

void JivFlowController::startWorkers()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A further call while the workers exist adds none.
    if (d->direct || !d->workers.empty())
        return;
    for (int i = 0; i < d->threads; ++i)
        d->workers.emplace_back([this] { d->workerLoop(); });
}

void JivFlowController::wake()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    // Used after state changes, which both groups of waiters test: workers choose their action by
    // the state, and producers stop waiting when back pressure no longer applies. In direct mode
    // the calling thread itself carries out a pending pause or stop.
    d->workCondition.notify_all();
    d->spaceCondition.notify_all();
    if (d->direct)
        d->pumpLocked(lock);
}

void JivFlowController::armStop()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    // Only sets the flag; the caller has to follow with wake() for a sleeping worker to notice.
    d->stopArmed = true;
}

void JivFlowController::pump()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->direct)
        d->pumpLocked(lock);
}

void JivFlowController::setUpstream(std::vector<JivOperation*> upstream)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->upstream = std::move(upstream);
}

int JivFlowController::stopAccepting()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Closing the entrance and emptying the queues under one lock means that no item slips in
    // between. Producers woken below see the closed flag and give up their item.
    d->accepting = false;
    d->exit = true;
    int dropped = d->discardQueues();
    d->workCondition.notify_all();
    d->spaceCondition.notify_all();
    return dropped;
}

void JivFlowController::join()
{
    // The handles are taken out under the mutex but joined without it, because a worker needs the
    // mutex to reach its exit. A second call finds an empty list.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        workers.swap(d->workers);
    }
    for (std::thread& worker : workers) {
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach(); // a worker that restarts its own operation cannot wait for itself
        else if (worker.joinable())
            worker.join();
    }
}

bool JivFlowController::isDirect() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->direct;
}

int JivFlowController::queuedObjects() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int objects = 0;
    for (const Private::Slot& s : d->entries)
        objects += int(s.queue.size());
    return objects;
}

qint64 JivFlowController::busyNanoseconds() const
{
    return d->busy.load(std::memory_order_relaxed);
}

int JivFlowController::activeInputGroup() const
{
    // Searches outwards, so an operation still finds its own pass while a direct receiver's pass
    // runs inside it. Outside a pass the answer is 0, which is also a valid group id.
    for (Context* c = t_context; c; c = c->previous)
        if (c->flow == this)
            return c->group;
    return 0;
}

void JivFlowController::admitNextPass()
{
    for (Context* c = t_context; c; c = c->previous)
        if (c->flow == this) {
            // False for sync events and for operations without ordered passes on several threads;
            // the call then does nothing.
            if (c->sequenced)
                d->admitAfter(*c);
            return;
        }
}

void JivFlowController::waitForEarlierPasses()
{
    for (Context* c = t_context; c; c = c->previous)
        if (c->flow == this) {
            if (c->sequenced)
                d->waitForEarlier(*c);
            return;
        }
}

JivVariant JivFlowController::currentObject(const JivInputSocket* input)
{
    Context* c = t_context;
    // Looks at the innermost pass only: inside a direct receiver's pass, the inputs of the
    // operation that emitted read as null.
    if (!c || !input || c->flow != input->flowController())
        return JivVariant();
    int index = input->index();
    if (index < 0 || index >= c->count)
        return JivVariant();
    return c->objects[index];
}

void JivFlowBatch::run()
{
    // The taps run before the receivers, so a probe sees the object before direct-mode processing
    // of it begins.
    for (auto& tap : _taps)
        tap.first->tapped(tap.second);
    _taps.clear();
    for (JivFlowController* controller : _pumps)
        controller->pump();
    _pumps.clear();
}
