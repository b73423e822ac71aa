/*
 * Converts between one export setting and a form: setData() spreads a setting over the editors,
 * and data() builds a new one from what they show, without keeping the original. Class ids take a
 * detour: setData() records them in _selectedClasses, and makeClassButtons() checks the buttons
 * from that list. For this reason init() loads the last custom setting before it makes the
 * buttons. acceptState() judges the current state of the editors, not a stored setting.
 */
#include "ui/widgets/tarnexportsettingswidget.h"
#include "ui_tarnexportsettings.h"

#include "gui/toolkit/tarnclassinfobutton.h"
#include "platform/widgets/jivflowlayout.h"

#include <QFileDialog>

TarnExportSettingsWidget::TarnExportSettingsWidget(QWidget* parent)
    : QFrame(parent), _ui(new Ui::ExportSettingsWidget)
{
    _ui->setupUi(this);
    init();
}

TarnExportSettingsWidget::~TarnExportSettingsWidget()
{
    delete _ui;
}

void TarnExportSettingsWidget::init()
{
    // The changed() emitted by setData() has no receiver yet, since the object is still being
    // constructed.
    setData(TarnExportSettings::lastCustom());
    makeClassButtons();
    for (QPushButton* toggle : {_ui->_pSaveCSV, _ui->_pSavePDF, _ui->_pPrint, _ui->_pReverseLength,
                                _ui->_pReverseWidth, _ui->_pbtnManual, _ui->_pbtnAutomatic})
        connect(toggle, &QPushButton::clicked, this, &TarnExportSettingsWidget::changed);
    connect(_ui->_pDirEdit, &TarnLineEdit::clicked, this, &TarnExportSettingsWidget::changeDir);
}

void TarnExportSettingsWidget::setClassCatalogue(const TarnClassCatalogue* catalogue)
{
    _pClassCatalogue = catalogue;
    makeClassButtons();
}

void TarnExportSettingsWidget::makeClassButtons()
{
    // A new flow layout, filled before it is set, each time: the frame then asks for the
    // room of the buttons it holds, as when it is built with them.
    qDeleteAll(_classButtons);
    // QWidget does not accept a new layout while another is installed, so the old one has to go
    // first; where there is none, deleting null does nothing. The old buttons are deleted by now
    // as well, so pointers taken earlier from classButtons() must not be used after a rebuild.
    delete _ui->_pCustomClassesFrame->layout();
    QList<TarnClassInfo> classes;
    if (_pClassCatalogue)
        classes = _pClassCatalogue->classInfos(QStringLiteral("defect"));
    classes.append(TarnClassInfo());
    _classButtons = TarnClassInfoButton::createButtons(classes);
    auto* layout = new JivFlowLayout(nullptr, -1, -1, -1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (TarnPushButton* button : std::as_const(_classButtons)) {
        button->setCheckable(true);
        const int id = static_cast<TarnClassInfoButton*>(button)->classId();
        // With recorded ids 2 and -1 and catalogue ids 1, 2 and 3, the second button and the last
        // one start checked.
        button->setChecked(_selectedClasses.contains(id));
        layout->addWidget(button);
    }
    // Setting the layout also makes the frame the parent of the buttons in it.
    _ui->_pCustomClassesFrame->setLayout(layout);
    // The scroll area keeps the size its content asked for when it measured it last: it
    // measures the new buttons only once it is handed the content again.
    if (_ui->scrollArea->widget())
        _ui->scrollArea->setWidget(_ui->scrollArea->takeWidget());
}

void TarnExportSettingsWidget::setData(const TarnExportSettings& data)
{
    _ui->_pNameEdit->setText(data.hasName() ? data.name() : tr("Unknown"));
    _ui->_pDirEdit->setText(data.directory());
    _ui->_pReverseLength->setChecked(data.flag(TarnExportSettings::FlipY));
    _ui->_pReverseWidth->setChecked(data.flag(TarnExportSettings::FlipX));
    _ui->_pSaveCSV->setChecked(data.flag(TarnExportSettings::SaveCsv));
    _ui->_pSavePDF->setChecked(data.flag(TarnExportSettings::SavePdf));
    _ui->_pPrint->setChecked(data.flag(TarnExportSettings::Print));
    if (data.exportType() == TarnExportSettings::Manual)
        _ui->_pbtnManual->setChecked(true);
    else
        _ui->_pbtnAutomatic->setChecked(true);
    _selectedClasses = data.classes();
    emit changed();
}

TarnExportSettings TarnExportSettingsWidget::data() const
{
    TarnExportSettings settings;
    const QString name = _ui->_pNameEdit->text();
    // An empty field becomes the same translated "Unknown" that setData() shows for a setting
    // without a name.
    settings.setName(name.isEmpty() ? tr("Unknown") : name);
    // The id of the setting passed to setData() is not kept: each setting built here carries this
    // fixed one.
    settings.setExportId(999);
    settings.setDirectory(_ui->_pDirEdit->text());
    settings.setFlag(TarnExportSettings::FlipY, _ui->_pReverseLength->isChecked());
    settings.setFlag(TarnExportSettings::FlipX, _ui->_pReverseWidth->isChecked());
    settings.setFlag(TarnExportSettings::SaveCsv, _ui->_pSaveCSV->isChecked());
    settings.setFlag(TarnExportSettings::SavePdf, _ui->_pSavePDF->isChecked());
    settings.setFlag(TarnExportSettings::Print, _ui->_pPrint->isChecked());
    // The manual button alone decides; the state of the automatic button is not read.
    settings.setExportType(_ui->_pbtnManual->isChecked() ? TarnExportSettings::Manual : TarnExportSettings::Automatic);
    QList<int> classes;
    // Ids are collected in button order, which is catalogue order with the default class last. An
    // id that has no button cannot get into the result.
    for (const TarnPushButton* button : _classButtons)
        if (button->checked())
            classes.append(static_cast<const TarnClassInfoButton*>(button)->classId());
    settings.setClasses(classes);
    return settings;
}

bool TarnExportSettingsWidget::acceptState() const
{
    if (_ui->_pPrint->isChecked())
        return true;
    // Only the folder's text is tested, not whether the folder exists: CSV alone gives false with
    // an empty field and true once it holds text.
    if (_ui->_pSaveCSV->isChecked() || _ui->_pSavePDF->isChecked())
        return !_ui->_pDirEdit->text().isEmpty();
    return false;
}

void TarnExportSettingsWidget::setNameVisible(bool visible)
{
    // Hiding the field does not clear it; data() still takes the name from it.
    _ui->_plblName->setVisible(visible);
    _ui->_pNameEdit->setVisible(visible);
}

void TarnExportSettingsWidget::enableExportTypeSelection(bool enable)
{
    // The buttons keep their checked state while hidden, so data() goes on reporting the type set
    // last.
    _ui->_pbtnManual->setVisible(enable);
    _ui->_pbtnAutomatic->setVisible(enable);
}

void TarnExportSettingsWidget::changeDir()
{
    const QString current = _ui->_pDirEdit->text();
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select Directory"),
                                                             current.isEmpty() ? QStringLiteral(".") : current,
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string and the folder shown stays.
    if (!chosen.isEmpty())
        _ui->_pDirEdit->setText(chosen);
    // The edit's text changes are not connected to changed(), so the folder choice has to be
    // announced here.
    emit changed();
}
