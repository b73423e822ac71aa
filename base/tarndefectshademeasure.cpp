/*
 * Measures the contrast of a marked defect against the rest of its image and attaches the result
 * to the observation. process() reads one object, picks the pixel type and hands its own copy of
 * the observation to analyze(), which writes the roles into it; that copy is then emitted.
 * analyze() gathers the extremes and the background inside the ROI in one pass, then lets count()
 * add the image area around the ROI to the same running background. The mean is formed only after
 * both parts are in.
 */
#include "base/tarndefectshademeasure.h"

#include "platform/core/jiverrormessages.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"

#include <limits>

JIV_DEFINE_META_OBJECT(TarnDefectShadeMeasure, "TarnDefectShadeMeasure", 0)

TarnDefectShadeMeasure::TarnDefectShadeMeasure()
{
    addSocket(new JivInputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("image")));
}

TarnDefectShadeMeasure::~TarnDefectShadeMeasure() = default;

void TarnDefectShadeMeasure::process()
{
    const JivVariant object = readInput(0);
    if (object.type() != Tarn::ImageObservation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
    TarnImageObservation observation = object.value<TarnImageObservation>();
    // T must match the element type of the stored matrix, because analyze() reads the image as
    // JivMatrix<T>.
    switch (observation.image().type()) {
    case JivVariant::IntMatrix: analyze<int>(observation); break;
    case JivVariant::UCharMatrix: analyze<uchar>(observation); break;
    default: throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
    }
    // Also reached when analyze() returned early, so an unmarked defect still leaves, just without
    // the two roles.
    emitObject(JivVariant::fromValue(observation, Tarn::ImageObservation), 0);
}

template<class T>
void TarnDefectShadeMeasure::count(const JivMatrix<T>& matrix, Background& background)
{
    for (int r = 0; r < matrix.rows(); ++r) {
        const T* row = matrix.constRow(r);
        for (int c = 0; c < matrix.columns(); ++c)
            if (row[c] != 0)
                background.add(row[c]);
    }
}

template<class T>
void TarnDefectShadeMeasure::analyze(TarnImageObservation& observation)
{
    const JivMatrix<uchar> mask = observation.roiMask();
    if (mask.isEmpty())
        return;
    const JivMatrix<T> image = observation.image().template value<JivMatrix<T>>();
    const JivRectangle<int> roi = observation.roiRectangle();
    // A ROI that arrived from outside (an archive, a peer) must lie inside the image and
    // match its mask; reading beyond it is not an option.
    if (roi.x < 0 || roi.y < 0 || roi.width != mask.columns() || roi.height != mask.rows()
        || qint64(roi.x) + roi.width > image.columns() || qint64(roi.y) + roi.height > image.rows())
        throw JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), QString());

    Background background;
    // Each extreme starts at the opposite end of the type's range, so the first marked pixel
    // replaces it.
    T darkest = std::numeric_limits<T>::max();
    T lightest = std::numeric_limits<T>::min();
    // Bit 1 records a dark mark and bit 2 a light one.
    int labels = 0;
    for (int r = 0; r < roi.height; ++r) {
        const uchar* marks = mask.constRow(r);
        // The mask starts at the ROI's corner and the image at its own, hence the offset by roi.y
        // and roi.x on the image side only.
        const T* pixels = image.constRow(roi.y + r) + roi.x;
        for (int c = 0; c < roi.width; ++c) {
            const T pixel = pixels[c];
            if (marks[c] == 1) {
                darkest = std::min(darkest, pixel);
                labels |= 1;
            } else if (marks[c] == 2) {
                lightest = std::max(lightest, pixel);
                labels |= 2;
            } else if (pixel != 0) {
                background.add(pixel);
            }
        }
    }
    const int right = roi.x + roi.width;
    const int bottom = roi.y + roi.height;
    // Four strips (above, left, right, below) cover each pixel outside the ROI exactly once. For a
    // 100 x 80 image and a 30 x 40 ROI at (10, 20) they hold 2000 + 400 + 2400 + 2000 = 6800
    // pixels, which is 8000 - 1200. A ROI touching an edge gives an empty strip, which adds
    // nothing.
    count(image.createReference(0, 0, roi.y, image.columns()), background);
    count(image.createReference(roi.y, 0, roi.height, roi.x), background);
    count(image.createReference(roi.y, right, roi.height, image.columns() - right), background);
    count(image.createReference(bottom, 0, image.rows() - bottom, image.columns()), background);

    if (labels == 0)
        return;
    // The bits 1, 2 and 3 become the classes 0, 1 and 2.
    observation.setData(Tarn::DefectShadeClassRole, JivVariant(labels - 1));
    double contrast = 0.0;
    if (background.count > 0) {
        // Negative int pixels can cancel positive ones, so the mean may be 0 although pixels were
        // counted; the test below avoids that division. With a mean of 120, a darkest pixel of 60
        // gives 100 - 50 = 50, and a light-only defect with a lightest pixel of 180 gives 150 -
        // 100 = 50. Light-only defects reach the last branch because darkest is still the type's
        // maximum, which no mean exceeds.
        const double mean = double(background.sum) / double(background.count);
        if (mean == 0.0)
            contrast = 0.0;
        else if (mean > double(darkest))
            contrast = 100.0 - 100.0 * double(darkest) / mean;
        else
            contrast = 100.0 * double(lightest) / mean - 100.0;
    }
    observation.setData(Tarn::DefectContrastRole, JivVariant(contrast));
}

// The template bodies exist only in this source file, so other files can link against just these
// two pixel types.
template void TarnDefectShadeMeasure::analyze<uchar>(TarnImageObservation&);
template void TarnDefectShadeMeasure::analyze<int>(TarnImageObservation&);
template void TarnDefectShadeMeasure::count<uchar>(const JivMatrix<uchar>&, Background&);
template void TarnDefectShadeMeasure::count<int>(const JivMatrix<int>&, Background&);
