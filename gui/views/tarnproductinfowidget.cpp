/*
 * Fills a panel with the figures of one product and its defect counts per class, for the whole
 * product and for its last stretch. Model signals, the lock button and the browse buttons lead to
 * setProduct(), which stores the iterator, can tell the views and refreshes the labels. While the
 * lock button is checked, a newly started product replaces the shown one. updateLabels() reads the
 * figures anew from the product, the last side edges, the last speed and the window counter, and
 * relies on the row order that buildClassRows() laid down.
 */
#include "gui/views/tarnproductinfowidget.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/application/tarnengineconnection.h"
#include "gui/toolkit/tarnclasslabel.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "core/classification/tarnclassinfo.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "platform/core/jivclock.h"

#include "ui_tarnproductinfowidget.h"
#include "gui/application/tarnengineinterface.h"

#include <QIcon>
#include <QLocale>
#include <QEvent>

namespace {

// The length window of the window counts and the units of the two rates, by the locale.
struct Units
{
    double window;           // mm
    QString windowText;      // header of the window column and argument of the per-length title
    QString areaText;        // argument of the per-area title
    double perMetreFactor;   // defects per metre to the shown rate
    double perSquareMetreFactor;
};

Units units()
{
    // 300 ft are 91440 mm. A rate of 2 defects per metre becomes 2 * 300 / 3.28084 = 182.88 per
    // 300 ft, and 1 per square metre becomes about 92.9 per 1000 ft².
    if (Tarn::usesImperialUnits())
        return {91440.0, QStringLiteral("300 ft"), QStringLiteral("1000 ft²"), 300.0 / 3.28084, 1000.0 / 10.7639111056};
    return {100000.0, QStringLiteral("100 m"), QStringLiteral("100 m²"), 100.0, 100.0};
}

QString shortDateTime(const QDateTime& time)
{
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

TarnProductInfoWidget::TarnProductInfoWidget(QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::TarnProductInfoWidget)
{
    _ui->setupUi(this);
    init();
}

TarnProductInfoWidget::~TarnProductInfoWidget()
{
    delete _ui;
}

void TarnProductInfoWidget::init()
{
    _ui->_pbtnLock->setIcon(QIcon(QStringLiteral(":/icons/now")));
    _ui->_pbtnLock->setChecked(true);
    // setChecked() does not emit clicked(), so setProduct() and setAutoScrollState() can move the
    // button without running setLockState().
    connect(_ui->_pbtnLock, &QToolButton::clicked, this, &TarnProductInfoWidget::setLockState);
    connect(_ui->_pbtnNext, &QToolButton::clicked, this, &TarnProductInfoWidget::nextProduct);
    connect(_ui->_pbtnPrevious, &QToolButton::clicked, this, &TarnProductInfoWidget::previousProduct);
    _ui->_plblCleanStreak->hide();
    _ui->_plblCleanStreakName->hide();

    // Taken once, before any class row exists: a grid layout's row count does not shrink when
    // widgets leave it, so reading it at a later rebuild would push the rows down.
    _iFirstClassRow = _ui->_pGridLayout->rowCount();
    _pTotalLabel = new QLabel(QStringLiteral("0"));
    _pTotalLabel->setObjectName(QStringLiteral("_plblTotalDefectCount"));
    _pWindowTotalLabel = new QLabel(QStringLiteral("0"));
    _pWindowTotalLabel->setObjectName(QStringLiteral("_plblLastNMetersDefectCount"));
    // Counts line up on their last digit under the column titles.
    _pTotalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _pWindowTotalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Even an empty list yields the undefined row and places the totals, so updateLabels() finds a
    // last row before a catalogue is set.
    buildClassRows({});
    showUnitTitles();
}

// The form's titles with their placeholders filled by the units of the locale.
void TarnProductInfoWidget::showUnitTitles()
{
    const Units u = units();
    _ui->_plblTitleLastNMeters->setText(u.windowText);
    // arg() uses up the placeholder, so this needs the form's fresh title: call it after setupUi()
    // or retranslateUi(), not twice in between.
    _ui->_plblDefectsPerLengthTitle->setText(_ui->_plblDefectsPerLengthTitle->text().arg(u.windowText));
    _ui->_plblDefectsPerAreaTitle->setText(_ui->_plblDefectsPerAreaTitle->text().arg(u.areaText));
}

// Replaces the class rows by one row per class and a last one for undefined defects. _countLabels
// runs in step with _classLabels, two labels per row: the total at 2 * row, the window count at 2
// * row + 1.
void TarnProductInfoWidget::buildClassRows(QList<TarnClassInfo> classes)
{
    // Deleting a label also takes it out of the grid.
    qDeleteAll(_classLabels);
    _classLabels.clear();
    qDeleteAll(_countLabels);
    _countLabels.clear();
    // The list is a copy, so the caller's stays as it was. This default entry must come last:
    // updateLabels() gives the last row what the listed classes leave over.
    classes.append(TarnClassInfo());
    for (qsizetype i = 0; i < classes.size(); ++i) {
        const TarnClassInfo& info = classes.at(i);
        auto* label = new TarnClassLabel(info.name(), info.color().name(), info.classId(), nullptr);
        auto* total = new QLabel;
        auto* window = new QLabel;
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        window->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _classLabels.append(label);
        _countLabels.append(total);
        _countLabels.append(window);
        _ui->_pGridLayout->addWidget(label, _iFirstClassRow + int(i), 0);
        _ui->_pGridLayout->addWidget(total, _iFirstClassRow + int(i), 1);
        _ui->_pGridLayout->addWidget(window, _iFirstClassRow + int(i), 2);
    }
    // The totals stay under the last class row.
    const int totals = _iFirstClassRow + int(classes.size());
    // removeWidget() leaves the label alive and does nothing on the first build, when it is in no
    // layout yet. With a first class row of 10 and three classes, rows 10 to 13 hold classes and
    // the totals go to row 14.
    _ui->_pGridLayout->removeWidget(_pTotalLabel);
    _ui->_pGridLayout->removeWidget(_pWindowTotalLabel);
    _ui->_pGridLayout->addWidget(_pTotalLabel, totals, 1);
    _ui->_pGridLayout->addWidget(_pWindowTotalLabel, totals, 2);
}

void TarnProductInfoWidget::setClassCatalogue(TarnClassCatalogue* catalogue)
{
    if (_pCatalogue)
        disconnect(_pCatalogue.data(), nullptr, this, nullptr);
    _pCatalogue = catalogue;
    if (catalogue)
        connect(catalogue, &TarnClassCatalogue::changed, this, &TarnProductInfoWidget::takeClasses);
    // Runs for a null catalogue too, which leaves just the undefined row, holding the product's
    // whole count.
    takeClasses();
}

void TarnProductInfoWidget::takeClasses()
{
    // A class applied while connected gets its row; its defects leave the undefined row.
    buildClassRows(_pCatalogue ? _pCatalogue->classInfos(QStringLiteral("defect")) : QList<TarnClassInfo>());
    // The rebuilt labels carry no counts until this fills them.
    updateLabels();
}

void TarnProductInfoWidget::setEngineConnection(TarnEngineConnection* connection)
{
    if (_pEngine)
        disconnect(_pEngine.data(), nullptr, this, nullptr);
    // Kept for its clock as well: updateLabels() measures a running product's duration against it.
    _pConnection = connection;
    // Only the engine of this moment: a panel made before the connection gets no speed.
    _pEngine = connection ? connection->engine() : nullptr;
    // A connect by string is checked only at run time, so the signal is looked up first; an engine
    // without it leaves _dCurrentSpeed as it is.
    if (_pEngine && _pEngine->metaObject()->indexOfSignal("currentSpeed(double)") >= 0)
        connect(_pEngine.data(), TarnEngine::Signals::currentSpeed.code, this, SLOT(setCurrentSpeed(double)));
    updateLabels();
}

bool TarnProductInfoWidget::isLocked() const
{
    return _ui->_pbtnLock->isChecked();
}

void TarnProductInfoWidget::setObservationModel(TarnAbstractObservationModel* model)
{
    if (_pModel)
        disconnect(_pModel.data(), nullptr, this, nullptr);
    _pModel = model;
    _windowCounter.reset();
    if (!model) {
        setProduct(TarnProductIterator(), false, true);
        return;
    }
    // The panel starts locked on the model's newest product, and the views learn of it before the
    // model's signals are connected.
    setProduct(model->lastProduct(), true, true);
    connect(model, &TarnAbstractObservationModel::productStarted, this, &TarnProductInfoWidget::startProduct);
    connect(model, &TarnAbstractObservationModel::productFinished, this, &TarnProductInfoWidget::finishProduct);
    connect(model, &TarnAbstractObservationModel::defectsAdded, this, &TarnProductInfoWidget::addDefects);
    connect(model, &TarnAbstractObservationModel::sideEdgesAdded, this, &TarnProductInfoWidget::addSideEdges);
    connect(model, &TarnAbstractObservationModel::observationsRemoved, this, &TarnProductInfoWidget::checkData);
    connect(model, &TarnAbstractObservationModel::productDeleted, this, &TarnProductInfoWidget::checkProductData);
    connect(model, &TarnAbstractObservationModel::observationsAdded, this, &TarnProductInfoWidget::checkData);
    // This drops the counter's state only; the labels take the new counts at the next
    // updateLabels().
    connect(model, &TarnAbstractObservationModel::filtersChanged, this, [this] { _windowCounter.reset(); });
}

void TarnProductInfoWidget::setProduct(const TarnProductIterator& iterator, bool lock, bool sendSignal)
{
    _currentProduct = iterator;
    // The id outlives the iterator's validity: once the product is deleted, checkProductData() can
    // still tell that it was the one shown.
    _shownProductId = iterator.isValid() ? iterator->productId() : Tarn::invalidProductId;
    _ui->_pbtnLock->setChecked(lock);
    if (sendSignal)
        emit productChanged(iterator, lock);
    updateLabels();
    checkBrowseButtons();
}

bool TarnProductInfoWidget::showsNewestProduct() const
{
    // Asks for the product, not the lock: an operator who browsed to the newest product without
    // locking still gets its new defects.
    return _pModel && _currentProduct.isValid() && _pModel->lastProduct() == _currentProduct;
}

void TarnProductInfoWidget::startProduct()
{
    // Without the lock the shown product stays, and just the browse buttons are checked, since
    // there may now be a next one.
    if (isLocked())
        setProduct(_pModel ? _pModel->lastProduct() : TarnProductIterator(), true, true);
    checkBrowseButtons();
}

void TarnProductInfoWidget::finishProduct()
{
    checkBrowseButtons();
}

void TarnProductInfoWidget::previousProduct()
{
    // Browsing releases the lock, so a product that starts later does not pull the operator away.
    setProduct(_currentProduct - 1, false, true);
}

void TarnProductInfoWidget::nextProduct()
{
    setProduct(_currentProduct + 1, false, true);
}

void TarnProductInfoWidget::setLockState(bool state)
{
    // Sent first and for both states, so listeners hear of a lock even when the newest product is
    // already shown and no productChanged() follows.
    emit lockStateChanged(state);
    if (!state)
        return;
    const TarnProductIterator newest = _pModel ? _pModel->lastProduct() : TarnProductIterator();
    if (!(newest == _currentProduct))
        setProduct(newest, true, true);
}

void TarnProductInfoWidget::setAutoScrollState(bool state)
{
    // Moves the button without emitting lockStateChanged(), so a view that reports its scrolling
    // gets no echo.
    _ui->_pbtnLock->setChecked(state);
}

void TarnProductInfoWidget::addDefects(const TarnDefectIterator& it)
{
    if (!showsNewestProduct())
        return;
    emit defectsAdded(it);
    updateLabels();
}

void TarnProductInfoWidget::addSideEdges(const TarnSideEdgeIterator& it)
{
    // Taken whichever product is shown, so the widths are up to date when the operator returns to
    // the running product.
    if (it.isValid()) {
        _dEffectiveWidth = it->mmEffectiveWidth();
        _dLeftMargin = it->mmLeftSafetyMargin();
        _dRightMargin = it->mmRightSafetyMargin();
    }
    if (!showsNewestProduct())
        return;
    emit sideEdgesAdded(it);
    updateLabels();
}

void TarnProductInfoWidget::checkData(Tarn::ProductId id)
{
    // The counter is reset for any product's change, while dataChanged() goes out for the shown
    // product alone.
    _windowCounter.reset();
    if (_currentProduct.isValid() && _currentProduct->productId() == id)
        emit dataChanged();
}

void TarnProductInfoWidget::checkProductData(Tarn::ProductId id)
{
    _windowCounter.reset();
    // Only the loss of what the operator was looking at is worth a word and a jump.
    if (!_currentProduct.isValid() && _shownProductId != Tarn::invalidProductId && _shownProductId == id) {
        // Cleared before the jump: setLockState() may store the id of the newest product here
        // through setProduct(), and clearing afterwards would wipe it.
        _shownProductId = Tarn::invalidProductId;
        setLockState(true);
        emit textMessage(tr("The product you were looking at was deleted from the database."), 1, 10000);
    }
    // Needed for other products as well, since the deleted one may have been a neighbour of the
    // shown one.
    checkBrowseButtons();
}

void TarnProductInfoWidget::checkBrowseButtons()
{
    // A button is enabled only while its step ends on a valid product, which is why
    // previousProduct() and nextProduct() make no check of their own.
    _ui->_pbtnPrevious->setEnabled((_currentProduct - 1).isValid());
    _ui->_pbtnNext->setEnabled((_currentProduct + 1).isValid());
}

void TarnProductInfoWidget::setCurrentSpeed(double speed)
{
    _dCurrentSpeed = speed;
    // Every run of updateLabels() restarts the timer, so a stream of speeds refreshes the panel at
    // most once in 2 seconds. A speed that comes sooner is kept and shown by the next refresh.
    if (_refreshTimer.seconds() > 2.0)
        updateLabels();
}

QString TarnProductInfoWidget::formatDuration(qint64 seconds)
{
    // A reference time before the start counts as 0 and shows 00:00:00.
    const qint64 s = qMax<qint64>(0, seconds);
    // 3725 s give 01:02:05. Hours do not wrap into days: 360000 s give 100:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) % 60, 2, 10, QLatin1Char('0'));
}

void TarnProductInfoWidget::setClassRowContents(int row, int total, int lastN)
{
    _countLabels.at(2 * row)->setText(QString::number(total));
    _countLabels.at(2 * row + 1)->setText(QString::number(lastN));
    // The total alone decides whether the row shows, so a row with a total of 0 is hidden whatever
    // its window count.
    const bool shown = total > 0;
    _classLabels.at(row)->setVisible(shown);
    _countLabels.at(2 * row)->setVisible(shown);
    _countLabels.at(2 * row + 1)->setVisible(shown);
}

void TarnProductInfoWidget::clearLabels()
{
    _ui->_plblTitle->setText(tr("Unknown"));
    for (QLabel* label : {_ui->_plblProductCode, _ui->_plblStartTime, _ui->_plblEndTime, _ui->_plblDuration,
                          _ui->_plblCurrentSpeed, _ui->_plblLength, _ui->_plblWidth, _ui->_plblIgnoredMargins,
                          _ui->_plblEffectiveWidth, _ui->_plblMeanSpeed, _ui->_plblMeanWidth,
                          _ui->_plblDefectsPerLength, _ui->_plblDefectsPerArea, _pTotalLabel, _pWindowTotalLabel})
        label->setText(QString());
    // Rows are hidden with their old numbers; setClassRowContents() sets both text and visibility
    // again.
    for (TarnClassLabel* label : std::as_const(_classLabels))
        label->hide();
    for (QLabel* label : std::as_const(_countLabels))
        label->hide();
}

void TarnProductInfoWidget::updateLabels()
{
    if (!_currentProduct.isValid()) {
        clearLabels();
        // Restarted here too, so that speeds arriving without a product keep to the same pause.
        _refreshTimer.restart();
        return;
    }
    const TarnProductInfo& p = *_currentProduct.operator->();
    const QDateTime start = p.time().toLocalTime();
    const QDateTime end = p.endTime().toLocalTime();
    // A product without an end time is still running: its duration extends to the connection's
    // clock or, without a connection, to the local one.
    const bool finished = end.isValid();
    const QDateTime reference =
        finished ? end : (_pConnection ? _pConnection->currentDateTime() : Jiv::currentDateTimeUtc().toLocalTime());
    const qint64 duration = start.secsTo(reference);
    const int count = p.defectCount();
    const double length = p.length();
    // In mm per second: 120000 mm in 60 s give 2000. A duration of 0 gives 0 instead of a division
    // by zero.
    const double meanSpeed = duration != 0 ? length / double(duration) : 0.0;
    const double leftMargin = TarnGui::doubleData(p, Tarn::LeftSafetyMarginRole);
    const double rightMargin = TarnGui::doubleData(p, Tarn::RightSafetyMarginRole);
    const double meanWidth = TarnGui::doubleData(p, Tarn::MeanProductWidthRole);
    const double density = TarnGui::doubleData(p, Tarn::MeanDefectDensityRole);
    // 30 defects on 600000 mm give 0.05 per metre, shown as 5.00 per 100 m.
    const double perMetre = length > 0 ? count / length * 1000.0 : 0.0;
    const QString code = p.productCode().isEmpty() ? Tarn::toString(p.productId()) : p.productCode();
    const Units u = units();
    const auto len = [](double mm) { return Tarn::lengthToString(mm, -1); };

    _ui->_plblTitle->setText(finished ? tr("Finished product") : tr("Current product"));
    _ui->_plblLength->setText(len(length));
    // A finished product brings its own mean width and margins; a running one shows the last side
    // edges kept by addSideEdges(). The full width is the effective width plus both margins: 1500
    // + 20 + 30 = 1550 mm.
    if (finished) {
        _ui->_plblWidth->setText(len(leftMargin + meanWidth + rightMargin));
        _ui->_plblIgnoredMargins->setText(len(leftMargin) + QStringLiteral(" / ") + len(rightMargin));
        _ui->_plblEffectiveWidth->setText(len(meanWidth));
    } else {
        _ui->_plblWidth->setText(len(_dEffectiveWidth + _dLeftMargin + _dRightMargin));
        _ui->_plblIgnoredMargins->setText(len(_dLeftMargin) + QStringLiteral(" / ") + len(_dRightMargin));
        _ui->_plblEffectiveWidth->setText(len(_dEffectiveWidth));
    }
    _ui->_plblProductCode->setText(code);
    _ui->_plblStartTime->setText(shortDateTime(start));
    _ui->_plblEndTime->setText(finished ? shortDateTime(end) : tr("Unfinished"));
    _ui->_plblDuration->setText(formatDuration(duration));
    // The factor 1000 brings the current speed to the mm per second of meanSpeed: 2.5 becomes
    // 2500.
    _ui->_plblCurrentSpeed->setText(finished ? tr("Finished product") : Tarn::speedToString(1000.0 * _dCurrentSpeed));
    _ui->_plblMeanSpeed->setText(Tarn::speedToString(meanSpeed));
    _ui->_plblMeanWidth->setText(len(meanWidth));
    _ui->_plblDefectsPerLength->setText(QStringLiteral("%L1").arg(perMetre * u.perMetreFactor, 0, 'f', 2));
    _ui->_plblDefectsPerArea->setText(QStringLiteral("%L1").arg(density * u.perSquareMetreFactor, 0, 'f', 2));
    _ui->_plblTitleLastNMeters->setText(u.windowText);

    // Without a model there is no defect to walk: the window counts are 0.
    QHash<int, int> window;
    // The window ends at the present length: at 250000 mm, a 100 m window covers 150000 to 250000.
    // On a product shorter than the window its start is negative, so it reaches back past the
    // product's beginning.
    if (_pModel)
        window = _windowCounter.count(_pModel.data(), p.productId(), length - u.window, length);
    int totalSum = 0;
    int windowSum = 0;
    const int last = int(_classLabels.size()) - 1;
    for (int row = 0; row < last; ++row) {
        const int id = _classLabels.at(row)->classId();
        const int total = p.defectCount(id);
        // take() removes the class from the hash and gives 0 for one without defects in the
        // window; what remains after the loop belongs to the last row.
        const int inWindow = window.take(id);
        // The larger number is shown, so a class with defects in the window is not hidden by a
        // product total that lags behind. totalSum below adds the product's own figure.
        setClassRowContents(row, qMax(total, inWindow), inWindow);
        totalSum += total;
        windowSum += inWindow;
    }
    int rest = 0;
    for (const int n : std::as_const(window))
        rest += n;
    // With a count of 12 and listed classes of 7 and 3, the undefined row shows 2.
    setClassRowContents(last, count - totalSum, rest);
    const int windowTotal = windowSum + rest;
    // The same rule as in the rows: the total is not shown smaller than the window's.
    _pTotalLabel->setText(QString::number(qMax(windowTotal, count)));
    _pWindowTotalLabel->setText(QString::number(windowTotal));
    _refreshTimer.restart();
}

void TarnProductInfoWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnProductInfoWidget::retranslate()
{
    _ui->retranslateUi(this);
    // Must follow retranslateUi(), which brings back the titles with their placeholders. Value
    // labels that it resets are filled again by takeClasses() through updateLabels().
    showUnitTitles();
    // The row of undefined classes is named in the current language.
    takeClasses();
}
