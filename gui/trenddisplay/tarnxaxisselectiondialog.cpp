/*
 * Pairs each axis length's button text with its value in millimetres and passes the list to the
 * base constructor, so buttonInfos() must stay static and free of member access.
 */
#include "gui/trenddisplay/tarnxaxisselectiondialog.h"

#include "core/tarnunits.h"

TarnXAxisSelectionDialog::TarnXAxisSelectionDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                                                   TarnDialog* parentDialog)
    : TarnMeasureSelectionDialog(targetPoint, targetPosition, parentDialog, buttonInfos())
{
}

TarnXAxisSelectionDialog::~TarnXAxisSelectionDialog() = default;

TarnMeasureSelectionDialog::Choices TarnXAxisSelectionDialog::buttonInfos()
{
    Choices choices;
    if (Tarn::usesImperialUnits()) {
        for (const int feet : {300, 1500, 3000, 15000})
            choices.append({tr("%L1 ft").arg(qlonglong(feet)), qRound(feet * 304.8)});
        return choices;
    }
    // Two loops because the unit text changes; both yield millimetres, so 500 m gives 500000 and 1
    // km gives 1000000.
    for (const int metres : {100, 500})
        choices.append({tr("%L1 m").arg(qlonglong(metres)), metres * 1000});
    for (const int kilometres : {1, 5})
        choices.append({tr("%L1 km").arg(qlonglong(kilometres)), kilometres * 1000000});
    return choices;
}
