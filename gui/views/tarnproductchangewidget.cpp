/*
 * A tile of two labels, a text and a time, both filled from outside; on a language change it reads
 * them before the form resets its texts and then restores what must survive.
 */
#include "gui/views/tarnproductchangewidget.h"

#include "core/tarnproductid.h"

#include "ui_tarnproductchangewidget.h"

#include <QEvent>

TarnProductChangeWidget::TarnProductChangeWidget(QWidget* parent)
    : TarnAbstractDefectWidget(parent)
    , _ui(new Ui::ProductChangeWidget)
{
    _ui->setupUi(this);
}

TarnProductChangeWidget::~TarnProductChangeWidget()
{
    delete _ui;
}

void TarnProductChangeWidget::setText(const QString& text)
{
    // Set even for an empty text: from here on a language change keeps the given text instead of
    // the form's.
    _bTextSet = true;
    _ui->_pTextLabel->setText(text);
}

void TarnProductChangeWidget::setTime(const QDateTime& time)
{
    _ui->_pTimeLabel->setText(Tarn::dateTimeToString(time));
}

QString TarnProductChangeWidget::text() const
{
    return _ui->_pTextLabel->text();
}

QString TarnProductChangeWidget::timeText() const
{
    return _ui->_pTimeLabel->text();
}

void TarnProductChangeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TarnAbstractDefectWidget::changeEvent(event);
}

void TarnProductChangeWidget::retranslate()
{
    // The time is the product's, and a text given by setText() the owner's: both stay.
    const QString time = _ui->_pTimeLabel->text();
    const QString text = _ui->_pTextLabel->text();
    // This may write the form's texts over both labels, so they are read before it.
    _ui->retranslateUi(this);
    _ui->_pTimeLabel->setText(time);
    if (_bTextSet)
        _ui->_pTextLabel->setText(text);
}
