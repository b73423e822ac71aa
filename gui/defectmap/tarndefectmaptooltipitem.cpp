#include "gui/defectmap/tarndefectmaptooltipitem.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/defectmap/tarndefectmap.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/views/tarndefectimagereader.h"
#include "gui/toolkit/tarnguifunctions.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {
// Cards that wait for acknowledgement stand in front of all others by this much.
constexpr int needsAcknowledgementZ = 100000;

QStringList stringList(const TarnImageObservation& defect, int role)
{
    const JivVariant value = defect.data(role);
    return value.type() == JivVariant::StringList ? value.value<QStringList>() : QStringList();
}

QPen darkPen()
{
    return QPen(QColor(20, 20, 20, 150), 0);
}

// What a card's shared layer depends on: which layer (the backdrop under the contents or
// the picture frame over them), the card's rectangle (which places the outline, the close
// box and the picture area), the box and cross colours and the device pixel ratio.
struct LayerKey
{
    bool frame;
    QRectF rect;
    QRgba64 body;
    QRgba64 cross;
    qreal ratio;
    bool operator==(const LayerKey& other) const
    {
        return frame == other.frame && rect == other.rect && body == other.body && cross == other.cross
               && ratio == other.ratio;
    }
};

size_t qHash(const LayerKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.frame, key.rect.x(), key.rect.y(), key.rect.width(), key.rect.height(),
                      quint64(key.body), quint64(key.cross), key.ratio);
}

// Layers drawn so far; the cards of a product share a few (above or below the anchor,
// pushed in at either side, three states).
QHash<LayerKey, QImage>& layers()
{
    static QHash<LayerKey, QImage> cache;
    return cache;
}
constexpr qsizetype maxLayers = 64;

// Centred on its anchor, as every card not pushed in at a side of the view.
bool isCentred(const QRectF& rect)
{
    return rect.x() == -rect.width() / 2.0;
}
// The card's antialiased outline reaches half a pixel beyond its rectangle.
constexpr qreal layerMargin = 1.0;
} // namespace

TarnDefectMapTooltipItem::TarnDefectMapTooltipItem(const TarnDefectIterator& defect, const QPointF& position,
                                                   TarnDefectMapView* view, TarnDefectMap* map,
                                                   QGraphicsItem* parent)
    : TarnDefectMapItem(parent), _defect(defect), _view(view), _map(map)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    setAcceptHoverEvents(true);
    _itemRect = QRectF(-60.0, -160.0, 120.0, 160.0);
    setPos(position);
    const TarnImageObservation observation = defect.value();
    const QStringList names = stringList(observation, Tarn::DefectClassNamesRole);
    _classNameText = names.isEmpty() ? QString() : names.first();
    // Without classes the stored "Undefined" is in the language of the defect's arrival.
    _bUndefinedName = names.isEmpty() || TarnClassCatalogue::isDecoratedUnclassified(observation);
    QStringList colors = stringList(observation, Tarn::DefectClassColorsRole);
    if (colors.isEmpty())
        colors.append(QStringLiteral("#777"));
    for (const QString& name : std::as_const(colors))
        _classColors.append(QColor::fromString(name));
    const JivVariant diameter = observation.data(Tarn::DefectDiameterRole);
    const double value = diameter.type() == JivVariant::Double ? diameter.value<double>() : 1.0;
    _measurementText = TarnGui::measurementToString(Tarn::DefectDiameterRole, value);
    retranslate();
    _crossPen = QPen(QBrush(QColor(QStringLiteral("#333"))), 4.0);
    _bodyBrush = QBrush(QColor(210, 210, 210, 255));
    // A stored picture may still be on its way: the card shows it when it arrives instead
    // of waiting for it here.
    TarnDefectImageReader* reader = TarnDefectImageReader::instance();
    if (reader->prepare(_defect, 0))
        takeImage();
    else
        connect(reader, &TarnDefectImageReader::imageRead, this, &TarnDefectMapTooltipItem::imageRead);
}

TarnDefectMapTooltipItem::~TarnDefectMapTooltipItem() = default;

void TarnDefectMapTooltipItem::takeImage()
{
    if (_defect.isValid())
        _image = _defect->toQImage(false);
}

void TarnDefectMapTooltipItem::imageRead()
{
    if (!TarnDefectImageReader::instance()->prepare(_defect, 0))
        return;
    disconnect(TarnDefectImageReader::instance(), nullptr, this, nullptr);
    takeImage();
    if (!_outline.isEmpty())
        layoutImage();
    update();
}

void TarnDefectMapTooltipItem::setAcknowledgementState(Tarn::AcknowledgementState state)
{
    if (state == _acknowledgementState)
        return;
    _crossPen.setColor(QColor(255, 0, 0));
    switch (state) {
    case Tarn::NotAcknowledged:
        _bodyBrush = QBrush(TarnGui::needsAcknowledgementColor());
        _crossPen.setColor(Qt::black);
        break;
    case Tarn::Acknowledged:
        _bodyBrush = QBrush(TarnGui::acknowledgedColor());
        break;
    default:
        _bodyBrush = QBrush(QColor(210, 210, 210, 240));
        break;
    }
    _acknowledgementState = state;
    update();
    setZ(_z);
}

