/*
 * TarnRuleClassifierPage: the page on which the operator edits one of the engine's rule
 * classifiers: the rules view or the classes view of its configuration, switched by two
 * tool buttons, with Apply (write to the engine) and Reset (read it again), both enabled
 * only while the configuration holds unapplied changes (Apply also needs an engine).
 * Through TarnConfirmable the host asks for unapplied changes and has them applied.
 *
 * The view shown last is kept under the client setting "rulesPageView" (0 rules, 1
 * classes), shared by the defect and the product page; "config.ini" may hide either view
 * ("rules.rulesView", "rules.classesView").
 *
 * Life cycle: made by the client program by class name (TarnDefectClassifierPage,
 * TarnProductClassifierPage), owning its configuration, which reads the engine when the
 * page is built and on Reset. A language change names the page's texts again (the rule and
 * class rows follow by themselves); a connection change does not reach a live page.
 * Thread: GUI thread only.
 */
#ifndef TARNRULECLASSIFIERPAGE_H
#define TARNRULECLASSIFIERPAGE_H

#include "gui/toolkit/tarnconfirmable.h"

#include <QButtonGroup>
#include "gui/application/tarnpageservices.h"

#include <QFrame>

class TarnClassificationRuleView;
class TarnClassInfoView;
class TarnRuleClassifierConfig;

namespace Ui {
class RuleClassifierPage;
}

class TarnRuleClassifierPage : public QFrame, public TarnConfirmable
{
    Q_OBJECT
    Q_INTERFACES(TarnConfirmable)

public:
    TarnRuleClassifierPage(TarnRuleClassifierConfig* config, const TarnPageServices& services,
                           QWidget* parent = nullptr);
    ~TarnRuleClassifierPage() override;

    bool hasChanged() const override;
    void saveChanges() override;
    void checkVisibility();

    TarnRuleClassifierConfig* classifierConfig() const { return _pConfig; }
    TarnClassificationRuleView* rulesView() const;
    TarnClassInfoView* classesView() const;

private slots:
    void setView(int id);
    void reset();
    void apply();
    void classificationRulesChanged(bool enable);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    Ui::RuleClassifierPage* _ui;
    TarnPageServices _services;
    TarnRuleClassifierConfig* _pConfig;
    QButtonGroup _viewButtons;
};

#endif // TARNRULECLASSIFIERPAGE_H
