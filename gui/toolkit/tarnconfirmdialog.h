/*
 * TarnConfirmDialog: a Yes/No question in a top-level TarnDialog. The row shows No and
 * Yes; result() after exec() is Yes, No, or Cancel (close button, Escape). exec() returns
 * 1 for both answers, so callers decide by result().
 *
 * ask() is the whole round for a question without Cancel (the row shows No and Yes only):
 * true when answered Yes, false for No and for closing.
 *
 * Life cycle: on the caller's stack: constructed, titled, setText, exec(), read.
 * Thread: GUI thread.
 */
#ifndef TARNCONFIRMDIALOG_H
#define TARNCONFIRMDIALOG_H

#include "gui/toolkit/tarndialog.h"

namespace Ui {
class ConfirmWidget;
}

class TARNGUI_EXPORT TarnConfirmDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnConfirmDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition);
    ~TarnConfirmDialog() override;

    void setText(const QString& text);
    QString text() const;

    static bool ask(const QString& title, const QString& question);

private:
    Ui::ConfirmWidget* _ui;
};

#endif // TARNCONFIRMDIALOG_H
