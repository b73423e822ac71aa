/*
 * TarnAddMeasurementDialog: the grid of measurements a rule can still test. A click opens
 * the chosen measurement's editor inside this dialog over the given OR test; accepting the
 * editor closes this dialog with the measurement's role as selected id and the test
 * filled, cancelling it leaves the grid open with nothing checked. A measurement without
 * an editor leaves the choice open.
 *
 * Life cycle: on the rule row's stack; the OR test is not owned (the row keeps or deletes
 * it). Thread: GUI thread only.
 */
#ifndef TARNADDMEASUREMENTDIALOG_H
#define TARNADDMEASUREMENTDIALOG_H

#include "ui/dialogs/tarnselectiondialog.h"

class TarnOrTest;

class TarnAddMeasurementDialog : public TarnSelectionDialog
{
    Q_OBJECT

public:
    TarnAddMeasurementDialog(TarnOrTest* test, TarnRuleClassifierConfig* config, const QPoint& point,
                             TarnDialog::TargetPosition position, TarnDialog* parent = nullptr);

    void buttonClicked(TarnPushButton* button) override;

private:
    TarnOrTest* _pTest;
};

#endif // TARNADDMEASUREMENTDIALOG_H
