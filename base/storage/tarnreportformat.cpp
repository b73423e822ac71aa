/*
 * Turns defect and product observations into Latin-1 text lines, and builds the header line for
 * both kinds of file. A role list drives both sides: header() prints its numbers as column names
 * and encodeFields() walks the same list for the values, so columns and names stay in step. No
 * state is shared apart from the two constant role lists.
 */
#include "base/storage/tarnreportformat.h"

#include "core/tarn.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnproductobservation.h"
#include "core/tarnvaluetext.h"

namespace TarnReportFormat {

namespace {

const QLatin1Char tab('\t');
const QLatin1Char lineEnd('\n');

// The "#" takes a field of its own, so a header has one field more than its data lines: 1 + 4 + 15
// = 20 against 19 for defects, 1 + 5 + 10 = 16 against 15 for products. A reader must skip the "#"
// before matching names to values.
QByteArray header(const char* fixedColumns, const QList<int>& roles)
{
    QByteArray line(fixedColumns);
    for (int role : roles)
        line += '\t' + QByteArray::number(role);
    return line + '\n';
}

QString general(double value)
{
    // Six significant digits, not six decimals: 1234.5678 gives "1234.57" and 1234567 gives
    // "1.23457e+06".
    return QString::number(value, 'g', 6);
}

} // namespace

const QList<int>& defectRoles()
{
    // The order here is the column order. Inserting or moving a role shifts the columns of new
    // files, while files already written keep their old layout.
    static const QList<int> roles{Tarn::ClassificationRole,
                                  Tarn::LaneIndexRole,
                                  Tarn::DefectShadeClassRole,
                                  Tarn::DefectContrastRole,
                                  Tarn::DefectDiameterRole,
                                  Tarn::DefectAreaRole,
                                  Tarn::DefectWidthRole,
                                  Tarn::DefectLengthRole,
                                  Tarn::RepetitionCountRole,
                                  Tarn::RepetitionDistanceRole,
                                  Tarn::AspectRatioRole,
                                  Tarn::DistanceToLeftProductEdgeRole,
                                  Tarn::DistanceToRightProductEdgeRole,
                                  Tarn::DistanceToLeftLaneEdgeRole,
                                  Tarn::DistanceToRightLaneEdgeRole};
    return roles;
}

const QList<int>& productRoles()
{
    static const QList<int> roles{Tarn::ClassificationRole,      Tarn::ProductLengthRole,
                                  Tarn::MeanProductWidthRole,    Tarn::MinProductWidthRole,
                                  Tarn::MaxProductWidthRole,     Tarn::ProductWidthDifferenceRole,
                                  Tarn::DefectCountRole,         Tarn::MeanDefectDensityRole,
                                  Tarn::LeftSafetyMarginRole,    Tarn::RightSafetyMarginRole};
    return roles;
}

QString encodeFields(const QList<int>& roles, const TarnDataMap& map)
{
    QString fields;
    for (int role : roles) {
        // The TAB goes before the value, so callers append the result straight after their last
        // fixed column without a separator of their own.
        fields += tab;
        fields += Tarn::encode(map.data(role));
    }
    return fields;
}

QByteArray defectHeader()
{
    return header("#\ttime\tindex\tx\ty", defectRoles());
}

QByteArray defectLine(const TarnLocationObservation& defect)
{
    // Built by concatenation: a field holds unescaped text, which a chain of arg() calls
    // would scan for place markers again.
    const QString line = Tarn::toString(defect.time()) + tab + QString::number(defect.index()) + tab
                         + QString::number(defect.mmX(), 'f', 1) + tab + QString::number(defect.mmY(), 'f', 1)
                         + encodeFields(defectRoles(), defect) + lineEnd;
    // Conversion comes last, on the whole line, so text from any field passes through the same
    // Latin-1 replacement.
    return line.toLatin1();
}

QByteArray indexHeader()
{
    return header("#\ttime\tendTime\twidth\tleft\tright", productRoles());
}

QByteArray indexLine(const TarnProductObservation& product)
{
    const QString line = Tarn::toString(product.time()) + tab + Tarn::toString(product.endTime()) + tab
                         + general(product.width()) + tab + general(product.leftEdge()) + tab
                         + general(product.rightEdge()) + encodeFields(productRoles(), product) + lineEnd;
    return line.toLatin1();
}

} // namespace TarnReportFormat
