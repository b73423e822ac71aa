/*
 * Turns a fixed set of window lengths into button texts paired with millimetre values. The list is
 * built while the base class is being constructed, which works only because buttonInfos() is
 * static and touches no member.
 */
#include "gui/trenddisplay/tarntrendtypeselectiondialog.h"

#include "core/tarnunits.h"

TarnTrendTypeSelectionDialog::TarnTrendTypeSelectionDialog(const QPoint& targetPoint,
                                                           TarnDialog::TargetPosition targetPosition,
                                                           TarnDialog* parentDialog)
    : TarnMeasureSelectionDialog(targetPoint, targetPosition, parentDialog, buttonInfos())
{
}

TarnTrendTypeSelectionDialog::~TarnTrendTypeSelectionDialog() = default;

TarnMeasureSelectionDialog::Choices TarnTrendTypeSelectionDialog::buttonInfos()
{
    Choices choices;
    // Feet become whole millimetres by rounding: 150 ft * 304.8 gives 45720 mm.
    if (Tarn::usesImperialUnits()) {
        for (const int feet : {150, 300, 1500, 3000})
            choices.append({tr("Defects /\n%L1 ft").arg(qlonglong(feet)), qRound(feet * 304.8)});
    } else {
        for (const int metres : {50, 100, 500, 1000})
            choices.append({tr("Defects /\n%L1 m").arg(qlonglong(metres)), metres * 1000});
    }
    return choices;
}
