/*
 * Puts a form with one spin box into a TarnDialog and passes the setters straight to that box,
 * which holds the only copy of the number and its limits.
 */
#include "ui/dialogs/tarndoublevaluedialog.h"

#include "ui_tarndoublevaluewidget.h"

TarnDoubleValueDialog::TarnDoubleValueDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                                             TarnDialog* parentDialog) :
    TarnDialog(targetPoint, targetPosition, parentDialog),
    _ui(new Ui::DoubleValueWidget)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _ui->setupUi(content);
    setDialogContent(content);
    // Defaults for an opener that sets nothing. They also act on an early setValue(): 1200.0
    // becomes 1000.0 and 2.34 becomes 2.3, and a wider range set later does not bring the lost
    // part back.
    _ui->_pspnValue->setRange(0.0, 1000.0);
    _ui->_pspnValue->setDecimals(1);
    _ui->_pspnValue->setSingleStep(1.0);
    _ui->_pspnValue->setValue(0.0);
}

TarnDoubleValueDialog::~TarnDoubleValueDialog()
{
    delete _ui;
}

double TarnDoubleValueDialog::value() const
{
    return _ui->_pspnValue->value();
}

void TarnDoubleValueDialog::setValue(double value)
{
    _ui->_pspnValue->setValue(value);
}

void TarnDoubleValueDialog::setSingleStep(double step)
{
    _ui->_pspnValue->setSingleStep(step);
}

void TarnDoubleValueDialog::setDecimals(int decimals)
{
    // The box rounds its limits and its value to the new number of decimals, so this can change
    // what value() returns.
    _ui->_pspnValue->setDecimals(decimals);
}

void TarnDoubleValueDialog::setMinimum(double minimum)
{
    _ui->_pspnValue->setMinimum(minimum);
}

void TarnDoubleValueDialog::setMaximum(double maximum)
{
    _ui->_pspnValue->setMaximum(maximum);
}

void TarnDoubleValueDialog::setRange(double minimum, double maximum)
{
    // With a maximum below the minimum, the box takes the minimum as its only legal value.
    _ui->_pspnValue->setRange(minimum, maximum);
}

void TarnDoubleValueDialog::setPrefix(const QString& prefix)
{
    _ui->_pspnValue->setPrefix(prefix);
}

void TarnDoubleValueDialog::setSuffix(const QString& suffix)
{
    _ui->_pspnValue->setSuffix(suffix);
}

void TarnDoubleValueDialog::setText(const QString& text)
{
    _ui->_pText->setText(text);
}
