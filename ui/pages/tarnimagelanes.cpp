/*
 * Maps lane coordinates to the live image through an offset and a scale taken from the display.
 * Scrolling or zooming refreshes both before the lanes frame is told that the view has changed.
 * The band between two lanes uses neither and depends on its arguments alone.
 */
#include "ui/pages/tarnimagelanes.h"

#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimagescrollarea.h"
#include "platform/widgets/jivimageviewport.h"

#include <QAbstractButton>

void TarnImageLanes::setUp(TarnLanesFrame* frame, QAbstractButton* left, QAbstractButton* right,
                           JivImageDisplay* display, TarnLaneView* view, TarnLanesFrame::MeasurementDrawingMode mode)
{
    frame->setAddNewLanes(false);
    frame->setMeasurementDrawingMode(mode);
    frame->setLaneView(view);
    const auto checkButtons = [frame, left, right] {
        left->setEnabled(frame->isSomeSelected());
        right->setEnabled(frame->isSomeSelected());
    };
    QObject::connect(frame, &TarnLanesFrame::selectionChanged, left, checkButtons);
    QObject::connect(left, &QAbstractButton::clicked, frame, &TarnLanesFrame::moveCurrentLeft);
    QObject::connect(right, &QAbstractButton::clicked, frame, &TarnLanesFrame::moveCurrentRight);
    const auto follow = [this, frame, display] {
        // With the two calls swapped, the frame would be told to follow while the old mapping
        // still held. The lambda keeps a plain pointer to this object, which must therefore
        // outlive these connections.
        update(display);
        frame->viewChanged();
    };
    QObject::connect(display->scrollArea(), &JivImageScrollArea::horizontalStartPosChanged, frame, follow);
    QObject::connect(display->imageViewport(), &JivImageViewport::scaleChanged, frame, follow);
    checkButtons();
}

void TarnImageLanes::update(const JivImageDisplay* display)
{
    const JivImageViewport* viewport = display->imageViewport();
    _dViewOffset = display->scrollArea()->startX() * viewport->pixelSize().width();
    // A scale of 0 would put every lane at infinity.
    if (viewport->xScale() > 0.0)
        _dViewScale = viewport->xScale();
}

QRect TarnImageLanes::band(double c0, double c1, int imageHeight)
{
    // Lanes at 10.6 and 20.4 give left 10 and width 20 - 10 = 10.
    const int left = int(c0);
    return QRect(left, -50000, int(c1) - left, imageHeight + 100000);
}
