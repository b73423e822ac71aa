/*
 * TarnCropPage: the camera page on which the operator limits the camera's image to a
 * rectangle: "Click to crop by drawing to image", drag a rectangle on the live image, and
 * the page writes the rectangle in camera pixels (at least 32 x 32, relative to where the
 * current image starts in the camera's full image) to the engine's "frameRect". "Restore
 * full image" asks for the full image again (0, 0, width -1, height -1). Below the image
 * the current width and height are shown as lengths and in pixels; exactly one of the two
 * buttons is shown, following the size of the live image.
 *
 * A rectangle that would reach beyond the camera's full image ("resolution") is refused
 * with a message and nothing is written.
 *
 * Life cycle: made by class name with its services; the engine is held guarded. Thread: GUI
 * thread. Form texts use the context "CropPage", the page's own "TarnCropPage".
 */
#ifndef TARNCROPPAGE_H
#define TARNCROPPAGE_H

#include "core/observation/tarnimageobservation.h"
#include "platform/core/jivvariant.h"

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QPointer>
#include <QRect>

class JivMeasureBar;

namespace Ui {
class CropPage;
}

class TarnCropPage : public QFrame
{
    Q_OBJECT

public:
    explicit TarnCropPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnCropPage() override;

    void updateFrameRect();

private slots:
    void saveCoordinates(const QRect& area, int selectionMode);
    void setImage(JivVariant observation);
    void saveImage();
    void initiateDrawing(bool draw);
    void setFrameRect(const QRect& rect);
    void restoreFrameRect();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    Ui::CropPage* _ui;
    TarnPageServices _services;
    int _iImageHeight = 0;
    int _iImageWidth = 0;
    TarnImageObservation _currentObservation;
    QPointer<QObject> _pEngine;
    JivMeasureBar* _pMeasureBar = nullptr;
};

#endif // TARNCROPPAGE_H
