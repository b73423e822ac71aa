/*
 * TarnImageControlFrame: the small tool bar beside every image view: save image, save
 * settings, defect mask, grid, zoom out, zoom in, actual size, fit to view. It only
 * forwards clicks as signals of its own; its owner hides the buttons it does not serve,
 * connects the signals and writes the mask and grid states back with setMaskState() and
 * setGridState(), which emit nothing.
 *
 * Zoom in and out repeat while held. The icons come from the library's ":/icons/" tree,
 * registered when the library loads. No state of its own. Thread: GUI thread. The form's
 * texts use the context "ImageControlFrame".
 */
#ifndef TARNIMAGECONTROLFRAME_H
#define TARNIMAGECONTROLFRAME_H

#include "gui/application/tarngui_global.h"

#include <QFrame>

class QToolButton;

namespace Ui {
class ImageControlFrame;
}

class TARNGUI_EXPORT TarnImageControlFrame : public QFrame
{
    Q_OBJECT

public:
    // A fixed underlying type: callers may pass values outside the enumerators, which do nothing.
    enum Button : int { SaveImage = 0, SaveSettings, Mask, ZoomIn, ZoomOut, ActualSize, FitToView, Grid };

    explicit TarnImageControlFrame(QWidget* parent = nullptr);
    ~TarnImageControlFrame() override;

    // A value outside the enum changes nothing.
    void setButtonVisible(TarnImageControlFrame::Button button, bool visible);
    void setButtonEnabled(TarnImageControlFrame::Button button, bool enabled);
    void setButtonTooltip(TarnImageControlFrame::Button button, const QString& tooltip);
    // The button itself, or null for a value outside the enum.
    QToolButton* button(TarnImageControlFrame::Button button) const;

signals:
    void saveImageClicked();
    void saveSettingsClicked();
    void maskClicked(bool state);
    void gridClicked(bool state);
    void zoomInClicked();
    void zoomOutClicked();
    void actualSizeClicked();
    void fitToViewClicked();

public slots:
    void setMaskState(bool state);
    void setGridState(bool state);

private:
    Ui::ImageControlFrame* _ui;
};

#endif // TARNIMAGECONTROLFRAME_H
