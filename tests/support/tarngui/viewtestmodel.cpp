/*
 * Turns plain defect descriptions into image observations and pushes them through the model's
 * input path in one batch. The feed() overloads build on each other: descriptions become
 * observations, observations become variants tagged Tarn::ImageObservation, and feedObservations()
 * adds them all before a single addBufferedObservations(). One call is therefore one tick, however
 * many items it carries, and an empty list still runs the flush.
 */
#include "tests/support/tarngui/viewtestmodel.h"

#include "gui/tarnapplication.h"
#include "core/tarnproductid.h"
#include "platform/core/jivmatrix.h"


// The number counts minutes from the fixed start, so a higher n gives a later id; productId(2)
// stands for 13:02 UTC.
Tarn::ProductId ViewTestModel::productId(int n)
{
    return Tarn::toProductId(QDateTime(QDate(2026, 6, 24), QTime(13, 0), Qt::UTC).addSecs(60 * n));
}

TarnImageObservation ViewTestModel::defect(const Defect& spec)
{
    TarnImageObservation observation;
    if (!spec.picture.isEmpty()) {
        JivMatrix<uchar> pixels(spec.picture.height(), spec.picture.width());
        // Values stay within 20 to 219, so the cast to uchar loses nothing; row 1, column 2 gives
        // 7 + 10 + 20 = 37.
        for (int r = 0; r < pixels.rows(); ++r)
            for (int c = 0; c < pixels.columns(); ++c)
                pixels(r, c) = uchar((r * 7 + c * 5) % 200 + 20);
        // This replaces the whole observation, so the fields common to both cases have to be set
        // after this block.
        observation = TarnImageObservation(JivVariant(pixels), 0, spec.y);
        if (spec.mask) {
            JivMatrix<uchar> mask(6, 10);
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 10; ++c)
                    mask(r, c) = c < 5 ? 1 : 2;
            observation.setRoi(4, 3, 10, 6);
            observation.setRoiMask(mask);
        }
    }
    observation.setProductId(productId(spec.product));
    observation.setIndex(spec.index);
    observation.setY(spec.y);
    observation.setXResolution(spec.resolution);
    observation.setYResolution(spec.resolution);
    observation.setTime(spec.time.isNull() ? QDateTime::currentDateTimeUtc() : spec.time);
    if (!spec.imageUri.isEmpty())
        observation.setImageUri(spec.imageUri);
    if (!spec.classNames.isEmpty())
        observation.setData(Tarn::DefectClassNamesRole, JivVariant(spec.classNames));
    if (!spec.classColors.isEmpty())
        observation.setData(Tarn::DefectClassColorsRole, JivVariant(spec.classColors));
    observation.setData(Tarn::DefectDiameterRole, JivVariant(spec.diameter));
    return observation;
}

// The indexes are consecutive: count 3 with firstIndex 5 gives 5, 6 and 7; the other fields keep
// their defaults.
QList<ViewTestModel::Defect> ViewTestModel::defects(int product, int count, int firstIndex)
{
    QList<Defect> list;
    for (int i = 0; i < count; ++i) {
        Defect spec;
        spec.product = product;
        spec.index = firstIndex + i;
        list.append(spec);
    }
    return list;
}

void ViewTestModel::feed(const QList<Defect>& specs)
{
    QList<TarnImageObservation> list;
    for (const Defect& spec : specs)
        list.append(defect(spec));
    feed(list);
}

void ViewTestModel::feed(const QList<TarnImageObservation>& defects)
{
    QList<JivVariant> observations;
    for (const TarnImageObservation& observation : defects)
        observations.append(JivVariant::fromValue(observation, Tarn::ImageObservation));
    feedObservations(observations);
}

void ViewTestModel::feedObservations(const QList<JivVariant>& observations)
{
    for (const JivVariant& observation : observations)
        addObservation(observation);
    addBufferedObservations();
}
