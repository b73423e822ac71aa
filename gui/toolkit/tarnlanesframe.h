/*
 * TarnLanesFrame: the lanes editor, a horizontal strip aligned with a view of the web.
 * Lane boundaries are vertical markers with a handle each; the operator adds a lane by a
 * click on free space (when allowed), selects one by clicking within 7 pixels of its
 * marker, drags it sideways, and moves or removes the selected lane through the slots
 * the owner connects to its buttons. Between the lanes the frame writes each gap's width
 * (coordinate difference x pixel size, whole millimetres) and the gap's number or a title.
 *
 * Coordinates are the truth, in the lane view's units (TarnLaneView); marker positions
 * are derived and recomputed at viewChanged(). Every edit is reported as the sorted
 * coordinate list through laneCoordinatesChanged(); setLaneCoordinates() (the owner's
 * own values) does not report. Without a lane view, coordinates are frame pixels.
 * Numbered lanes (LaneNumbers) also number the gap from the last lane to the product's far
 * edge, at the width the owner gives (setProductWidth(), in lane view units); without a
 * positive width there is no such gap.
 *
 * Life cycle: lanes are owned; the destructor clears them without signalling (the owner
 * may be half destroyed). Thread: GUI thread. Texts use the context "TarnLanesFrame".
 */
#ifndef TARNLANESFRAME_H
#define TARNLANESFRAME_H

#include "gui/application/tarngui_global.h"

#include <QColor>
#include <QFrame>
#include <QList>

class TarnLaneView;

class TARNGUI_EXPORT TarnLanesFrame : public QFrame
{
    Q_OBJECT

public:
    enum MeasurementDrawingMode { LaneNumbers = 0, SearchArea = 1, CalibrationTargetWidth = 2 };

    struct Lane
    {
        double coordinate = 0.0;
        int position = 0;
        bool selected = false;
    };

    explicit TarnLanesFrame(QWidget* parent = nullptr);
    ~TarnLanesFrame() override;

    void setAddNewLanes(bool allowed) { _bAddNewLanes = allowed; }
    void setMeasurementDrawingMode(TarnLanesFrame::MeasurementDrawingMode mode) { _drawingMode = mode; }
    void setPixelSize(double pixelSize);
    void setProductWidth(double width);
    double productWidth() const { return _dProductWidth; }
    void setLaneView(TarnLaneView* view);
    void setLaneCoordinates(const QList<double>& coordinates);
    QList<double> laneCoordinates() const;
    // The marker positions in frame pixels, in list order.
    QList<int> lanePositions() const;
    bool isSomeSelected() const;
    void clear();

signals:
    void mouseOnToolbar(bool on);
    void mouseLocationChanged(QPoint position);
    void laneCoordinatesChanged(QList<double> coordinates);
    void selectionChanged();

public slots:
    void viewChanged();
    void moveCurrentRight();
    void moveCurrentLeft();
    void removeCurrent();
    void unselectAll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addLane(int x);
    void addLane(double coordinate);
    void selectLane(Lane* lane);
    void sortLanes();
    void lanesChanged();
    void moveSelected(double step);
    Lane* laneAt(int x) const;
    double mapToLaneView(int x) const;
    int mapFromLaneView(double coordinate) const;
    void drawLane(QPainter* painter, bool selected, Lane* lane, int handleTop);
    void drawShadowLane(QPainter* painter, int handleTop);
    void drawMeasurement(QPainter* painter, bool selected, int x1, int x2, int y1, int y2, double width, int index);

    bool _bAddNewLanes = true;
    MeasurementDrawingMode _drawingMode = LaneNumbers;
    TarnLaneView* _pLaneView = nullptr;
    bool _bMouseInside = false;
    bool _bOverLane = false;
    bool _bButtonDown = false;
    int _iShadowPosition = 0;
    QList<Lane*> _lstLanes;
    QColor _textColor;
    QColor _lineColor;
    QColor _handleColor;
    QColor _handleOutlineColor;
    QColor _shadowLineColor;
    QColor _shadowHandleColor;
    QColor _selectedTextColor;
    QColor _selectedLineColor;
    QColor _selectedHandleColor;
    QColor _selectedHandleOutlineColor;
    double _dPixelSize = 1.0;
    double _dProductWidth = 0.0;
};

#endif // TARNLANESFRAME_H
