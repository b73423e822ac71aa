/*
 * TarnThresholdingWidget: the two detection thresholds of the detect-defects page, each
 * a slider (0 to 1000), a percentage box and a swatch. The low threshold is shown as how
 * many percent darker than the background a defect must be (0 to 100 %), the high one
 * as how many percent lighter (0 to 400 %); the thresholds themselves are factors of the
 * background: low = 1 - slider / 1000, high = 1 + percent / 100.
 *
 * A change is announced (lowThresholdChanged, highThresholdChanged) 400 ms after the last
 * move; setThresholds() sets both sides and their reset positions silently (a move not yet
 * announced is dropped). Reset moves a
 * slider back to where setThresholds() put it. Life cycle: the destructor drops a pending
 * announcement. Thread: GUI thread. Form texts use the context "ThresholdingWidget".
 */
#ifndef TARNTHRESHOLDINGWIDGET_H
#define TARNTHRESHOLDINGWIDGET_H

#include <QFrame>
#include <QTimer>

namespace Ui {
class ThresholdingWidget;
}

class TarnThresholdingWidget : public QFrame
{
    Q_OBJECT

public:
    explicit TarnThresholdingWidget(QWidget* parent = nullptr);
    ~TarnThresholdingWidget() override;

    double lowThreshold() const;
    double highThreshold() const;

signals:
    void lowThresholdChanged(double threshold);
    void highThresholdChanged(double threshold);

public slots:
    void setBackgroundLevel(int value);
    void setThresholds(double low, double high);

private slots:
    void emitLowThreshold();
    void emitHighThreshold();
    void updateLowThreshold(double value);
    void updateHighThreshold(double value);
    void updateLowThreshold(int value);
    void updateHighThreshold(int value);
    void resetLow();
    void resetHigh();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    void updateLowThresholdItem();
    void updateHighThresholdItem();
    void blockLowSignals(bool block);
    void blockHighSignals(bool block);

    Ui::ThresholdingWidget* _ui;
    QTimer _lowTimer;
    QTimer _highTimer;
    int _iLowResetValue = 1000;
    int _iHighResetValue = 1000;
};

#endif // TARNTHRESHOLDINGWIDGET_H
