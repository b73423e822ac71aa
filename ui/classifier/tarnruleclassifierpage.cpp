/*
 * Passes one set of rules and classes between the configuration and two views that each hold lists
 * of their own. reset() loads the configuration and fills both views from it; apply() goes the
 * other way and saves what the views hold. While the configuration's classes are marked changed,
 * setView() and apply() first bring the views into line with them. The Apply and Reset buttons
 * follow stateChanged().
 */
#include "ui/classifier/tarnruleclassifierpage.h"

#include "ui/classifier/tarnclassificationruleview.h"
#include "ui/classifier/tarnclassinfoview.h"
#include "ui/classifier/tarnruleclassifierconfig.h"

#include "ui_tarnruleclassifierpage.h"
#include "gui/application/tarnclientsettings.h"

#include <QIcon>
#include <QEvent>

namespace {

const QString viewKey = QStringLiteral("rulesPageView");

} // namespace

TarnRuleClassifierPage::TarnRuleClassifierPage(TarnRuleClassifierConfig* config, const TarnPageServices& services,
                                               QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::RuleClassifierPage)
    , _services(services)
    , _pConfig(config)
{
    _ui->setupUi(this);
    connect(_ui->_pbtnApply, &QToolButton::clicked, this, &TarnRuleClassifierPage::apply);
    connect(_ui->_pbtnReset, &QToolButton::clicked, this, &TarnRuleClassifierPage::reset);
    _ui->_pbtnRules->setIcon(QIcon(QStringLiteral(":/icons/rules")));
    _ui->_pbtnClasses->setIcon(QIcon(QStringLiteral(":/icons/classes")));
    _ui->_pbtnReset->setIcon(QIcon(QStringLiteral(":/icons/reset")));
    _ui->_pbtnApply->setIcon(QIcon(QStringLiteral(":/icons/apply")));
    _viewButtons.addButton(_ui->_pbtnRules, 0);
    _viewButtons.addButton(_ui->_pbtnClasses, 1);
    connect(&_viewButtons, &QButtonGroup::idClicked, this, &TarnRuleClassifierPage::setView);
    _ui->_pRulesView->setRuleClassifierConfig(_pConfig);
    _ui->_pClassesView->setRuleClassifierConfig(_pConfig);
    // Connected before reset(), because the stateChanged() that the configuration's reset() emits
    // gives both buttons their first enabled state.
    connect(_pConfig, &TarnRuleClassifierConfig::stateChanged, this, &TarnRuleClassifierPage::classificationRulesChanged);
    reset();
    // A stored number outside the stack selects nothing and the stack keeps its page.
    // checkVisibility() has to follow, since the restored view may be one that is hidden.
    setView(TarnClientSettings().value(viewKey, 0).toInt());
    checkVisibility();
}

TarnRuleClassifierPage::~TarnRuleClassifierPage()
{
    // The index is read through _ui, so it has to be stored before the form is deleted.
    TarnClientSettings().setValue(viewKey, _ui->_pStackedWidget->currentIndex());
    delete _ui;
    delete _pConfig;
}

TarnClassificationRuleView* TarnRuleClassifierPage::rulesView() const
{
    return _ui->_pRulesView;
}

TarnClassInfoView* TarnRuleClassifierPage::classesView() const
{
    return _ui->_pClassesView;
}

bool TarnRuleClassifierPage::hasChanged() const
{
    return _pConfig->hasChanged();
}

void TarnRuleClassifierPage::saveChanges()
{
    apply();
}

void TarnRuleClassifierPage::apply()
{
    // The views must be aligned before they are read below: a classes view filled before the edit
    // would otherwise replace the configuration's newer class list with its old one.
    if (_pConfig->hasClassInfosChanged()) {
        _ui->_pRulesView->checkClassInfos();
        _ui->_pClassesView->setClasses(_pConfig->classInfos());
    }
    _pConfig->save(_ui->_pRulesView->rules(), _ui->_pClassesView->classes());
}

void TarnRuleClassifierPage::reset()
{
    // The configuration has to be loaded first; filling the views before that would show the
    // discarded edits again.
    _pConfig->reset();
    _ui->_pRulesView->setRules(_pConfig->rules());
    _ui->_pClassesView->setClasses(_pConfig->classInfos());
}

void TarnRuleClassifierPage::setView(int id)
{
    if (id == 0) {
        if (_pConfig->hasClassInfosChanged())
            _ui->_pRulesView->checkClassInfos();
        // setChecked() does not emit idClicked(), so marking the button does not call setView()
        // again.
        _ui->_pbtnRules->setChecked(true);
    } else if (id == 1) {
        if (_pConfig->hasClassInfosChanged())
            _ui->_pClassesView->setClasses(_pConfig->classInfos());
        _ui->_pbtnClasses->setChecked(true);
    }
    if (id >= 0 && id < _ui->_pStackedWidget->count())
        _ui->_pStackedWidget->setCurrentIndex(id);
}

void TarnRuleClassifierPage::classificationRulesChanged(bool enable)
{
    // Without an engine Apply could only fail; the edits stay until one is there.
    _ui->_pbtnApply->setEnabled(enable && _pConfig->engine());
    _ui->_pbtnReset->setEnabled(enable);
}

void TarnRuleClassifierPage::checkVisibility()
{
    const bool rules = _services.checkVisibility(QStringLiteral("rules.rulesView"));
    const bool classes = _services.checkVisibility(QStringLiteral("rules.classesView"));
    _ui->_pbtnRules->setVisible(rules);
    _ui->_pbtnClasses->setVisible(classes);
    const int current = _ui->_pStackedWidget->currentIndex();
    // A hidden current view gives way to the other one: with the stack at 0, rules off and classes
    // on, view 1 is shown; with both off the stack itself is hidden.
    if (current == 0 && !rules) {
        if (classes)
            setView(1);
        else
            _ui->_pStackedWidget->hide();
    } else if (current == 1 && !classes) {
        if (rules)
            setView(0);
        else
            _ui->_pStackedWidget->hide();
    }
}

void TarnRuleClassifierPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnRuleClassifierPage::retranslate()
{
    _ui->retranslateUi(this);
}
