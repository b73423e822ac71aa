/*
 * TarnClassificationRuleView: the rules of one classifier, one TarnClassificationRuleWidget
 * per rule (row i is numbered i + 1), "+" for a new rule (of the first class no rule uses
 * yet, -1 when none is free) and "Sort..." that brings the rules testing a chosen
 * measurement to the top. Every change a row reports, and every rule added, removed
 * (after a confirmation) or sorted, is written at once to the configuration as the whole
 * list (setRules); setRules() of the view writes nothing. Rules whose test is not an AND
 * test get no row and are therefore left out of the next write.
 *
 * Life cycle: part of a classifier page, which sets the configuration (not owned) before
 * any row can change. Thread: GUI thread only.
 */
#ifndef TARNCLASSIFICATIONRULEVIEW_H
#define TARNCLASSIFICATIONRULEVIEW_H

#include "core/classification/tarnclassificationrule.h"

#include <QFrame>
#include <QList>

class TarnClassificationRuleWidget;
class TarnRuleClassifierConfig;

namespace Ui {
class ClassificationRuleView;
}

class TarnClassificationRuleView : public QFrame
{
    Q_OBJECT

public:
    explicit TarnClassificationRuleView(QWidget* parent = nullptr);
    ~TarnClassificationRuleView() override;

    void setRuleClassifierConfig(TarnRuleClassifierConfig* config) { _pConfig = config; }
    void setRules(const QList<TarnClassificationRule>& rules);
    QList<TarnClassificationRule> rules() const;
    void checkClassInfos();
    QList<TarnClassificationRuleWidget*> rows() const { return _lstRows; }

private slots:
    void stateChanged();
    void showSortRulesDialog();
    void addNewRuleWidget();
    void addNewRuleWidget(const TarnClassificationRule& rule);
    void removeWidget(int index);
    void updateWidgetIndices();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    Ui::ClassificationRuleView* _ui;
    QList<TarnClassificationRuleWidget*> _lstRows;
    TarnRuleClassifierConfig* _pConfig = nullptr;
};

#endif // TARNCLASSIFICATIONRULEVIEW_H
