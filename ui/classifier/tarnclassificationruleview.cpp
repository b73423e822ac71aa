/*
 * Holds the rules as row widgets and treats those rows as the working copy. Rules come in through
 * setRules(), which rebuilds the rows, and go out through stateChanged(), which asks each row for
 * its rule and hands over the whole list. _lstRows and the layout must keep the same order, and
 * each row's index must equal its place in the list, so removing and sorting end with a
 * renumbering. The configuration has to be set before rows are built, since a row takes the
 * pointer in its constructor.
 */
#include "ui/classifier/tarnclassificationruleview.h"

#include "core/classification/tarnandtest.h"
#include "gui/toolkit/tarnconfirmdialog.h"
#include "ui/classifier/tarnrowlist.h"
#include "ui/classifier/tarnclassificationrulewidget.h"
#include "ui/classifier/tarnruleclassifierconfig.h"
#include "ui/widgets/tarnselectionbutton.h"
#include "ui/dialogs/tarnselectiondialog.h"

#include "ui_tarnclassificationruleview.h"

#include <QIcon>
#include <QEvent>

TarnClassificationRuleView::TarnClassificationRuleView(QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ClassificationRuleView)
{
    _ui->setupUi(this);
    _ui->_pbtnAddNewWidget->setIcon(QIcon(QStringLiteral(":/icons/plus")));
    connect(_ui->_pbtnSort, &QToolButton::clicked, this, &TarnClassificationRuleView::showSortRulesDialog);
    connect(_ui->_pbtnAddNewWidget, &QToolButton::clicked, this,
            qOverload<>(&TarnClassificationRuleView::addNewRuleWidget));
}

TarnClassificationRuleView::~TarnClassificationRuleView()
{
    delete _ui;
}

void TarnClassificationRuleView::setRules(const QList<TarnClassificationRule>& rules)
{
    while (!_lstRows.isEmpty())
        delete _lstRows.takeLast();
    // Filling the rows is silent: a row's setRule() emits no changed(), so loading does not write
    // back a half-built list.
    for (const TarnClassificationRule& rule : rules) {
        if (rule.test() && rule.test()->type() == 0)
            addNewRuleWidget(rule);
    }
}

QList<TarnClassificationRule> TarnClassificationRuleView::rules() const
{
    QList<TarnClassificationRule> list;
    for (const TarnClassificationRuleWidget* row : _lstRows)
        list.append(row->rule());
    return list;
}

// Rows look up their class again first and the rules are written after that, because rule() takes
// the class index from the class info the row holds at that moment.
void TarnClassificationRuleView::checkClassInfos()
{
    for (TarnClassificationRuleWidget* row : std::as_const(_lstRows))
        row->checkClassInfo();
    stateChanged();
}

void TarnClassificationRuleView::stateChanged()
{
    if (_pConfig)
        _pConfig->setRules(rules());
}

void TarnClassificationRuleView::addNewRuleWidget()
{
    if (!_pConfig)
        return;
    const int classCount = int(_pConfig->classInfos().size());
    QList<int> used;
    for (const TarnClassificationRuleWidget* row : std::as_const(_lstRows))
        used.append(row->classIndex());
    int classIndex = -1;
    // Takes the lowest free index: with four classes and rows using 0, 1 and 3, the new rule gets
    // 2. Rows without a class report an index outside this range and block nothing.
    for (int index = 0; index < classCount; ++index) {
        if (!used.contains(index)) {
            classIndex = index;
            break;
        }
    }
    addNewRuleWidget(TarnClassificationRule(new TarnAndTest, classIndex));
    stateChanged();
}

void TarnClassificationRuleView::addNewRuleWidget(const TarnClassificationRule& rule)
{
    auto* row = new TarnClassificationRuleWidget(_pConfig, int(_lstRows.size()), nullptr);
    row->setRule(rule);
    connect(row, &TarnClassificationRuleWidget::removeRowClicked, this, &TarnClassificationRuleView::removeWidget);
    connect(row, &TarnClassificationRuleWidget::changed, this, &TarnClassificationRuleView::stateChanged);
    _lstRows.append(row);
    _ui->_pRuleWidgetLayout->addWidget(row, 0);
    // The class column's title stands over the class cells, which all have one width.
    if (const auto* cell = row->findChild<QWidget*>(QStringLiteral("_pClassFrame")))
        _ui->_plblDefectClassTitle->setMinimumWidth(cell->sizeHint().width());
}

void TarnClassificationRuleView::removeWidget(int index)
{
    // The range is tested first, so an index that fits no row never brings up the question.
    if (index < 0 || index >= _lstRows.size()
        || !TarnConfirmDialog::ask(tr("Remove rule?"), tr("Are you sure you want to remove the rule?")))
        return;
    TarnRowList::removeRow(this, _lstRows, _ui->_pRuleWidgetLayout, index);
    // Later rows have moved up: after removing row 1 of four, rows 2 and 3 become 1 and 2. With
    // their old indices, their remove buttons would hit the wrong row.
    updateWidgetIndices();
    stateChanged();
}

void TarnClassificationRuleView::showSortRulesDialog()
{
    if (!_pConfig)
        return;
    TarnSelectionDialog dialog(_pConfig, QPoint(), TarnDialog::TopLeft);
    dialog.setObjectName(QStringLiteral("sortRulesDialog"));
    dialog.setTitle(tr("Sort rules"));
    dialog.setButtonsVisible(false);
    dialog.setButtons(TarnSelectionButton::createButtons(_pConfig->measurements()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int field = dialog.selectedId();
    // Each row that moves a button emits changed(), so the list is already written here in the old
    // row order; the call at the end writes the final one.
    for (TarnClassificationRuleWidget* row : std::as_const(_lstRows))
        row->sortByField(field);
    // Moving row i to the front shifts only the rows before it, so the loop still meets each row
    // once. Matches end up in reverse order: A, B, C, D with B and D matching becomes D, B, A, C.
    for (int i = 1; i < _lstRows.size(); ++i) {
        TarnClassificationRuleWidget* row = _lstRows.at(i);
        if (!row->containsMeasurement(field))
            continue;
        _lstRows.move(i, 0);
        // The layout repeats the move made in the list. Taking a widget out of a layout does not
        // delete it.
        _ui->_pRuleWidgetLayout->removeWidget(row);
        _ui->_pRuleWidgetLayout->insertWidget(0, row, 0);
    }
    updateWidgetIndices();
    stateChanged();
}

void TarnClassificationRuleView::updateWidgetIndices()
{
    for (int i = 0; i < _lstRows.size(); ++i)
        _lstRows.at(i)->setRowIndex(i);
}

void TarnClassificationRuleView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnClassificationRuleView::retranslate()
{
    _ui->retranslateUi(this);
}
