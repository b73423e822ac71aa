#include "gui/defectmap/tarndefectmapdefectitem.h"

#include "gui/tarnguifunctions.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {
// The smallest marker on the screen, in pixels, so that a tiny defect can still be hit.
constexpr double minimumMarkerPixels = 30.0;
} // namespace

TarnDefectMapDefectItem::TarnDefectMapDefectItem(const TarnDefectIterator& defect, QGraphicsItem* parent)
    : TarnDefectMapItem(parent), _defect(defect)
{
    const TarnImageObservation observation = defect.value();
    const JivVariant colors = observation.data(Tarn::DefectClassColorsRole);
    if (colors.type() == JivVariant::StringList) {
        for (const QString& name : colors.value<QStringList>())
            _classColors.append(QColor::fromString(name));
    }
    _itemColor = _classColors.isEmpty() ? QColor(QStringLiteral("#777")) : _classColors.first();
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    _defectRect = QRectF(-0.5, -0.5, observation.mmWidth() + 1.0, observation.mmLength() + 1.0);
    _defectPosition = QPointF(observation.mmX(), observation.mmY());
    setItemRect(_defectRect);
    setPos(_defectPosition);
}

TarnDefectMapDefectItem::~TarnDefectMapDefectItem() = default;

void TarnDefectMapDefectItem::setAcknowledgementState(Tarn::AcknowledgementState state)
{
    if (state == _acknowledgementState)
        return;
    switch (state) {
    case Tarn::NotAcknowledged:
        _acknowledgementBrush = QBrush(TarnGui::needsAcknowledgementColor());
        break;
    case Tarn::Acknowledged:
        _acknowledgementBrush = QBrush(TarnGui::acknowledgedColor());
        break;
    default:
        _acknowledgementBrush = QBrush(Qt::NoBrush);
        break;
    }
    _acknowledgementState = state;
    update();
}

void TarnDefectMapDefectItem::checkMinimumSize(double xScale, double yScale)
{
    QRectF rect = _defectRect;
    if (rect.width() < minimumMarkerPixels / xScale)
        rect.setWidth(minimumMarkerPixels / xScale);
    if (rect.height() < minimumMarkerPixels / yScale)
        rect.setHeight(minimumMarkerPixels / yScale);
    if (rect == _itemRect)
        return;
    setItemRect(rect);
    setPos(_defectPosition.x(), std::max(2.0, _defectPosition.y() - rect.height()));
}

void TarnDefectMapDefectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = _itemRect.adjusted(1.0, 1.0, -1.0, -1.0);
    painter->setBrush(_acknowledgementBrush);
    painter->setPen(QPen(_itemColor, 0));
    painter->drawRect(r);
    const int n = int(_classColors.size());
    if (n < 2)
        return;
    const double a = r.width() / 10.0;
    const double b = r.height() / 10.0;
    const double c = std::min(0.8 * r.width() / n, 0.16 * r.width());
    const double d = r.height() / 5.0;
    for (int i = 1; i < n; ++i) {
        painter->setBrush(QBrush(_classColors.at(i)));
        painter->setPen(QPen(_classColors.at(i), 0));
        painter->drawRect(QRect(int((c + a) * (i - 1) + a), int(b), int(c), int(d)));
    }
}

bool TarnDefectMapDefectItem::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMouseRelease) {
        event->accept();
        emit clicked(sceneBoundingRect().center(), _defect);
        return true;
    }
    return QGraphicsItem::sceneEvent(event);
}
