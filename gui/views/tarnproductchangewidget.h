/*
 * TarnProductChangeWidget: the separator tile of the defect list where a new product begins;
 * it says "Product changed" and when the product started. Fixed but for its two texts.
 * Thread: GUI thread.
 */
#ifndef TARNPRODUCTCHANGEWIDGET_H
#define TARNPRODUCTCHANGEWIDGET_H

#include "gui/views/tarnabstractdefectwidget.h"

#include <QDateTime>

namespace Ui {
class ProductChangeWidget;
}

class TARNGUI_EXPORT TarnProductChangeWidget : public TarnAbstractDefectWidget
{
    Q_OBJECT

public:
    explicit TarnProductChangeWidget(QWidget* parent = nullptr);
    ~TarnProductChangeWidget() override;

    int type() const override { return ProductChangeTile; }
    void setText(const QString& text);
    // The product's start, in local time and the locale's short format.
    void setTime(const QDateTime& time);
    QString text() const;
    QString timeText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    Ui::ProductChangeWidget* _ui;
    bool _bTextSet = false;
};

#endif // TARNPRODUCTCHANGEWIDGET_H
