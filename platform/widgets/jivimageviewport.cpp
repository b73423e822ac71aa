/*
 * Shows a stack of image layers with a grid, overlays and a selection, and turns mouse and wheel
 * input into panning, zooming or a selected rectangle. The whole view is one scale and one origin,
 * the image point at the widget's top left corner; zooming, fitting, scrolling and resizing all
 * end in applyView(), which clamps the origin and emits the signals. Painting and hit testing read
 * the same two values through the mapping methods. The base layer alone defines the image size,
 * and an adapter supplies tool tips, the context menu and the grid step.
 */
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivimageoverlay.h"
#include "platform/widgets/jivlayerimage.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace {
// The grid must stay readable over dark and bright material alike.
const QColor gridColor(0, 200, 255, 150);
const QColor selectionColor(255, 255, 255);
} // namespace

JivImageViewport::JivImageViewport(QWidget* parent) : QWidget(parent)
{
    // The base layer exists from the start, because imageSize() reads the first layer without
    // checking for one.
    _layers.append(Layer());
    setMouseTracking(true);
    // Qt does not clear the background of an opaque widget, so paintEvent() has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
    setMinimumSize(16, 16);
}

// Overlays are left alone: their owners may already have destroyed them.
JivImageViewport::~JivImageViewport() = default;

// Returns the index of the new layer, or -1 when the stack is full. Without an image the layer is
// empty and is skipped in painting until setLayerImage() fills it.
int JivImageViewport::addLayer(const QImage* image, double opacity)
{
    if (_layers.size() >= maximumLayers()) {
        qWarning("JivImageViewport: no more than %d layers", maximumLayers());
        return -1;
    }
    Layer layer;
    layer.opacity = qBound(0.0, opacity, 1.0);
    _layers.append(layer);
    const int index = int(_layers.size()) - 1;
    if (image)
        setLayerImage(index, *image);
    return index;
}

void JivImageViewport::setLayerImage(int layer, const QImage& image)
{
    if (layer < 0 || layer >= maximumLayers()) {
        qWarning("JivImageViewport: there is no layer %d (at most %d)", layer, maximumLayers());
        return;
    }
    // Missing layers below the requested one are made empty, so setting layer 3 on a fresh
    // viewport creates layers 1 to 3.
    while (layer >= _layers.size())
        _layers.append(Layer());
    const QSize before = imageSize();
    // The base layer is opaque; layers over it keep their alpha unless they have none.
    _layers[layer].image = Jiv::toLayerFormat(image, layer == 0 || !image.hasAlphaChannel());
    if (imageSize() != before) {
        if (_fitMode == FitToView)
            applyView(fitScale(), QPointF());
        else
            applyView(_scale, _origin);
        // Emitted even if applyView() found scale and origin unchanged, since followers such as
        // the scroll bars also depend on the image size.
        emit viewChanged();
    }
    update();
}

QImage JivImageViewport::layerImage(int layer) const
{
    return layer >= 0 && layer < _layers.size() ? _layers[layer].image : QImage();
}

void JivImageViewport::setOpacity(double opacity, int layer)
{
    if (layer < 0 || layer >= _layers.size())
        return;
    _layers[layer].opacity = qBound(0.0, opacity, 1.0);
    update();
}

double JivImageViewport::opacity(int layer) const
{
    return layer >= 0 && layer < _layers.size() ? _layers[layer].opacity : 0.0;
}

QSize JivImageViewport::imageSize() const
{
    return _layers.first().image.size().expandedTo(QSize(0, 0));
}

void JivImageViewport::addOverlay(JivImageOverlay* overlay)
{
    if (!overlay || overlays().contains(overlay))
        return;
    _overlays.append(overlay);
    connect(overlay, &JivImageOverlay::changed, this, qOverload<>(&QWidget::update));
    update();
}

void JivImageViewport::removeOverlay(JivImageOverlay* overlay)
{
    if (!overlay)
        return;
    // Compares by the object pointed to, while the disconnect below ends every connection from the
    // overlay to this viewport.
    _overlays.removeAll(QPointer<JivImageOverlay>(overlay));
    disconnect(overlay, nullptr, this, nullptr);
    update();
}

// Overlays that were destroyed leave null pointers in the list; they are passed over here and in
// painting.
QList<JivImageOverlay*> JivImageViewport::overlays() const
{
    QList<JivImageOverlay*> alive;
    for (const QPointer<JivImageOverlay>& overlay : _overlays) {
        if (overlay)
            alive.append(overlay.data());
    }
    return alive;
}

