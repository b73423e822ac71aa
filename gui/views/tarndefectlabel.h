/*
 * TarnDefectLabel: the picture area of a defect tile. It shows one defect picture scaled to
 * fit while keeping the defect's true proportions on the material (the pixel size across and
 * along the web, in millimetres per pixel), centred, optionally with the defect pixels laid
 * over it in colour, and optionally dimmed. Without a picture it says "Image not available".
 *
 * The picture handed to updateImage() is a 32-bit image whose fourth byte carries a code per
 * pixel (TarnImageObservation::toQImage(true)): 254 a dark defect pixel (drawn opaque red),
 * 253 a bright one (opaque orange), anything else no defect pixel. Scaling is nearest-pixel,
 * which copies whole 32-bit words, so the codes survive it.
 *
 * Life cycle: the label fetches nothing and does not react to its own resizing: its owner
 * calls updateImage() after every size change, and the label caches the scaled picture and
 * overlay until the next call, so painting only draws. Thread: GUI thread.
 */
#ifndef TARNDEFECTLABEL_H
#define TARNDEFECTLABEL_H

#include "gui/application/tarngui_global.h"

#include <QFrame>
#include <QImage>
#include <QRect>
#include <QSizeF>

class TARNGUI_EXPORT TarnDefectLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness)
    Q_PROPERTY(bool drawMask READ drawMask WRITE setDrawMask)

public:
    explicit TarnDefectLabel(QWidget* parent = nullptr);
    ~TarnDefectLabel() override;

    // Scales the picture for the label's present size; pixelSize is millimetres per pixel,
    // width across the web and height along it. Always repaints.
    void updateImage(const QImage& image, const QSizeF& pixelSize);

    int brightness() const { return _iBrightness; }
    // Stores only: the owner repaints (the tile dims itself and the label together).
    void setBrightness(int value) { _iBrightness = value; }
    bool drawMask() const { return _bDrawMask; }
    void setDrawMask(bool draw);

    bool isImageAvailable() const { return _bImageAvailable; }
    QRect imageRect() const { return _imageRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _image;
    QImage _mask;
    QRect _imageRect;
    int _iBrightness = 255;
    bool _bDrawMask = false;
    bool _bImageAvailable = true;
};

#endif // TARNDEFECTLABEL_H
