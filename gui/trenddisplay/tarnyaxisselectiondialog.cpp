/*
 * Supplies defect counts as button choices, each carrying the number it shows. The base
 * constructor receives the list before this object is complete, hence the static buttonInfos(),
 * which uses no member.
 */
#include "gui/trenddisplay/tarnyaxisselectiondialog.h"

TarnYAxisSelectionDialog::TarnYAxisSelectionDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                                                   TarnDialog* parentDialog)
    : TarnMeasureSelectionDialog(targetPoint, targetPosition, parentDialog, buttonInfos())
{
}

TarnYAxisSelectionDialog::~TarnYAxisSelectionDialog() = default;

TarnMeasureSelectionDialog::Choices TarnYAxisSelectionDialog::buttonInfos()
{
    Choices choices;
    // Plain counts: the same in every language.
    for (const int count : {10, 20, 50, 100, 200, 500, 1000, 10000})
        choices.append({QString::number(count), count});
    return choices;
}
