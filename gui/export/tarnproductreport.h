/*
 * TarnProductReport: what one product report needs of a product and its defects, copied
 * out of the observation model so that the report can be written in another thread.
 *
 * Why a copy: the model is changed by the GUI thread while observations arrive and is
 * deleted when the connection ends; the export thread therefore never reads it. share()
 * runs in the GUI thread: it copies the product's figures and takes shared copies of the
 * product's defects (implicitly shared records: a reference each, nothing read), so that
 * a product of 100,000 defects costs the GUI thread a few milliseconds. resolve(), in
 * the thread that writes the report, lists the defects for the export's class ids (a
 * defect is listed when its first class id is in the list, -1 standing for defects
 * without a class), in the model's order. take() does both at once.
 *
 * Thread safety: a plain value; once taken it is read by one thread at a time. The shared
 * defect records are safe to read in another thread: the model detaches (clones) a
 * record before it changes one that is shared, and a deleted model leaves them alive.
 */
#ifndef TARNPRODUCTREPORT_H
#define TARNPRODUCTREPORT_H

#include "gui/application/tarngui_global.h"
#include "gui/models/tarnproductiterator.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TarnAbstractObservationModel;

class TARNGUI_EXPORT TarnProductReport
{
public:
    struct Defect
    {
        double mmX = 0;
        double mmY = 0;
        QDateTime time;
        double diameter = 0;     // 0 when the defect has no diameter
        QString className;       // empty when the defect has no class names
    };

    // False for a report taken from an invalid iterator: nothing is written for it.
    bool valid = false;
    QString codeText;            // product code, or the product id text without one
    Tarn::ProductId productId = 0;
    QDateTime time;
    QDateTime endTime;
    int defectCount = 0;         // all defects of the product, whatever the class filter
    double length = 0;
    double left = 0;             // left edge, 0 when unknown
    double span = 0;             // right edge (or width without one) minus the left edge
    QList<Defect> defects;       // the listed defects only, once resolved

    // The defects as share() took them and the class ids to list, until resolve().
    QList<TarnImageObservation> sharedDefects;
    QList<int> classes;

    static TarnProductReport share(const TarnProductIterator& product, const TarnAbstractObservationModel* model,
                                   const QList<int>& classes);
    // Appends the shared defects of the listed classes to defects and drops the shared copies.
    void resolve();
    static TarnProductReport take(const TarnProductIterator& product, const TarnAbstractObservationModel* model,
                                  const QList<int>& classes);
    // The first class id of a defect's classification, -1 without one.
    static int classKey(const TarnImageObservation& defect);
};

#endif // TARNPRODUCTREPORT_H
