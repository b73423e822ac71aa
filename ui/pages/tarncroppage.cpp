/*
 * Makes a rectangle dragged on the live image the engine's frame. The draw button switches the
 * viewport to selection, the finished drag is shifted to camera pixels and checked, and unchecking
 * the button brings panning back. A write does not change the size shown; labels and buttons
 * follow when a live image of another size arrives.
 */
#include "ui/pages/tarncroppage.h"

#include "core/tarnunits.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "ui/pages/tarnliveimage.h"
#include "ui_tarncroppage.h"
#include "gui/application/tarnengineinterface.h"

#include <QEvent>

namespace {

// The smallest frame the camera is asked for.
constexpr int minimumSide = 32;

} // namespace

TarnCropPage::TarnCropPage(const TarnPageServices& services, QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::CropPage), _services(services),
    _pEngine(services.engine())
{
    _ui->setupUi(this);
    if (_pEngine) {
        const QRect frame = _pEngine->property(TarnEngine::frameRect).toRect();
        _iImageWidth = frame.width();
        _iImageHeight = frame.height();
    }
    _pMeasureBar = TarnLiveImage::setUp(_ui->_pImageDisplay, _ui->_pImageControlFrame, this, _pEngine,
                                        _services.pixelSize().width());
    connect(_ui->_pbtnRestoreImage, &QPushButton::clicked, this, &TarnCropPage::restoreFrameRect);
    // Uses toggled, not clicked, so that the setChecked(false) in saveCoordinates() also ends the
    // selection mode.
    connect(_ui->_pbtnDrawCropArea, &QPushButton::toggled, this, &TarnCropPage::initiateDrawing);
    connect(_ui->_pImageDisplay, &JivImageDisplay::areaSelected, this, &TarnCropPage::saveCoordinates);
    updateFrameRect();
}

TarnCropPage::~TarnCropPage()
{
    delete _ui;
}

void TarnCropPage::updateFrameRect()
{
    // Without an engine the size is -1 x -1, which does not match the image size of 0 x 0, so the
    // restore button is the one shown.
    const QSize resolution = _pEngine ? _pEngine->property(TarnEngine::resolution).toSize() : QSize();
    const bool full = resolution.width() == _iImageWidth && resolution.height() == _iImageHeight;
    _ui->_pbtnRestoreImage->setVisible(!full);
    _ui->_pbtnDrawCropArea->setVisible(full);
    const QSizeF pixelSize = _services.pixelSize();
    _ui->_plblWidth->setText(QStringLiteral("%1 (%2 px)")
                                 .arg(Tarn::lengthToString(_iImageWidth * pixelSize.width(), -1))
                                 .arg(_iImageWidth));
    _ui->_plblHeight->setText(QStringLiteral("%1 (%2 px)")
                                  .arg(Tarn::lengthToString(_iImageHeight * pixelSize.height(), -1))
                                  .arg(_iImageHeight));
}

void TarnCropPage::saveCoordinates(const QRect& area, int selectionMode)
{
    Q_UNUSED(selectionMode);
    const int x1 = area.left();
    const int y1 = area.top();
    const int x2 = area.right();
    const int y2 = area.bottom();
    // QRect::right() is left + width - 1, so x2 + 1 is the edge just past the area. A drag to the
    // left from 300 to 200 has right 199: left becomes 200 and the width 100.
    const int left = qMin(x1, x2 + 1);
    const int top = qMin(y1, y2 + 1);
    // A small drag grows to the right and downwards: 10 px from column 100 become columns 100 to
    // 131.
    const int width = qMax(minimumSide, qAbs(x2 + 1 - x1));
    const int height = qMax(minimumSide, qAbs(y2 + 1 - y1));
    // The dragged rectangle lies in the current image, which starts at the frame's offset.
    QPoint offset;
    if (_pEngine) {
        const QVariant frame = _pEngine->property(TarnEngine::frameRect);
        if (frame.canConvert<QRect>())
            offset = frame.toRect().topLeft();
    }
    // With the current frame starting at column 500, a drag from column 100 starts at camera
    // column 600.
    const QRect rect(offset.x() + left, offset.y() + top, width, height);
    const QSize resolution = _pEngine ? _pEngine->property(TarnEngine::resolution).toSize() : QSize();
    // An empty resolution gives nothing to compare with, so the check is skipped. The enlarged
    // size counts: at a width of 2000, a small drag at 1990 would end past the border and is
    // refused.
    if (!resolution.isEmpty() && !QRect(QPoint(0, 0), resolution).contains(rect))
        _services.tellRefusal(tr("The rectangle reaches beyond the camera image; the image was not cropped."));
    else
        setFrameRect(rect);
    _ui->_pbtnDrawCropArea->setChecked(false);
}

void TarnCropPage::setImage(JivVariant observation)
{
    if (!TarnLiveImage::take(observation, _currentObservation, _ui->_pImageDisplay))
        return;
    if (TarnLiveImage::followSize(_currentObservation, &_iImageWidth, &_iImageHeight))
        updateFrameRect();
}

void TarnCropPage::saveImage()
{
    TarnLiveImage::save(_currentObservation, _services);
}

void TarnCropPage::initiateDrawing(bool draw)
{
    JivImageViewport* viewport = _ui->_pImageDisplay->imageViewport();
    if (draw) {
        _ui->_pImageDisplay->setCursor(Qt::ArrowCursor);
        viewport->setSelectionMode(JivImageViewport::RectangleSelection);
    } else {
        viewport->setSelectionMode(JivImageViewport::PanAndZoom);
        _ui->_pImageDisplay->setCursor(Qt::CrossCursor);
    }
}

// A rectangle the engine refuses changes nothing the page shows: its size follows the
// live image, which keeps the engine's frame.
void TarnCropPage::setFrameRect(const QRect& rect)
{
    if (_pEngine)
        _services.writeEngine(TarnEngine::frameRect, rect);
}

// Width and height -1: the camera's full image, however large it is.
void TarnCropPage::restoreFrameRect()
{
    // Does not go through saveCoordinates(), which would raise both sides to at least 32.
    setFrameRect(QRect(0, 0, -1, -1));
}

void TarnCropPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnCropPage::retranslate()
{
    _ui->retranslateUi(this);
    // The form's texts were just set again, so the sizes have to be filled in after them.
    updateFrameRect();
}
