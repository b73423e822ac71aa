/*
 * TarnMeasurementButton: one measurement of a rule row, the rule's OR test for it (owned)
 * with the configuration's display of that test as its face. Its id is the measurement's
 * data role; its title is hidden.
 *
 * Life cycle: made by the rule row; the destructor deletes the test. Thread: GUI thread.
 */
#ifndef TARNMEASUREMENTBUTTON_H
#define TARNMEASUREMENTBUTTON_H

#include "ui/widgets/tarnselectionbutton.h"

class TarnOrTest;

class TarnMeasurementButton : public TarnSelectionButton
{
    Q_OBJECT

public:
    explicit TarnMeasurementButton(QWidget* parent = nullptr);
    ~TarnMeasurementButton() override;

    // Takes ownership; the previous test is deleted.
    void setTest(TarnOrTest* test);
    TarnOrTest* test() const { return _pTest; }

private:
    TarnOrTest* _pTest = nullptr;
};

#endif // TARNMEASUREMENTBUTTON_H
