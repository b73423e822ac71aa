/*
 * TarnDefectMapDefectItem: the marker of one defect on the defect map. It covers the
 * defect's rectangle with half a millimetre to spare on every side, is outlined in the
 * colour of the defect's first class, carries one small box per further class along its
 * top and is filled by the acknowledgement state of the defect's outputs.
 *
 * Markers are kept at least 30 x 30 screen pixels (checkMinimumSize(), called by the map
 * with the view's scales); an enlarged marker grows to the right of the defect's x and is
 * placed its own height above the defect's y (never above y = 2 mm).
 *
 * A left press selects the marker and makes it the mouse grabber; the release emits
 * clicked() with the marker's centre in scene coordinates.
 *
 * Life cycle: a child of the scene's product item, deleted with it. The defect iterator
 * is a shared copy; it reports invalid once the model released the defect.
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTMAPDEFECTITEM_H
#define TARNDEFECTMAPDEFECTITEM_H

#include "gui/defectmap/tarndefectmapitem.h"
#include "gui/tarnapplication.h"
#include "gui/tarndefectiterator.h"

#include <QBrush>
#include <QList>

class TARNGUI_EXPORT TarnDefectMapDefectItem : public TarnDefectMapItem
{
    Q_OBJECT

public:
    TarnDefectMapDefectItem(const TarnDefectIterator& defect, QGraphicsItem* parent = nullptr);
    ~TarnDefectMapDefectItem() override;

    TarnDefectIterator defect() const { return _defect; }
    QList<QColor> classColors() const { return _classColors; }

    Tarn::AcknowledgementState acknowledgementState() const { return _acknowledgementState; }
    void setAcknowledgementState(Tarn::AcknowledgementState state);
    // Scales in view pixels per millimetre.
    void checkMinimumSize(double xScale, double yScale);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return DefectItemType; }

signals:
    void clicked(QPointF position, TarnDefectIterator defect);

protected:
    bool sceneEvent(QEvent* event) override;

private:
    TarnDefectIterator _defect;
    QRectF _defectRect;
    QPointF _defectPosition;
    QBrush _acknowledgementBrush{Qt::NoBrush};
    Tarn::AcknowledgementState _acknowledgementState = Tarn::AcknowledgementNotRequired;
    QList<QColor> _classColors;
};

#endif // TARNDEFECTMAPDEFECTITEM_H