void TarnDefectMapTooltipItem::setZ(int z)
{
    _z = z;
    if (_acknowledgementState == Tarn::NotAcknowledged)
        _z += needsAcknowledgementZ;
    setZValue(_z);
}

int TarnDefectMapTooltipItem::calcFontSize(double width, double height, const QString& text, QFont& font)
{
    font.setPixelSize(40);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    const double widthCandidate =
        textWidth > 0 ? width * 40.0 / textWidth - 1.0 : std::numeric_limits<double>::infinity();
    const double heightCandidate = height * 40.0 / textHeight - 1.0;
    // A pixel size must be positive, however long the text.
    const int size = std::max(1, int(std::min(widthCandidate, heightCandidate)));
    font.setPixelSize(size);
    return size;
}

QPointF TarnDefectMapTooltipItem::viewPos() const
{
    return _view ? QPointF(_view->mapFromScene(pos())) : QPointF();
}

QRectF TarnDefectMapTooltipItem::viewBoundingRect() const
{
    return _itemRect.translated(viewPos());
}

void TarnDefectMapTooltipItem::updateTooltipGeometry()
{
    if (!_view || !scene())
        return;
    QRectF r = _itemRect;
    QPointF a = viewPos();
    const double rightmost = _view->width() - 1;
    const QPointF s = _view->mapToScene(QPoint(int(a.x() + r.x()), int(a.y() + r.y())));
    bool changed = false;
    if (r.y() != 0.0 && s.y() < 0.0) {
        r.moveTop(0.0);
        changed = true;
    } else if (r.y() == 0.0 && s.y() > scene()->sceneRect().height()) {
        r.moveTop(-r.height());
        changed = true;
    }
    if (changed)
        setItemRect(r);
    const QRectF v = viewBoundingRect();
    a = viewPos();
    if (v.left() > a.x() || a.x() > v.left() + v.width()) {
        deleteLater();
        return;
    }
    if (!_outline.isEmpty() && !changed && v.left() >= 0.0 && v.left() + v.width() <= rightmost)
        return;
    if (v.left() < 0.0)
        r.moveLeft(5.0 - a.x());
    else if (v.left() + v.width() > rightmost)
        r.moveLeft(rightmost - a.x() - 5.0 - r.width());

    const bool below = r.y() == 0.0;
    const int arrow = int(0.2 * r.height());
    const QRectF body = below ? QRectF(r.x(), r.y() + arrow, r.width(), r.height() - arrow)
                              : QRectF(r.x(), r.y(), r.width(), r.height() - arrow);
    QPainterPath outline;
    outline.addRoundedRect(body, 8.0, 8.0, Qt::AbsoluteSize);
    const double k = 0.05 * r.width();
    double left = std::max(body.left() + 8.0, -k);
    double right = std::min(body.left() + body.width() - 8.0, k);
    if (right - left < 2.0 * k) {
        // A base squeezed against one side of the box widens toward its inside.
        const double d = 2.0 * k - (right - left);
        if (right < 0.0)
            left -= d;
        if (left > 0.0)
            right += d;
    }
    const double base = below ? body.top() : body.top() + body.height();
    outline.moveTo(right, base);
    outline.lineTo(0.0, 0.0);
    outline.lineTo(left, base);
    outline.closeSubpath();
    // A centred card has one of two outlines (above or below the anchor), made once.
    if (isCentred(r)) {
        static QList<std::pair<QRectF, QPainterPath>> known;
        auto found = std::find_if(known.cbegin(), known.cend(), [&r](const auto& each) { return each.first == r; });
        if (found == known.cend()) {
            known.append({r, outline.simplified()});
            found = known.cend() - 1;
        }
        _outline = found->second;
    } else {
        _outline = outline.simplified();
    }

    const double x = body.x();
    const double y = body.y();
    const double w = body.width();
    const double h = body.height();
    const double p = 0.2 * h;
    const double q = 0.05 * h;
    const double s2 = p + q - 9.0;
    _nameStrip = QRectF(x + 6.0, y, w - 12.0 - s2, p);
    _classSwatches.clear();
    for (int i = 0; i < _classColors.size(); ++i)
        _classSwatches.append(QRectF(x + 6.0 + i * (q + 3.0), int(y + s2 - q + 3.0), q, q));
    _closeBox = QRectF(x + w - 6.0 - s2, y + 6.0, s2, s2);
    _crossRect = QRectF(x + w - s2, y + 12.0, s2 - 12.0, s2 - 12.0);
    _imageArea = QRectF(x + 6.0, y + p + q, w - 12.0, h - 2.0 * p - q);
    _measurementStrip = QRectF(x + 6.0, y + h - p + 3.0, w - 12.0, p - 9.0);
    setItemRect(r);
    layoutImage();
    update();
}

