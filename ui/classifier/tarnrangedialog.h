/*
 * TarnRangeDialog: the editor of one measurement of a rule that accepts ranges: the
 * rule's OR test, one row (TarnRangeWidget) per range child, "+" for a new row and "X" on
 * each row to drop it. Opening shows a clone of each range child (other children get no
 * row; with none, one row from 0 to ∞ is offered); accept() replaces all children of the
 * OR test with one range test per row, in row order; rows are never sorted or merged.
 *
 * Display units: the spin boxes show values in display units (stored = shown x scale);
 * suffix, decimals, minimum, maximum and single step apply to every row, existing and
 * new. The maximum stands for an open upper end. The description is kept in a label that
 * stays hidden. OK is enabled exactly while the dialog has a row.
 *
 * Life cycle: made and configured by a classifier configuration (createEditor), run
 * modally by its owner and deleted afterwards; the OR test (not owned, not null) stays
 * unchanged until accept() and is changed in place then. Every result button accepts, so
 * the Remove button writes the rows too before its caller drops the measurement.
 * Thread: GUI thread only.
 */
#ifndef TARNRANGEDIALOG_H
#define TARNRANGEDIALOG_H

#include "ui/classifier/tarnruledialog.h"

#include <QList>
#include <type_traits>

class TarnOrTest;
class TarnRangeTest;
class TarnRangeWidget;

namespace Ui {
class RangeDialog;
}

class TarnRangeDialog : public TarnRuleDialog
{
    Q_OBJECT

public:
    TarnRangeDialog(int field, TarnOrTest* test, TarnRuleClassifierConfig* config, const QPoint& point,
                    TarnDialog::TargetPosition position, TarnDialog* parent, double scale);
    ~TarnRangeDialog() override;

    TarnOrTest* test() const { return _pTest; }
    int field() const { return _iField; }
    void setScale(double scale) { _dScale = scale; }
    double scale() const { return _dScale; }
    void setDesription(const QString& description);
    QString description() const;
    void setSuffix(const QString& suffix);
    void setDecimals(int decimals);
    void setMin(double minimum);
    void setMax(double maximum);
    void setSingleStep(double step);
    QList<TarnRangeWidget*> rows() const { return _lstRows; }

public slots:
    void accept() override;

private slots:
    void addNewRange();
    void removeWidget();

private:
    void init();
    // Hands one setting to every row that exists; new rows take it in addWidget().
    template<typename Value>
    void applyToRows(void (TarnRangeWidget::*set)(Value), std::type_identity_t<Value> value);
    void addWidget(TarnRangeTest* test);

    Ui::RangeDialog* _ui;
    QList<TarnRangeWidget*> _lstRows;
    TarnOrTest* _pTest;
    const int _iField;
    QString _strSuffix;
    int _iDecimals = 8;
    double _dMinimum = 0.0;
    double _dMaximum = 999999.0;
    double _dSingleStep = 0.01;
    double _dScale;
};

#endif // TARNRANGEDIALOG_H
