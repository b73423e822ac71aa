/*
 * Loads the stored export settings into row widgets, lets the operator add, edit and remove them,
 * and writes the whole list back when told to. The order of _rows is the order of the settings,
 * and the number given to a row is its position there. Adding, removing and editing a row each set
 * _bChanged, which checkControlButtons() turns into the state of Apply and Reset. Applying reads
 * the settings back out of the rows, so until then the edits live only in them.
 */
#include "ui/pages/tarnexportsettingspage.h"
#include "ui_tarnexportsettingspage.h"

#include "ui/widgets/tarnexportinforowwidget.h"
#include "ui/dialogs/tarnexportsettingsdialog.h"
#include "gui/application/tarnapplication.h"

#include <QIcon>
#include <QEvent>

TarnExportSettingsPage::TarnExportSettingsPage(const TarnPageServices& services, QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ExportSettingsPage), _services(services)
{
    _ui->setupUi(this);
    connect(_ui->_pbtnApply, &QToolButton::clicked, this, &TarnExportSettingsPage::applyChanges);
    connect(_ui->_pbtnReset, &QToolButton::clicked, this, &TarnExportSettingsPage::resetChanges);
    connect(_ui->_pbtnAddNewWidget, &QToolButton::clicked, this, qOverload<>(&TarnExportSettingsPage::addNewWidget));
    _ui->_pbtnReset->setIcon(QIcon(QStringLiteral(":/icons/reset")));
    _ui->_pbtnApply->setIcon(QIcon(QStringLiteral(":/icons/apply")));
    _ui->_pbtnAddNewWidget->setIcon(QIcon(QStringLiteral(":/icons/plus")));
    initFromSettings();
    checkControlButtons();
}

TarnExportSettingsPage::~TarnExportSettingsPage()
{
    delete _ui;
}

void TarnExportSettingsPage::saveChanges()
{
    applyChanges();
}

// Rebuilds the rows from the store; the old ones go first, so that numbering starts at 0 again.
// They are deleted at once, so this must not run from a row's own signal.
void TarnExportSettingsPage::initFromSettings()
{
    while (!_rows.isEmpty())
        delete _rows.takeFirst();
    for (const TarnExportSettings& setting : TarnExportSettings::stored())
        addNewWidget(setting);
    // addNewWidget() marks the page as changed for each row it loads, so the flag can be cleared
    // only after the loop.
    _bChanged = false;
    checkControlButtons();
}

void TarnExportSettingsPage::addNewWidget(const TarnExportSettings& info)
{
    // The size before the append is the position the row is about to take: the third row gets 2.
    // It is made without a parent and gets one from the layout.
    auto* row = new TarnExportInfoRowWidget(info, int(_rows.size()), nullptr);
    row->setClassCatalogue(_services.classCatalogue());
    connect(row, &TarnExportInfoRowWidget::removeRowClicked, this, &TarnExportSettingsPage::removeWidget);
    connect(row, &TarnExportInfoRowWidget::changed, this, &TarnExportSettingsPage::exportConfigChanged);
    _bChanged = true;
    _rows.append(row);
    _ui->_pRowLayout->addWidget(row);
    checkControlButtons();
}

void TarnExportSettingsPage::addNewWidget()
{
    TarnExportSettingsDialog dialog(_services.classCatalogue());
    dialog.setTitle(tr("Add new export setting"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    TarnExportSettings info = dialog.data();
    info.setExportId(int(_rows.size()));
    addNewWidget(info);
}

void TarnExportSettingsPage::removeWidget(int index)
{
    if (index < 0 || index >= _rows.size())
        return;
    setUpdatesEnabled(false);
    // Deleted later: the click that led here is still being delivered inside the row.
    TarnExportInfoRowWidget* row = _rows.takeAt(index);
    _ui->_pRowLayout->removeWidget(row);
    row->hide();
    row->deleteLater();
    // Removing row 1 of four moves rows 2 and 3 to positions 1 and 2; with their old numbers,
    // their next removal would hit the wrong row or none.
    for (qsizetype i = 0; i < _rows.size(); ++i)
        _rows.at(i)->setRowIndex(int(i));
    setUpdatesEnabled(true);
    _bChanged = true;
    checkControlButtons();
}

void TarnExportSettingsPage::exportConfigChanged()
{
    _bChanged = true;
    checkControlButtons();
}

void TarnExportSettingsPage::checkControlButtons()
{
    _ui->_pbtnApply->setEnabled(_bChanged);
    _ui->_pbtnReset->setEnabled(_bChanged);
}

void TarnExportSettingsPage::applyChanges()
{
    _bChanged = false;
    checkControlButtons();
    applyToSettings();
}

void TarnExportSettingsPage::resetChanges()
{
    _bChanged = false;
    checkControlButtons();
    initFromSettings();
}

void TarnExportSettingsPage::applyToSettings()
{
    QList<TarnExportSettings> list;
    for (const TarnExportInfoRowWidget* row : std::as_const(_rows))
        list.append(row->exportInfo());
    // The application stores them and hands the automatic ones to its export thread.
    if (TarnApplication* application = _services.application())
        application->setExportSettings(list);
    else
        TarnExportSettings::store(list);
}

void TarnExportSettingsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnExportSettingsPage::retranslate()
{
    _ui->retranslateUi(this);
}
