/*
 * TarnMeasureSelectionDialog: a pop-up with one row of checkable buttons, one per choice
 * (a text and the value it stands for), that closes with acceptance as soon as a choice
 * is clicked, the checked one included. There is no OK or Cancel button; the title-bar
 * close button rejects. The trend display's window and axis dialogs supply the choices.
 *
 * Life cycle: made on the stack by the slot that needs it, preset with setMeasure(), run
 * with exec() and read with measure() only when accepted. Thread: GUI thread only.
 */
#ifndef TARNMEASURESELECTIONDIALOG_H
#define TARNMEASURESELECTIONDIALOG_H

#include "gui/toolkit/tarndialog.h"

#include <QList>
#include <QPair>
#include <QString>

class QToolButton;

class TARNGUI_EXPORT TarnMeasureSelectionDialog : public TarnDialog
{
    Q_OBJECT

public:
    using Choices = QList<QPair<QString, int>>;

    TarnMeasureSelectionDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                               TarnDialog* parentDialog, const Choices& choices);
    ~TarnMeasureSelectionDialog() override;

    // The value of the first checked button; the last choice's when none is checked.
    int measure() const;
    // Checks the first choice not smaller than value, else the last one.
    void setMeasure(int value);

    Choices choices() const { return _choices; }
    QList<QToolButton*> buttons() const { return _buttons; }

private:
    Choices _choices;
    QList<QToolButton*> _buttons;
};

#endif // TARNMEASURESELECTIONDIALOG_H
