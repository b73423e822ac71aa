/*
 * TarnRangeSpinBox: the spin box of a range row. Its largest value stands for an open
 * upper end and is shown as "∞"; the row stores it as plus infinity.
 *
 * Thread: GUI thread.
 */
#ifndef TARNRANGESPINBOX_H
#define TARNRANGESPINBOX_H

#include <QDoubleSpinBox>

class TarnRangeSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TarnRangeSpinBox(QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
};

#endif // TARNRANGESPINBOX_H
