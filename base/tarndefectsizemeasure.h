/*
 * TarnDefectSizeMeasure: gives every located defect its size in millimetres.
 *
 * Writes, with the observation's own resolutions (x across the web, y along it):
 *   Tarn::DefectDiameterRole (1002), Tarn::DefectAreaRole (1003), Tarn::DefectWidthRole
 *   (1004), Tarn::DefectLengthRole (1005), all doubles, and for a defect image with a
 *   region of interest also Tarn::AspectRatioRole (1008) = length / width (0.0 for a
 *   width of 0).
 * A located rectangle (a location observation, or a defect image without ROI) is
 * measured by its rectangle: diameter = the larger side, area = width x length. A defect
 * image with ROI is measured by its first ROI rectangle; for a mask ROI the area counts
 * the marked mask elements and the diameter spans the mask's extreme points
 * (measureDiameter()).
 *
 * Sockets: input "location", output "location". Objects outside the location family
 * throw JivExecutionException with the unknown-type message.
 *
 * Threads: no state between calls; process() may run in any processing thread.
 */
#ifndef TARNDEFECTSIZEMEASURE_H
#define TARNDEFECTSIZEMEASURE_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/observation/tarnimageobservation.h"

class TarnDefectSizeMeasure : public JivDefaultOperation
{
    Q_OBJECT

public:
    TarnDefectSizeMeasure();
    ~TarnDefectSizeMeasure() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;

    static void measure(TarnLocationObservation& observation);
    static void measure(TarnImageObservation& observation);
    // The diameter of a masked region in mm: the largest pixel-box diagonal (both end
    // pixels counted) between the leftmost and rightmost marked elements of the first and
    // last rows (when rows >= columns) and the topmost and bottommost of the first and
    // last columns (when rows <= columns); 0.0 with fewer than two such points.
    static double measureDiameter(const JivMatrix<uchar>& mask, double xResolution, double yResolution);
};

#endif // TARNDEFECTSIZEMEASURE_H
