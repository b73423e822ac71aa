/*
 * Moves one range between a test in stored units and two spin boxes in display units. setValues()
 * divides by the scale on the way in, and updateValues() multiplies on the way out and turns the
 * top value into infinity. Edits stay in the boxes until updateValues() runs, which takeTest()
 * does before it gives the test away.
 */
#include "ui/classifier/tarnrangewidget.h"

#include "core/classification/tarnrangetest.h"

#include "ui_tarnrangewidget.h"

#include <QIcon>
#include <QSignalBlocker>
#include <limits>
#include <QEvent>

TarnRangeWidget::TarnRangeWidget(TarnRangeTest* test, double scale, QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::RangeWidget)
    , _pTest(test)
    , _dScale(scale)
{
    _ui->setupUi(this);
    _ui->_pbtnRemoveWidget->setIcon(QIcon(QStringLiteral(":/icons/close")));
    setValues();
    connect(_ui->_pspnMin, &QAbstractSpinBox::editingFinished, this, &TarnRangeWidget::checkValues);
    connect(_ui->_pspnMax, &QAbstractSpinBox::editingFinished, this, &TarnRangeWidget::checkValues);
    // The click is only passed on as a signal; the receiver decides what happens to the row.
    connect(_ui->_pbtnRemoveWidget, &QToolButton::clicked, this, &TarnRangeWidget::remove);
}

TarnRangeWidget::~TarnRangeWidget()
{
    // Null after takeTest(), and then nothing is deleted here.
    delete _pTest;
    delete _ui;
}

void TarnRangeWidget::setMin(double minimum)
{
    _ui->_pspnMin->setMinimum(minimum);
    _ui->_pspnMax->setMinimum(minimum);
    // The new limit may have clamped the boxes, so they are filled from the test again. A limit of
    // 500 at scale 1 shows as 100 under a maximum of 100 and returns as 500 once the maximum is
    // 1000.
    setValues();
}

void TarnRangeWidget::setMax(double maximum)
{
    _ui->_pspnMin->setMaximum(maximum);
    _ui->_pspnMax->setMaximum(maximum);
    setValues();
}

void TarnRangeWidget::setDecimals(int decimals)
{
    // Rounds what is shown but not the test: 12.346 becomes 12.35 at two decimals, and the next
    // updateValues() stores the rounded number.
    _ui->_pspnMin->setDecimals(decimals);
    _ui->_pspnMax->setDecimals(decimals);
}

void TarnRangeWidget::setSingleStep(double step)
{
    _ui->_pspnMin->setSingleStep(step);
    _ui->_pspnMax->setSingleStep(step);
}

void TarnRangeWidget::setSuffix(const QString& suffix)
{
    _ui->_pspnMin->setSuffix(suffix);
    _ui->_pspnMax->setSuffix(suffix);
}

TarnRangeTest* TarnRangeWidget::takeTest()
{
    // Must come before the pointer is cleared, since updateValues() does nothing without a test.
    updateValues();
    TarnRangeTest* test = _pTest;
    _pTest = nullptr;
    return test;
}

void TarnRangeWidget::setValues()
{
    if (!_pTest)
        return;
    // With a scale of 25.4, a stored 50.8 shows as 2.
    _ui->_pspnMin->setValue(_pTest->lowLimit() / _dScale);
    _ui->_pspnMax->setValue(_pTest->highLimit() / _dScale);
}

void TarnRangeWidget::updateValues()
{
    if (!_pTest)
        return;
    _pTest->setLowLimit(_ui->_pspnMin->value() * _dScale);
    const double upper = _ui->_pspnMax->value();
    // The maximum is compared in display units, before scaling. With maximum 100 and scale 25.4,
    // 100 is stored as infinity and 2 as 50.8.
    _pTest->setHighLimit(upper == _ui->_pspnMax->maximum() ? std::numeric_limits<double>::infinity() : upper * _dScale);
}

void TarnRangeWidget::checkValues()
{
    // The upper bound gives way first: 8 to 5 becomes 8 to 8. The blocker keeps this correction
    // from sending the box's change signals.
    if (_ui->_pspnMin->value() > _ui->_pspnMax->value()) {
        const QSignalBlocker blocker(_ui->_pspnMax);
        _ui->_pspnMax->setValue(_ui->_pspnMin->value());
    }
    // Still true only if the upper box could not take the value. If it stops at 6, the lower box
    // comes down and 8 to 5 ends as 6 to 6.
    if (_ui->_pspnMin->value() > _ui->_pspnMax->value()) {
        const QSignalBlocker blocker(_ui->_pspnMin);
        _ui->_pspnMin->setValue(_ui->_pspnMax->value());
    }
}

void TarnRangeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnRangeWidget::retranslate()
{
    _ui->retranslateUi(this);
}
