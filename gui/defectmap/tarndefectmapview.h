/*
 * TarnDefectMapView: the graphics view of the defect map. It shows the scene in one of
 * three view modes: 0 the whole product as known so far, 1 a custom rectangle that the
 * operator drags out, any other value a fixed visible length (that many millimetres
 * along the web over the product's full width) that scrolls along the product. x and y
 * are stretched independently so that the chosen rectangle fills the viewport.
 *
 * In the whole-product mode the view refits as the product grows, once the growth moves a
 * point of the picture by half a pixel. The vertical scroll bar is a TarnScrollBar: while
 * its auto scroll is on, the view follows the newest material at the bottom. Scales
 * (viewport pixels per millimetre), start positions and the pointer feed the rulers beside
 * the view; lane coordinates are mapped between millimetres and viewport pixels for the
 * lane editor (TarnLaneView).
 *
 * Zoom drag: a press away from lane lines, then a drag beyond 10 pixels draws a band;
 * a drag close to straight down selects a length over the full width, any other a
 * rectangle; the release switches to mode 1 on the selection.
 *
 * Life cycle: the custom rectangle is read from the settings ("defectMapCustomRect") at
 * construction and written back by the destructor. The scene is not owned; the owner
 * deletes the view before the scene. Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPVIEW_H
#define TARNDEFECTMAPVIEW_H

#include "gui/application/tarngui_global.h"
#include "gui/toolkit/tarnlaneview.h"

#include <QGraphicsView>
#include <QPoint>
#include <QRectF>

class TarnDefectMapScene;
class TarnScrollBar;

class TARNGUI_EXPORT TarnDefectMapView : public QGraphicsView, public TarnLaneView
{
    Q_OBJECT

public:
    explicit TarnDefectMapView(QWidget* parent = nullptr);
    ~TarnDefectMapView() override;

    void setDefectMapScene(TarnDefectMapScene* scene);
    TarnDefectMapScene* defectMapScene() const { return _scene; }
    double xScale() const { return _xScale; }
    double yScale() const { return _yScale; }
    bool autoScrollState() const;
    QColor backgroundColor() const;
    int viewMode() const { return _viewMode; }
    // The rectangle last fitted to the viewport, millimetres.
    QRectF fittedRect() const { return _fittedRect; }
    QRectF customRect() const { return _customRect; }
    QRectF lengthRect() const { return _lengthRect; }
    // True while a zoom drag is wide or high enough to draw its band.
    bool isDragged() const { return _dragged; }
    bool isLengthSelection() const { return _lengthSelection; }

    void updateView(bool force);
    void updateScale(bool force);

    double mapToLaneView(int pixel) override;
    int mapFromLaneView(double millimetres) override;

public slots:
    void setViewMode(int mode);
    void setDrawLane(bool draw);
    void setLanePosition(QPoint position);
    void setAutoScrollState(bool state);
    void setProductWidth(int width);

signals:
    void scaleChanged(double xScale, double yScale, bool force);
    void mouseOnView(bool on);
    void mouseLocationChanged(QPoint position);
    void viewModeChanged(int mode);
    void verticalStartPosChanged(double position);
    void horizontalStartPosChanged(double position);
    void autoScrollStateChanged(bool state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateHorizontalStartValue();
    void updateVerticalStartValue();
    void sceneRectChanged(const QRectF& rect);

private:
    void paintZoomBand(QPainter& painter);
    // In the whole-product mode: whether fitting the grown product moves a point by half a
    // pixel or more.
    bool refitMovesAPoint() const;

    TarnDefectMapScene* _scene = nullptr;
    int _viewMode = 0;
    double _xScale = 1.0;
    double _yScale = 1.0;
    bool _pressed = false;
    bool _dragged = false;
    bool _lengthSelection = false;
    QPointF _pressPosition;
    QRectF _selectionRect;
    QRectF _lengthRect;
    QRectF _customRect;
    QRectF _fittedRect;
    TarnScrollBar* _scrollBar = nullptr;
    bool _drawLane = false;
    QPoint _lanePosition;
};

#endif // TARNDEFECTMAPVIEW_H
