/*
 * JivImageViewport: the zoomable surface that shows an image in layers, a grid and
 * overlays, and lets the operator zoom, pan and select a rectangle.
 *
 * View: the image is drawn with square pixels at scale() widget pixels per image pixel;
 * origin() is the image point at the widget's top-left corner, so image column =
 * widget x / xScale() + origin().x(). Image column 0 sits at the left edge when the
 * origin is 0 (the image is never centred), which keeps strips placed under the view in
 * line with it. The origin is kept inside the image. In fit mode "FitToView" the scale
 * follows the widget and image sizes; zooming or showing the actual size leaves it.
 *
 * Layers: layer 0 (always present) is the base image, drawn opaque; each added layer is
 * drawn over the ones below by its alpha times its opacity. Images are converted once
 * to a format with fast blits when set; a repaint only scales the visible part.
 *
 * Grid ("drawGrid"): lines at the step the adapter's gridSpacing() gives. With
 * "unitSystem" 0 (physical units) the adapter is asked in screen pixels per millimetre,
 * with "pixelSize" (mm per image pixel, across x along) converting; with 1 (pixels) in
 * screen pixels per image pixel. Steps that are not positive and finite, or closer than
 * two screen pixels, draw no grid.
 *
 * Overlays: drawn over the layers in the order added, each given the visible part of
 * the image plane, so huge coordinates are never rasterised. The viewport does not own
 * them and tracks them with QPointer: an overlay may be destroyed at any time.
 *
 * Selection modes: 0 rectangle selection (a drag emits areaSelected once, with the
 * rectangle in image pixels, normalised, corners inclusive, cut to the image, and shows
 * the adapter's selection tool tip); 3 pan and zoom (a drag moves the view). The wheel
 * zooms about the pointer in every mode. Other values select nothing.
 *
 * Adapter: the viewport starts with its own default adapter; setAdapter() installs
 * another one (not owned; null restores the default).
 *
 * Thread: GUI thread only.
 */
#ifndef JIVIMAGEVIEWPORT_H
#define JIVIMAGEVIEWPORT_H

#include "platform/widgets/jivwidgetsglobal.h"
#include "platform/widgets/jivdefaultimageviewportadapter.h"
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

class JivImageOverlay;

class JIVWIDGETS_EXPORT JivImageViewport : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool drawGrid READ drawGrid WRITE setDrawGrid)
    Q_PROPERTY(FitMode fitMode READ fitMode WRITE setFitMode)
    Q_PROPERTY(int unitSystem READ unitSystem WRITE setUnitSystem)
    Q_PROPERTY(QSizeF pixelSize READ pixelSize WRITE setPixelSize)
    Q_PROPERTY(int selectionMode READ selectionMode WRITE setSelectionMode)

public:
    enum FitMode { NoFit = 0, FitToView = 1 };
    Q_ENUM(FitMode)
    enum UnitSystem { PhysicalUnits = 0, PixelUnits = 1 };
    enum SelectionMode { RectangleSelection = 0, PanAndZoom = 3 };

    explicit JivImageViewport(QWidget* parent = nullptr);
    ~JivImageViewport() override;

    // Adds a layer over the others (a copy of image, or an empty one) and returns its
    // number; -1 when there are maximumLayers() already.
    int addLayer(const QImage* image = nullptr, double opacity = 1.0);
    int layerCount() const { return int(_layers.size()); }
    // Replaces a layer's image (a null image empties it); layers up to layer are added.
    // A layer number outside 0 to maximumLayers() - 1 is refused with a warning.
    void setLayerImage(int layer, const QImage& image);
    QImage layerImage(int layer) const;
    void setOpacity(double opacity, int layer);
    double opacity(int layer) const;
    // The size of layer 0, the image the view measures.
    QSize imageSize() const;

    void addOverlay(JivImageOverlay* overlay);
    void removeOverlay(JivImageOverlay* overlay);
    QList<JivImageOverlay*> overlays() const;

    JivImageViewportAdapter* adapter() const { return _adapter; }
    void setAdapter(JivImageViewportAdapter* adapter);

    bool drawGrid() const { return _drawGrid; }
    FitMode fitMode() const { return _fitMode; }
    void setFitMode(int mode);
    int unitSystem() const { return _unitSystem; }
    void setUnitSystem(int unitSystem);
    QSizeF pixelSize() const { return _pixelSize; }
    void setPixelSize(const QSizeF& pixelSize);
    int selectionMode() const { return _selectionMode; }
    void setSelectionMode(int mode);

    double xScale() const { return _scale; }
    double yScale() const { return _scale; }
    QPointF origin() const { return _origin; }
    void setOrigin(const QPointF& origin);
    QPointF mapToImage(const QPointF& widgetPoint) const;
    QPointF mapFromImage(const QPointF& imagePoint) const;
    // The part of the image plane the widget shows.
    QRectF visibleArea() const;
    // Grid step in image pixels for a direction, or 0 when no grid is drawn.
    double gridStep(Jiv::MatrixDirection direction) const;

    // Draws what the widget shows (layers, grid, overlays) into painter's device.
    void paintView(QPainter& painter) const;

    static constexpr double minimumScale() { return 1.0 / 256.0; }
    static constexpr double maximumScale() { return 64.0; }
    static constexpr double zoomStep() { return 1.25; }
    // Every layer is drawn at each repaint; a layer number from outside (a page's
    // argument) must not make millions of them.
    static constexpr int maximumLayers() { return 16; }

public slots:
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fitToView();
    // Zooms to scale widget pixels per image pixel, keeping the view's centre.
    void setScale(double scale);
    void setDrawGrid(bool draw);
    // Repaints, for callers that changed an overlay or an image they share with the view.
    void updateImage();

signals:
    void scaleChanged(double xScale, double yScale);
    void originChanged(const QPointF& origin);
    // Scale, origin, widget or image size changed: whoever mirrors the view re-reads it.
    void viewChanged();
    void areaSelected(const QRect& area, int selectionMode);
    void mouseLocationChanged(const QPoint& widgetPoint);
    void mouseOnView(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Layer
    {
        QImage image;
        double opacity = 1.0;
    };

    void zoomAbout(double scale, const QPointF& widgetPoint);
    void applyView(double scale, const QPointF& origin);
    double fitScale() const;
    QPoint imagePixelAt(const QPointF& widgetPoint) const;
    QRect selectionRect() const;
    void paintGrid(QPainter& painter, const QRectF& visible) const;

    QList<Layer> _layers;
    QList<QPointer<JivImageOverlay>> _overlays;
    JivDefaultImageViewportAdapter _defaultAdapter;
    JivImageViewportAdapter* _adapter = &_defaultAdapter;
    bool _drawGrid = false;
    FitMode _fitMode = NoFit;
    int _unitSystem = PhysicalUnits;
    QSizeF _pixelSize{1.0, 1.0};
    int _selectionMode = PanAndZoom;
    double _scale = 1.0;
    QPointF _origin;

    enum class Drag { None, Pan, Select };
    Drag _drag = Drag::None;
    QPointF _pressPoint;
    QPointF _pressOrigin;
    QPointF _dragPoint;
};

#endif // JIVIMAGEVIEWPORT_H
