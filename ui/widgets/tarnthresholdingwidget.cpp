/*
 * Keeps a slider, a percentage box and a swatch in step for each of two thresholds. A user's
 * change in one control enters an update slot, which writes the other control with signals
 * blocked, recolours the swatch and starts that side's timer; the timeout emits the threshold. The
 * low threshold is computed from its slider and the high one from its box, so these must be
 * current before a swatch is refreshed. setThresholds() bypasses the slots and the timers.
 */
#include "ui/widgets/tarnthresholdingwidget.h"

#include "core/tarnrounding.h"
#include "ui_tarnthresholdingwidget.h"

#include <QIcon>
#include <QEvent>

TarnThresholdingWidget::TarnThresholdingWidget(QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::ThresholdingWidget)
{
    for (QTimer* timer : {&_lowTimer, &_highTimer}) {
        // Starting a running timer begins its interval anew, so a drag ends in one emission, with
        // the value read at timeout.
        timer->setSingleShot(true);
        timer->setInterval(400);
    }
    connect(&_lowTimer, &QTimer::timeout, this, &TarnThresholdingWidget::emitLowThreshold);
    connect(&_highTimer, &QTimer::timeout, this, &TarnThresholdingWidget::emitHighThreshold);
    // The form's controls exist only from here on, so the connections below must follow it.
    _ui->setupUi(this);
    connect(_ui->_psldLowThreshold, &QSlider::valueChanged, this, qOverload<int>(&TarnThresholdingWidget::updateLowThreshold));
    connect(_ui->_pspnLowThreshold, &QDoubleSpinBox::valueChanged, this,
            qOverload<double>(&TarnThresholdingWidget::updateLowThreshold));
    connect(_ui->_psldHighThreshold, &QSlider::valueChanged, this,
            qOverload<int>(&TarnThresholdingWidget::updateHighThreshold));
    connect(_ui->_pspnHighThreshold, &QDoubleSpinBox::valueChanged, this,
            qOverload<double>(&TarnThresholdingWidget::updateHighThreshold));
    // A box that takes the focus by itself would keep the window's page keys
    // (Ctrl+PageUp/PageDown) for its own steps; it takes the focus when clicked.
    _ui->_pspnLowThreshold->setFocusPolicy(Qt::ClickFocus);
    _ui->_pspnHighThreshold->setFocusPolicy(Qt::ClickFocus);
    setBackgroundLevel(127);
    for (QPushButton* reset : {_ui->_pbtnResetDark, _ui->_pbtnResetLight}) {
        reset->setIcon(QIcon(QStringLiteral(":/icons/reset")));
        reset->setEnabled(false);
    }
    connect(_ui->_pbtnResetDark, &QPushButton::clicked, this, &TarnThresholdingWidget::resetLow);
    connect(_ui->_pbtnResetLight, &QPushButton::clicked, this, &TarnThresholdingWidget::resetHigh);
}

TarnThresholdingWidget::~TarnThresholdingWidget()
{
    delete _ui;
}

double TarnThresholdingWidget::lowThreshold() const
{
    return 1.0 - double(_ui->_psldLowThreshold->value()) / _ui->_psldLowThreshold->maximum();
}

double TarnThresholdingWidget::highThreshold() const
{
    // Taken from the box because a slider step is 0.4 %: 33 in the box gives 1.33, while slider
    // position 83 would stand for 1.332.
    return _ui->_pspnHighThreshold->value() / 100.0 + 1.0;
}

void TarnThresholdingWidget::setBackgroundLevel(int value)
{
    _ui->_pLowThresholdItem->setBackgroundLevel(value);
    _ui->_pHighThresholdItem->setBackgroundLevel(value);
    updateLowThresholdItem();
    updateHighThresholdItem();
}

void TarnThresholdingWidget::setThresholds(double low, double high)
{
    // Unblocked, the setValue() calls below would run the update slots, which start the timers and
    // overwrite the partner control. The swatches and reset buttons are therefore refreshed by
    // hand afterwards.
    blockLowSignals(true);
    blockHighSignals(true);
    // With a slider maximum of 1000, low 0.8 gives position 200 and 20 % in the box; high 1.2
    // gives position 50, also 20 %.
    _iLowResetValue = Tarn::roundHalfUp((1.0 - low) * _ui->_psldLowThreshold->maximum());
    // Rounded like the low side: truncating would put common values (1.2, 1.4, 1.9) one
    // step low, so that slider and box disagree and Reset writes less than the engine had.
    _iHighResetValue = Tarn::roundHalfUp((high - 1.0) * 0.25 * _ui->_psldHighThreshold->maximum());
    _ui->_pspnLowThreshold->setValue(100.0 - 100.0 * low);
    _ui->_psldLowThreshold->setValue(_iLowResetValue);
    _ui->_pspnHighThreshold->setValue((high - 1.0) * 100.0);
    _ui->_psldHighThreshold->setValue(_iHighResetValue);
    blockLowSignals(false);
    blockHighSignals(false);
    // Both sides are where Reset puts them, and a move not yet announced is replaced.
    _lowTimer.stop();
    _highTimer.stop();
    _ui->_pbtnResetDark->setEnabled(false);
    _ui->_pbtnResetLight->setEnabled(false);
    updateLowThresholdItem();
    updateHighThresholdItem();
}

