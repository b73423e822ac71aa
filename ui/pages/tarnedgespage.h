/*
 * TarnEdgesPage: the set-up of the tracking of the product's side edges. Over the live
 * image it shows the two search ranges (edited as four lanes in image columns under the
 * image), the edges found (solid lines) and where the inspected area begins inside them
 * (dotted lines); the operator switches the tracking of each edge, tells whether the
 * product is brighter or darker than the background and sets the margin beside each
 * edge that is left out. Every change the operator makes is written at once by property
 * name; the search limits 300 ms after the last lane move. A value the engine refuses is
 * told to the operator, and the page shows the engine's settings (or limits) again.
 *
 * The page writes nothing by itself: reading the engine (at construction, when the live
 * image changes size) only shows what the engine holds, and of the four search limits only
 * those that a lane move has changed are written. The limits are shown, and can be moved,
 * only against a known image width and known maxima: while the frame size is unknown (the
 * full-image request, an unreadable property) or a maximum still stands for a share of the
 * next frame's width (negative until the engine's first frame), the page leaves the lanes
 * empty and reads again with every live image until both are known.
 *
 * The overlays are children of the page named "leftSearchRect", "rightSearchRect",
 * "leftLimitLine", "rightLimitLine", "leftEdgeLine" and "rightEdgeLine". Life cycle: made
 * by class name with its services; the engine is held guarded. Thread: GUI thread. Form texts
 * use the context "EdgesPage", the page's own "TarnEdgesPage".
 */
#ifndef TARNEDGESPAGE_H
#define TARNEDGESPAGE_H

#include "core/observation/tarnimageobservation.h"
#include "gui/toolkit/tarnlaneview.h"
#include "platform/core/jivvariant.h"
#include "platform/widgets/jivlineoverlay.h"
#include "platform/widgets/jivrectangleoverlay.h"
#include "ui/pages/tarnimagelanes.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QPointer>
#include <array>
#include <optional>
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
    explicit TarnEdgesPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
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

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    // leftEdgeMin, leftEdgeMax, rightEdgeMin, rightEdgeMax, in the order they are written.
    using Limits = std::array<int, 4>;

    void readEdgeTrackerLimits();
    // The four limits the search rectangles stand for in an image of width columns, each
    // clamped to [0, width].
    Limits searchLimits(int width) const;
    void writeChangedLimits(int width);
    void showSafetyMargin(int value);
    // Writes one of the engine's edge settings; on a refusal shows the engine's again.
    void writeSetting(const char* name, const QVariant& value);

    Ui::EdgesPage* _ui;
    TarnPageServices _services;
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
    // The limits as the engine holds them in the page's own arithmetic (searchLimits() of
    // the lanes read or last written); empty while they are unknown.
    std::optional<Limits> _engineLimits;
};

#endif // TARNEDGESPAGE_H
