/*
 * Computes diameter, area, width and length in millimetres and stores them on the observation
 * before passing it on. process() chooses between two measure() overloads by the object's type,
 * and the image overload falls back to the location overload when there is no ROI. With a mask
 * ROI, the area comes from counting marked elements and the diameter from measureDiameter(), which
 * collects extreme points through the two helpers and compares them pairwise. Pixel counts are
 * scaled separately for x and y, since the two resolutions may differ.
 */
#include "base/tarndefectsizemeasure.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

struct Point
{
    int column;
    int row;
};

// At most eight extreme points: two per scanned row or column, four lines.
struct Points
{
    std::array<Point, 8> points;
    int count = 0;
    void add(int column, int row) { points[size_t(count++)] = {column, row}; }
};

// Adds the first and last marked element of one row, or nothing when the row has no mark.
void addRowExtremes(const JivMatrix<uchar>& mask, int row, Points& points)
{
    const uchar* elements = mask.constRow(row);
    int first = 0;
    while (first < mask.columns() && elements[first] == 0)
        ++first;
    if (first == mask.columns())
        return;
    int last = mask.columns() - 1;
    // Needs no bound: the scan above has already found a marked element, so this one stops there
    // at the latest.
    while (elements[last] == 0)
        --last;
    // A single marked element is added twice on purpose of the pairing: the two equal points form
    // a pair, so one pixel still yields its own diagonal instead of 0.
    points.add(first, row);
    points.add(last, row);
}

// The same scan down a column, with the same rules for unmarked columns and single marks.
void addColumnExtremes(const JivMatrix<uchar>& mask, int column, Points& points)
{
    int first = 0;
    while (first < mask.rows() && mask.at(first, column) == 0)
        ++first;
    if (first == mask.rows())
        return;
    int last = mask.rows() - 1;
    while (mask.at(last, column) == 0)
        --last;
    points.add(column, first);
    points.add(column, last);
}

} // namespace

JIV_DEFINE_META_OBJECT(TarnDefectSizeMeasure, "TarnDefectSizeMeasure", 0)

TarnDefectSizeMeasure::TarnDefectSizeMeasure()
{
    addSocket(new JivInputSocket(QStringLiteral("location")));
    addSocket(new JivOutputSocket(QStringLiteral("location")));
}

TarnDefectSizeMeasure::~TarnDefectSizeMeasure() = default;

void TarnDefectSizeMeasure::process()
{
    const JivVariant object = readInput(0);
    // Tested before the location family because a TarnImageObservation is also a
    // TarnLocationObservation, and only the image overload looks at the ROI.
    if (object.type() == Tarn::ImageObservation) {
        TarnImageObservation observation = object.value<TarnImageObservation>();
        measure(observation);
        emitObject(JivVariant::fromValue(observation, Tarn::ImageObservation), 0);
    } else if (Tarn::isLocationObservationType(object.type())) {
        TarnLocationObservation observation = object.value<TarnLocationObservation>();
        measure(observation);
        // Leaves under the type id it arrived with, so the kinds within the location family stay
        // distinct downstream.
        emitObject(JivVariant::fromValue(observation, object.type()), 0);
    } else {
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
    }
}

void TarnDefectSizeMeasure::measure(TarnLocationObservation& observation)
{
    const double width = observation.mmWidth();
    const double length = observation.mmLength();
    observation.setData(Tarn::DefectDiameterRole, JivVariant(length > width ? length : width));
    observation.setData(Tarn::DefectAreaRole, JivVariant(length * width));
    observation.setData(Tarn::DefectWidthRole, JivVariant(width));
    observation.setData(Tarn::DefectLengthRole, JivVariant(length));
}

void TarnDefectSizeMeasure::measure(TarnImageObservation& observation)
{
    if (!observation.hasRoi()) {
        // The cast selects the location overload; without it the call would resolve to this same
        // function and recurse without end.
        measure(static_cast<TarnLocationObservation&>(observation));
        return;
    }
    const JivRectangle<int> roi = observation.roiRectangle();
    const double xResolution = observation.xResolution();
    const double yResolution = observation.yResolution();
    const double width = roi.width * xResolution;
    const double length = roi.height * yResolution;
    observation.setData(Tarn::DefectWidthRole, JivVariant(width));
    observation.setData(Tarn::DefectLengthRole, JivVariant(length));
    observation.setData(Tarn::AspectRatioRole, JivVariant(width == 0.0 ? 0.0 : length / width));
    if (observation.roiType() == TarnImageObservation::MaskRoi) {
        const JivMatrix<uchar> mask = observation.roiMask();
        qint64 marked = 0;
        for (int r = 0; r < mask.rows(); ++r) {
            const uchar* elements = mask.constRow(r);
            // Every non-zero code counts as marked: a row of 0 1 2 0 0 adds 5 - 3 = 2.
            marked += mask.columns() - std::count(elements, elements + mask.columns(), uchar(0));
        }
        observation.setData(Tarn::DefectDiameterRole, JivVariant(measureDiameter(mask, xResolution, yResolution)));
        // 200 marked elements at 0.1 mm by 0.5 mm give 10 mm².
        observation.setData(Tarn::DefectAreaRole, JivVariant(double(marked) * xResolution * yResolution));
    } else {
        observation.setData(Tarn::DefectDiameterRole, JivVariant(length > width ? length : width));
        observation.setData(Tarn::DefectAreaRole, JivVariant(roi.width * xResolution * roi.height * yResolution));
    }
}

double TarnDefectSizeMeasure::measureDiameter(const JivMatrix<uchar>& mask, double xResolution, double yResolution)
{
    Points points;
    const int rows = mask.rows();
    const int columns = mask.columns();
    if (rows == 0 || columns == 0)
        return 0.0;
    // Scans the two lines at the ends of the longer side: a mask of 40 rows and 10 columns uses
    // rows 0 and 39. A square mask takes both branches, which is the case that can fill all eight
    // places.
    if (rows >= columns) {
        addRowExtremes(mask, 0, points);
        addRowExtremes(mask, rows - 1, points);
    }
    if (rows <= columns) {
        addColumnExtremes(mask, 0, points);
        addColumnExtremes(mask, columns - 1, points);
    }
    // Stays negative when no pair exists, which the return turns into 0.0.
    double largest = -1.0;
    for (int i = 0; i < points.count; ++i) {
        for (int j = i + 1; j < points.count; ++j) {
            // The + 1 counts both end pixels. Points (0, 0) and (2, 7), given as column and row,
            // at 1.0 mm by 0.5 mm span 3 x 1.0 = 3 mm and 8 x 0.5 = 4 mm; the squares add up to 25
            // and the diameter is 5 mm.
            const double dx = xResolution * double(std::abs(points.points[size_t(i)].column - points.points[size_t(j)].column) + 1);
            const double dy = yResolution * double(std::abs(points.points[size_t(i)].row - points.points[size_t(j)].row) + 1);
            // Squares order the pairs just as lengths do, so one root at the end is enough.
            largest = std::max(largest, dx * dx + dy * dy);
        }
    }
    return largest < 0.0 ? 0.0 : std::sqrt(largest);
}
