/*
 * Builds observations from small specs or plain numbers, wraps them in JivVariants tagged with
 * their observation type and hands them to a model. Data moves through a chain: a Defect becomes
 * an image observation, that becomes a variant, and a list of variants goes to the model's input,
 * or out through the engine's signal. Both routes count what they send and run the model's add
 * tick before its buffer can overflow, then once more for the remainder. The functions that use
 * the live model or the class catalogue go through the application's instance, so they need it to
 * exist first.
 */
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/tarngui/harnessengine.h"

#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "platform/core/jivmatrix.h"

namespace ObservationFeed {

// Adds n minutes to a fixed UTC start, so an id is the same in any time zone and on any day:
// productId(2) stands for 13:02 UTC.
Tarn::ProductId productId(int n)
{
    return Tarn::toProductId(QDateTime(QDate(2026, 6, 24), QTime(13, 0), Qt::UTC).addSecs(60 * n));
}

Tarn::ProductId recentProductId(int n)
{
    // Static, so the clock is read on the first call only and the same n gives the same id for the
    // rest of the process. n = 1 lies 59 minutes before that first call.
    static const Tarn::ProductId base = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    return base + 60 * 1000 * n;
}

namespace {

// As the classifier and the outputs give them: one column, the deciding class first.
JivVariant column(const QList<int>& values)
{
    // Rows come first: the list {3, 7} becomes a 2 x 1 matrix with 3 in row 0.
    return JivVariant(JivMatrix<int>(int(values.size()), 1, values));
}

void setClassesAndOutputs(TarnImageObservation& observation, const QList<int>& classes, const QList<int>& outputs)
{
    // An empty list leaves its role unset, so an unclassified defect carries no class data rather
    // than a matrix without rows.
    if (!classes.isEmpty())
        observation.setData(Tarn::ClassificationRole, column(classes));
    if (!outputs.isEmpty())
        observation.setData(Tarn::OutputChannelRole, column(outputs));
}

} // namespace

TarnImageObservation defect(const Defect& spec)
{
    TarnImageObservation observation;
    // The size alone decides whether pixels are made. QSize::isEmpty() is true as soon as width or
    // height is 0 or less, and then the mask is skipped as well.
    if (!spec.picture.isEmpty()) {
        JivMatrix<uchar> pixels(spec.picture.height(), spec.picture.width());
        // The modulo keeps values within 20 to 219, so they fit a uchar and are never pure black
        // or white. The ramp wraps: row 0, column 39 gives 195 + 20 = 215, while row 1, column 39
        // gives 202 % 200 + 20 = 22.
        for (int r = 0; r < pixels.rows(); ++r)
            for (int c = 0; c < pixels.columns(); ++c)
                pixels(r, c) = uchar((r * 7 + c * 5) % 200 + 20);
        // This assignment replaces the whole observation, so it has to come before the setters
        // below; anything set earlier would be lost.
        observation = TarnImageObservation(JivVariant(pixels), spec.x, spec.y);
        if (spec.mask) {
            // The matrix takes 6 rows by 10 columns while setRoi() takes width before height;
            // change both together. From (4, 3) the region reaches column 13 and row 8, so a
            // masked picture needs at least 14 x 9 pixels.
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
    // Set here too because the position reaches the constructor above only when there is a
    // picture.
    observation.setX(spec.x);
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
    setClassesAndOutputs(observation, spec.classes, spec.outputs);
    observation.setData(Tarn::DefectDiameterRole, JivVariant(spec.diameter));
    return observation;
}

// Only product and index differ from the defaults of Defect: defects(2, 3, 5) gives indices 5, 6
// and 7 of product 2. A count of 0 or less gives an empty list.
QList<Defect> defects(int product, int count, int firstIndex)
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

// Fills in millimetre geometry only; unlike defect() and plainDefect() it sets no resolution and
// no detection time.
JivVariant placedDefect(Tarn::ProductId product, int index, const Placed& placed)
{
    TarnImageObservation observation;
    observation.setProductId(product);
    observation.setIndex(index);
    observation.setMmX(placed.x);
    observation.setMmY(placed.y);
    observation.setMmWidth(placed.width);
    observation.setMmLength(placed.length);
    setClassesAndOutputs(observation, placed.classes, placed.outputs);
    return variant(observation);
}

QList<JivVariant> placedDefects(Tarn::ProductId product, const QList<Placed>& list, int firstIndex)
{
    QList<JivVariant> result;
    for (int i = 0; i < list.size(); ++i)
        result.append(placedDefect(product, firstIndex + i, list.at(i)));
    return result;
}

TarnImageObservation plainDefect(Tarn::ProductId product, int index, double mmY)
{
    TarnImageObservation observation;
    observation.setProductId(product);
    observation.setIndex(index);
    // At 1 mm per pixel a distance has the same number in pixels and in millimetres.
    observation.setYResolution(1.0);
    observation.setMmY(mmY);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return observation;
}

JivVariant variant(const TarnImageObservation& defect)
{
    // The second argument is the variant's type and has to match the kind of observation wrapped;
    // the other builders below pass their own.
    return JivVariant::fromValue(defect, Tarn::ImageObservation);
}

JivVariant sideEdge(Tarn::ProductId product, double y, double left, double right)
{
    TarnSideEdgeObservation observation;
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setMmY(y);
    observation.setMmLeft(left);
    observation.setMmRight(right);
    return JivVariant::fromValue(observation, Tarn::SideEdgeObservation);
}

// Shares its variant type with productShape() and productSummary(); the three differ in which
// figures they fill in.
JivVariant productLength(Tarn::ProductId product, double length)
{
    TarnProductObservation observation;
    observation.setProductId(product);
    observation.setLength(length);
    return JivVariant::fromValue(observation, Tarn::ProductObservation);
}

JivVariant productShape(Tarn::ProductId product, double left, double right)
{
    TarnProductObservation observation;
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setLeftEdge(left);
    observation.setRightEdge(right);
    return JivVariant::fromValue(observation, Tarn::ProductObservation);
}

JivVariant productSummary(Tarn::ProductId product, int defectCount)
{
    TarnProductObservation summary(product);
    summary.setIndex(0);
    summary.setDefectCount(defectCount);
    return JivVariant::fromValue(summary, Tarn::ProductObservation);
}

JivVariant endEdgeAt(Tarn::ProductId product, double mmY)
{
    // The row is a placeholder 0 here and the position comes from setMmY(); endEdgeAtRow() passes
    // the row instead and sets no millimetres.
    TarnEndEdgeObservation observation(TarnEndEdgeObservation::EndEdge, 0);
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setMmY(mmY);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

JivVariant endEdgeAtRow(Tarn::ProductId product, unsigned y)
{
    TarnEndEdgeObservation observation(TarnEndEdgeObservation::EndEdge, y);
    observation.setProductId(product);
    observation.setIndex(0);
    observation.setTime(QDateTime::currentDateTimeUtc());
    return JivVariant::fromValue(observation, Tarn::EndEdgeObservation);
}

void feed(TarnObservationModel* model, const QList<JivVariant>& observations)
{
    // Counts from 0, which assumes that the model's buffer is empty on entry.
    int inTick = 0;
    for (const JivVariant& observation : observations) {
        model->addObservation(observation);
        if (++inTick == TarnObservationModel::maxBufferedObservations) {
            model->addBufferedObservations();
            inTick = 0;
        }
    }
    // Takes in the last, partly filled tick. It also runs when nothing is left over or the list
    // was empty.
    model->addBufferedObservations();
}

void feed(TarnObservationModel* model, const QList<TarnImageObservation>& defects)
{
    QList<JivVariant> observations;
    for (const TarnImageObservation& observation : defects)
        observations.append(variant(observation));
    feed(model, observations);
}

void feed(TarnObservationModel* model, const QList<Defect>& specs)
{
    QList<TarnImageObservation> list;
    for (const Defect& spec : specs)
        list.append(defect(spec));
    feed(model, list);
}

void feed(HarnessEngine* engine, const QList<JivVariant>& observations, TarnAbstractObservationModel* model)
{
    // model only selects whose add tick runs; the observations go to whatever is connected to the
    // engine's signal. If the cast gives null, they are still sent, but no tick is run here.
    auto* live = qobject_cast<TarnObservationModel*>(model ? model : liveModel());
    int inTick = 0;
    for (const JivVariant& observation : observations) {
        engine->emitObservation(observation);
        if (++inTick == TarnObservationModel::maxBufferedObservations && live) {
            live->addBufferedObservations();
            inTick = 0;
        }
    }
    if (live)
        live->addBufferedObservations();
}

void feedDefects(HarnessEngine* engine, TarnAbstractObservationModel* model, Tarn::ProductId product, int count,
                 int first)
{
    QList<JivVariant> batch;
    for (int i = 0; i < count; ++i)
        batch.append(variant(plainDefect(product, first + i, 10.0 * (first + i))));
    feed(engine, batch, model);
}

void setDefectClasses(const QList<DefectClass>& classes)
{
    QList<TarnClassInfo> infos;
    for (const DefectClass& each : classes) {
        TarnClassInfo info;
        info.setClassId(each.id);
        // A class without a name gets one from its id, such as "Class 7".
        info.setName(each.name.isEmpty() ? QStringLiteral("Class %1").arg(each.id) : each.name);
        info.setColor(each.colour);
        infos.append(info);
    }
    TarnApplication::instance()->classCatalogue()->setClassInfos(QStringLiteral("defect"), infos);
}

TarnObservationModel* liveModel()
{
    TarnApplication* application = TarnApplication::instance();
    // Null without an application, or when the connection's model is of another type or missing.
    return application ? qobject_cast<TarnObservationModel*>(application->engineConnection()->model()) : nullptr;
}

void setProductWidth(Tarn::ProductId product, double width)
{
    // Both pointers are used unchecked, so call this once the live model exists and can return the
    // product.
    liveModel()->product(product)->setWidth(width);
}

} // namespace ObservationFeed
