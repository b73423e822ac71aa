/*
 * Puts two rulers around a scrollable image view and keeps them in step with it. The viewport
 * inside the scroll area holds the scale and origin; its viewChanged signal leads to followView(),
 * which copies both to the rulers, while pointer signals go to the rulers directly. Images pass
 * the other way, converted here and handed to a layer of the viewport.
 */
#include "platform/widgets/jivimagedisplay.h"
#include "platform/core/jivvariant.h"
#include "platform/widgets/jivimagescrollarea.h"
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivlayerimage.h"
#include "platform/widgets/jivmeasurebar.h"
#include <QGridLayout>

JivImageDisplay::JivImageDisplay(QWidget* parent)
    : QFrame(parent), _scrollArea(new JivImageScrollArea(this)), _horizontalBar(new JivMeasureBar(Qt::Horizontal, this)),
      _verticalBar(new JivMeasureBar(Qt::Vertical, this)), _corner(new QWidget(this))
{
    _horizontalBar->setTickPosition(JivMeasureBar::TicksBottom);
    _verticalBar->setTickPosition(JivMeasureBar::TicksRight);
    // The corner fills the cell where the rulers meet; its size matches their thickness, so it
    // does not widen the ruler row or column.
    _corner->setFixedSize(_verticalBar->sizeHint().width(), _horizontalBar->sizeHint().height());
    auto* layout = new QGridLayout(this);
    // Without margins and spacing the rulers start at the same pixel as the viewport, so its mouse
    // positions can be passed on without being mapped.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_corner, 0, 0);
    layout->addWidget(_horizontalBar, 0, 1);
    layout->addWidget(_verticalBar, 1, 0);
    layout->addWidget(_scrollArea, 1, 1);

    JivImageViewport* viewport = imageViewport();
    connect(viewport, &JivImageViewport::viewChanged, this, &JivImageDisplay::followView);
    connect(viewport, &JivImageViewport::mouseLocationChanged, _horizontalBar, &JivMeasureBar::setMouseLocation);
    connect(viewport, &JivImageViewport::mouseLocationChanged, _verticalBar, &JivMeasureBar::setMouseLocation);
    connect(viewport, &JivImageViewport::mouseOnView, _horizontalBar, &JivMeasureBar::setDrawMouseLocation);
    connect(viewport, &JivImageViewport::mouseOnView, _verticalBar, &JivMeasureBar::setDrawMouseLocation);
    connect(viewport, &JivImageViewport::areaSelected, this, &JivImageDisplay::areaSelected);
    // No view change has been signalled yet, so the rulers get their first scale and start here.
    followView();
}

JivImageDisplay::~JivImageDisplay() = default;

JivImageViewport* JivImageDisplay::imageViewport() const
{
    return _scrollArea->imageViewport();
}

void JivImageDisplay::setShowVerticalMeasureBar(bool show)
{
    _verticalBar->setVisible(show);
    // The corner shows only while both rulers do. isHidden() is asked because isVisible() would be
    // false for as long as the display itself is not on screen.
    _corner->setVisible(show && !_horizontalBar->isHidden());
}

void JivImageDisplay::setShowHorizontalMeasureBar(bool show)
{
    _horizontalBar->setVisible(show);
    _corner->setVisible(show && !_verticalBar->isHidden());
}

void JivImageDisplay::setImage(const JivVariant& image, int layer)
{
    // Stays null for a type not handled below, and a null image is what empties the layer.
    QImage shown;
    if (image.type() == JivVariant::UCharMatrix)
        shown = Jiv::greyToRgb32(image.value<JivMatrix<uchar>>());
    else if (image.type() == JivVariant::Color4UCharMatrix)
        shown = Jiv::colorToPremultiplied(image.value<JivMatrix<JivColor4<uchar>>>());
    imageViewport()->setLayerImage(layer, shown);
}

void JivImageDisplay::followView()
{
    const JivImageViewport* viewport = imageViewport();
    _horizontalBar->setScale(viewport->xScale());
    _horizontalBar->setStartPos(viewport->origin().x());
    _verticalBar->setScale(viewport->yScale());
    _verticalBar->setStartPos(viewport->origin().y());
}
