/*
 * TarnEditorDialog: a TarnRuleDialog with nothing of its own, kept as the common type of
 * editors that carry free content rather than a button grid.
 *
 * Life cycle and thread rules: those of TarnRuleDialog.
 */
#ifndef TARNEDITORDIALOG_H
#define TARNEDITORDIALOG_H

#include "ui/tarnruledialog.h"

class TarnEditorDialog : public TarnRuleDialog
{
    Q_OBJECT

public:
    TarnEditorDialog(TarnRuleClassifierConfig* config, const QPoint& target, TarnDialog::TargetPosition position,
                     TarnDialog* parentDialog = nullptr);
};

#endif // TARNEDITORDIALOG_H
