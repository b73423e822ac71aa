/*
 * TarnDefectMapTooltipItem: the information card pinned to a defect on the map: a box
 * with rounded corners and an arrow whose tip sits on the defect, a fixed 120 x 160
 * screen pixels whatever the zoom (ItemIgnoresTransformations), showing the defect's
 * picture, its first class name with one swatch per class, its diameter and a close box.
 * The box colour tells the acknowledgement state; cards of defects that wait for
 * acknowledgement stand in front of all others.
 *
 * The picture is read through TarnDefectImageReader: a stored picture that is still on
 * its way is shown once it arrives, so the card never waits on the network. It is
 * converted once; names, colours and diameter are read once at construction. Box, close
 * box, picture area and picture frame of a card centred on its anchor come from images
 * shared by the cards of one rectangle and state (at most 64 kept): live batches open many
 * cards, and drawing these antialiased parts is most of a card's cost.
 *
 * Geometry (updateTooltipGeometry()): the box stands above the anchor and hangs below it
 * when its top would lie before the product's start; it is kept 5 px inside the view
 * horizontally, and deletes itself once the anchor has left the box's width.
 *
 * Life cycle: made by the map, which then sets its z value and acknowledgement state,
 * adds it to the scene and lays it out. It ends by deleteLater() (close box, anchor out
 * of reach), by the map pruning its list or by the scene's clear(); the map learns of it
 * through QObject::destroyed. View and map are not owned. Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPTOOLTIPITEM_H
#define TARNDEFECTMAPTOOLTIPITEM_H

#include "gui/defectmap/tarndefectmapitem.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/models/tarndefectiterator.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>

class TarnDefectMap;
class TarnDefectMapView;

class TARNGUI_EXPORT TarnDefectMapTooltipItem : public TarnDefectMapItem
{
    Q_OBJECT

public:
    TarnDefectMapTooltipItem(const TarnDefectIterator& defect, const QPointF& position, TarnDefectMapView* view,
                             TarnDefectMap* map, QGraphicsItem* parent = nullptr);
    ~TarnDefectMapTooltipItem() override;

    TarnDefectIterator defect() const { return _defect; }
    Tarn::AcknowledgementState acknowledgementState() const { return _acknowledgementState; }
    void setAcknowledgementState(Tarn::AcknowledgementState state);
    void setZ(int z);
    int z() const { return _z; }
    bool isHovered() const { return _hovered; }
    static int calcFontSize(double width, double height, const QString& text, QFont& font);
    QPointF viewPos() const;
    QRectF viewBoundingRect() const;

    // The laid-out parts, item coordinates (device pixels from the anchor).
    QRectF closeBox() const { return _closeBox; }
    QRectF imageArea() const { return _imageArea; }
    QRectF imageRect() const { return _imageRect; }
    QRectF nameStrip() const { return _nameStrip; }
    QRectF measurementStrip() const { return _measurementStrip; }
    QFont measurementFont() const { return _measurementFont; }
    QList<QRectF> classSwatches() const { return _classSwatches; }
    QList<QColor> classColors() const { return _classColors; }
    QString classNameText() const { return _classNameText; }
    QString measurementText() const { return _measurementText; }
    QPainterPath outline() const { return _outline; }
    bool hasImage() const { return !_image.isNull(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The card's texts and their fonts in the current language (the map calls it after a
    // language change).
    void retranslate();
    int type() const override { return TooltipItemType; }

public slots:
    void updateTooltipGeometry();

signals:
    void defectClicked(TarnDefectIterator defect);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private slots:
    void imageRead();

private:
    void takeImage();
    void layoutImage();
    // Under the contents: box with its arrow, close box and the empty picture area.
    void paintBackdrop(QPainter& painter) const;
    // Over the picture: its frame.
    void paintFrame(QPainter& painter) const;
    // One of the two drawn into an image of the item's rectangle and a pixel to spare,
    // shared by the cards of one rectangle and state.
    QImage layer(bool frame, qreal ratio) const;

    TarnDefectIterator _defect;
    TarnDefectMapView* _view;
    TarnDefectMap* _map;
    QFont _nameFont;
    QFont _measurementFont;
    QPainterPath _outline;
    QRectF _nameStrip;
    QRectF _closeBox;
    QRectF _crossRect;
    QRectF _imageArea;
    QRectF _imageRect;
    QRectF _measurementStrip;
    QList<QRectF> _classSwatches;
    QList<QColor> _classColors;
    QString _classNameText;
    bool _bUndefinedName = false; // no classes: the name is "Undefined" in the current language
    QString _measurementText;
    bool _hovered = false;
    QImage _image;
    QPen _crossPen;
    QBrush _bodyBrush;
    Tarn::AcknowledgementState _acknowledgementState = Tarn::AcknowledgementNotRequired;
    int _z = 0;
};

#endif // TARNDEFECTMAPTOOLTIPITEM_H
