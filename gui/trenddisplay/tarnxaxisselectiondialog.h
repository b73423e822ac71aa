/*
 * TarnXAxisSelectionDialog: the choice of the trend display's X axis length (millimetres of produced length).
 * Metric or imperial choices are picked from the default locale when the dialog is made.
 * Life cycle and thread as TarnMeasureSelectionDialog.
 */
#ifndef TARNXAXISSELECTIONDIALOG_H
#define TARNXAXISSELECTIONDIALOG_H

#include "gui/trenddisplay/tarnmeasureselectiondialog.h"

class TARNGUI_EXPORT TarnXAxisSelectionDialog : public TarnMeasureSelectionDialog
{
    Q_OBJECT

public:
    TarnXAxisSelectionDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition, TarnDialog* parentDialog = nullptr);
    ~TarnXAxisSelectionDialog() override;

    // The choices, ascending.
    static Choices buttonInfos();
};

#endif // TARNXAXISSELECTIONDIALOG_H
