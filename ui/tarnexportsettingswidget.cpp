/*
 * Turns a settings map into the state of an export form and the form back into a map. init() reads
 * the stored map through setData() first, because the class buttons built after it take their
 * check state from the ids kept there. From then on data() reads the widgets themselves, the class
 * buttons included, and not the map that was loaded. User clicks on the toggles and the folder
 * dialog lead to changed().
 */
#include "ui/tarnexportsettingswidget.h"
#include "ui_tarnexportsettings.h"

#include "gui/tarnapplication.h"
#include "gui/tarnclassinfobutton.h"
#include "platform/widgets/jivflowlayout.h"
#include "gui/tarnclientsettings.h"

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
    const TarnClientSettings settings;
    setData(settings.value(QStringLiteral("exportCustomData")).toMap());
    auto* layout = new JivFlowLayout(nullptr, -1, -1, -1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<TarnClassInfo> classes;
    // Without an application object the list stays empty here, so the form offers just the one
    // entry appended below.
    if (TarnApplication* app = TarnApplication::instance())
        classes = app->classInfos(QStringLiteral("defect"));
    classes.append(TarnClassInfo());
    _classButtons = TarnClassInfoButton::createButtons(classes);
    for (TarnPushButton* button : std::as_const(_classButtons)) {
        button->setCheckable(true);
        const int id = static_cast<TarnClassInfoButton*>(button)->classId();
        // _selectedClasses must already be filled at this point, which is why setData() runs at
        // the top of init(). With stored ids 2 and -1, the buttons of class 2 and of the last
        // entry start checked.
        button->setChecked(_selectedClasses.contains(id));
        layout->addWidget(button);
    }
    // The layout was made without a parent; setLayout() gives it to the frame, which also becomes
    // the parent of the buttons in it.
    _ui->_pCustomClassesFrame->setLayout(layout);
    // clicked() comes from the user and not from setChecked(), so loading a map does not set off
    // one changed() for each toggle.
    for (QPushButton* toggle : {_ui->_pSaveCSV, _ui->_pSavePDF, _ui->_pPrint, _ui->_pReverseLength,
                                _ui->_pReverseWidth, _ui->_pbtnManual, _ui->_pbtnAutomatic})
        connect(toggle, &QPushButton::clicked, this, &TarnExportSettingsWidget::changed);
    connect(_ui->_pDirEdit, &TarnLineEdit::clicked, this, &TarnExportSettingsWidget::changeDir);
}

void TarnExportSettingsWidget::setData(const QVariantMap& data)
{
    // The default applies when the key is missing. A name stored as empty text stays empty in the
    // field and becomes "Unknown" in data().
    _ui->_pNameEdit->setText(data.value(QStringLiteral("name"), tr("Unknown")).toString());
    _ui->_pDirEdit->setText(data.value(QStringLiteral("directory")).toString());
    _ui->_pReverseLength->setChecked(data.value(QStringLiteral("flipY")).toBool());
    _ui->_pReverseWidth->setChecked(data.value(QStringLiteral("flipX")).toBool());
    _ui->_pSaveCSV->setChecked(data.value(QStringLiteral("saveCSV")).toBool());
    _ui->_pSavePDF->setChecked(data.value(QStringLiteral("savePDF")).toBool());
    _ui->_pPrint->setChecked(data.value(QStringLiteral("print")).toBool());
    // A missing or non-numeric value converts to 0 and so selects manual; any other number selects
    // automatic.
    if (data.value(QStringLiteral("exportType")).toInt() == 0)
        _ui->_pbtnManual->setChecked(true);
    else
        _ui->_pbtnAutomatic->setChecked(true);
    _selectedClasses.clear();
    for (const QVariant& id : data.value(QStringLiteral("classes")).toList())
        _selectedClasses.append(id.toInt());
    // Sent once after all fields are set, so a listener that calls acceptState() sees the complete
    // new state.
    emit changed();
}

QVariantMap TarnExportSettingsWidget::data() const
{
    QVariantMap map;
    const QString name = _ui->_pNameEdit->text();
    map.insert(QStringLiteral("name"), name.isEmpty() ? tr("Unknown") : name);
    // A fixed id: setData() does not read "exportId", so an id in the loaded map is not carried
    // through.
    map.insert(QStringLiteral("exportId"), 999);
    map.insert(QStringLiteral("directory"), _ui->_pDirEdit->text());
    map.insert(QStringLiteral("flipY"), _ui->_pReverseLength->isChecked());
    map.insert(QStringLiteral("flipX"), _ui->_pReverseWidth->isChecked());
    map.insert(QStringLiteral("saveCSV"), _ui->_pSaveCSV->isChecked());
    map.insert(QStringLiteral("savePDF"), _ui->_pSavePDF->isChecked());
    map.insert(QStringLiteral("print"), _ui->_pPrint->isChecked());
    map.insert(QStringLiteral("exportType"), _ui->_pbtnManual->isChecked() ? 0 : 1);
    QVariantList classes;
    for (const TarnPushButton* button : _classButtons)
        if (button->checked())
            classes.append(static_cast<const TarnClassInfoButton*>(button)->classId());
    map.insert(QStringLiteral("classes"), classes);
    return map;
}

bool TarnExportSettingsWidget::acceptState() const
{
    if (_ui->_pPrint->isChecked())
        return true;
    if (_ui->_pSaveCSV->isChecked() || _ui->_pSavePDF->isChecked())
        return !_ui->_pDirEdit->text().isEmpty();
    return false;
}

void TarnExportSettingsWidget::setNameVisible(bool visible)
{
    _ui->_plblName->setVisible(visible);
    _ui->_pNameEdit->setVisible(visible);
}

void TarnExportSettingsWidget::enableExportTypeSelection(bool enable)
{
    _ui->_pbtnManual->setVisible(enable);
    _ui->_pbtnAutomatic->setVisible(enable);
}

void TarnExportSettingsWidget::changeDir()
{
    const QString current = _ui->_pDirEdit->text();
    // An empty field starts the dialog in the working directory. Cancelling returns an empty
    // string, which leaves the folder as it was, while changed() is sent in both cases.
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select Directory"),
                                                             current.isEmpty() ? QStringLiteral(".") : current,
                                                             QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        _ui->_pDirEdit->setText(chosen);
    emit changed();
}