void JivImageViewport::setAdapter(JivImageViewportAdapter* adapter)
{
    // Null selects the built-in adapter, so callers can drop their own without supplying another.
    _adapter = adapter ? adapter : &_defaultAdapter;
    update();
}

void JivImageViewport::setDrawGrid(bool draw)
{
    if (_drawGrid == draw)
        return;
    _drawGrid = draw;
    update();
}

// Any value other than FitToView counts as NoFit, which keeps the current view and merely stops
// later resizes from refitting it.
void JivImageViewport::setFitMode(int mode)
{
    _fitMode = mode == FitToView ? FitToView : NoFit;
    if (_fitMode == FitToView)
        applyView(fitScale(), QPointF());
}

void JivImageViewport::setUnitSystem(int unitSystem)
{
    _unitSystem = unitSystem;
    update();
}

void JivImageViewport::setPixelSize(const QSizeF& pixelSize)
{
    // A size that is not positive would make every physical step infinite.
    if (!(pixelSize.width() > 0.0) || !(pixelSize.height() > 0.0) || !std::isfinite(pixelSize.width())
        || !std::isfinite(pixelSize.height()))
        return;
    _pixelSize = pixelSize;
    update();
}

void JivImageViewport::setSelectionMode(int mode)
{
    _selectionMode = mode;
    // A drag begun in the old mode is dropped; its release will then select nothing.
    _drag = Drag::None;
    update();
}

void JivImageViewport::zoomIn()
{
    // Explicit zooming has to end the fit mode, or the next resize would replace the chosen scale.
    _fitMode = NoFit;
    zoomAbout(_scale * zoomStep(), QPointF(width() / 2.0, height() / 2.0));
}

void JivImageViewport::zoomOut()
{
    _fitMode = NoFit;
    zoomAbout(_scale / zoomStep(), QPointF(width() / 2.0, height() / 2.0));
}

void JivImageViewport::actualSize()
{
    _fitMode = NoFit;
    zoomAbout(1.0, QPointF(width() / 2.0, height() / 2.0));
}

void JivImageViewport::fitToView()
{
    setFitMode(FitToView);
}

void JivImageViewport::setScale(double scale)
{
    _fitMode = NoFit;
    zoomAbout(scale, QPointF(width() / 2.0, height() / 2.0));
}

void JivImageViewport::updateImage()
{
    update();
}

void JivImageViewport::setOrigin(const QPointF& origin)
{
    applyView(_scale, origin);
}

QPointF JivImageViewport::mapToImage(const QPointF& widgetPoint) const
{
    // At scale 2 with the origin at column 10, widget pixel 30 shows image column 30 / 2 + 10 =
    // 25.
    return widgetPoint / _scale + _origin;
}

QPointF JivImageViewport::mapFromImage(const QPointF& imagePoint) const
{
    return (imagePoint - _origin) * _scale;
}

QRectF JivImageViewport::visibleArea() const
{
    return QRectF(_origin, QSizeF(width() / _scale, height() / _scale));
}

// Zooms so that the image point under widgetPoint stays there. From scale 1 and origin 50, zooming
// to 2 about widget pixel 100 holds image column 150: the new origin is 150 - 100 / 2 = 100,
// unless applyView() has to clamp it.
void JivImageViewport::zoomAbout(double scale, const QPointF& widgetPoint)
{
    // An infinite or undefined scale leaves the view as it is instead of being clamped to a limit.
    if (!std::isfinite(scale))
        return;
    scale = qBound(minimumScale(), scale, maximumScale());
    const QPointF fixed = mapToImage(widgetPoint);
    applyView(scale, fixed - widgetPoint / scale);
}

// Sets scale and origin, keeping the origin inside the image, and tells who follows.
void JivImageViewport::applyView(double scale, const QPointF& origin)
{
    const QSize image = imageSize();
    // The farthest origin still fills the widget: an image 1000 wide at scale 2 in a widget of 400
    // shows 200 columns, so the origin ends at 800. An image smaller than the widget gets 0 and
    // stays at the top left.
    const double maxX = qMax(0.0, image.width() - width() / scale);
    const double maxY = qMax(0.0, image.height() - height() / scale);
    const QPointF clamped(qBound(0.0, origin.x(), maxX), qBound(0.0, origin.y(), maxY));
    const bool scaleMoved = scale != _scale;
    const bool originMoved = clamped != _origin;
    // Both members are set before the first signal, so a slot that reads the view back finds scale
    // and origin already consistent.
    _scale = scale;
    _origin = clamped;
    if (scaleMoved)
        emit scaleChanged(_scale, _scale);
    if (originMoved)
        emit originChanged(_origin);
    if (scaleMoved || originMoved) {
        emit viewChanged();
        update();
    }
}

