/*
 * Offers the stored export settings as one exclusive button group and a custom editor on the
 * second page of a stack; the page shown decides which of the two data() reads. The constructor
 * fills the form, checks the remembered button and ends in setView(), which also brings OK up to
 * date. The stored list is read once, so button ids, _storedButtons and _storedSettings keep the
 * same positions while the dialog lives.
 */
#include "ui/dialogs/tarnsaveproductsdialog.h"
#include "ui_tarnsaveproducts.h"

#include "ui/widgets/tarnexportsettingswidget.h"
#include "platform/widgets/jivflowlayout.h"
#include "gui/application/tarnclientsettings.h"

#include <QPushButton>

TarnSaveProductsDialog::TarnSaveProductsDialog(const TarnClassCatalogue* catalogue, const QPoint& targetPoint,
                                               TarnDialog::TargetPosition targetPosition, TarnDialog* parentDialog)
    : TarnDialog(targetPoint, targetPosition, parentDialog), _ui(new Ui::SaveProductsWidget)
{
    auto* content = new QWidget;
    _ui->setupUi(content);
    // The classes before the content goes in, so that the dialog opens at their size.
    _ui->_pCustomSettingsWidget->setClassCatalogue(catalogue);
    setDialogContent(content);
    _ui->_pCustomSettingsWidget->enableExportTypeSelection(false);
    _ui->_pCustomSettingsWidget->setNameVisible(false);

    _viewGroup.addButton(_ui->_pbtnPredefinedSettings, 0);
    _viewGroup.addButton(_ui->_pbtnCustomSettings, 1);
    // idClicked comes from a user's click and not from setChecked(), so setView() can check the
    // buttons without being called again.
    connect(&_viewGroup, &QButtonGroup::idClicked, this, &TarnSaveProductsDialog::setView);
    connect(_ui->_pCustomSettingsWidget, &TarnExportSettingsWidget::changed, this,
            &TarnSaveProductsDialog::checkOkButtonState);

    const TarnClientSettings settings;
    const QList<TarnExportSettings> stored = TarnExportSettings::stored();
    auto* layout = new JivFlowLayout(nullptr, -1, -1, -1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < stored.size(); ++i) {
        const TarnExportSettings& setting = stored.at(i);
        auto* button = new QPushButton(setting.hasName() ? setting.name() : tr("Unknown"));
        button->setCheckable(true);
        _storedButtons.append(button);
        _storedSettings.append(setting);
        layout->addWidget(button);
        // The id is the position in _storedSettings; data() relies on this to find the setting of
        // the checked button.
        _storedGroup.addButton(button, i);
    }
    _ui->_pExportSettingsFrame->setLayout(layout);
    _storedGroup.setExclusive(true);

    // The remembered position may lie beyond a list that has become shorter: with 3 stored
    // settings a remembered 5 checks the first button instead.
    const int remembered = settings.value(QStringLiteral("selectedExportSettingsId"), 0).toInt();
    if (remembered >= 0 && remembered < _storedButtons.size())
        _storedButtons.at(remembered)->setChecked(true);
    else if (!_storedButtons.isEmpty())
        _storedButtons.first()->setChecked(true);

    if (stored.isEmpty()) {
        _ui->_pTitleFrame->hide();
        // Page 0 would have no button to check, so the remembered view is not even read here.
        setView(1);
    } else {
        setView(settings.value(QStringLiteral("exportSettingsView"), 0).toInt());
    }
}

TarnSaveProductsDialog::~TarnSaveProductsDialog()
{
    TarnClientSettings settings;
    settings.setValue(QStringLiteral("exportSettingsView"), _ui->_pStackedW->currentIndex());
    // The editor is reached through _ui, so this has to come before the delete, which frees only
    // the form's struct of pointers and not the widgets.
    TarnExportSettings::storeLastCustom(_ui->_pCustomSettingsWidget->data());
    delete _ui;
}

TarnExportSettingsWidget* TarnSaveProductsDialog::customSettingsWidget() const
{
    return _ui->_pCustomSettingsWidget;
}

int TarnSaveProductsDialog::currentView() const
{
    return _ui->_pStackedW->currentIndex();
}

int TarnSaveProductsDialog::selectedExportId() const
{
    return _storedGroup.checkedId();
}

TarnExportSettings TarnSaveProductsDialog::data() const
{
    if (_ui->_pStackedW->currentIndex() == 1) {
        TarnExportSettings custom = _ui->_pCustomSettingsWidget->data();
        custom.removeName();
        return custom;
    }
    const int id = _storedGroup.checkedId();
    // checkedId() is -1 while no button is checked; the result is then a default-constructed
    // setting.
    return id >= 0 && id < _storedSettings.size() ? _storedSettings.at(id) : TarnExportSettings();
}

void TarnSaveProductsDialog::setView(int id)
{
    // An exclusive group keeps one button checked: a view that is neither unchecks both.
    _viewGroup.setExclusive(false);
    _ui->_pbtnPredefinedSettings->setChecked(id == 0);
    _ui->_pbtnCustomSettings->setChecked(id == 1);
    _viewGroup.setExclusive(true);
    // A view number outside the stack, such as a stale stored one, leaves the page as it was, with
    // both view buttons unchecked.
    if (id >= 0 && id < _ui->_pStackedW->count())
        _ui->_pStackedW->setCurrentIndex(id);
    checkOkButtonState();
}

void TarnSaveProductsDialog::checkOkButtonState()
{
    // The editor's verdict counts only while its own page is shown, so half-filled custom data
    // cannot block the choice of a stored setting.
    setAcceptState(_ui->_pStackedW->currentIndex() != 1 || _ui->_pCustomSettingsWidget->acceptState());
}
