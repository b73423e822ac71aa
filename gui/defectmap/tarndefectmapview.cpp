/*
 * Fits a chosen rectangle of the scene to the viewport and tells listeners the resulting scale and
 * start position. Mode changes, resizes and scene growth lead to updateView, which picks the
 * rectangle by _viewMode, fits it and hands over to updateScale. A zoom drag runs through the
 * press, move and release handlers, which share _selectionRect, _dragged and _lengthSelection; the
 * release turns the selection into _customRect and calls setViewMode(1). The lane line and the
 * zoom band are not scene items: paintEvent draws them over the finished scene.
 */
#include "gui/defectmap/tarndefectmapview.h"

#include "gui/defectmap/tarndefectmapitem.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/toolkit/tarnscrollbar.h"
#include "gui/application/tarnclientsettings.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {
// Read by the constructor and written by the destructor, so both must use the same spelling.
const char* const customRectKey = "defectMapCustomRect";

bool hasPositiveSize(const QRectF& rect)
{
    return rect.width() > 0.0 && rect.height() > 0.0;
}
} // namespace

TarnDefectMapView::TarnDefectMapView(QWidget* parent) : QGraphicsView(parent)
{
    // With nothing stored this is an empty rectangle, which setViewMode(1) replaces by a usable
    // one.
    _customRect = TarnClientSettings().value(QLatin1String(customRectKey), QRectF()).toRectF();
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignTop);
    // With tracking on, move events arrive without a pressed button too, so mouseLocationChanged
    // follows the bare pointer.
    setMouseTracking(true);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TarnDefectMapView::updateHorizontalStartValue);
    // setVerticalScrollBar hands the bar to the view, which deletes it; the destructor must not.
    _scrollBar = new TarnScrollBar;
    setVerticalScrollBar(_scrollBar);
    _scrollBar->setAutoScrollState(true);
    connect(_scrollBar, &QScrollBar::valueChanged, this, &TarnDefectMapView::updateVerticalStartValue);
    connect(_scrollBar, &TarnScrollBar::autoScrollStateChanged, this, &TarnDefectMapView::autoScrollStateChanged);
    // Comes last because setViewMode uses _scrollBar. There is no scene yet, so updateView returns
    // early and just the policies and the bar's state are set up.
    setViewMode(0);
}

TarnDefectMapView::~TarnDefectMapView()
{
    TarnClientSettings().setValue(QLatin1String(customRectKey), _customRect);
}

// Does not fit the scene itself: in mode 0 the fit follows with the next change of the scene
// rectangle, otherwise with a resize or a call of setViewMode.
void TarnDefectMapView::setDefectMapScene(TarnDefectMapScene* scene)
{
    _scene = scene;
    if (_scene)
        connect(_scene, &QGraphicsScene::sceneRectChanged, this, &TarnDefectMapView::sceneRectChanged);
    setScene(_scene);
}

bool TarnDefectMapView::autoScrollState() const
{
    return _scrollBar->autoScrollState();
}

QColor TarnDefectMapView::backgroundColor() const
{
    return palette().brush(backgroundRole()).color();
}

void TarnDefectMapView::updateView(bool force)
{
    if (!_scene || !_scene->currentProduct())
        return;
    if (_viewMode == 0) {
        const QRectF product = _scene->currentProduct()->boundingRect();
        // Only the size of the product counts here; the fitted rectangle starts at the scene's
        // origin.
        _fittedRect = QRectF(0.0, 0.0, product.width(), product.height());
    } else if (_viewMode == 1) {
        _fittedRect = _customRect;
    } else {
        _fittedRect = _lengthRect;
    }
    // Width and height are stretched separately: 2000 mm by 10000 mm in a viewport of 400 by 500
    // pixels gives about 0.2 pixels per millimetre across and 0.05 along.
    fitInView(_fittedRect, Qt::IgnoreAspectRatio);
    _scene->fittedRectChanged();
    updateScale(force);
}

// Reads the scales from the transform, which holds no rotation, so m11 and m22 are the pure x and
// y factors. Without force an unchanged scale is not reported again; force reports it regardless
// and is passed on to the receivers.
void TarnDefectMapView::updateScale(bool force)
{
    const double x = transform().m11();
    const double y = transform().m22();
    if (force || x != _xScale || y != _yScale) {
        _xScale = x;
        _yScale = y;
        emit scaleChanged(x, y, force);
    }
}

