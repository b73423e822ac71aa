/*
 * Copies a list of outputs from the engine into editable row widgets and writes the whole list
 * back on request. Reading discards all rows and builds new ones in list order; writing collects
 * the rows in that same order, so position ties a row to its channel. One changed flag, set by any
 * row edit and cleared by a successful write or a reset, decides whether the Apply and Reset
 * buttons are enabled.
 */
#include "ui/pages/tarndefineoutputspage.h"
#include "ui_tarndefineoutputspage.h"

#include "ui/widgets/tarnoutputinforowwidget.h"
#include "gui/application/tarnengineinterface.h"

#include <QIcon>
#include <QEvent>

namespace {

constexpr const char* propertyName = TarnEngine::digitalOutputs;

} // namespace

TarnDefineOutputsPage::TarnDefineOutputsPage(const TarnPageServices& services, QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::DefineOutputsPage), _services(services)
{
    _ui->setupUi(this);
    connect(_ui->_pbtnApply, &QToolButton::clicked, this, &TarnDefineOutputsPage::applyChanges);
    connect(_ui->_pbtnReset, &QToolButton::clicked, this, &TarnDefineOutputsPage::resetChanges);
    _ui->_pbtnReset->setIcon(QIcon(QStringLiteral(":/icons/reset")));
    _ui->_pbtnApply->setIcon(QIcon(QStringLiteral(":/icons/apply")));
    // The engine must be set before initFromServer(), which builds no rows while it is null.
    _pEngine = services.engine();
    initFromServer();
    checkControlButtons();
}

TarnDefineOutputsPage::~TarnDefineOutputsPage()
{
    delete _ui;
}

void TarnDefineOutputsPage::saveChanges()
{
    applyChanges();
}

void TarnDefineOutputsPage::initFromServer()
{
    // Deleting a row also drops its connection and its place in the layout, so repeated readings
    // do not pile up.
    while (!_rows.isEmpty())
        delete _rows.takeFirst();
    if (!_pEngine)
        return;
    const QVariant value = _pEngine->property(propertyName);
    // A missing property or one of another type counts as an empty list and gives no rows.
    const QVariantList outputs = value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        // An element of another type still gets a row, with default values. Skipping it would
        // shift the later outputs: with a bad element 1 of 3, output 2 would be written back as
        // output 1.
        const QVariant& element = outputs.at(i);
        const TarnOutputInfo info =
            element.metaType() == QMetaType::fromType<TarnOutputInfo>() ? element.value<TarnOutputInfo>() : TarnOutputInfo();
        auto* row = new TarnOutputInfoRowWidget(info, int(i), nullptr);
        row->setClassCatalogue(_services.classCatalogue());
        _rows.append(row);
        _ui->_pRowLayout->addWidget(row);
        connect(row, &TarnOutputInfoRowWidget::changed, this, &TarnDefineOutputsPage::outputConfigChanged);
    }
}

bool TarnDefineOutputsPage::applyToServer()
{
    if (!_pEngine) {
        _services.sendTextMessage(tr("The outputs were not applied: no engine is connected."), 1, 5000);
        return false;
    }
    QVariantList outputs;
    for (const TarnOutputInfoRowWidget* row : std::as_const(_rows))
        outputs.append(QVariant::fromValue(row->outputInfo()));
    // A refusal keeps the edits: they are the operator's until the engine has them.
    return _services.writeEngine(propertyName, outputs, tr("The outputs were not applied"));
}

void TarnDefineOutputsPage::outputConfigChanged()
{
    _bChanged = true;
    checkControlButtons();
}

void TarnDefineOutputsPage::checkControlButtons()
{
    _ui->_pbtnApply->setEnabled(_bChanged);
    _ui->_pbtnReset->setEnabled(_bChanged);
}

void TarnDefineOutputsPage::applyChanges()
{
    // The edits are kept until the engine has them, so a failed write loses nothing.
    if (!applyToServer())
        return;
    _bChanged = false;
    checkControlButtons();
}

void TarnDefineOutputsPage::resetChanges()
{
    // The flag is cleared first because the rows about to be rebuilt hold the engine's values, not
    // edits.
    _bChanged = false;
    checkControlButtons();
    initFromServer();
}

void TarnDefineOutputsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnDefineOutputsPage::retranslate()
{
    _ui->retranslateUi(this);
}
