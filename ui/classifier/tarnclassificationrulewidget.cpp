/*
 * Shows one rule as a class button and a flow of measurement buttons, and stores no rule object of
 * its own. setRule() splits the given test into one cloned OR test per button, the editors work
 * directly on those tests, and rule() clones them back under a new AND test. Each edit by the
 * operator ends in changed(), after which the owner reads rule() again. Button i of _lstButtons is
 * item i of the flow layout, with the add button behind them all; insertion, sorting and removal
 * depend on this.
 */
#include "ui/classifier/tarnclassificationrulewidget.h"

#include "core/classification/tarnandtest.h"
#include "core/classification/tarnleaftest.h"
#include "core/classification/tarnortest.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "platform/widgets/jivflowlayout.h"
#include "ui/classifier/tarnaddmeasurementdialog.h"
#include "ui/classifier/tarnclassselectiondialog.h"
#include "ui/classifier/tarnmeasurementbutton.h"
#include "ui/classifier/tarnruleclassifierconfig.h"
#include "ui/widgets/tarnselectionbutton.h"

#include "ui_tarnclassificationrulewidget.h"

#include <QIcon>
#include <QToolButton>
#include <QEvent>

namespace {

// The field of an OR test whose children are all leaf tests of one type and one field;
// -1 for an empty OR test; nothing for any other.
std::optional<int> measurementField(const TarnClassificationTest* test)
{
    // The type is checked before the cast because static_cast checks nothing at run time.
    if (!test || test->type() != 1)
        return std::nullopt;
    const QList<TarnClassificationTest*> children = static_cast<const TarnOrTest*>(test)->tests();
    // The -1 is a value, so an empty OR test still gets a button, whereas an empty optional makes
    // setRule() pass over the child.
    if (children.isEmpty())
        return -1;
    const TarnClassificationTest* first = children.first();
    if (!first || (first->type() != 2 && first->type() != 3))
        return std::nullopt;
    const int field = static_cast<const TarnLeafTest*>(first)->field();
    // Two leaf tests of type 2 on field 5 give 5; fields 5 and 6, or types 2 and 3 mixed, give
    // nothing. Comparing the type first keeps the cast to a leaf test valid.
    for (const TarnClassificationTest* child : children) {
        if (!child || child->type() != first->type() || static_cast<const TarnLeafTest*>(child)->field() != field)
            return std::nullopt;
    }
    return field;
}

} // namespace

TarnClassificationRuleWidget::TarnClassificationRuleWidget(TarnRuleClassifierConfig* config, int rowIndex,
                                                           QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ClassificationRuleWidget)
    , _iRowIndex(rowIndex)
{
    _ui->setupUi(this);
    // init() needs the form's widgets and, through updateRowNumber(), the row index, but not the
    // configuration.
    init();
    _pConfig = config;
}

TarnClassificationRuleWidget::~TarnClassificationRuleWidget()
{
    delete _ui;
}

void TarnClassificationRuleWidget::init()
{
    _pAddButton = new QToolButton;
    _pAddButton->setObjectName(QStringLiteral("addNewMeasurementButton"));
    _pAddButton->setIcon(QIcon(QStringLiteral(":/icons/plus")));
    _ui->_pbtnRemoveRow->setIcon(QIcon(QStringLiteral(":/icons/close")));
    _pLayout = new JivFlowLayout(nullptr, -1, -1, -1);
    _pLayout->setContentsMargins(0, 0, 0, 0);
    _ui->_pRulesButtonFrame->setLayout(_pLayout);
    _pLayout->addWidget(_pAddButton);
    connect(_pAddButton, &QToolButton::clicked, this, &TarnClassificationRuleWidget::addNewMeasurement);
    connect(_ui->_pbtnRemoveRow, &QToolButton::clicked, this, &TarnClassificationRuleWidget::removeThisRow);
    connect(_ui->_pClass, &TarnPushButton::clicked, this, &TarnClassificationRuleWidget::selectClass);
    updateRowNumber();
}

// Replaces the buttons and, if there is a configuration, the class, without emitting changed(). A
// child that measurementField() turns down gets no button and is therefore absent from the next
// rule().
void TarnClassificationRuleWidget::setRule(const TarnClassificationRule& rule)
{
    while (!_lstButtons.isEmpty())
        delete _lstButtons.takeLast();
    const TarnClassificationTest* test = rule.test();
    if (test && (test->type() == 0 || test->type() == 1)) {
        for (const TarnClassificationTest* child : static_cast<const TarnLogicalTest*>(test)->tests()) {
            const std::optional<int> field = measurementField(child);
            // The button gets its own copy, so later edits do not reach the rule passed in. The
            // cast holds because a field is found only for a test of type 1.
            if (field)
                addMeasurement(*field, static_cast<TarnOrTest*>(child->clone()));
        }
    }
    if (_pConfig)
        _ui->_pClass->setClassInfo(_pConfig->classInfoByIndex(rule.classIndex()));
}

// Builds a new test on each call. The clones keep the result independent of the buttons, whose
// tests go on being edited in place.
TarnClassificationRule TarnClassificationRuleWidget::rule() const
{
    auto* test = new TarnAndTest;
    for (const TarnMeasurementButton* button : _lstButtons) {
        if (button->test())
            test->addTest(button->test()->clone());
    }
    return TarnClassificationRule(test, classIndex());
}

int TarnClassificationRuleWidget::classIndex() const
{
    // The priority of the shown class serves as its index in the configuration.
    return _ui->_pClass->classInfo().priority();
}

bool TarnClassificationRuleWidget::containsMeasurement(int field) const
{
    for (const TarnMeasurementButton* button : _lstButtons) {
        if (button->id() == field)
            return true;
    }
    return false;
}

