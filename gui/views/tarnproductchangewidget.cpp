#include "gui/views/tarnproductchangewidget.h"

#include "core/tarnproductid.h"

#include "ui_tarnproductchangewidget.h"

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
