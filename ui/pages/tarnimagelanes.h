/*
 * TarnImageLanes: lanes in image columns over a live image, as the edges and calibration
 * pages draw them under the image display: the mapping between a pixel of the lanes
 * frame and an image column that follows the display's scrolling and zooming, and the
 * band over the whole image height between two lane coordinates.
 *
 * The page owns one TarnImageLanes, calls setUp() once in its constructor (which wires
 * the lanes frame, its move buttons and the display together: the buttons are enabled
 * only while a lane is selected, and the lanes follow scrolling and zooming) and forwards
 * its TarnLaneView calls to toLane() and fromLane(). Thread: GUI thread.
 */
#ifndef TARNIMAGELANES_H
#define TARNIMAGELANES_H

#include <QRect>

#include "gui/toolkit/tarnlanesframe.h"

class JivImageDisplay;
class QAbstractButton;
class TarnLaneView;

class TarnImageLanes
{
public:
    void setUp(TarnLanesFrame* frame, QAbstractButton* left, QAbstractButton* right, JivImageDisplay* display,
               TarnLaneView* view, TarnLanesFrame::MeasurementDrawingMode mode);
    // Image column under frame pixel x, and back (truncated toward zero).
    double toLane(int x) const { return x / _dViewScale + _dViewOffset; }
    int fromLane(double coordinate) const { return int((coordinate - _dViewOffset) * _dViewScale); }

    // The columns from lane c0 to lane c1 over 50000 rows above and below an image of
    // imageHeight rows, so that it covers the image at any zoom. Each coordinate is
    // truncated before the width is taken: truncating the difference instead would make
    // the band one column narrower than its lanes for fractional coordinates.
    static QRect band(double c0, double c1, int imageHeight);

private:
    // Takes offset and scale from the display's scroll area and viewport.
    void update(const JivImageDisplay* display);

    double _dViewOffset = 0.0;
    double _dViewScale = 1.0;
};

#endif // TARNIMAGELANES_H
