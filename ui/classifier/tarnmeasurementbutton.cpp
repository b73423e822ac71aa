/*
 * Keeps one OR test for a selection button and deletes it when it is replaced or the button goes.
 */
#include "ui/classifier/tarnmeasurementbutton.h"

#include "core/classification/tarnortest.h"

TarnMeasurementButton::TarnMeasurementButton(QWidget* parent) : TarnSelectionButton(parent)
{
    setShowTitle(false);
}

TarnMeasurementButton::~TarnMeasurementButton()
{
    delete _pTest;
}

void TarnMeasurementButton::setTest(TarnOrTest* test)
{
    // Setting the test already held must do nothing; deleting it first would leave a dangling
    // pointer.
    if (test == _pTest)
        return;
    delete _pTest;
    _pTest = test;
}
