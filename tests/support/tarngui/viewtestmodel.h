/*
 * ViewTestModel: a live observation model that a view test fills by hand, one tick at a time,
 * with defects made by ViewTestModel::defect(): a product id from a fixed start time and a
 * number, a picture (grey ramp) with an optional mask ROI (1 dark, 2 bright), class names and
 * colours under the display roles, a diameter, a detection time, or only an image address
 * for the lazy read. Observations go through the model's own input buffer and tick, as the
 * engine's do.
 *
 * Life cycle: owned by the test; views hold it by pointer and must survive its deletion.
 * Thread: GUI thread.
 */
#ifndef VIEWTESTMODEL_H
#define VIEWTESTMODEL_H

#include "gui/tarnobservationmodel.h"
#include "core/observation/tarnimageobservation.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class ViewTestModel : public TarnObservationModel
{
public:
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
        unsigned y = 0;
    };

    static Tarn::ProductId productId(int n);
    static TarnImageObservation defect(const Defect& spec);
    static QList<Defect> defects(int product, int count, int firstIndex = 0);

    // One tick with these defects.
    void feed(const QList<Defect>& specs);
    void feed(const QList<TarnImageObservation>& defects);
    // One tick with any observations (product summaries, side and end edges).
    void feedObservations(const QList<JivVariant>& observations);
};

#endif // VIEWTESTMODEL_H