void TarnThresholdingWidget::emitLowThreshold()
{
    emit lowThresholdChanged(lowThreshold());
}

void TarnThresholdingWidget::emitHighThreshold()
{
    emit highThresholdChanged(highThreshold());
}

void TarnThresholdingWidget::updateLowThreshold(double value)
{
    blockLowSignals(true);
    // Must precede the swatch refresh, as lowThreshold() reads the slider: 12.5 in the box gives
    // position 125 and threshold 0.875.
    _ui->_psldLowThreshold->setValue(Tarn::roundHalfUp(value * 10.0));
    blockLowSignals(false);
    updateLowThresholdItem();
    _lowTimer.start();
}

void TarnThresholdingWidget::updateHighThreshold(double value)
{
    // Without the block the slider would write its rounded position back into the box: 33 gives
    // 82.5, rounded to 83, which would return as 33.2.
    blockHighSignals(true);
    _ui->_psldHighThreshold->setValue(Tarn::roundHalfUp(value * 2.5));
    blockHighSignals(false);
    updateHighThresholdItem();
    _highTimer.start();
}

void TarnThresholdingWidget::updateLowThreshold(int value)
{
    // With a reset value of 200, moving to 201 enables the button and moving back to 200 disables
    // it.
    _ui->_pbtnResetDark->setEnabled(value != _iLowResetValue);
    blockLowSignals(true);
    _ui->_pspnLowThreshold->setValue(0.1 * value);
    blockLowSignals(false);
    updateLowThresholdItem();
    _lowTimer.start();
}

void TarnThresholdingWidget::updateHighThreshold(int value)
{
    _ui->_pbtnResetLight->setEnabled(value != _iHighResetValue);
    blockHighSignals(true);
    // Must precede the swatch refresh, as highThreshold() reads the box: position 50 gives 20 %
    // and threshold 1.2.
    _ui->_pspnHighThreshold->setValue(0.4 * value);
    blockHighSignals(false);
    updateHighThresholdItem();
    _highTimer.start();
}

void TarnThresholdingWidget::resetLow()
{
    // Signals stay on here, so a slider that moves runs updateLowThreshold(int): the box follows,
    // the button is disabled and the timer announces the reset.
    _ui->_psldLowThreshold->setValue(_iLowResetValue);
}

void TarnThresholdingWidget::resetHigh()
{
    _ui->_psldHighThreshold->setValue(_iHighResetValue);
}

void TarnThresholdingWidget::updateLowThresholdItem()
{
    TarnThresholdingItem* item = _ui->_pLowThresholdItem;
    // Adding 0.5 rounds to the nearest level: 0.8 on background 127 is 101.6, shown as 102.
    item->setLevel(int(lowThreshold() * item->backgroundLevel() + 0.5));
}

void TarnThresholdingWidget::updateHighThresholdItem()
{
    TarnThresholdingItem* item = _ui->_pHighThresholdItem;
    // Capped because the factor can exceed the grey range: 5.0 on background 127 would be 635.
    // Below the cap the fraction is dropped, so 1.2 gives 152.
    item->setLevel(qMin(255, int(highThreshold() * item->backgroundLevel())));
}

void TarnThresholdingWidget::blockLowSignals(bool block)
{
    // blockSignals() sets a flag and does not count, so a nested pair would unblock the controls
    // at the inner release.
    _ui->_psldLowThreshold->blockSignals(block);
    _ui->_pspnLowThreshold->blockSignals(block);
}

void TarnThresholdingWidget::blockHighSignals(bool block)
{
    _ui->_psldHighThreshold->blockSignals(block);
    _ui->_pspnHighThreshold->blockSignals(block);
}

void TarnThresholdingWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnThresholdingWidget::retranslate()
{
    _ui->retranslateUi(this);
}
