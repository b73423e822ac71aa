/*
 * Steers the slider from sliderChange(), which Qt calls for value and range changes alike. A range
 * change moves a following bar to its end, while a value change is either snapped back under the
 * guard or compared with the last value to detect scrolling back.
 */
#include "gui/toolkit/tarnscrollbar.h"

namespace {

constexpr int guardPeriodMs = 1000;

} // namespace

TarnScrollBar::TarnScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
{
    _guardTimer.setSingleShot(true);
    _guardTimer.setInterval(guardPeriodMs);
    connect(&_guardTimer, &QTimer::timeout, this, &TarnScrollBar::openHackLock);
}

TarnScrollBar::~TarnScrollBar() = default;

void TarnScrollBar::startGuard()
{
    _bHackLock = true;
    _guardTimer.start();
}

void TarnScrollBar::setAutoScrollState(bool on)
{
    // The guard comes first because setSliderPosition() below re-enters sliderChange().
    if (on)
        startGuard();
    if (isVisible()) {
        if (on)
            setSliderPosition(maximum());
        // Compared before _bAutoScroll is overwritten, so repeating the current state emits
        // nothing.
        if (on != _bAutoScroll)
            emit autoScrollStateChanged(on);
    }
    _bAutoScroll = on;
}

void TarnScrollBar::sliderChange(QAbstractSlider::SliderChange change)
{
    QScrollBar::sliderChange(change);
    if (change != QAbstractSlider::SliderValueChange) {
        if (_bAutoScroll)
            setSliderPosition(maximum());
        return;
    }
    // A hidden bar's values come from layout work, not from the user.
    if (!isVisible())
        return;
    const int v = value();
    if (_bHackLock) {
        setSliderPosition(maximum());
        _iLastValue = v;
        return;
    }
    // With a last value of 100, a change to 97 ends following; a rise to 103 does not.
    if (_bAutoScroll && v < _iLastValue)
        setAutoScrollState(false);
    _iLastValue = v;
}

void TarnScrollBar::showEvent(QShowEvent* event)
{
    QScrollBar::showEvent(event);
    if (_bAutoScroll) {
        startGuard();
        setSliderPosition(maximum());
    }
}

void TarnScrollBar::openHackLock()
{
    _bHackLock = false;
}

void TarnScrollBar::saveState()
{
    blockSignals(true);
    _iSavedMaximum = maximum();
    _iSavedValue = value();
    _bSavedAutoScroll = _bAutoScroll;
}

void TarnScrollBar::restore()
{
    // The maximum goes first because setValue() clamps: a saved 80 would become 50 under a maximum
    // of 50.
    setMaximum(_iSavedMaximum);
    setValue(_iSavedValue);
    // Unblocked before the last call so that a changed auto-scroll state can still be announced.
    blockSignals(false);
    setAutoScrollState(_bSavedAutoScroll);
}
