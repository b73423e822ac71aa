/*
 * TarnObservationIndexer: numbers the observations of each product, 0, 1, 2, ... in the
 * order they arrive, as their index (TarnObservation::index).
 *
 * Concept: the indexer stands at the end of the inspection graph, behind the operations
 * that give the observations their product id. Every observation kind counts (defects,
 * side and end edges, the product observation). A product id that differs from the one
 * of the previous observation starts the count again at 0, also when it returns to an
 * earlier id; Tarn::invalidProductId is numbered like any other id. Objects that are no
 * observation pass unchanged and leave the count alone. Only the emitted copy of an
 * observation changes (observations are implicitly shared).
 *
 * Sockets: input "observation", output "observation"; every received object leaves
 * once, in the order received. No properties.
 *
 * Life cycle: check(true) forgets the current product and restarts the count, so the
 * first observation after a start gets index 0 whatever its product id; check(false)
 * (a resume) keeps both.
 *
 * Thread safety: process() runs in the operation's processing thread, one object at a
 * time, in order; no lock is taken.
 */
#ifndef TARNOBSERVATIONINDEXER_H
#define TARNOBSERVATIONINDEXER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"

class TarnObservationIndexer : public JivDefaultOperation
{
    Q_OBJECT

public:
    explicit TarnObservationIndexer(QObject* parent = nullptr);
    ~TarnObservationIndexer() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

private:
    int _counter = -1;
    Tarn::ProductId _productId = Tarn::invalidProductId;
    // True until the first observation after construction or check(true): that one
    // starts a new count whatever its product id.
    bool _restart = true;
};

#endif // TARNOBSERVATIONINDEXER_H