double JivImageViewport::fitScale() const
{
    const QSize image = imageSize();
    if (image.isEmpty() || width() <= 0 || height() <= 0)
        return 1.0;
    const double scale = qMin(double(width()) / image.width(), double(height()) / image.height());
    return qBound(minimumScale(), scale, maximumScale());
}

void JivImageViewport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyView(_fitMode == FitToView ? fitScale() : _scale, _origin);
    // The visible extent has changed even where scale and origin have not, and the scroll bars
    // depend on it.
    emit viewChanged();
}

// Returns the distance between grid lines in image pixels, or 0 for no grid in this direction.
double JivImageViewport::gridStep(Jiv::MatrixDirection direction) const
{
    if (!_drawGrid || !_adapter)
        return 0.0;
    double step = 0.0;
    if (_unitSystem == PhysicalUnits) {
        const double mmPerPixel = direction == Jiv::Horizontal ? _pixelSize.width() : _pixelSize.height();
        // The adapter is given screen pixels per millimetre and answers in millimetres. With
        // pixels of 0.5 mm at scale 1 that is 2 per mm; the default adapter answers 20 mm, and 20
        // / 0.5 = 40 image pixels.
        step = _adapter->gridSpacing(_scale / mmPerPixel, direction) / mmPerPixel;
    } else {
        step = _adapter->gridSpacing(_scale, direction);
    }
    // Lines closer than two screen pixels would paint the image over.
    if (!std::isfinite(step) || !(step > 0.0) || step * _scale < 2.0)
        return 0.0;
    return step;
}

void JivImageViewport::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    paintView(painter);
}

// Paints from the bottom up: layers, grid, overlays, then the selection being dragged. The
// painter's state is saved and restored around it, so the caller's clip and pen survive.
void JivImageViewport::paintView(QPainter& painter) const
{
    painter.save();
    painter.setClipRect(rect());
    const QRectF visible = visibleArea();
    const QRectF bounds(QPointF(0, 0), QSizeF(imageSize()));
    for (const Layer& layer : _layers) {
        if (layer.image.isNull() || layer.opacity <= 0.0)
            continue;
        // Whole source pixels only: a fractional source rectangle would resample.
        const QRectF part = visible.intersected(QRectF(QPointF(0, 0), QSizeF(layer.image.size())));
        if (part.isEmpty())
            continue;
        // A part from 10.3 to 20.6 is widened to 10 to 21. The target is mapped from the same
        // widened corners, so the image does not shift, and the clip cuts off what sticks out of
        // the widget.
        const QRectF source(QPointF(std::floor(part.left()), std::floor(part.top())),
                            QPointF(std::ceil(part.right()), std::ceil(part.bottom())));
        const QRectF target(mapFromImage(source.topLeft()), mapFromImage(source.bottomRight()));
        painter.setOpacity(layer.opacity);
        painter.drawImage(target, layer.image, source);
    }
    painter.setOpacity(1.0);
    paintGrid(painter, visible.intersected(bounds));

    // The same mapping as mapFromImage(), as a matrix: the left factor applies first, so the
    // translation is given in scaled pixels.
    const QTransform toWidget = QTransform::fromScale(_scale, _scale) * QTransform::fromTranslate(-_origin.x() * _scale, -_origin.y() * _scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QPointer<JivImageOverlay>& overlay : _overlays) {
        if (overlay)
            overlay->paint(painter, toWidget, visible);
    }
    if (_drag == Drag::Select) {
        const QRect area = selectionRect();
        if (area.isValid()) {
            QPen pen(selectionColor, 0, Qt::DashLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Cutting the frame to the visible area keeps its coordinates within the widget at
            // high zoom, at the price of drawing an edge along the border when the selection runs
            // past it.
            const QRectF shown = QRectF(area.left(), area.top(), area.width(), area.height()).intersected(visible);
            // A one pixel pen draws the right and bottom edges just beyond the rectangle, so they
            // are pulled in by one.
            painter.drawRect(QRectF(mapFromImage(shown.topLeft()), mapFromImage(shown.bottomRight())).adjusted(0, 0, -1, -1));
        }
    }
    painter.restore();
}

void JivImageViewport::paintGrid(QPainter& painter, const QRectF& area) const
{
    if (area.isEmpty())
        return;
    painter.setPen(QPen(gridColor, 0));
    const double xStep = gridStep(Jiv::Horizontal);
    if (xStep > 0.0) {
        const double top = mapFromImage(area.topLeft()).y();
        const double bottom = mapFromImage(area.bottomRight()).y();
        // Starts at the first multiple of the step inside the area: with the left edge at 37 and a
        // step of 20, ceil(1.85) * 20 = 40. Lines therefore stay fixed to the image while it
        // scrolls.
        for (double x = std::ceil(area.left() / xStep) * xStep; x <= area.right(); x += xStep) {
            const double wx = std::floor(mapFromImage(QPointF(x, 0)).x());
            painter.drawLine(QLineF(wx, top, wx, bottom));
        }
    }
    const double yStep = gridStep(Jiv::Vertical);
    if (yStep > 0.0) {
        const double left = mapFromImage(area.topLeft()).x();
        const double right = mapFromImage(area.bottomRight()).x();
        for (double y = std::ceil(area.top() / yStep) * yStep; y <= area.bottom(); y += yStep) {
            const double wy = std::floor(mapFromImage(QPointF(0, y)).y());
            painter.drawLine(QLineF(left, wy, right, wy));
        }
    }
}

QPoint JivImageViewport::imagePixelAt(const QPointF& widgetPoint) const
{
    const QPointF p = mapToImage(widgetPoint);
    // Rounding down rather than towards zero puts -0.5 into pixel -1, so a point just outside the
    // image is not taken for its first row or column.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

// The dragged rectangle in image pixels, normalised, corners inclusive, cut to the image.
QRect JivImageViewport::selectionRect() const
{
    const QPoint a = imagePixelAt(_pressPoint);
    const QPoint b = imagePixelAt(_dragPoint);
    // The corner constructor of QRect includes both pixels: a drag from (5, 5) to (2, 8) gives the
    // rectangle from (2, 5) to (5, 8), 4 x 4 pixels, whatever the direction of the drag.
    const QRect dragged(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())), QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
    return dragged.intersected(QRect(QPoint(0, 0), imageSize()));
}

void JivImageViewport::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Both points start at the press, so a selection painted before the first move does not use
    // the end of the previous drag.
    _pressPoint = _dragPoint = event->position();
    _pressOrigin = _origin;
    if (_selectionMode == RectangleSelection)
        _drag = Drag::Select;
    else if (_selectionMode == PanAndZoom)
        _drag = Drag::Pan;
    event->accept();
}

