/*
 * TarnDoubleValueDialog: a pop-up that asks for one number in a labelled spin box (the
 * calibration page's speeds, the edges page's margin). The opener sets range and
 * decimals before the value, because the box clamps and rounds at once, runs exec() and
 * reads value() only when it returned 1.
 *
 * Life cycle: on the opener's stack. Thread: GUI thread. Form texts use the context
 * "DoubleValueWidget".
 */
#ifndef TARNDOUBLEVALUEDIALOG_H
#define TARNDOUBLEVALUEDIALOG_H

#include "gui/toolkit/tarndialog.h"

namespace Ui {
class DoubleValueWidget;
}

class TarnDoubleValueDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnDoubleValueDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                          TarnDialog* parentDialog = nullptr);
    ~TarnDoubleValueDialog() override;

    double value() const;
    void setValue(double value);
    void setSingleStep(double step);
    void setDecimals(int decimals);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    void setText(const QString& text);

private:
    Ui::DoubleValueWidget* _ui;
};

#endif // TARNDOUBLEVALUEDIALOG_H
