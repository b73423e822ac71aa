/*
 * TarnWebObservationCombiner: marks off products on the continuous web.
 *
 * Inputs, each independent (negative groups, every object a pass of its own):
 *   "length"       (-1) observations of the length family (side edges above all): how far
 *                  the material has moved;
 *   "cutter"       (-2) a cut: a valid QDateTime is the cut time, any other object (an
 *                  invalid date-time too) cuts now;
 *   "observation"  (-3) classified observations; only the length family is kept.
 * Outputs:
 *   "product id"   the id of every product that starts (Tarn::ProductId, an int64 variant:
 *                  the cut time in milliseconds since the epoch);
 *   "observation"  per product, framed by startMany()/endMany(): a start edge (edge type 1,
 *                  row 0), the released items, an end edge (edge type 2, row = the
 *                  product's length in rows, with the product's y resolution).
 *
 * Release. Every length observation and every observation waits in a first-in-first-out
 * buffer until the material has moved cutterOffset millimetres past it: a length
 * observation at row y makes every item with a row not after y - R due, R being
 * cutterOffset / resolution rounded (0 for a resolution that is not positive and
 * finite). Each buffer is released from its front and stops at the first item not yet
 * due. A released item gets the open product's id and its row counted from the
 * product's start (0 when it lies before it), on the operation's own copy; items released
 * while no product is open are discarded, and with defectsBlocked a classified item is
 * dropped at release. Rows are 32-bit counters that may wrap: they are compared by their
 * signed difference.
 *
 * Products. A cut releases what is due into the open product, ends it, starts the next
 * one, whose start row is the last released length row until the next length
 * observation sets it. Before the first cut after a reset no product is open.
 *
 * Life cycle: check(true) closes the product without emitting anything; a stop releases
 * what is due, ends the open product at the stop time and empties both buffers (items
 * not yet due are lost).
 *
 * Thread safety: no lock of its own; the framework delivers process(), check() and
 * operationStopped() one at a time. Properties are set while the graph is stopped, except
 * defectsBlocked, which the engine may switch at any time (an atomic flag).
 */
#ifndef TARNWEBOBSERVATIONCOMBINER_H
#define TARNWEBOBSERVATIONCOMBINER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"

#include <QList>
#include <QVariantList>
#include <atomic>

class TarnEndEdgeObservation;

class TarnWebObservationCombiner : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(QVariantList sourceOffsets READ sourceOffsets WRITE setSourceOffsets)
    Q_PROPERTY(double cutterOffset READ cutterOffset WRITE setCutterOffset)
    Q_PROPERTY(bool defectsBlocked READ defectsBlocked WRITE setDefectsBlocked)

public:
    TarnWebObservationCombiner();
    ~TarnWebObservationCombiner() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void operationStopped() override;
    void process() override;

    QVariantList sourceOffsets() const;
    void setSourceOffsets(const QVariantList& offsets);
    double cutterOffset() const { return _cutterOffset; }
    void setCutterOffset(double millimetres);
    bool defectsBlocked() const { return _defectsBlocked.load(std::memory_order_relaxed); }
    void setDefectsBlocked(bool blocked) { _defectsBlocked.store(blocked, std::memory_order_relaxed); }

    // The cutter distance in rows at a y resolution (millimetres per row).
    static int cutterRows(double cutterOffset, double resolution);

private:
    void processLength();
    void processCut();
    void processObservation();
    void releaseDue(bool emitItems);
    void releaseBuffer(QList<JivVariant>& buffer, bool lengthBuffer, bool emitItems);
    void startProduct(TarnEndEdgeObservation& edge);
    void endProduct(TarnEndEdgeObservation& edge);

    QList<double> _sourceOffsets{0.0};
    double _cutterOffset = 0.0;
    std::atomic<bool> _defectsBlocked{false};

    Tarn::ProductId _productId = Tarn::invalidProductId;
    quint32 _productStartRow = 0;
    quint32 _releaseRow = 0;
    quint32 _lastReleasedLengthRow = 0;
    double _resolution = 1.0;
    bool _firstLength = true;
    QList<JivVariant> _lengthBuffer;
    QList<JivVariant> _observationBuffer;
};

#endif // TARNWEBOBSERVATIONCOMBINER_H
