/*
 * TarnMultiSelectionDialog: the button grid of TarnSelectionDialog for several entries.
 * A click only toggles its button; the operator confirms with OK, and selectedIds() lists
 * the ids of the checked buttons in layout order (not in the order of the clicks).
 *
 * Accept state: in SelectionRequired mode OK (with Yes and No) is enabled only while at
 * least one button is checked; AlwaysAcceptable lets an empty choice be confirmed. It is
 * evaluated at construction, after setButtons(), after setAcceptableMode(), after every
 * click and whenever a derived dialog calls checkAcception() (after pre-checking).
 *
 * Life cycle and thread rules: those of TarnSelectionDialog.
 */
#ifndef TARNMULTISELECTIONDIALOG_H
#define TARNMULTISELECTIONDIALOG_H

#include "ui/dialogs/tarnselectiondialog.h"

class TarnMultiSelectionDialog : public TarnSelectionDialog
{
    Q_OBJECT

public:
    enum AcceptableMode { SelectionRequired = 0, AlwaysAcceptable = 1 };

    TarnMultiSelectionDialog(TarnRuleClassifierConfig* config, const QPoint& target,
                             TarnDialog::TargetPosition position, TarnDialog* parentDialog = nullptr);

    void setAcceptableMode(TarnMultiSelectionDialog::AcceptableMode mode);
    TarnMultiSelectionDialog::AcceptableMode acceptableMode() const { return _mode; }
    void setButtons(const QList<TarnPushButton*>& buttons) override;
    void buttonClicked(TarnPushButton* button) override;
    void checkAcception();
    QList<int> selectedIds() const;

private:
    AcceptableMode _mode = SelectionRequired;
};

#endif // TARNMULTISELECTIONDIALOG_H
