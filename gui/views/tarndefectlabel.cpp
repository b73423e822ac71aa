#include "gui/views/tarndefectlabel.h"

#include "platform/core/jivimageconversion.h"

#include <QPainter>

namespace {

// The overlay colour of a pixel code: opaque red for dark defect pixels, opaque orange for
// bright ones, transparent elsewhere.
QRgb overlayPixel(int code)
{
    if (code == 254)
        return qRgba(255, 0, 0, 255);
    if (code == 253)
        return qRgba(255, 127, 0, 255);
    return qRgba(0, 0, 0, 0);
}

} // namespace

TarnDefectLabel::TarnDefectLabel(QWidget* parent) : QFrame(parent) {}

TarnDefectLabel::~TarnDefectLabel() = default;

void TarnDefectLabel::setDrawMask(bool draw)
{
    _bDrawMask = draw;
    update();
}

void TarnDefectLabel::updateImage(const QImage& image, const QSizeF& pixelSize)
{
    _bImageAvailable = !image.isNull();
    if (_bImageAvailable) {
        // The picture's size on the material in whole millimetres decides its proportions.
        const int scaledWidth = int(image.width() * pixelSize.width());
        const int scaledHeight = int(image.height() * pixelSize.height());
        const int w = width();
        const int h = height();
        // Below one millimetre or one label pixel there is nothing to fit, and dividing by
        // it would make the size undefined.
        if (scaledWidth < 1 || scaledHeight < 1 || w < 1 || h < 1) {
            _bImageAvailable = false;
            _image = QImage();
            _mask = QImage();
        } else {
            const double factor = qMin(double(w) / scaledWidth, double(h) / scaledHeight);
            const int newWidth = int(scaledWidth * factor + 0.5);
            const int newHeight = int(scaledHeight * factor + 0.5);
            _imageRect = QRect((w - newWidth) / 2, (h - newHeight) / 2, newWidth, newHeight);
            if (newWidth < 1 || newHeight < 1) {
                _bImageAvailable = false;
                _image = QImage();
                _mask = QImage();
            } else {
                _image = image.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                _mask = _image.copy();
                // Relabelled, not converted: each pixel's fourth byte must read back as its code.
                Jiv::setQImageFormat(_mask, QImage::Format_ARGB32);
                for (int y = 0; y < _mask.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(_mask.scanLine(y));
                    for (int x = 0; x < _mask.width(); ++x)
                        line[x] = overlayPixel(qAlpha(line[x]));
                }
            }
        }
    }
    update();
}

void TarnDefectLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (_bImageAvailable) {
        painter.drawImage(_imageRect, _image, _image.rect());
        if (_bDrawMask)
            painter.drawImage(_imageRect, _mask, _mask.rect());
    } else {
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter | Qt::TextWordWrap, tr("Image not available"));
    }
    if (_iBrightness < 255) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 255 - _iBrightness));
        painter.drawRect(QRect(0, 0, width(), height()));
    }
}
