/*
 * TarnShadeClassSelectionDialog: the editor of a rule's shade classes, one toggle button
 * per shade class (the creator hands them over, in the order of the shade class numbers:
 * dark, light, mixed). Opening checks the classes the OR test's exact-match children name;
 * accept() replaces all children with one exact-match test on the shade class per checked
 * button, in button order. OK needs a checked button, evaluated again after pre-checking.
 *
 * Life cycle and thread rules: those of TarnLaneNumberSelectionDialog; there are no
 * buttons until setButtons().
 */
#ifndef TARNSHADECLASSSELECTIONDIALOG_H
#define TARNSHADECLASSSELECTIONDIALOG_H

#include "ui/dialogs/tarnmultiselectiondialog.h"

class TarnOrTest;

class TarnShadeClassSelectionDialog : public TarnMultiSelectionDialog
{
    Q_OBJECT

public:
    TarnShadeClassSelectionDialog(TarnOrTest* test, TarnRuleClassifierConfig* config, const QPoint& point,
                                  TarnDialog::TargetPosition position, TarnDialog* parent = nullptr);

    TarnOrTest* test() const { return _pTest; }
    void setButtons(const QList<TarnPushButton*>& buttons) override;

public slots:
    void accept() override;

private:
    TarnOrTest* _pTest;
};

#endif // TARNSHADECLASSSELECTIONDIALOG_H
