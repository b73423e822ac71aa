/*
 * TarnTrendTypeSelectionDialog: the choice of the trend display's measurement window (millimetres of produced length).
 * Metric or imperial choices are picked from the default locale when the dialog is made.
 * Life cycle and thread as TarnMeasureSelectionDialog.
 */
#ifndef TARNTRENDTYPESELECTIONDIALOG_H
#define TARNTRENDTYPESELECTIONDIALOG_H

#include "gui/trenddisplay/tarnmeasureselectiondialog.h"

class TARNGUI_EXPORT TarnTrendTypeSelectionDialog : public TarnMeasureSelectionDialog
{
    Q_OBJECT

public:
    TarnTrendTypeSelectionDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition, TarnDialog* parentDialog = nullptr);
    ~TarnTrendTypeSelectionDialog() override;

    // The choices, ascending.
    static Choices buttonInfos();
};

#endif // TARNTRENDTYPESELECTIONDIALOG_H
