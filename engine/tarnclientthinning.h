/*
 * TarnClientThinning: decides which of the engine's results reach its clients, so that
 * a client behind a network link is never flooded.
 *
 * Concept: three rules, each with its own stopwatch (JivTimer, on the layer clock):
 *   - frame images (passImage): at most one per image interval; only a defect image
 *     observation counts as an image, anything else is ignored and does not restart the
 *     interval;
 *   - defect images (thin): the bytes of every defect passed on are counted
 *     (bytesReserved()) in a window; once the window has lasted a whole second and its
 *     average rate (bytes / whole seconds) exceeds the bandwidth, defects go out as
 *     copies without their picture (everything else of the defect stays). The window
 *     restarts after the first defect that arrives when more than five whole seconds
 *     have passed. Defects are never dropped;
 *   - side edges (thin): at most one per second; the others are dropped.
 * Every other value passes unchanged. Before any rule, the product id of every
 * observation becomes the last product id (lastProductId()), dropped side edges
 * included.
 *
 * Life cycle: the stopwatches start when the object is made and keep running while the
 * engine is stopped, so the first image after a long stop passes at once and the first
 * defect image is judged against the old window.
 *
 * Thread safety: all state is guarded by one mutex. thin() runs in the processing
 * thread that delivers the indexer's output and, in sheet mode, in the engine's thread;
 * passImage() in the engine's thread; lastProductId() in any thread.
 */
#ifndef TARNCLIENTTHINNING_H
#define TARNCLIENTTHINNING_H

#include "platform/core/jivtimer.h"
#include "platform/core/jivvariant.h"
#include "core/tarn.h"
#include "engine/tarnqualonglobal.h"

#include <QMutex>
#include <optional>
#include <mutex>

class TARNQUALON_EXPORT TarnClientThinning
{
public:
    // Minimum time between two side edges sent to clients.
    static constexpr int sideEdgeInterval = 1000;

    TarnClientThinning();

    // True when the frame image is to be sent now (and the interval restarts).
    bool passImage(const JivVariant& image, int intervalMilliseconds);
    // What is sent to clients for this result: the value itself, a defect without its
    // picture, or nothing.
    std::optional<JivVariant> thin(const JivVariant& value, quint32 bandwidth);

    Tarn::ProductId lastProductId() const;

private:
    JivVariant thinDefect(const JivVariant& value, quint32 bandwidth);

    mutable std::mutex _mutex;
    JivTimer _imageTimer;
    JivTimer _windowTimer;
    JivTimer _sideEdgeTimer;
    // 64 bits, so that a long window never wraps the count back to "below the limit".
    quint64 _bytesInWindow = 0;
    Tarn::ProductId _lastProductId = Tarn::invalidProductId;
};

#endif // TARNCLIENTTHINNING_H
