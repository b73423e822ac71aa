/*
 * Lists the classifier configuration files found beside the program as buttons, of which one at a
 * time can be checked, and loads the file whose button is clicked. updatePage() runs once from the
 * constructor and fills _files and _buttons in step, so one index names a file, its button and its
 * mapping in the signal mapper. A click passes that index to loadConfiguration(), which loads the
 * file and offers the engine first the object and then its name. The name read from the engine
 * decides which button showClassifierInUse() checks.
 */
#include "ui/pages/tarnselectclassifierpage.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivengine.h"
#include "ui_tarnselectclassifierpage.h"
#include "gui/application/tarnengineinterface.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalMapper>
#include <QVBoxLayout>
#include <QEvent>

TarnSelectClassifierPage::TarnSelectClassifierPage(const TarnPageServices& services, QWidget* parent) :
    QFrame(parent),
    _ui(new Ui::SelectClassifierPage), _services(services),
    _pEngine(services.engine())
{
    _ui->setupUi(this);
    if (_pEngine)
        _currentClassifierName = _pEngine->property(TarnEngine::marlaClassifierName).toString();
    // Built once: the frame takes one layout only.
    updatePage();
}

TarnSelectClassifierPage::~TarnSelectClassifierPage()
{
    delete _ui;
}

// Strips one trailing build folder, in lower case and with either slash, then adds "marla":
// "/opt/tarn/release" gives "/opt/tarn/marla", while "/opt/tarn/bin" gives "/opt/tarn/bin/marla".
QString TarnSelectClassifierPage::configurationFolder(const QString& programFolder)
{
    // \z, not $: "$" would also match before a final line break.
    static const QRegularExpression buildFolder(QStringLiteral("[/\\\\](debug|release)\\z"));
    QString base = programFolder;
    base.remove(buildFolder);
    return QStringLiteral("%1/marla").arg(base);
}

void TarnSelectClassifierPage::updatePage()
{
    const QDir folder(configurationFolder(QCoreApplication::applicationDirPath()));
    // A missing folder gives an empty list as well, and so the label instead of buttons.
    _files = folder.entryInfoList(QStringList(QStringLiteral("*.cft")));
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (_files.isEmpty()) {
        auto* label = new QLabel(tr("No configurations found."));
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("_pTitleLabel"));
        layout->addWidget(label);
    } else {
        auto* mapper = new QSignalMapper(this);
        connect(mapper, &QSignalMapper::mappedInt, this, &TarnSelectClassifierPage::loadConfiguration);
        for (int i = 0; i < _files.size(); ++i) {
            const QFileInfo& file = _files.at(i);
            auto* button = new QPushButton(QStringLiteral("%1\n%2").arg(
                file.baseName(), file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
            button->setObjectName(QStringLiteral("_pbtnMarlaFile"));
            button->setCheckable(true);
            button->setAutoExclusive(true);
            connect(button, &QPushButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
            // The index into _files is fixed here, so the list must not be reordered or changed
            // while these buttons exist.
            mapper->setMapping(button, i);
            layout->addWidget(button);
            _buttons.append(button);
        }
    }
    // Setting the layout makes the frame the parent of the label or the buttons; retranslate()
    // relies on this to find the label among the direct children.
    _ui->_pMarlaMainFrame->setLayout(layout);
    showClassifierInUse();
}

void TarnSelectClassifierPage::showClassifierInUse()
{
    for (qsizetype i = 0; i < _buttons.size(); ++i) {
        // Exclusive buttons cannot all be unchecked otherwise.
        QPushButton* button = _buttons.at(i);
        button->setAutoExclusive(false);
        button->setChecked(_files.at(i).baseName() == _currentClassifierName);
        button->setAutoExclusive(true);
    }
}

void TarnSelectClassifierPage::loadConfiguration(int index)
{
    if (index < 0 || index >= _files.size())
        return;
    const QFileInfo& file = _files.at(index);
    if (file.baseName() == _currentClassifierName || !_pEngine)
        return;
    JivOperation* classifier = nullptr;
    try {
        classifier = JivEngine::load(file.absoluteFilePath(), nullptr);
    } catch (const JivException& e) {
        QMessageBox::critical(nullptr, tr("Loading error"), e.message(), QMessageBox::Ok);
        return;
    }
    if (!classifier)
        return;
    // Until the engine takes the object it belongs to this method, hence the delete on refusal.
    if (!_services.writeEngine(TarnEngine::marlaClassifier, QVariant::fromValue(classifier))) {
        // Nobody took it; the button of the configuration the engine has is checked again.
        delete classifier;
        _currentClassifierName = _pEngine->property(TarnEngine::marlaClassifierName).toString();
        showClassifierInUse();
        return;
    }
    // Written only once the object was taken, so the engine is not given the name of a refused
    // classifier.
    _services.writeEngine(TarnEngine::marlaClassifierName, file.baseName());
}

void TarnSelectClassifierPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnSelectClassifierPage::retranslate()
{
    _ui->retranslateUi(this);
    if (auto* none = _ui->_pMarlaMainFrame->findChild<QLabel*>(QStringLiteral("_pTitleLabel"), Qt::FindDirectChildrenOnly))
        none->setText(tr("No configurations found."));
}
