/*
 * Both speed boxes and setAcceptionState() lead into checkOkButton(), which alone decides about
 * OK. The constructor calls it once itself, since a form that has just been loaded has sent no
 * change through these connections.
 */
#include "ui/dialogs/tarnresolutionconfigdialog.h"

#include "ui_tarnresolutionconfigwidget.h"

TarnResolutionConfigDialog::TarnResolutionConfigDialog(const QPoint& point, QWidget* parent) :
    QDialog(parent),
    _ui(new Ui::ResolutionConfigWidget),
    _targetPoint(point)
{
    _ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(_ui->_pOKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(_ui->_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ui->_pCurrentSpeed, &QDoubleSpinBox::valueChanged, this, &TarnResolutionConfigDialog::checkOkButton);
    connect(_ui->_pMaximumSpeed, &QDoubleSpinBox::valueChanged, this, &TarnResolutionConfigDialog::checkOkButton);
    connect(_ui->_pbtnResolution, &QPushButton::clicked, this, &TarnResolutionConfigDialog::updateLengthResolution);
    checkOkButton();
}

TarnResolutionConfigDialog::~TarnResolutionConfigDialog()
{
    delete _ui;
}

void TarnResolutionConfigDialog::setAcceptionState(bool state)
{
    _bAcceptionState = state;
    checkOkButton();
}

void TarnResolutionConfigDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Placed after the base class call from the size now in force: a target x of 500 and a width
    // of 200 put the left edge at 400.
    move(_targetPoint.x() - width() / 2, _targetPoint.y() - height());
}

void TarnResolutionConfigDialog::checkOkButton()
{
    const double current = _ui->_pCurrentSpeed->value();
    // The comparison is strict, so a current speed of 80 with a maximum of 80 keeps OK disabled.
    _ui->_pOKButton->setEnabled(_bAcceptionState && current > 0.0 && _ui->_pMaximumSpeed->value() > current);
}

void TarnResolutionConfigDialog::updateLengthResolution()
{
    _ui->_pLengthResolution->setValue(_dWidthValue);
}