// Brings the buttons of the field to the front, so fields 4, 7, 9 sorted by 9 become 9, 4, 7. A
// match already in front moves nothing and, if it is the only one, causes no changed().
void TarnClassificationRuleWidget::sortByField(int field)
{
    bool moved = false;
    for (int i = 1; i < _lstButtons.size(); ++i) {
        if (_lstButtons.at(i)->id() != field)
            continue;
        // List and layout move by the same indices, which stay below that of the add button.
        _lstButtons.move(i, 0);
        _pLayout->move(i, 0);
        moved = true;
    }
    if (moved)
        emit changed();
}

void TarnClassificationRuleWidget::setRowIndex(int index)
{
    _iRowIndex = index;
    updateRowNumber();
}

void TarnClassificationRuleWidget::updateRowNumber()
{
    _ui->_plblRowNumber->setText(QString::number(_iRowIndex + 1));
}

// Looks the class up by its id, since its index can shift when the list of classes changes. It
// emits nothing; the caller writes once after all rows are done.
void TarnClassificationRuleWidget::checkClassInfo()
{
    if (_pConfig)
        _ui->_pClass->setClassInfo(_pConfig->classInfoByClassId(_ui->_pClass->classId()));
}

void TarnClassificationRuleWidget::addMeasurement(int field, TarnOrTest* test)
{
    auto* button = new TarnMeasurementButton(nullptr);
    button->setId(field);
    button->setTest(test);
    if (_pConfig)
        button->setContent(_pConfig->createDisplay(field, test));
    // Queued because the editor can end in removeMeasurement(), which deletes the button; a direct
    // call would destroy it while its own click is still being handled.
    connect(button, &TarnPushButton::clicked, this, &TarnClassificationRuleWidget::showMeasurementEditor,
            Qt::QueuedConnection);
    // The add button stays the last item of the flow.
    QLayoutItem* add = _pLayout->takeAt(_pLayout->count() - 1);
    // With three buttons present, the new one becomes item 3 and the add button returns as item 4,
    // matching the index the button gets in the list.
    _pLayout->addWidget(button);
    _lstButtons.append(button);
    _pLayout->addItem(add);
}

void TarnClassificationRuleWidget::removeMeasurement(TarnMeasurementButton* button)
{
    // A button that is not in the list is left alone, so no button is deleted twice through this
    // method.
    if (!_lstButtons.removeOne(button))
        return;
    delete button;
}

void TarnClassificationRuleWidget::addNewMeasurement()
{
    if (!_pConfig)
        return;
    QList<TarnMeasurementInfo> candidates;
    // A measurement already in the rule is not offered again, which keeps one button per field for
    // rules built here.
    for (const TarnMeasurementInfo& info : _pConfig->measurements()) {
        if (!containsMeasurement(info.role()))
            candidates.append(info);
    }
    if (candidates.isEmpty())
        return;
    // Created before the dialog because the editor opened inside it fills this test. On acceptance
    // the test goes to the new button; otherwise it is deleted below.
    auto* test = new TarnOrTest;
    TarnAddMeasurementDialog dialog(test, _pConfig, QPoint(), TarnDialog::TopLeft);
    dialog.setTitle(tr("Add measurement"));
    dialog.setButtonsVisible(false);
    dialog.setButtons(TarnSelectionButton::createButtons(candidates));
    if (dialog.exec() == QDialog::Accepted && dialog.selectedId() != -1) {
        addMeasurement(dialog.selectedId(), test);
        emit changed();
    } else {
        delete test;
    }
}

void TarnClassificationRuleWidget::showMeasurementEditor()
{
    auto* button = qobject_cast<TarnMeasurementButton*>(sender());
    // sender() is null when the slot is not run by a signal, and a queued click may come from a
    // button that has left the list by then.
    if (!button || !_pConfig || !_lstButtons.contains(button))
        return;
    TarnDialog* editor = _pConfig->createEditor(button->id(), button->test(), nullptr, QPoint(), TarnDialog::Center);
    if (!editor)
        return;
    editor->setButtonVisible(TarnDialog::Remove, true);
    editor->exec();
    // The result is compared with two outcomes, Ok and Remove; with another one the display stays
    // as it is and no change is reported.
    if (editor->result() == TarnDialog::Ok) {
        button->setContent(_pConfig->createDisplay(button->id(), button->test()));
        emit changed();
    } else if (editor->result() == TarnDialog::Remove) {
        // Removed before changed() is emitted, so that the rule read in response no longer
        // contains it.
        removeMeasurement(button);
        emit changed();
    }
    editor->deleteLater();
}

void TarnClassificationRuleWidget::removeThisRow()
{
    // Only asks for removal: the receiver confirms it, drops the row and renumbers the others.
    // Nothing may touch the row after this emit, as it may be gone.
    emit removeRowClicked(_iRowIndex);
}

void TarnClassificationRuleWidget::selectClass()
{
    if (!_pConfig)
        return;
    TarnClassSelectionDialog dialog(_pConfig, nullptr);
    dialog.setTitle(tr("Select class"));
    dialog.setButtonsVisible(false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's selected id is used as a class index here, unlike the class id in
    // checkClassInfo().
    _ui->_pClass->setClassInfo(_pConfig->classInfoByIndex(dialog.selectedId()));
    emit changed();
}

void TarnClassificationRuleWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnClassificationRuleWidget::retranslate()
{
    _ui->retranslateUi(this);
    if (!_pConfig)
        return;
    // The measurement names of the displays are the configuration's.
    _pConfig->retranslate();
    // Displays are built anew because they carry the names from when they were made. Fields and
    // tests stay the same, so no changed() is needed.
    for (TarnMeasurementButton* button : std::as_const(_lstButtons))
        button->setContent(_pConfig->createDisplay(button->id(), button->test()));
}