void TarnDefectMapTooltipItem::layoutImage()
{
    _imageRect = QRectF();
    if (_image.isNull() || !_defect.isValid())
        return;
    const int pw = int(_image.width() * _defect->xResolution());
    const int ph = int(_image.height() * _defect->yResolution());
    // Under a millimetre both ways the picture has no size to scale to: it is not drawn.
    if (pw == 0 && ph == 0)
        return;
    const double unlimited = std::numeric_limits<double>::infinity();
    const double f = std::min(pw > 0 ? _imageArea.width() / pw : unlimited,
                              ph > 0 ? _imageArea.height() / ph : unlimited);
    const int dw = int(pw * f + 0.5);
    const int dh = int(ph * f + 0.5);
    _imageRect = QRectF(int(_imageArea.x() + (_imageArea.width() - dw) / 2.0),
                        int(_imageArea.y() + (_imageArea.height() - dh) / 2.0), dw, dh);
}

void TarnDefectMapTooltipItem::paintBackdrop(QPainter& painter) const
{
    painter.setBrush(_bodyBrush);
    painter.setPen(darkPen());
    painter.drawPath(_outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(_closeBox);
    painter.setPen(_crossPen);
    painter.drawLine(_crossRect.topLeft(), _crossRect.bottomRight());
    painter.drawLine(_crossRect.bottomLeft(), _crossRect.topRight());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(QColor(220, 220, 220, 240)));
    painter.drawRect(_imageArea);
}

void TarnDefectMapTooltipItem::paintFrame(QPainter& painter) const
{
    painter.setPen(darkPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(_imageArea);
}

QImage TarnDefectMapTooltipItem::layer(bool frame, qreal ratio) const
{
    // The frame does not depend on the colours.
    const LayerKey key{frame, _itemRect, frame ? QRgba64() : _bodyBrush.color().rgba64(),
                       frame ? QRgba64() : _crossPen.color().rgba64(), ratio};
    QHash<LayerKey, QImage>& cache = layers();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QRectF area = _itemRect.adjusted(-layerMargin, -layerMargin, layerMargin, layerMargin);
    QImage image((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(-area.topLeft());
    if (frame)
        paintFrame(painter);
    else
        paintBackdrop(painter);
    painter.end();
    if (cache.size() >= maxLayers)
        cache.clear();
    cache.insert(key, image);
    return image;
}

void TarnDefectMapTooltipItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (_outline.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Box, close box, picture area and its frame look the same on every card centred on its
    // anchor in one state: drawn once, they are copied. A card pushed in at a side of the
    // view, or a painter that scales or rotates, draws them.
    const bool copied = isCentred(_itemRect) && painter->worldTransform().type() <= QTransform::TxTranslate;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPointF corner = _itemRect.topLeft() - QPointF(layerMargin, layerMargin);
    if (copied)
        painter->drawImage(corner, layer(false, ratio));
    else
        paintBackdrop(*painter);
    painter->setPen(darkPen());
    for (int i = 0; i < _classSwatches.size(); ++i) {
        painter->setBrush(QBrush(_classColors.at(i)));
        painter->drawRect(_classSwatches.at(i));
    }
    painter->setPen(Qt::black);
    painter->setFont(_nameFont);
    painter->drawText(_nameStrip, Qt::AlignLeft | Qt::AlignVCenter, _classNameText);
    painter->setFont(_measurementFont);
    if (!_image.isNull())
        painter->drawImage(_imageRect, _image, QRectF(0.0, 0.0, _image.width(), _image.height()));
    else
        painter->drawText(_imageArea, Qt::AlignCenter | Qt::TextWordWrap, tr("Image not available"));
    if (copied)
        painter->drawImage(corner, layer(true, ratio));
    else
        paintFrame(*painter);
    painter->setPen(Qt::black);
    painter->drawText(_measurementStrip, Qt::AlignLeft | Qt::AlignVCenter, tr("Diameter:"));
    painter->drawText(_measurementStrip, Qt::AlignRight | Qt::AlignVCenter, _measurementText);
    painter->restore();
}

void TarnDefectMapTooltipItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mousePressEvent(event);
    // Accepted, so that the release comes here too.
    event->accept();
    if (_map)
        setZ(_map->maxTooltipZValue() + 1);
}

void TarnDefectMapTooltipItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    const QPointF position = event->pos();
    if (_closeBox.adjusted(-5.0, -5.0, 5.0, 5.0).contains(position))
        deleteLater();
    else if (_imageArea.contains(position))
        emit defectClicked(_defect);
}

void TarnDefectMapTooltipItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsItem::hoverEnterEvent(event);
    _hovered = true;
}

void TarnDefectMapTooltipItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsItem::hoverLeaveEvent(event);
    _hovered = false;
}

void TarnDefectMapTooltipItem::retranslate()
{
    if (_bUndefinedName)
        _classNameText = tr("Undefined");
    calcFontSize(110.0, 14.0, _classNameText, _nameFont);
    // Caption and value share one strip, the one at its left and the other at its right:
    // the size is chosen for both with a space between, else a long caption ("Durchmesser:")
    // runs into the value.
    calcFontSize(110.0, 14.0, tr("Diameter:") + QLatin1Char(' ') + _measurementText, _measurementFont);
    update();
}
