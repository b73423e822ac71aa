/*
 * Takes a snapshot of one product for a report: its code, times, edges and, when classes are asked
 * for, the defects of those classes. take() reads the product through its iterator, then walks its
 * defects in the model and keeps those whose classKey() is among the wanted ones.
 */
#include "gui/tarnproductreport.h"

#include "gui/tarnabstractobservationmodel.h"
#include "gui/tarnapplication.h"
#include "core/tarnproductid.h"
#include "platform/core/jivmatrix.h"

#include <cmath>

int TarnProductReport::classKey(const TarnImageObservation& defect)
{
    const JivVariant value = defect.data(Tarn::ClassificationRole);
    // -1 stands for a defect without a usable classification, so a class list that contains -1
    // selects those defects too.
    if (value.type() != JivVariant::IntMatrix)
        return -1;
    const JivMatrix<int> matrix = value.value<JivMatrix<int>>();
    if (matrix.rows() < 1 || matrix.columns() < 1)
        return -1;
    return matrix.at(0, 0);
}

TarnProductReport TarnProductReport::take(const TarnProductIterator& product, const TarnAbstractObservationModel* model,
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
    // An unknown edge is NaN and falls back to 0 or to the full width: left 50, right NaN and
    // width 1200 give a span of 1200 - 50 = 1150.
    report.left = std::isnan(product->leftEdge()) ? 0.0 : product->leftEdge();
    const double right = std::isnan(product->rightEdge()) ? product->width() : product->rightEdge();
    report.span = right - report.left;
    // Without a model or classes the defect list stays empty, while defectCount keeps the
    // product's own count.
    if (!model || classes.isEmpty())
        return report;
    for (TarnDefectIterator it = model->firstDefect(report.productId); it.isValid(); ++it) {
        if (!classes.contains(classKey(*it.operator->())))
            continue;
        Defect defect;
        defect.mmX = it->mmX();
        defect.mmY = it->mmY();
        defect.time = it->time();
        const JivVariant diameter = it->data(Tarn::DefectDiameterRole);
        if (diameter.type() == JivVariant::Double)
            defect.diameter = diameter.value<double>();
        const JivVariant names = it->data(Tarn::DefectClassNamesRole);
        if (names.type() == JivVariant::StringList) {
            const QStringList list = names.value<QStringList>();
            if (!list.isEmpty())
                defect.className = list.first();
        }
        report.defects.append(defect);
    }
    return report;
}
