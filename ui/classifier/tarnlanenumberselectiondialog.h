/*
 * TarnLaneNumberSelectionDialog: the editor of a rule's lane numbers, sixteen toggle
 * buttons "0" to "15" in a 4 x 4 grid over the rule's OR test. Opening checks the lanes
 * the test's exact-match children name (values truncated toward zero; others check
 * nothing); accept() replaces all children with one exact-match test on the lane index
 * per checked lane, in lane order. OK needs at least one checked lane and is evaluated
 * once more after the pre-checking, so an unchanged choice can be confirmed at once.
 *
 * Life cycle: made by the defect classifier configuration, run modally and deleted by its
 * owner; the OR test (not owned) changes only in accept(). A null test shows nothing
 * checked and accept() only closes. Thread: GUI thread only.
 */
#ifndef TARNLANENUMBERSELECTIONDIALOG_H
#define TARNLANENUMBERSELECTIONDIALOG_H

#include "ui/dialogs/tarnmultiselectiondialog.h"

class TarnOrTest;

class TarnLaneNumberSelectionDialog : public TarnMultiSelectionDialog
{
    Q_OBJECT

public:
    TarnLaneNumberSelectionDialog(TarnOrTest* test, TarnRuleClassifierConfig* config, const QPoint& point,
                                  TarnDialog::TargetPosition position, TarnDialog* parent = nullptr);

    TarnOrTest* test() const { return _pTest; }

public slots:
    void accept() override;

private:
    TarnOrTest* _pTest;
};

#endif // TARNLANENUMBERSELECTIONDIALOG_H
