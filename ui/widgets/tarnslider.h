/*
 * TarnSlider: a spin box for a decimal value beside a slider that moves in units of the
 * box's last decimal (two decimals: one slider step is 0.01). Either control moves the
 * other without echo, and valueChanged(double) reports every change once.
 *
 * Ranges and decimals are set through the box (setMinimum, setMaximum, setDecimals,
 * setSingleStep), each of which recomputes the slider's range; until one of them runs
 * both controls keep Qt's defaults. blockSignals() silences both controls, and with them
 * the widget's own signal. Thread: GUI thread only. Not made by name.
 */
#ifndef TARNSLIDER_H
#define TARNSLIDER_H

#include <QFrame>

namespace Ui {
class Slider;
}

class TarnSlider : public QFrame
{
    Q_OBJECT

public:
    explicit TarnSlider(QWidget* parent = nullptr);
    ~TarnSlider() override;

    void setValue(double value);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setDecimals(int decimals);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);
    void blockSignals(bool block);

signals:
    void valueChanged(double value);

private slots:
    void sliderValueChanged(int value);
    void spinnerValueChanged(double value);

private:
    void updateSlider();

    Ui::Slider* _ui;
    double _dScaleFactor = 1.0;
};

#endif // TARNSLIDER_H
