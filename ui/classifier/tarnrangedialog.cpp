/*
 * Edits the ranges of an OR test on copies: init() clones each range child into a row, the rows
 * are changed on screen, and accept() moves their tests back into the OR test. The display
 * settings are kept in the dialog as well as in the rows, so a row added later looks like the
 * others. Adding and removing rows also switches the OK state, which follows whether any row is
 * left.
 */
#include "ui/classifier/tarnrangedialog.h"

#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "ui/classifier/tarnrangewidget.h"

#include "ui_tarnrangedialog.h"

#include <QIcon>

TarnRangeDialog::TarnRangeDialog(int field, TarnOrTest* test, TarnRuleClassifierConfig* config, const QPoint& point,
                                 TarnDialog::TargetPosition position, TarnDialog* parent, double scale)
    : TarnRuleDialog(config, point, position, parent)
    , _ui(new Ui::RangeDialog)
    , _pTest(test)
    , _iField(field)
    , _dScale(scale)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _ui->setupUi(content);
    // The form names its top widget; the dialog content keeps the name it is known by.
    content->setObjectName(QStringLiteral("contentWidget"));
    setDialogContent(content);
    init();
}

TarnRangeDialog::~TarnRangeDialog()
{
    // Frees just the form's struct of pointers; the widgets belong to their Qt parents.
    delete _ui;
}

void TarnRangeDialog::init()
{
    _ui->_pbtnAddRange->setIcon(QIcon(QStringLiteral(":/icons/plus")));
    connect(_ui->_pbtnAddRange, &QToolButton::clicked, this, &TarnRangeDialog::addNewRange);
    while (!_lstRows.isEmpty())
        delete _lstRows.takeLast();
    if (_pTest) {
        for (const TarnClassificationTest* child : _pTest->tests()) {
            // Type 3 is what makes the cast valid. The row owns the clone, so closing without
            // accept() leaves the rule as it was.
            if (child && child->type() == 3)
                addWidget(static_cast<TarnRangeTest*>(child->clone()));
        }
    }
    // Without a row OK would be disabled, so an empty test starts with one full range.
    if (_lstRows.isEmpty())
        addNewRange();
    _ui->_plblDescription->hide();
}

// The identity type keeps the second parameter out of template deduction, so Value comes from the
// setter alone. For setSuffix it is const QString&, which a deduced value argument would
// contradict.
template<typename Value>
void TarnRangeDialog::applyToRows(void (TarnRangeWidget::*set)(Value), std::type_identity_t<Value> value)
{
    for (TarnRangeWidget* row : std::as_const(_lstRows))
        (row->*set)(value);
}

void TarnRangeDialog::setDesription(const QString& description)
{
    _ui->_plblDescription->setText(description);
}

QString TarnRangeDialog::description() const
{
    return _ui->_plblDescription->text();
}

void TarnRangeDialog::setSuffix(const QString& suffix)
{
    _strSuffix = suffix;
    applyToRows(&TarnRangeWidget::setSuffix, _strSuffix);
}

void TarnRangeDialog::setDecimals(int decimals)
{
    _iDecimals = decimals;
    applyToRows(&TarnRangeWidget::setDecimals, _iDecimals);
}

void TarnRangeDialog::setMin(double minimum)
{
    _dMinimum = minimum;
    applyToRows(&TarnRangeWidget::setMin, _dMinimum);
}

// Existing rows read their tests again under the new maximum, which replaces anything typed but
// not yet written.
void TarnRangeDialog::setMax(double maximum)
{
    _dMaximum = maximum;
    applyToRows(&TarnRangeWidget::setMax, _dMaximum);
}

void TarnRangeDialog::setSingleStep(double step)
{
    _dSingleStep = step;
    applyToRows(&TarnRangeWidget::setSingleStep, _dSingleStep);
}

void TarnRangeDialog::accept()
{
    if (_pTest) {
        // The old children go first, including those that had no row. Each row then gives up its
        // test, so deleting the row later does not delete what the OR test now holds.
        _pTest->clear();
        for (TarnRangeWidget* row : std::as_const(_lstRows))
            _pTest->addTest(row->takeTest());
    }
    QDialog::accept();
}

void TarnRangeDialog::addNewRange()
{
    // The limits are stored values, hence the scale: with a maximum of 999999 and a scale of 25.4
    // the upper limit is 25399974.6, which the row shows as 999999, the open end.
    addWidget(new TarnRangeTest(_iField, 0.0, _dMaximum * _dScale));
}

void TarnRangeDialog::addWidget(TarnRangeTest* test)
{
    auto* row = new TarnRangeWidget(test, _dScale, nullptr);
    row->setSuffix(_strSuffix);
    // Decimals come before the limits because setMin() and setMax() show the test's values again,
    // now at this precision. In the opposite order a value already rounded by the form's own
    // decimals would stay rounded.
    row->setDecimals(_iDecimals);
    row->setMin(_dMinimum);
    row->setMax(_dMaximum);
    row->setSingleStep(_dSingleStep);
    connect(row, &TarnRangeWidget::remove, this, &TarnRangeDialog::removeWidget);
    // The row count is taken before the append, so it is the position just after the existing
    // rows.
    _ui->_pRangeLayout->insertWidget(int(_lstRows.size()), row, 0);
    _lstRows.append(row);
    setAcceptState(!_lstRows.isEmpty());
}

void TarnRangeDialog::removeWidget()
{
    auto* row = qobject_cast<TarnRangeWidget*>(sender());
    // Acts on a row still in the list only, so a second click on a row that is already going
    // changes nothing.
    if (!row || !_lstRows.removeOne(row))
        return;
    // Later: the row's own button is still delivering the click that asked for this.
    row->hide();
    // The row still owns its test, so the dropped range is deleted with it.
    row->deleteLater();
    setAcceptState(!_lstRows.isEmpty());
}
