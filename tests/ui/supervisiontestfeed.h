// What the supervision tests feed the client's live model with, through the harness
// engine's observation signal as an engine sends them: defects of a product (each with
// the index the model requires), and the end edge that finishes a product. feed() runs
// the model's add tick at once, so a test sees the model's signals synchronously.
#ifndef SUPERVISIONTESTFEED_H
#define SUPERVISIONTESTFEED_H

#include "gui/tarnobservationmodel.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "tests/support/tarngui/harnessengine.h"

#include <QDateTime>
#include <QList>

namespace SupervisionTestFeed {

// The id of the n-th product of a test: minutes apart, starting an hour ago.
inline Tarn::ProductId productNumber(int n)
{
    static const Tarn::ProductId base = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    return base + 60 * 1000 * n;
}

inline TarnImageObservation defect(Tarn::ProductId product, int index, double mmY = 0.0)
{
    TarnImageObservation observation;
    observation.setProductId(product);
    observation.setIndex(index);
    observation.setYResolution(1.0);
    observation.setMmY(mmY);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return observation;
}

inline JivVariant variant(const TarnImageObservation& observation)
{
    return JivVariant::fromValue(observation, Tarn::ImageObservation);
}

inline JivVariant productEnd(Tarn::ProductId product, unsigned y = 1000)
{
    TarnEndEdgeObservation observation(TarnEndEdgeObservation::EndEdge, y);
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

// The engine's summary of a product with its defect count.
inline JivVariant productSummary(Tarn::ProductId product, int defectCount)
{
    TarnProductObservation summary(product);
    summary.setIndex(0);
    summary.setDefectCount(defectCount);
    return JivVariant::fromValue(summary, Tarn::ProductObservation);
}

// Sends the observations and runs one add tick of the model (at most 100 per tick).
inline void feed(HarnessEngine* engine, TarnAbstractObservationModel* model, const QList<JivVariant>& observations)
{
    for (const JivVariant& observation : observations)
        engine->emitObservation(observation);
    if (auto* live = qobject_cast<TarnObservationModel*>(model))
        live->addBufferedObservations();
}

// count plain defects of a product, indices from first on, in ticks of 100.
inline void feedDefects(HarnessEngine* engine, TarnAbstractObservationModel* model, Tarn::ProductId product,
                        int count, int first = 0)
{
    QList<JivVariant> batch;
    for (int i = 0; i < count; ++i) {
        batch.append(variant(defect(product, first + i, 10.0 * (first + i))));
        if (batch.size() == 100 || i + 1 == count) {
            feed(engine, model, batch);
            batch.clear();
        }
    }
}

} // namespace SupervisionTestFeed

#endif // SUPERVISIONTESTFEED_H
