#include "apps/qualonclient/tarnclientwindow.h"
#include "ui_tarnclientwindow.h"

#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpagemanager.h"
#include "gui/application/tarnpageservices.h"
#include "gui/toolkit/tarnconfirmable.h"
#include "gui/toolkit/tarnconfirmdialog.h"
#include "gui/views/tarndefectimagedisplay.h"
#include "gui/application/tarnguilog.h"
#include "platform/core/jivexception.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

constexpr int retryInterval = 3000;

QString severityColor(int severity)
{
    switch (severity) {
    case 0:
        return QStringLiteral("#1d4f1d");
    case 1:
        return QStringLiteral("#7a5200");
    default:
        return QStringLiteral("#9b1111");
    }
}

} // namespace

TarnClientWindow::TarnClientWindow(const TarnClientPages& pages, QWidget* parent)
    : QMainWindow(parent),
      _ui(new Ui::ClientWindow),
      _pageSet(pages),
      _pButtonGroup(new QButtonGroup(this)),
      _pConnectionLabel(new QLabel(this))
{
    _ui->setupUi(this);
    _pConnectionLabel->setObjectName(QStringLiteral("_plblConnection"));
    _ui->_pStatusBar->addPermanentWidget(_pConnectionLabel);
    // Shown while there are no pages: what the client is waiting for.
    _pWaitingLabel = new QLabel;
    _pWaitingLabel->setObjectName(QStringLiteral("_plblWaiting"));
    _pWaitingLabel->setAlignment(Qt::AlignCenter);
    _pWaitingLabel->setWordWrap(true);
    _ui->_pPageStack->addWidget(_pWaitingLabel);
    // Pages keep a margin from the navigation column and the window's edges.
    _ui->_pPageStack->setContentsMargins(8, 8, 8, 8);
    // The navigation column keeps its width while the acknowledge button comes and goes,
    // so that the page beside it does not shift whenever an output waits.
    QSizePolicy acknowledgePolicy = _ui->_pbtnAcknowledge->sizePolicy();
    acknowledgePolicy.setRetainSizeWhenHidden(true);
    _ui->_pbtnAcknowledge->setSizePolicy(acknowledgePolicy);

    // The buttons go above the spacer, in page order.
    auto* layout = static_cast<QVBoxLayout*>(_ui->_pNavigationFrame->layout());
    const QStringList keys = _pageSet.keys();
    for (int i = 0; i < keys.size(); ++i) {
        auto* button = new QPushButton(TarnClientPages::title(keys[i]));
        button->setObjectName(QStringLiteral("_pbtnPage_%1").arg(keys[i]));
        button->setCheckable(true);
        button->setEnabled(false);
        _pButtonGroup->addButton(button, i);
        layout->insertWidget(1 + i, button);
        _buttons << button;
    }
    _pButtonGroup->setExclusive(true);
    _ui->_pNavigationFrame->setFixedWidth(qMax(_ui->_pNavigationFrame->minimumWidth(), navigationWidth()));
    connect(_pButtonGroup, &QButtonGroup::idClicked, this, [this](int index) {
        if (!showPage(index) && _iCurrent >= 0)
            _buttons[_iCurrent]->setChecked(true);
    });

    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, &TarnClientWindow::showNextPage);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this, &TarnClientWindow::showPreviousPage);

    TarnApplication* application = TarnApplication::instance();
    connect(application, &TarnApplication::textMessage, this, &TarnClientWindow::showTextMessage);
    connect(application, &TarnApplication::connectionLost, this, &TarnClientWindow::connectionLost);
    connect(application->outputAcknowledgement(), &TarnOutputAcknowledgement::acknowledgementStateChanged, this,
            &TarnClientWindow::updateAcknowledgement);
    connect(_ui->_pbtnAcknowledge, &QPushButton::clicked, application, &TarnApplication::acknowledgeOutputs);
    connect(application, &TarnApplication::showDefect, this, &TarnClientWindow::showDefect);

    _retryTimer.setSingleShot(true);
    _retryTimer.setInterval(retryInterval);
    connect(&_retryTimer, &QTimer::timeout, this, &TarnClientWindow::tryConnect);
    _messageTimer.setSingleShot(true);
    connect(&_messageTimer, &QTimer::timeout, _ui->_pStatusBar, &QStatusBar::clearMessage);

    updateAcknowledgement();
    updateTitle();
}

TarnClientWindow::~TarnClientWindow()
{
    delete _pDefectDisplay.data();
    dropPages();
    delete _ui;
}

void TarnClientWindow::start()
{
    tryConnect();
}

int TarnClientWindow::currentPage() const
{
    return _iCurrent;
}

