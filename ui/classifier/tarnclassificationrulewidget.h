/*
 * TarnClassificationRuleWidget: one rule of the rules view: its number, one
 * TarnMeasurementButton per measurement it tests (in a wrapping flow), a button that adds
 * a measurement, the class it assigns and a button asking for its removal.
 *
 * Rules as the editors make them: a TarnAndTest of TarnOrTests, one per measurement, each
 * holding leaf tests of one type and one field; the class index is the class's priority
 * (-2 rejects, -1 none). setRule() shows a rule, working on clones; parts the row cannot
 * show are left out: children of the AND test that are not OR tests, and OR tests whose
 * children are not all leaf tests of one type and one field (an empty OR test is kept).
 * rule() builds a new rule from the row. Every operator edit (a measurement added, edited
 * with OK or removed, a class chosen, a sort that moved a button) emits changed();
 * setRule(), checkClassInfo(), addMeasurement() and removeMeasurement() emit nothing.
 *
 * Life cycle: made, renumbered and deleted by the rules view; the configuration is not
 * owned. A measurement button's click opens its editor queued, so the editor's Remove can
 * delete the button while none of its code runs. Thread: GUI thread only.
 */
#ifndef TARNCLASSIFICATIONRULEWIDGET_H
#define TARNCLASSIFICATIONRULEWIDGET_H

#include "core/classification/tarnclassificationrule.h"

#include <QFrame>
#include <QList>

class JivFlowLayout;
class QToolButton;
class TarnMeasurementButton;
class TarnOrTest;
class TarnRuleClassifierConfig;

namespace Ui {
class ClassificationRuleWidget;
}

class TarnClassificationRuleWidget : public QFrame
{
    Q_OBJECT

public:
    TarnClassificationRuleWidget(TarnRuleClassifierConfig* config, int rowIndex, QWidget* parent = nullptr);
    ~TarnClassificationRuleWidget() override;

    void setRuleClassifierConfig(TarnRuleClassifierConfig* config) { _pConfig = config; }
    void setRule(const TarnClassificationRule& rule);
    TarnClassificationRule rule() const;
    int classIndex() const;
    bool containsMeasurement(int field) const;
    void sortByField(int field);
    int rowIndex() const { return _iRowIndex; }
    void setRowIndex(int index);
    void updateRowNumber();
    void checkClassInfo();
    void addMeasurement(int field, TarnOrTest* test);
    void removeMeasurement(TarnMeasurementButton* button);
    QList<TarnMeasurementButton*> measurementButtons() const { return _lstButtons; }

signals:
    void removeRowClicked(int index);
    void changed();

private slots:
    void showMeasurementEditor();
    void addNewMeasurement();
    void removeThisRow();
    void selectClass();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    void init();

    Ui::ClassificationRuleWidget* _ui;
    TarnRuleClassifierConfig* _pConfig = nullptr;
    int _iRowIndex;
    QList<TarnMeasurementButton*> _lstButtons;
    JivFlowLayout* _pLayout = nullptr;
    QToolButton* _pAddButton = nullptr;
};

#endif // TARNCLASSIFICATIONRULEWIDGET_H
