/*
 * TarnRangeWidget: one row of the range editor, the lower and the upper bound of one
 * TarnRangeTest in two TarnRangeSpinBoxes and an "X" button that asks for the row's
 * removal (remove()).
 *
 * Units: the spin boxes show display units, the test keeps the data role's unit; stored
 * value = shown value x scale, the scale fixed at construction. The largest value of the
 * upper box stands for plus infinity. setValues() shows the test under the current range
 * (minus infinity shows as the minimum, plus infinity and anything above as the maximum)
 * and runs again after every new minimum or maximum; updateValues() writes the boxes to
 * the test (its field is left alone). When editing finishes the bounds are put in order.
 *
 * Life cycle: the row owns its test until takeTest() hands it over (written first); the
 * destructor deletes a test it still owns. Thread: GUI thread.
 */
#ifndef TARNRANGEWIDGET_H
#define TARNRANGEWIDGET_H

#include <QFrame>

class TarnRangeTest;

namespace Ui {
class RangeWidget;
}

class TarnRangeWidget : public QFrame
{
    Q_OBJECT

public:
    TarnRangeWidget(TarnRangeTest* test, double scale, QWidget* parent = nullptr);
    ~TarnRangeWidget() override;

    void setMin(double minimum);
    void setMax(double maximum);
    void setDecimals(int decimals);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);

    // The test (null once taken), still owned by the row.
    TarnRangeTest* test() const { return _pTest; }
    TarnRangeTest* takeTest();
    double scale() const { return _dScale; }
    void setValues();
    void updateValues();

signals:
    void remove();

private slots:
    void checkValues();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's texts in the current language.
    void retranslate();
    Ui::RangeWidget* _ui;
    TarnRangeTest* _pTest;
    const double _dScale;
};

#endif // TARNRANGEWIDGET_H