void TarnClientWindow::setConnectionState(ConnectionState state)
{
    _connectionState = state;
    const QString address = TarnApplication::instance()->engineConnection()->address();
    QString text;
    switch (state) {
    case Connecting:
        text = tr("Connecting to %1...").arg(address);
        break;
    case Retrying: {
        // The reason is what the operator can act on: nobody listening, something else
        // listening there, an engine that cannot be read.
        QString reason = TarnApplication::instance()->engineConnection()->errorString();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        text = reason.isEmpty() ? tr("Not connected to %1; trying again.").arg(address)
                                : tr("Not connected to %1: %2; trying again.").arg(address, reason);
        break;
    }
    case Connected:
        text = tr("Connected to %1").arg(address);
        break;
    case Lost:
        text = tr("Connection to %1 lost; trying again.").arg(address);
        break;
    }
    // A reason can be longer than the screen is wide; a status bar label as wide as its
    // text would widen the window past it. The line keeps a share of the screen and its
    // tooltip the whole text; the waiting label shows it wrapped.
    const QScreen* display = screen();
    const int widest = display ? display->availableGeometry().width() * 2 / 3 : 800;
    _pConnectionLabel->setText(_pConnectionLabel->fontMetrics().elidedText(text, Qt::ElideRight, widest));
    _pConnectionLabel->setToolTip(text);
    _pWaitingLabel->setText(text);
}

void TarnClientWindow::tryConnect()
{
    TarnApplication* application = TarnApplication::instance();
    setConnectionState(Connecting);
    // The attempt waits at most the connection's time-out; show what it waits for.
    _pWaitingLabel->repaint();
    if (!application->connectToServer()) {
        setConnectionState(Retrying);
        _retryTimer.start();
        return;
    }
    setConnectionState(Connected);
    // Pages read the engine as they are made: an engine server that goes away meanwhile
    // fails those reads, and this runs outside the event loop at the program's start. The
    // connection is then as lost as it would be a moment later.
    try {
        makePages();
    } catch (const JivException& e) {
        TarnGui::logWarning(e.message());
        dropPages();
        application->disconnectFromServer();
        setConnectionState(Lost);
        _retryTimer.start();
    }
}

void TarnClientWindow::connectionLost()
{
    // The engine object goes as soon as this returns: no page may use it afterwards.
    dropPages();
    setConnectionState(Lost);
    _retryTimer.start();
}

void TarnClientWindow::makePages()
{
    const QStringList keys = _pageSet.keys();
    for (int i = 0; i < keys.size(); ++i) {
        QWidget* page = _pageSet.create(keys[i], TarnPageServices(TarnApplication::instance()));
        page->setObjectName(page->objectName().isEmpty() ? keys[i] : page->objectName());
        _ui->_pPageStack->addWidget(page);
        _pages << page;
        _buttons[i]->setEnabled(true);
    }
    const int shown = _iCurrent >= 0 && _iCurrent < _pages.size() ? _iCurrent : 0;
    _iCurrent = -1;
    if (!_pages.isEmpty())
        showPage(shown);
}

void TarnClientWindow::dropPages()
{
    // A page's dialog runs its own event loop; the page must not be deleted under it.
    bool dialogOpen = false;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        dialogOpen = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    for (QAbstractButton* button : std::as_const(_buttons))
        button->setEnabled(false);
    for (const QPointer<QWidget>& page : std::as_const(_pages)) {
        if (!page)
            continue;
        _ui->_pPageStack->removeWidget(page);
        page->hide();
        if (dialogOpen)
            page->deleteLater();
        else
            delete page.data();
    }
    _pages.clear();
    _ui->_pPageStack->setCurrentWidget(_pWaitingLabel);
}

bool TarnClientWindow::showPage(int index)
{
    if (index < 0 || index >= _pages.size() || !_pages[index])
        return false;
    if (index == _iCurrent)
        return true;
    if (!mayLeaveCurrentPage())
        return false;
    _iCurrent = index;
    _ui->_pPageStack->setCurrentWidget(_pages[index]);
    _buttons[index]->setChecked(true);
    updateTitle();
    return true;
}

void TarnClientWindow::showNextPage()
{
    if (!_pages.isEmpty())
        showPage((_iCurrent + 1) % _pages.size());
}

void TarnClientWindow::showPreviousPage()
{
    if (!_pages.isEmpty())
        showPage((_iCurrent + _pages.size() - 1) % _pages.size());
}

void TarnClientWindow::activate()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

