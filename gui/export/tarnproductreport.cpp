/*
 * Splits the making of a report into a cheap part that needs the model and a costlier part that
 * does not. share() copies the product's figures and collects its defects unread together with the
 * wanted class ids; resolve() later filters them through classKey() and turns the matches into
 * plain Defect values. share() has to come first, since resolve() works on nothing but what it
 * left in the report.
 */
#include "gui/export/tarnproductreport.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "core/tarnproductid.h"
#include "platform/core/jivmatrix.h"

#include <cmath>

int TarnProductReport::classKey(const TarnImageObservation& defect)
{
    const JivVariant value = defect.data(Tarn::ClassificationRole);
    // An integer matrix with at least one cell is needed for a class id; the size test below keeps
    // at(0, 0) from reading outside an empty one.
    if (value.type() != JivVariant::IntMatrix)
        return -1;
    const JivMatrix<int> matrix = value.value<JivMatrix<int>>();
    if (matrix.rows() < 1 || matrix.columns() < 1)
        return -1;
    return matrix.at(0, 0);
}

TarnProductReport TarnProductReport::share(const TarnProductIterator& product, const TarnAbstractObservationModel* model,
                                           const QList<int>& classes)
{
    TarnProductReport report;
    if (!product.isValid())
        return report;
    report.valid = true;
    report.productId = product->productId();
    report.codeText = product->productCode();
    if (report.codeText.isEmpty())
        report.codeText = Tarn::toString(report.productId);
    report.time = product->time();
    report.endTime = product->endTime();
    report.defectCount = product->defectCount();
    report.length = product->length();
    // An edge that is not known arrives as NaN, which would spread through every position on the
    // page. Edges of 20 and 1520 give left 20 and span 1500; with both unknown and a width of
    // 1500, left is 0 and span again 1500.
    report.left = std::isnan(product->leftEdge()) ? 0.0 : product->leftEdge();
    const double right = std::isnan(product->rightEdge()) ? product->width() : product->rightEdge();
    report.span = right - report.left;
    report.classes = classes;
    // No class listed, no row: nothing to take.
    if (!model || classes.isEmpty())
        return report;
    TarnDefectIterator it = model->firstDefect(report.productId);
    // Counted once they are in memory: a stored product's own count may be damaged.
    report.sharedDefects.reserve(model->defectCount(report.productId));
    for (; it.isValid(); ++it)
        report.sharedDefects.append(*it.operator->());
    return report;
}

void TarnProductReport::resolve()
{
    // Room for the case that every shared defect is listed, so the loop does not reallocate.
    defects.reserve(defects.size() + sharedDefects.size());
    for (const TarnImageObservation& observation : std::as_const(sharedDefects)) {
        if (!classes.contains(classKey(observation)))
            continue;
        Defect defect;
        defect.mmX = observation.mmX();
        defect.mmY = observation.mmY();
        defect.time = observation.time();
        // The type is tested before the value is read, so a missing or differently typed diameter
        // leaves the default of 0.
        const JivVariant diameter = observation.data(Tarn::DefectDiameterRole);
        if (diameter.type() == JivVariant::Double)
            defect.diameter = diameter.value<double>();
        const JivVariant names = observation.data(Tarn::DefectClassNamesRole);
        if (names.type() == JivVariant::StringList) {
            const QStringList list = names.value<QStringList>();
            if (!list.isEmpty())
                defect.className = list.first();
        }
        defects.append(defect);
    }
    // Gives up the references to the model's records and makes a second resolve() add nothing.
    sharedDefects.clear();
}

TarnProductReport TarnProductReport::take(const TarnProductIterator& product, const TarnAbstractObservationModel* model,
                                          const QList<int>& classes)
{
    TarnProductReport report = share(product, model, classes);
    report.resolve();
    return report;
}