double TarnDefectMapView::mapToLaneView(int pixel)
{
    // Without rotation or shear x does not depend on the row, so row 0 serves for the whole
    // height.
    return mapToScene(QPoint(pixel, 0)).x();
}

int TarnDefectMapView::mapFromLaneView(double millimetres)
{
    // The result is a whole pixel, so a position mapped there and back can shift by a fraction of
    // a pixel's worth of millimetres.
    return mapFromScene(QPointF(millimetres, 0.0)).x();
}

// Sets the bar policies, chooses the rectangle of the mode, fits it and then settles auto scroll.
// The order matters, since policy changes can resize the viewport and so run resizeEvent and
// updateView in the middle; the forced updateView near the end fits the final rectangle.
void TarnDefectMapView::setViewMode(int mode)
{
    // Read before the policies and the fit touch the bar, and given back at the end in every mode
    // but 1.
    const bool autoScroll = _scrollBar->autoScrollState();
    // The bar reports nothing while a mode is being set up.
    _scrollBar->blockSignals(true);
    // Set before the policies change, so that a resize they cause already fits by the new mode.
    _viewMode = mode;
    QRectF product(0.0, 0.0, 0.0, 0.0);
    if (_scene && _scene->currentProduct())
        product = _scene->currentProduct()->sceneBoundingRect();
    if (mode == 0) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Sent by hand, because the two start value slots stay silent in mode 0.
        emit horizontalStartPosChanged(0.0);
        emit verticalStartPosChanged(0.0);
    } else if (mode == 1) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A custom rectangle left from another product may reach beyond this one. One that ends at
        // 12000 mm on a product of 9000 mm is dropped for the length rectangle or, if that is
        // empty, for the first half of the product, here 4500 mm. With neither at hand it stays as
        // it is.
        const bool customFits = hasPositiveSize(_customRect) && _customRect.bottom() <= product.bottom()
                                && _customRect.right() <= product.right();
        if (!customFits) {
            if (hasPositiveSize(_lengthRect))
                _customRect = _lengthRect;
            else if (hasPositiveSize(product))
                _customRect = QRectF(product.x(), product.y(), product.width(), product.height() * 0.5);
        }
    } else {
        // Off and on again, so that the bar comes back for the new range.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _lengthRect = hasPositiveSize(product) ? product : QRectF(0.0, 0.0, width(), height());
        // The mode number itself is the visible length: mode 5000 on a product 2000 mm wide gives
        // a rectangle of 2000 by 5000 mm.
        _lengthRect.setHeight(mode);
    }
    emit viewModeChanged(mode);
    updateView(true);
    // Scroll bars that came or went resized the viewport, and the resize let the bar speak again.
    _scrollBar->blockSignals(true);
    if (mode == 1) {
        // A custom rectangle must stay where the operator put it, so the view stops following new
        // material.
        setAutoScrollState(false);
        // The vertical bar is blocked here, so the start positions of the new rectangle are sent
        // directly.
        updateHorizontalStartValue();
        updateVerticalStartValue();
    } else {
        setAutoScrollState(autoScroll);
    }
    _scrollBar->blockSignals(false);
}

void TarnDefectMapView::setDrawLane(bool draw)
{
    _drawLane = draw;
}

void TarnDefectMapView::setLanePosition(QPoint position)
{
    _lanePosition = position;
    // The lane line belongs to no scene item, so no scene change would repaint it. Updating the
    // whole viewport also wipes the line at its old place.
    viewport()->update();
}

void TarnDefectMapView::setAutoScrollState(bool state)
{
    _scrollBar->setAutoScrollState(state);
    // The bar is silent while hidden or blocked; the map must still learn of the stop.
    if (!state)
        emit autoScrollStateChanged(false);
}

// Only stores the width; it shows at the next updateView in a fixed length mode, and the next
// setViewMode with such a length sets the width anew.
void TarnDefectMapView::setProductWidth(int width)
{
    _lengthRect.setWidth(width);
}

void TarnDefectMapView::updateHorizontalStartValue()
{
    // The other modes switch the horizontal bar off, so only mode 1 can be scrolled sideways.
    if (_viewMode == 1)
        emit horizontalStartPosChanged(mapToScene(QPoint(0, 0)).x());
}

void TarnDefectMapView::updateVerticalStartValue()
{
    if (_viewMode != 0)
        emit verticalStartPosChanged(mapToScene(QPoint(0, 0)).y());
}

