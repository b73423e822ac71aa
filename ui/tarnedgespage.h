/*
 * TarnEdgesPage: the set-up of the tracking of the product's side edges. Over the live
 * image it shows the two search ranges (edited as four lanes in image columns under the
 * image), the edges found (solid lines) and where the inspected area begins inside them
 * (dotted lines); the operator switches the tracking of each edge, tells whether the
 * product is brighter or darker than the background and sets the margin beside each
 * edge that is left out. Every change is written at once by property name; the search
 * limits 300 ms after the last lane move.
 *
 * The limits are written only against a real image width: while the engine's frame size
 * is unknown (or the full-image request) the page waits for the first live image, reads
 * the limits again and writes then, so opening the page never wipes the search ranges.
 *
 * The overlays are children of the page named "leftSearchRect", "rightSearchRect",
 * "leftLimitLine", "rightLimitLine", "leftEdgeLine" and "rightEdgeLine". Life cycle: made
 * by class name (parent only); the engine is held guarded. Thread: GUI thread. Form texts
 * use the context "EdgesPage", the page's own "TarnEdgesPage".
 */
#ifndef TARNEDGESPAGE_H
#define TARNEDGESPAGE_H

#include "core/observation/tarnimageobservation.h"
#include "gui/tarnlaneview.h"
#include "platform/core/jivvariant.h"
#include "platform/widgets/jivlineoverlay.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include "ui/tarnimagelanes.h"

#include <QFrame>
#include <QPointer>
#include <QSizeF>
#include <QTimer>

class JivMeasureBar;

namespace Ui {
class EdgesPage;
}

class TarnEdgesPage : public QFrame, public TarnLaneView
{
    Q_OBJECT

public:
    explicit TarnEdgesPage(QWidget* parent = nullptr);
    ~TarnEdgesPage() override;

    double mapToLaneView(int pixel) override;
    int mapFromLaneView(double coordinate) override;
    void updateEdgeTrackerValues();

private slots:
    void productBrightnessChanged();
    void toggleLeftTracker(bool enabled);
    void toggleRightTracker(bool enabled);
    void updateLaneOverlays(QList<double> coordinates, bool send);
    void updateLaneOverlays(QList<double> coordinates);
    void emitEdgeTrackerLimits();
    void showLeftEdge(bool show);
    void showRightEdge(bool show);
    void showEdges(bool show);
    void setSafetyMargin();
    void setSafetyMargin(int value);
    void changeLeftTrackerDisplay();
    void changeRightTrackerDisplay();
    void setImage(JivVariant observation);
    void saveImage();

private:
    void readEdgeTrackerLimits();

    Ui::EdgesPage* _ui;
    QPointer<QObject> _pEngine;
    int _iImageWidth = 0;
    int _iImageHeight = 0;
    TarnImageObservation _currentObservation;
    QSizeF _pixelSize;
    TarnImageLanes _lanes;
    bool _bLeftTracked = false;
    bool _bRightTracked = false;
    int _iSafetyMargin = 0;
    JivMeasureBar* _pMeasureBar = nullptr;
    QTimer _trackerTimer;
    JivRectangleOverlay _leftSearchRect;
    JivRectangleOverlay _rightSearchRect;
    JivLineOverlay _leftEdgeLine;
    JivLineOverlay _rightEdgeLine;
    JivLineOverlay _leftLimitLine;
    JivLineOverlay _rightLimitLine;
    // The limits were read against an unusable width: read them again with the first image.
    bool _bLimitsUnread = false;
};

#endif // TARNEDGESPAGE_H
