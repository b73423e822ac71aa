/*
 * One slider position stands for a pair of exposure and gain: getExposureTime() and getGain()
 * split it, engineBrightness() joins it again. An operator's move runs through setBrightness() to
 * the labels and the engine, while values read from the engine go through showBrightness(), which
 * moves the slider without writing anything back. The constructor reads the camera type before
 * updateCameraSettings(), which needs it for the exposure maximum.
 */
#include "ui/pages/tarnbrightnesspage.h"

#include "ui/pages/tarnexposure.h"
#include "ui/pages/tarnliveimage.h"
#include "ui_tarnbrightnesspage.h"
#include "gui/application/tarnengineinterface.h"

#include <QIcon>
#include <QEvent>

TarnBrightnessPage::TarnBrightnessPage(const TarnPageServices& services, QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::BrightnessPage), _services(services),
    _pEngine(services.engine())
{
    _ui->setupUi(this);
    if (_pEngine)
        _iCameraType = _pEngine->property(TarnEngine::cameraType).toInt();
    _pMeasureBar = TarnLiveImage::setUp(_ui->_pImageDisplay, _ui->_pImageControlFrame, this, _pEngine,
                                        _services.pixelSize().width());
    connect(_ui->_psldBrightness, &QSlider::valueChanged, this, &TarnBrightnessPage::setBrightness);
    updateCameraSettings();
    _ui->_pbtnReset->setIcon(QIcon(QStringLiteral(":/icons/reset")));
    _ui->_pbtnReset->setEnabled(false);
    connect(_ui->_pbtnReset, &QPushButton::clicked, this, &TarnBrightnessPage::reset);
}

TarnBrightnessPage::~TarnBrightnessPage()
{
    delete _ui;
}

int TarnBrightnessPage::getExposureTime(int value) const
{
    return qMax(0, qMin(value, _iMaximumExposure));
}

int TarnBrightnessPage::getGain(int value) const
{
    // With a maximum exposure of 500, slider value 300 means 300 us and 0 %, and 540 means 500 us
    // and 40 %.
    return qBound(0, value - _iMaximumExposure, 100);
}

// The labels are set before the engine is checked, so they follow the slider without one too. The
// exposure is written first, and a refusal there skips the gain.
void TarnBrightnessPage::setBrightness(int value)
{
    _ui->_pbtnReset->setEnabled(value != _iStoredValue);
    const int exposure = getExposureTime(value);
    const int gain = getGain(value);
    updateBrightnessLabels(exposure, gain);
    if (!_pEngine)
        return;
    // Refused: the slider goes to where the engine's exposure and gain put it.
    if (!_services.writeEngine(TarnEngine::exposureTime, exposure)
        || !_services.writeEngine(TarnEngine::gain, gain / 100.0))
        showBrightness(engineBrightness());
}

void TarnBrightnessPage::setImage(JivVariant observation)
{
    TarnLiveImage::take(observation, _currentObservation, _ui->_pImageDisplay);
}

void TarnBrightnessPage::saveImage()
{
    TarnLiveImage::save(_currentObservation, _services);
}

void TarnBrightnessPage::reset()
{
    // Moves the slider with its signals on, so the stored value reaches the engine on the same
    // path as an operator's move.
    _ui->_psldBrightness->setValue(_iStoredValue);
}

void TarnBrightnessPage::updateBrightnessLabels(int exposure, int gain)
{
    _ui->_pExposureLabel->setText(tr("%1 / %2 us").arg(exposure).arg(_iMaximumExposure));
    _ui->_pGainLabel->setText(tr("%1 %").arg(gain));
}

void TarnBrightnessPage::updateBrightnessLabels()
{
    const int value = _ui->_psldBrightness->value();
    updateBrightnessLabels(getExposureTime(value), getGain(value));
}

void TarnBrightnessPage::updateExposureMaximum()
{
    _iMaximumExposure = TarnExposure::maximum(_iCameraType, _pEngine ? _pEngine->property(TarnEngine::maximumSpeed).toDouble() : 0.0,
                                              _services.pixelSize().height());
    _ui->_psldBrightness->setMaximum(_iMaximumExposure + 100);
    updateBrightnessLabels();
}

void TarnBrightnessPage::updateCameraSettings()
{
    // The maximum has to come first: engineBrightness() compares with it, and the slider would cut
    // a value beyond its old range.
    updateExposureMaximum();
    _iStoredValue = engineBrightness();
    showBrightness(_iStoredValue);
}

int TarnBrightnessPage::engineBrightness() const
{
    if (!_pEngine)
        return 0;
    const int exposure = _pEngine->property(TarnEngine::exposureTime).toInt();
    // Below the maximum the exposure alone gives the position, whatever the gain is.
    if (exposure < _iMaximumExposure)
        return exposure;
    // A maximum of 500 and a gain of 0.25 give position 525.
    return int(_pEngine->property(TarnEngine::gain).toDouble() * 100.0 + _iMaximumExposure);
}

void TarnBrightnessPage::showBrightness(int value)
{
    // Unblocked, setValue() would call setBrightness() and write to the engine. As that slot does
    // not run, the reset button and the labels are updated here.
    const bool blocked = _ui->_psldBrightness->blockSignals(true);
    _ui->_psldBrightness->setValue(value);
    _ui->_psldBrightness->blockSignals(blocked);
    _ui->_pbtnReset->setEnabled(value != _iStoredValue);
    updateBrightnessLabels();
}

void TarnBrightnessPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnBrightnessPage::retranslate()
{
    _ui->retranslateUi(this);
    // These texts are put together from tr() and the current numbers, which retranslateUi() does
    // not know.
    updateBrightnessLabels();
}
