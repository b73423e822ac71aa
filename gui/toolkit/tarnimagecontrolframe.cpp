/*
 * Builds the button strip from its generated form and turns each button's click into a signal of
 * the frame. Once setupUi() has created the buttons, clicks travel by signal-to-signal
 * connections, so no slot runs in between. In the other direction, the three setters share the
 * lookup in button(), while the mask and grid setters write straight to the form's buttons.
 */
#include "gui/toolkit/tarnimagecontrolframe.h"

#include "ui_tarnimagecontrolframe.h"

TarnImageControlFrame::TarnImageControlFrame(QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ImageControlFrame)
{
    _ui->setupUi(this);
    _ui->_pbtnMask->setIcon(QIcon(QStringLiteral(":/icons/defectMask")));
    _ui->_pbtnSaveImage->setIcon(QIcon(QStringLiteral(":/icons/snapshot")));
    _ui->_pbtnSaveSettings->setIcon(QIcon(QStringLiteral(":/icons/save2")));
    _ui->_pbtnGrid->setIcon(QIcon(QStringLiteral(":/icons/grid")));
    _ui->_pbtnFitToView->setIcon(QIcon(QStringLiteral(":/icons/expand")));

    connect(_ui->_pbtnSaveImage, &QToolButton::clicked, this, &TarnImageControlFrame::saveImageClicked);
    connect(_ui->_pbtnSaveSettings, &QToolButton::clicked, this, &TarnImageControlFrame::saveSettingsClicked);
    // clicked() carries the button's checked state, which maskClicked() and gridClicked() pass on;
    // the signals without a parameter drop it.
    connect(_ui->_pbtnMask, &QToolButton::clicked, this, &TarnImageControlFrame::maskClicked);
    connect(_ui->_pbtnGrid, &QToolButton::clicked, this, &TarnImageControlFrame::gridClicked);
    connect(_ui->_pbtnZoomIn, &QToolButton::clicked, this, &TarnImageControlFrame::zoomInClicked);
    connect(_ui->_pbtnZoomOut, &QToolButton::clicked, this, &TarnImageControlFrame::zoomOutClicked);
    connect(_ui->_pbtnActualSize, &QToolButton::clicked, this, &TarnImageControlFrame::actualSizeClicked);
    connect(_ui->_pbtnFitToView, &QToolButton::clicked, this, &TarnImageControlFrame::fitToViewClicked);
}

TarnImageControlFrame::~TarnImageControlFrame()
{
    // Frees only the struct of pointers; the buttons are children of the frame and go with
    // QWidget's destructor.
    delete _ui;
}

QToolButton* TarnImageControlFrame::button(TarnImageControlFrame::Button button) const
{
    switch (button) {
    case SaveImage:
        return _ui->_pbtnSaveImage;
    case SaveSettings:
        return _ui->_pbtnSaveSettings;
    case Mask:
        return _ui->_pbtnMask;
    case ZoomIn:
        return _ui->_pbtnZoomIn;
    case ZoomOut:
        return _ui->_pbtnZoomOut;
    case ActualSize:
        return _ui->_pbtnActualSize;
    case FitToView:
        return _ui->_pbtnFitToView;
    case Grid:
        return _ui->_pbtnGrid;
    }
    // Reached by values outside the enumerators, as the switch has no default; the setters rely on
    // this null to do nothing.
    return nullptr;
}

void TarnImageControlFrame::setButtonVisible(TarnImageControlFrame::Button which, bool visible)
{
    if (QToolButton* target = button(which))
        target->setVisible(visible);
}

void TarnImageControlFrame::setButtonEnabled(TarnImageControlFrame::Button which, bool enabled)
{
    if (QToolButton* target = button(which))
        target->setEnabled(enabled);
}

void TarnImageControlFrame::setButtonTooltip(TarnImageControlFrame::Button which, const QString& tooltip)
{
    if (QToolButton* target = button(which))
        target->setToolTip(tooltip);
}

void TarnImageControlFrame::setMaskState(bool state)
{
    // setChecked() can emit toggled() but not clicked(), so writing the state back does not return
    // as maskClicked().
    _ui->_pbtnMask->setChecked(state);
}

void TarnImageControlFrame::setGridState(bool state)
{
    _ui->_pbtnGrid->setChecked(state);
}