// Runs as the product grows. Mode 0 refits when the growth is visible; the other modes keep their
// rectangle and only check the scale.
void TarnDefectMapView::sceneRectChanged(const QRectF&)
{
    if (_scene && _scene->currentProduct()) {
        const double length = _scene->currentProduct()->boundingRect().height();
        // Minimal updates pay only while the product fills the viewport; a shorter
        // product leaves stale areas below it.
        if (viewport()->height() <= length * transform().m22()) {
            setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
        } else {
            // A product of 10000 mm at 0.05 pixels per millimetre covers 500 pixels; in a viewport
            // 600 pixels high the lower 100 would keep old content, so everything is redrawn.
            setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
            _scene->invalidate();
        }
    }
    if (_viewMode == 0) {
        if (refitMovesAPoint())
            updateView(false);
    } else {
        updateScale(false);
    }
}

bool TarnDefectMapView::refitMovesAPoint() const
{
    // Refitting the grown product moves each point toward the top by at most the growth
    // at the current scale; below half a pixel the picture stays the same, and a new scale
    // would draw every marker anew at every batch of a long product.
    if (!_scene || !_scene->currentProduct())
        return true;
    const QRectF product = _scene->currentProduct()->boundingRect();
    // A changed width, or no usable fit so far, calls for a refit whatever the growth.
    if (product.width() != _fittedRect.width() || _fittedRect.height() <= 0.0)
        return true;
    // _fittedRect changes only with a fit, so small growths add up. At 0.05 pixels per millimetre,
    // 8 mm more is 0.4 pixels and waits; another 8 mm makes 0.8 and refits.
    return std::fabs(product.height() - _fittedRect.height()) * std::fabs(transform().m22()) >= 0.5;
}

void TarnDefectMapView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so that scene items get the press before a zoom drag can begin.
    QGraphicsView::mousePressEvent(event);
    const QList<QGraphicsItem*> under = items(event->position().toPoint());
    for (const QGraphicsItem* item : under) {
        // A press on a lane line belongs to that line; _pressed stays false and the following
        // moves draw no band.
        if (item->type() == TarnDefectMapItem::LineItemType)
            return;
    }
    _pressed = true;
    _pressPosition = event->position();
    event->accept();
}

void TarnDefectMapView::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    const QPointF p = event->position();
    emit mouseLocationChanged(p.toPoint());
    if (!_pressed)
        return;
    // Built from the smaller coordinates and the absolute distances, so the rectangle has no
    // negative size whichever way the pointer goes.
    _selectionRect = QRectF(std::min(_pressPosition.x(), p.x()), std::min(_pressPosition.y(), p.y()),
                            std::fabs(p.x() - _pressPosition.x()), std::fabs(p.y() - _pressPosition.y()));
    // Judged anew at each move: going back to within 10 pixels of the press in both directions
    // cancels the zoom.
    _dragged = _selectionRect.width() > 10.0 || _selectionRect.height() > 10.0;
    // Straight down is 270 degrees; once a length is chosen it takes a clear turn to leave it.
    const double a = std::fabs(QLineF(_selectionRect.topLeft(), _selectionRect.bottomRight()).angle() - 270.0);
    // A band 5 wide and 200 high is 1.4 degrees off and becomes a length; 10 wide is 2.9 degrees
    // off and stays a rectangle. Once a length is chosen, 60 by 200 (16.7 degrees) keeps it and 80
    // by 200 (21.8 degrees) leaves it. The two limits stop the band from flickering between its
    // forms.
    if (!_lengthSelection)
        _lengthSelection = a < 2.0;
    else
        _lengthSelection = a < 20.0 || _selectionRect.width() < 20.0;
    if (_scene)
        _scene->invalidate();
    viewport()->update();
}

void TarnDefectMapView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    _pressed = false;
    if (!_dragged)
        return;
    setAutoScrollState(false);
    // Both corners must be mapped before setViewMode, which changes the transform they are
    // measured with.
    const QPointF t = mapToScene(_selectionRect.topLeft().toPoint());
    const QPointF b = mapToScene(_selectionRect.bottomRight().toPoint());
    if (_lengthSelection) {
        const double width = _scene && _scene->currentProduct() ? _scene->currentProduct()->boundingRect().width()
                                                                : sceneRect().width();
        // A length ignores where the pointer stood sideways and takes the full width from x = 0.
        _customRect = QRectF(0.0, t.y(), width, b.y() - t.y());
    } else {
        _customRect = QRectF(t.x(), t.y(), b.x() - t.x(), b.y() - t.y());
        _scrollBar->setAutoScrollState(false);
    }
    // Checks the selection against the product as well and replaces one that reaches past its end
    // or right edge.
    setViewMode(1);
    if (_scene)
        _scene->invalidate();
    _dragged = false;
    // Repaints without the band, now that _dragged is false.
    viewport()->update();
}

