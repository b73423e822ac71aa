/*
 * TarnScrollBar: a vertical scroll bar that keeps a live view at its newest data. While
 * auto scroll is on the slider stays at the maximum, so a view whose range grows keeps
 * showing its end. The user ends auto scroll by scrolling back (any decrease of the
 * value on the visible bar); only the owner switches it on again. For 1000 ms after auto
 * scroll is switched on or the bar is shown (the guard period), every value change snaps
 * back to the maximum and cannot end auto scroll.
 *
 * saveState() and restore() keep maximum, value and auto-scroll state across work that
 * would disturb them (a resize of the owning view); the bar's signals are blocked between.
 *
 * States: following (guarded for 1000 ms after each switch-on or show) and free; see
 * setAutoScrollState(). Thread: GUI thread; the guard timer is the bar's own.
 */
#ifndef TARNSCROLLBAR_H
#define TARNSCROLLBAR_H

#include "gui/application/tarngui_global.h"

#include <QScrollBar>
#include <QTimer>

class TARNGUI_EXPORT TarnScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit TarnScrollBar(QWidget* parent = nullptr);
    ~TarnScrollBar() override;

    void setAutoScrollState(bool on);
    bool autoScrollState() const { return _bAutoScroll; }
    // Whether value changes are pushed back to the maximum right now.
    bool isGuarded() const { return _bHackLock; }

    void saveState();
    void restore();

signals:
    void autoScrollStateChanged(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void sliderChange(QAbstractSlider::SliderChange change) override;

private slots:
    void openHackLock();

private:
    void startGuard();

    bool _bAutoScroll = true;
    int _iLastValue = 0;
    QTimer _guardTimer;
    bool _bHackLock = false;
    int _iSavedMaximum = 0;
    int _iSavedValue = 0;
    bool _bSavedAutoScroll = true;
};

#endif // TARNSCROLLBAR_H
