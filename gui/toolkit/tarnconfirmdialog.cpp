/*
 * Puts a form with a text label into the base dialog's content area and reduces the button row to
 * Yes and No. The base stores the clicked button's id before it closes, so ask() can run a dialog
 * on the stack and compare its result with Yes.
 */
#include "gui/toolkit/tarnconfirmdialog.h"

#include "ui_tarnconfirmwidget.h"

TarnConfirmDialog::TarnConfirmDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition)
    : TarnDialog(targetPoint, targetPosition, nullptr)
    , _ui(new Ui::ConfirmWidget)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _ui->setupUi(content);
    setDialogContent(content);
    setButtonVisible(Yes, true);
    setButtonVisible(No, true);
    setButtonVisible(Cancel, false);
    setButtonVisible(Remove, false);
    // Ok is the one row button that the base constructor leaves visible.
    setButtonVisible(Ok, false);
}

TarnConfirmDialog::~TarnConfirmDialog()
{
    delete _ui;
}

void TarnConfirmDialog::setText(const QString& text)
{
    _ui->_plblText->setText(text);
}

QString TarnConfirmDialog::text() const
{
    return _ui->_plblText->text();
}

bool TarnConfirmDialog::ask(const QString& title, const QString& question)
{
    // A null point skips the base's placement, so TopLeft has no effect here.
    TarnConfirmDialog dialog(QPoint(), TarnDialog::TopLeft);
    dialog.setTitle(title);
    dialog.setText(question);
    dialog.setButtonVisible(Cancel, false);
    dialog.exec();
    return dialog.result() == Yes;
}