void TarnDefectMapView::wheelEvent(QWheelEvent* event)
{
    // The whole product is always in view: there is nothing to scroll to.
    if (_viewMode == 0) {
        // Accepted, so that the wheel does not go on to a parent widget and scroll that instead.
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void TarnDefectMapView::enterEvent(QEnterEvent* event)
{
    QGraphicsView::enterEvent(event);
    emit mouseOnView(true);
}

void TarnDefectMapView::leaveEvent(QEvent* event)
{
    QGraphicsView::leaveEvent(event);
    emit mouseOnView(false);
}

void TarnDefectMapView::resizeEvent(QResizeEvent* event)
{
    // The base class and the refit can both change the bar's range, so its state is saved before
    // either and restored after both.
    _scrollBar->saveState();
    QGraphicsView::resizeEvent(event);
    updateView(true);
    _scrollBar->restore();
}

void TarnDefectMapView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    // Opened only after the base class has finished painting: a widget takes one active painter at
    // a time, and the overlays must lie on top of the scene.
    QPainter painter(viewport());
    if (_drawLane) {
        const int height = viewport()->height();
        // Solid black under white dashes keeps the line visible on light and dark material alike.
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(_lanePosition.x(), 0, _lanePosition.x(), height);
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.drawLine(_lanePosition.x(), 0, _lanePosition.x(), height);
    }
    if (_dragged)
        paintZoomBand(painter);
}

void TarnDefectMapView::paintZoomBand(QPainter& painter)
{
    painter.setPen(QColor(0, 0, 0, 100));
    painter.setBrush(QBrush(QColor(0, 0, 127, 20)));
    // The band always speaks metres, whatever the locale's measurement system.
    const auto metres = [](double millimetres) { return tr("%1 m").arg(QString::number(millimetres / 1000.0, 'f', 1)); };
    if (_lengthSelection) {
        // Two pixels wider than the view on either side, so the side edges fall outside and only
        // the top and bottom lines show.
        const QRectF band(-2.0, _selectionRect.y(), width() + 4.0, _selectionRect.height());
        painter.drawRect(band);
        const double cx = band.center().x();
        const double top = band.top();
        const double bottom = band.bottom();
        // Each arrow shaft takes 40 percent of the height, which leaves the middle fifth free for
        // the text: 20 pixels of a band 100 high.
        const double l = 0.4 * band.height();
        const int x = int(cx);
        painter.drawLine(x, int(top), x, int(top + l));
        painter.drawLine(x, int(top), int(cx - 3.0), int(top + 3.0));
        painter.drawLine(x, int(top), int(cx + 3.0), int(top + 3.0));
        painter.drawLine(x, int(bottom), x, int(bottom - l));
        painter.drawLine(x, int(bottom), int(cx - 3.0), int(bottom - 3.0));
        painter.drawLine(x, int(bottom), int(cx + 3.0), int(bottom - 3.0));
        // Measured through the same mapping that the release uses, so the label matches the length
        // that will be shown.
        const double length = mapToScene(QPointF(cx, bottom).toPoint()).y() - mapToScene(QPointF(cx, top).toPoint()).y();
        painter.drawText(band, Qt::AlignCenter, metres(length));
        return;
    }
    const QRectF& r = _selectionRect;
    painter.drawRect(r);
    const QPointF t = mapToScene(r.topLeft().toPoint());
    const QPointF b = mapToScene(r.bottomRight().toPoint());
    // The width is written at the top centre and the height at the middle of the left edge, each
    // set 5 pixels inside the frame.
    painter.drawText(QRectF(r.x(), r.y() + 5.0, r.width(), r.height() - 5.0), Qt::AlignHCenter | Qt::AlignTop,
                     metres(b.x() - t.x()));
    painter.drawText(QRectF(r.x() + 5.0, r.y(), r.width() - 5.0, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metres(b.y() - t.y()));
}
