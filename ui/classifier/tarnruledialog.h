/*
 * TarnRuleDialog: the base of every pop-up dialog that belongs to a classifier editor, a
 * TarnDialog that remembers the classifier configuration being edited, so that a dialog
 * deep in an editor can still ask it for classes, ids and measurement editors.
 *
 * Life cycle: made on the stack (or by a configuration's createEditor) by the widget that
 * needs a choice, exec()'d, read and destroyed. The configuration is not owned and may be
 * null. Thread: GUI thread only.
 */
#ifndef TARNRULEDIALOG_H
#define TARNRULEDIALOG_H

#include "gui/toolkit/tarndialog.h"

class TarnRuleClassifierConfig;

class TarnRuleDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnRuleDialog(TarnRuleClassifierConfig* config, const QPoint& target, TarnDialog::TargetPosition position,
                   TarnDialog* parentDialog = nullptr);

    TarnRuleClassifierConfig* classifierConfig() const { return _pConfig; }

private:
    TarnRuleClassifierConfig* _pConfig;
};

#endif // TARNRULEDIALOG_H
