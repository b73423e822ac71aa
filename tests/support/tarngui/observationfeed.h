/*
 * ObservationFeed: the one way GUI tests feed a live observation model: observations
 * made up for the test, delivered as the engine delivers them and taken in with the
 * model's add tick, so that a test sees the model's signals at once.
 *
 * Delivery: straight into a model's input (feed(model, ...), a model of the test's own)
 * or through the harness engine's observation signal, which the application connects to
 * its live model as to any engine's (feed(engine, ...)). Either way in ticks of at most
 * TarnObservationModel::maxBufferedObservations, so that nothing is dropped.
 *
 * What to feed:
 *   - productId(n): product n of a test, minutes apart from a fixed start time;
 *     recentProductId(n) the same starting an hour ago, for views that show ages;
 *   - Defect and defect(): a defect as the image views see it: a picture (grey ramp)
 *     with an optional mask ROI (1 dark, 2 bright), class names and colours under the
 *     display roles, a diameter, a detection time, or only an image address for the
 *     lazy read; with class ids as well, as the reports select by them;
 *   - Placed and placedDefect(): a defect placed on the product in millimetres with its
 *     class ids, as the defect map and the trend display see it;
 *   - either with the output channels it switched, for what follows the acknowledgement;
 *   - plainDefect(): a defect with an index and a position only (the tables);
 *   - side edges, product summaries and shapes, and the end edge that finishes a product
 *     at a row (endEdgeAtRow) or at a position (endEdgeAt).
 * Every defect has an index, which the model requires.
 *
 * Thread: GUI thread.
 */
#ifndef OBSERVATIONFEED_H
#define OBSERVATIONFEED_H

#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "gui/models/tarnobservationmodel.h"
#include "platform/core/jivvariant.h"
#include "tests/support/tarngui/harnessengine.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QStringList>

namespace ObservationFeed {

Tarn::ProductId productId(int n);
Tarn::ProductId recentProductId(int n);

struct Defect
{
    int product = 0;         // the n of productId(n)
    int index = 0;
    QSize picture{40, 30};   // columns x rows of the grey ramp; empty: no picture
    bool mask = false;       // a 10 x 6 mask at (4, 3): left half 1, right half 2
    QStringList classNames;
    QStringList classColors;
    double diameter = 1.5;
    QDateTime time;          // null: now
    QString imageUri;        // set: no picture, only the address
    double resolution = 0.5; // mm per pixel, both ways
    int x = 0;               // the picture's place in pixels
    unsigned y = 0;
    QList<int> classes;      // class ids, first the deciding one; empty: not classified
    QList<int> outputs;      // output channels it switched
};
TarnImageObservation defect(const Defect& spec);
// count defects of product n, indices from firstIndex on.
QList<Defect> defects(int product, int count, int firstIndex = 0);

struct Placed
{
    Placed(double x_ = 0.0, double y_ = 0.0, double width_ = 1.0, double length_ = 1.0, QList<int> classes_ = {})
        : x(x_), y(y_), width(width_), length(length_), classes(classes_)
    {
    }
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double length = 1.0;
    QList<int> classes; // empty: no class
    QList<int> outputs; // output channels it switched
};
JivVariant placedDefect(Tarn::ProductId product, int index, const Placed& placed);
QList<JivVariant> placedDefects(Tarn::ProductId product, const QList<Placed>& list, int firstIndex = 0);

// At mmY, detected now.
TarnImageObservation plainDefect(Tarn::ProductId product, int index, double mmY = 0.0);

JivVariant variant(const TarnImageObservation& defect);
JivVariant sideEdge(Tarn::ProductId product, double y, double left, double right);
JivVariant productLength(Tarn::ProductId product, double length);
// The product's mean edges, as the engine's product observation brings them.
JivVariant productShape(Tarn::ProductId product, double left, double right);
// The engine's summary of a product with its defect count.
JivVariant productSummary(Tarn::ProductId product, int defectCount);
JivVariant endEdgeAt(Tarn::ProductId product, double mmY);
JivVariant endEdgeAtRow(Tarn::ProductId product, unsigned y = 1000);

// Into the model's input, then its add tick.
void feed(TarnObservationModel* model, const QList<JivVariant>& observations);
void feed(TarnObservationModel* model, const QList<TarnImageObservation>& defects);
void feed(TarnObservationModel* model, const QList<Defect>& specs);
// Sent by the engine, then the add tick of model (the application's live model when null).
void feed(HarnessEngine* engine, const QList<JivVariant>& observations,
          TarnAbstractObservationModel* model = nullptr);
// count plain defects of a product, 10 mm apart, indices from first on, sent by the
// engine into model (the application's live model when null).
void feedDefects(HarnessEngine* engine, TarnAbstractObservationModel* model, Tarn::ProductId product, int count,
                 int first = 0);

// The application's defect classes, as the live defects get their names and colours from
// them. Set after connecting: the connection reads the engine's classes.
struct DefectClass
{
    int id;
    QColor colour;
    QString name;
};
void setDefectClasses(const QList<DefectClass>& classes);
// The application's live model.
TarnObservationModel* liveModel();
// The width the application gave the product when it started (from the engine's frame).
void setProductWidth(Tarn::ProductId product, double width);

} // namespace ObservationFeed

Q_DECLARE_METATYPE(ObservationFeed::Placed)

#endif // OBSERVATIONFEED_H
