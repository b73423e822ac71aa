/*
 * Couples a viewport and two scroll bars in both directions. A view change runs mirrorView(),
 * which sets the ranges, values and visibility of the bars and reports a moved start position; a
 * bar moved by the operator runs scrolled(), which sets the viewport's origin and so comes back
 * through mirrorView(). The _mirroring flag breaks the loop between the two. Bar values are screen
 * pixels, origins are image pixels, and the scale converts between them.
 */
#include "platform/widgets/jivimagescrollarea.h"
#include "platform/widgets/jivimageviewport.h"
#include <QGridLayout>
#include <QScrollBar>
#include <cmath>

JivImageScrollArea::JivImageScrollArea(QWidget* parent)
    : QWidget(parent), _viewport(new JivImageViewport(this)), _horizontal(new QScrollBar(Qt::Horizontal, this)),
      _vertical(new QScrollBar(Qt::Vertical, this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_viewport, 0, 0);
    layout->addWidget(_vertical, 0, 1);
    layout->addWidget(_horizontal, 1, 0);
    _horizontal->hide();
    _vertical->hide();
    connect(_viewport, &JivImageViewport::viewChanged, this, &JivImageScrollArea::mirrorView);
    connect(_horizontal, &QScrollBar::valueChanged, this, &JivImageScrollArea::scrolled);
    connect(_vertical, &QScrollBar::valueChanged, this, &JivImageScrollArea::scrolled);
}

JivImageScrollArea::~JivImageScrollArea() = default;

double JivImageScrollArea::startX() const
{
    return _viewport->origin().x();
}

double JivImageScrollArea::startY() const
{
    return _viewport->origin().y();
}

void JivImageScrollArea::mirrorView()
{
    const double scale = _viewport->xScale();
    const QSize image = _viewport->imageSize();
    const double contentWidth = image.width() * scale;
    const double contentHeight = image.height() * scale;
    // Decide the bars against the whole area, so that showing one never flips the other
    // back and forth.
    const int fullWidth = _viewport->width() + (_vertical->isHidden() ? 0 : _vertical->sizeHint().width());
    const int fullHeight = _viewport->height() + (_horizontal->isHidden() ? 0 : _horizontal->sizeHint().height());
    // Half a pixel of tolerance keeps a fitted image, whose scaled size may be off by rounding,
    // from raising a bar.
    bool needH = contentWidth > fullWidth + 0.5;
    bool needV = contentHeight > fullHeight + 0.5;
    // One bar takes space from the other axis. With 400 x 300 available, bars 16 thick and content
    // of 395 x 500, the height needs a vertical bar; that leaves 384 of width, so the horizontal
    // bar is needed too.
    needH = needH || (needV && contentWidth > fullWidth - _vertical->sizeHint().width() + 0.5);
    needV = needV || (needH && contentHeight > fullHeight - _horizontal->sizeHint().height() + 0.5);

    // setRange() and setValue() emit valueChanged. Without the flag scrolled() would write the
    // rounded value back: column 12.3 at scale 2 becomes bar value 25, which is column 12.5.
    _mirroring = true;
    const QPointF origin = _viewport->origin();
    _horizontal->setRange(0, needH ? int(std::ceil(contentWidth - _viewport->width())) : 0);
    _horizontal->setPageStep(qMax(1, _viewport->width()));
    _horizontal->setSingleStep(qMax(1, _viewport->width() / 20));
    _horizontal->setValue(int(std::lround(origin.x() * scale)));
    _vertical->setRange(0, needV ? int(std::ceil(contentHeight - _viewport->height())) : 0);
    _vertical->setPageStep(qMax(1, _viewport->height()));
    _vertical->setSingleStep(qMax(1, _viewport->height() / 20));
    _vertical->setValue(int(std::lround(origin.y() * scale)));
    _mirroring = false;
    // Showing or hiding a bar resizes the viewport through the layout; its resize event emits
    // viewChanged, so the ranges are computed again for the new size.
    _horizontal->setVisible(needH);
    _vertical->setVisible(needV);

    // viewChanged also reports zooming and resizing, so each axis is compared with the last start
    // announced for it.
    if (origin.x() != _startX) {
        _startX = origin.x();
        emit horizontalStartPosChanged(_startX);
    }
    if (origin.y() != _startY) {
        _startY = origin.y();
        emit verticalStartPosChanged(_startY);
    }
}

void JivImageScrollArea::scrolled()
{
    if (_mirroring)
        return;
    const double scale = _viewport->xScale();
    QPointF origin = _viewport->origin();
    // Only the bar that moved changes its axis: a rounded value must not shift the other.
    if (sender() == _horizontal)
        origin.setX(_horizontal->value() / scale);
    else
        origin.setY(_vertical->value() / scale);
    _viewport->setOrigin(origin);
}