void JivImageViewport::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseLocationChanged(event->position().toPoint());
    if (_drag == Drag::Pan) {
        // Computed from the origin at the press, not from the last move, so clamping at an image
        // edge adds no drift: moving the pointer back restores the view.
        setOrigin(_pressOrigin - (event->position() - _pressPoint) / _scale);
    } else if (_drag == Drag::Select) {
        _dragPoint = event->position();
        update();
    }
}

void JivImageViewport::mouseReleaseEvent(QMouseEvent* event)
{
    // With no drag under way the release goes to the base class, as in modes where a press starts
    // neither panning nor selecting.
    if (event->button() != Qt::LeftButton || _drag == Drag::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The kind of drag is kept and the member cleared before the signal goes out, so slots and the
    // repaint find the drag finished.
    const Drag drag = _drag;
    _drag = Drag::None;
    // selectionRect() reads this point, so it must hold the release position before the rectangle
    // is computed.
    _dragPoint = event->position();
    update();
    // A click is no selection: a crop page must not shrink the frame to one pixel.
    if (drag != Drag::Select || (_dragPoint - _pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const QRect area = selectionRect();
    // A drag that lies wholly outside the image is cut to nothing and reports no selection.
    if (area.isEmpty())
        return;
    const QString tip = _adapter->toolTipForSelection(area);
    if (!tip.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    emit areaSelected(area, _selectionMode);
}

void JivImageViewport::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn does not zoom; ignoring the event offers it to the parent widget.
    if (delta == 0) {
        event->ignore();
        return;
    }
    _fitMode = NoFit;
    zoomAbout(delta > 0 ? _scale * zoomStep() : _scale / zoomStep(), event->position());
    event->accept();
}

void JivImageViewport::contextMenuEvent(QContextMenuEvent* event)
{
    // The adapter may return null for no menu, as the default one does. The pixel it receives can
    // lie outside the image.
    QMenu* menu = _adapter->popupMenu(imagePixelAt(event->pos()));
    if (menu)
        menu->exec(event->globalPos());
    event->accept();
}

void JivImageViewport::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit mouseOnView(true);
}

void JivImageViewport::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit mouseOnView(false);
}

bool JivImageViewport::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint pixel = imagePixelAt(help->pos());
        // Points beside the image get an empty text, which hides a tip still showing from an
        // earlier pixel.
        const QString tip = QRect(QPoint(0, 0), imageSize()).contains(pixel) ? _adapter->toolTipForPoint(pixel) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}