bool TarnClientWindow::mayLeaveCurrentPage()
{
    if (_iCurrent < 0 || _iCurrent >= _pages.size() || !_pages[_iCurrent])
        return true;
    // Only edits not yet applied can be lost by leaving: a page that writes every change
    // at once and merely asks for confirmation (needConfirmation() without changes) has
    // nothing to apply, and a question there would only stand in the operator's way.
    auto* confirmable = qobject_cast<TarnConfirmable*>(_pages[_iCurrent].data());
    if (!confirmable || !confirmable->hasChanged())
        return true;
    TarnConfirmDialog dialog(mapToGlobal(rect().center()), TarnDialog::Center);
    dialog.setTitle(TarnClientPages::title(_pageSet.keys().value(_iCurrent)));
    dialog.setText(tr("Apply the changes made on this page?"));
    dialog.exec();
    switch (dialog.result()) {
    case TarnDialog::Yes:
        confirmable->saveChanges();
        return true;
    case TarnDialog::No:
        return true;
    default:
        return false;
    }
}

void TarnClientWindow::showTextMessage(const QString& message, int severity, int time)
{
    _ui->_pStatusBar->setStyleSheet(QStringLiteral("QStatusBar { color: %1; }").arg(severityColor(severity)));
    _ui->_pStatusBar->showMessage(message);
    if (time > 0)
        _messageTimer.start(time);
    else
        _messageTimer.stop();
}

void TarnClientWindow::updateAcknowledgement()
{
    _ui->_pbtnAcknowledge->setVisible(TarnApplication::instance()->outputAcknowledgement()->needsAcknowledgement());
}

void TarnClientWindow::showDefect(const TarnDefectIterator& defect)
{
    if (!defect.isValid())
        return;
    // The display is modal: while it is open no other defect can be clicked.
    delete _pDefectDisplay.data();
    _pDefectDisplay = new TarnDefectImageDisplay(defect);
    TarnApplication* application = TarnApplication::instance();
    _pDefectDisplay->setOutputAcknowledgement(application->outputAcknowledgement());
    _pDefectDisplay->setEngineConnection(application->engineConnection());
    _pDefectDisplay->setObservationModel(application->engineConnection()->model());
    connect(_pDefectDisplay.data(), &TarnDefectImageDisplay::textMessage, application,
            &TarnApplication::sendTextMessage);
    _pDefectDisplay->setTitle(tr("Defect"));
    _pDefectDisplay->setAttribute(Qt::WA_DeleteOnClose);
    _pDefectDisplay->show();
}

void TarnClientWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void TarnClientWindow::closeEvent(QCloseEvent* event)
{
    if (mayLeaveCurrentPage())
        event->accept();
    else
        event->ignore();
}

int TarnClientWindow::navigationWidth()
{
    // Each language's translations are loaded here only to read the column's texts; the
    // ones the application installed stay as they are.
    const QDir folder(TarnApplication::appPath() + QStringLiteral("/translations"));
    const QStringList keys = _pageSet.keys();
    int widest = 0;
    for (const QLocale::Language language : TarnApplication::instance()->languages()) {
        const QString code = QLocale(language, QLocale::AnyTerritory).bcp47Name().left(2);
        std::vector<std::unique_ptr<QTranslator>> translators;
        for (const QFileInfo& file :
             folder.entryInfoList({QStringLiteral("*_%1.qm").arg(code)}, QDir::Files | QDir::Readable)) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(file.filePath()))
                translators.push_back(std::move(translator));
        }
        const auto text = [&translators](const char* context, const QByteArray& source) {
            for (const std::unique_ptr<QTranslator>& translator : translators) {
                const QString translated = translator->translate(context, source.constData());
                if (!translated.isEmpty())
                    return translated;
            }
            return QString::fromUtf8(source);
        };
        for (int i = 0; i < keys.size(); ++i) {
            const TarnPageDescriptor page = TarnPageManager::page(keys[i]);
            _buttons[i]->setText(page.isValid() ? text("TarnPageDescriptor", page.sourceTitle()) : keys[i]);
        }
        _ui->_pbtnAcknowledge->setText(text("ClientWindow", "Acknowledge"));
        widest = qMax(widest, _ui->_pNavigationFrame->sizeHint().width());
    }
    retranslate();
    return widest;
}

void TarnClientWindow::retranslate()
{
    _ui->retranslateUi(this);
    const QStringList keys = _pageSet.keys();
    for (int i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setText(TarnClientPages::title(keys[i]));
    setConnectionState(_connectionState);
    updateTitle();
}

void TarnClientWindow::updateTitle()
{
    const QString key = _pageSet.keys().value(_iCurrent);
    setWindowTitle(key.isEmpty() ? tr("Qualon") : tr("Qualon - %1").arg(TarnClientPages::title(key)));
}
