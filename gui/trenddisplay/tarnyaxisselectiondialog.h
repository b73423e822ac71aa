/*
 * TarnYAxisSelectionDialog: the choice of the trend display's Y axis length (defects).
 * The choices do not depend on the locale.
 * Life cycle and thread as TarnMeasureSelectionDialog.
 */
#ifndef TARNYAXISSELECTIONDIALOG_H
#define TARNYAXISSELECTIONDIALOG_H

#include "gui/trenddisplay/tarnmeasureselectiondialog.h"

class TARNGUI_EXPORT TarnYAxisSelectionDialog : public TarnMeasureSelectionDialog
{
    Q_OBJECT

public:
    TarnYAxisSelectionDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition, TarnDialog* parentDialog = nullptr);
    ~TarnYAxisSelectionDialog() override;

    // The choices, ascending.
    static Choices buttonInfos();
};

#endif // TARNYAXISSELECTIONDIALOG_H
