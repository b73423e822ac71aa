/*
 * Numbers the observations of each product consecutively from 0 and passes every object on,
 * numbered or not. The count starts again when the product id differs from the previous
 * observation's, or at the first observation after a resetting check().
 */
#include "base/tarnobservationindexer.h"

#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/observation/tarnobservation.h"

TarnObservationIndexer::TarnObservationIndexer(QObject* parent)
    : JivDefaultOperation(parent)
{
    addSocket(new JivInputSocket(QStringLiteral("observation")));
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
}

TarnObservationIndexer::~TarnObservationIndexer() = default;

JIV_DEFINE_META_OBJECT(TarnObservationIndexer, "TarnObservationIndexer", 0)

void TarnObservationIndexer::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset) {
        _productId = Tarn::invalidProductId;
        // The id alone is not enough: a first observation that carries the invalid id would
        // compare equal and continue the old count.
        _restart = true;
    }
}

void TarnObservationIndexer::process()
{
    JivVariant object = inputAt(0)->firstObject();
    if (Tarn::isObservationType(object.type())) {
        // The variant holds its own handle (a copy of the sender's, sharing the record);
        // setIndex() detaches that handle's record, so no other receiver sees the index.
        auto* observation = const_cast<TarnObservation*>(TarnObservation::fromVariant(object));
        if (observation) {
            if (_restart || observation->productId() != _productId) {
                // Incremented before use, so the first index is 0. Products 7, 7, 8, 7 give 0, 1,
                // 0, 0, as only the latest id is remembered.
                _counter = -1;
                _productId = observation->productId();
                _restart = false;
            }
            ++_counter;
            observation->setIndex(_counter);
        }
    }
    emitObject(object, 0);
}
