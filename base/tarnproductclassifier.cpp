/*
 * Folds the stream of observations of one product into running figures and turns them into a
 * summary. startProduct() opens the output frame, process() forwards each observation and adds it
 * to the figures, and finishProduct() emits the result of classify() and then clears the figures
 * through reset(). classify() changes none of the figures, so interim and final summaries are
 * built the same way. The mutex guards the settings alone; the timer and the processing side meet
 * through the atomics _updateDue and _wantedPeriod.
 */
#include "base/tarnproductclassifier.h"

#include "platform/core/jivclock.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/tarnproductid.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QMutexLocker>
#include <QThread>
#include <cmath>

namespace {
// These values are passed to inputAt() and outputAt(), so they must follow the order of the
// addSocket() calls in the constructor.
enum Input { ProductIdInput = 0, ObservationInput = 1 };
enum Output { ProductOutput = 0, ObservationOutput = 1 };

// Square millimetres in a square metre: densities are defects per m².
constexpr double mm2PerM2 = 1000000.0;

// count already includes the new value. The first value is returned as it is, because the mean
// starts as NaN and would make every later result NaN. With mean 10, count 2 and value 14 the
// result is 0.5 * 10 + 14 / 2 = 12.
double runningMean(double mean, int count, double value)
{
    return count == 1 ? value : (1.0 - 1.0 / count) * mean + value / count;
}
} // namespace

TarnProductClassifier::TarnProductClassifier()
{
    addSocket(new JivInputSocket(QStringLiteral("product id")));
    auto* observation = new JivInputSocket(QStringLiteral("observation"));
    observation->setGroupId(1);
    addSocket(observation);
    addSocket(new JivOutputSocket(QStringLiteral("product")));
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
}

TarnProductClassifier::~TarnProductClassifier()
{
    // Qt allows a timer to be killed only from the thread its object lives in.
    if (_timerId >= 0 && QThread::currentThread() == thread())
        killTimer(_timerId);
}

JIV_DEFINE_META_OBJECT(TarnProductClassifier, "TarnProductClassifier", 0)

TarnRuleClassifier TarnProductClassifier::ruleClassifier() const
{
    QMutexLocker lock(&_settingsMutex);
    return _classifier;
}

void TarnProductClassifier::setRuleClassifier(const TarnRuleClassifier& classifier)
{
    QMutexLocker lock(&_settingsMutex);
    _classifier = classifier;
}

int TarnProductClassifier::interval() const
{
    QMutexLocker lock(&_settingsMutex);
    return _interval;
}

void TarnProductClassifier::setInterval(int milliseconds)
{
    QMutexLocker lock(&_settingsMutex);
    // A running product keeps its period, because startProduct() copies this value once.
    _interval = milliseconds;
}

QString TarnProductClassifier::productCode() const
{
    QMutexLocker lock(&_settingsMutex);
    return _productCode;
}

void TarnProductClassifier::setProductCode(const QString& code)
{
    QMutexLocker lock(&_settingsMutex);
    // startProduct() advances the stored code, so a code set between products is the predecessor
    // of the next one. Set during a product, it appears in that product's next summary.
    _productCode = code;
}

void TarnProductClassifier::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset)
        this->reset();
    _updateDue.store(false);
}

void TarnProductClassifier::operationStopped()
{
    // After a normal end _running is already false, so a stop does not emit a second summary.
    if (_running)
        finishProduct();
    JivDefaultOperation::operationStopped();
}

void TarnProductClassifier::timerEvent(QTimerEvent*)
{
    // Several ticks between two observations merge into one pending update.
    _updateDue.store(true);
}

void TarnProductClassifier::syncEvent(JivFlowController::SyncEvent* event)
{
    if (event->type() == JivFlowController::StartInput)
        startProduct();
    else
        finishProduct();
}

void TarnProductClassifier::process()
{
    if (activeInputGroup() != 1) {
        outputAt(ProductOutput)->startDelay();
        JivInputSocket* input = inputAt(ProductIdInput);
        // The id must come before the frame: reset() at the end of the previous product sets it
        // back to invalid.
        _productId = Tarn::readProductId(input->firstObject(), JivKeel::unknownTypeErrorMessage(input));
        return;
    }

    const JivVariant object = inputAt(ObservationInput)->firstObject();
    const TarnObservation* observation = TarnObservation::fromVariant(object);
    if (!observation)
        return;
    outputAt(ObservationOutput)->emitObject(object);
    addToDefectCounts(observation->data(Tarn::ClassificationRole));

    const quint32 type = object.type();
    if (Tarn::isEndEdgeObservationType(type)) {
        const auto* edge = object.constData<TarnEndEdgeObservation>();
        if (edge->edgeType() == TarnEndEdgeObservation::EndEdge) {
            // An assignment, not a maximum: with side edges up to 5200 mm and the end edge at 5180
            // mm the length becomes 5180.
            _length = edge->mmY();
            _endTime = edge->time();
        }
    } else if (Tarn::isSideEdgeObservationType(type)) {
        addSideEdge(*object.constData<TarnSideEdgeObservation>());
    }

    // _imageWidth is NaN until the first side edge, which holds interim summaries back until there
    // is a width to report.
    if ((_updateDue.load() || _productInterval == 0) && !std::isnan(_imageWidth)) {
        outputAt(ObservationOutput)->emitObject(JivVariant::fromValue(classify(), Tarn::ProductObservation));
        _updateDue.store(false);
    }
}

void TarnProductClassifier::addSideEdge(const TarnSideEdgeObservation& edge)
{
    const double y = edge.mmY();
    if (y > _length)
        _length = y;
    // A negative column means that this edge was not found. Each side has its own count, so a
    // missing left edge does not disturb the right mean.
    if (edge.left() >= 0)
        _leftMean = runningMean(_leftMean, ++_leftCount, edge.mmLeft());
    if (edge.right() >= 0)
        _rightMean = runningMean(_rightMean, ++_rightCount, edge.mmRight());
    const double width = edge.mmRight() - edge.mmLeft();
    if (!std::isnan(width)) {
        // Comparisons with NaN are false, so the first width has to be let in by the isnan() test.
        // Widths 1200, 1195 and 1210 leave 1195 as smallest and 1210 as largest.
        if (std::isnan(_smallestWidth) || width <= _smallestWidth)
            _smallestWidth = width;
        if (std::isnan(_largestWidth) || _largestWidth <= width)
            _largestWidth = width;
    }
    if (std::isnan(_imageWidth) || edge.imageWidth() > _imageWidth)
        _imageWidth = edge.imageWidth();
    if (std::isnan(_mmImageWidth) || edge.mmImageWidth() > _mmImageWidth)
        _mmImageWidth = edge.mmImageWidth();
    _leftSafetyMargin = edge.mmLeftSafetyMargin();
    _rightSafetyMargin = edge.mmRightSafetyMargin();
    // reset() clears this flag but not the two margins, so the flag alone keeps the margins of an
    // earlier product out of the next summary.
    _hasMargins = true;
}

void TarnProductClassifier::addToDefectCounts(const JivVariant& classification)
{
    // Classifications of other variant types are not counted. A matrix whose first row is 4, 7
    // adds one defect to class 4 and none to class 7.
    if (classification.type() == JivVariant::Int) {
        ++_defectCounts[classification.value<int>()];
    } else if (classification.type() == JivVariant::IntMatrix) {
        const JivMatrix<int> classes = classification.value<JivMatrix<int>>();
        ++_defectCounts[classes.isEmpty() ? -1 : classes(0, 0)];
    }
}

void TarnProductClassifier::startProduct()
{
    int period = -1;
    {
        // Reading and replacing the code under one lock keeps a concurrent setProductCode() from
        // being lost in between. The lock ends before the sockets and the timer are used.
        QMutexLocker lock(&_settingsMutex);
        _productCode = Tarn::nextProductCode(_productCode);
        period = _interval;
    }
    outputAt(ObservationOutput)->startMany();
    _running = true;
    _productInterval = period;
    restartTimer(period);
}

void TarnProductClassifier::finishProduct()
{
    // The order matters: the end time must be set before classify() reads it, the summary must go
    // out before endMany() closes the frame, and reset() comes last because it wipes the figures.
    restartTimer(-1);
    if (_endTime.isNull())
        _endTime = Jiv::currentDateTimeUtc();
    const JivVariant product = JivVariant::fromValue(classify(), Tarn::ProductObservation);
    outputAt(ProductOutput)->endDelay();
    outputAt(ProductOutput)->emitObject(product);
    outputAt(ObservationOutput)->emitObject(product);
    outputAt(ObservationOutput)->endMany();
    reset();
}

void TarnProductClassifier::reset()
{
    _productId = Tarn::invalidProductId;
    _endTime = QDateTime();
    _length = 0.0;
    _leftCount = 0;
    _rightCount = 0;
    _leftMean = nan;
    _rightMean = nan;
    _smallestWidth = nan;
    _largestWidth = nan;
    _imageWidth = nan;
    _mmImageWidth = nan;
    _defectCounts.clear();
    _running = false;
    _hasMargins = false;
}

TarnProductObservation TarnProductClassifier::classify()
{
    TarnProductObservation product(_productId);
    product.setEndTime(_endTime);
    // productCode() locks _settingsMutex itself, and a std::mutex is not recursive, so the lock at
    // the end of this method must not be taken any earlier.
    product.setProductCode(productCode());
    // The product width is kept in millimetres, as every reader of it expects.
    product.setWidth(_mmImageWidth);
    product.setData(Tarn::LeftEdgeMeanRole, JivVariant(_leftMean));
    product.setData(Tarn::RightEdgeMeanRole, JivVariant(_rightMean));

    // A side without any found edge falls back to the image border. With an image width of 1600
    // mm, a left mean of 100 mm and no right mean, the width is 1500 mm.
    const double right = std::isnan(_rightMean) ? _mmImageWidth : _rightMean;
    const double left = std::isnan(_leftMean) ? 0.0 : _leftMean;
    const double width = right - left;
    // A NaN width counts as not 0: the densities become NaN rather than absent.
    const bool hasArea = width != 0.0 && _length != 0.0;
    // Both factors are in millimetres: 2000 mm by 1500 mm is 3 m², so 6 defects give a density of
    // 2.
    const double area = _length * width / mm2PerM2;

    int total = 0;
    for (auto it = _defectCounts.cbegin(); it != _defectCounts.cend(); ++it) {
        total += it.value();
        product.setData2(Tarn::DefectCountRole, it.key(), JivVariant(it.value()));
        if (hasArea)
            product.setData2(Tarn::MeanDefectDensityRole, it.key(), JivVariant(double(it.value()) / area));
    }
    product.setData(Tarn::DefectCountRole, JivVariant(total));
    product.setData(Tarn::ProductLengthRole, JivVariant(_length));
    product.setData(Tarn::LeftSafetyMarginRole, JivVariant(_hasMargins ? _leftSafetyMargin : nan));
    product.setData(Tarn::RightSafetyMarginRole, JivVariant(_hasMargins ? _rightSafetyMargin : nan));
    if (width != 0.0) {
        product.setData(Tarn::MeanProductWidthRole, JivVariant(width));
        product.setData(Tarn::MinProductWidthRole, JivVariant(_smallestWidth));
        product.setData(Tarn::MaxProductWidthRole, JivVariant(_largestWidth));
        product.setData(Tarn::ProductWidthDifferenceRole, JivVariant(_largestWidth - _smallestWidth));
        if (_length != 0.0)
            product.setData(Tarn::MeanDefectDensityRole, JivVariant(double(total) / area));
    }

    // The classifier runs last, on the complete figures, and under the lock so that
    // setRuleClassifier() cannot replace it meanwhile.
    QMutexLocker lock(&_settingsMutex);
    _classifier.classify(&product);
    return product;
}

void TarnProductClassifier::restartTimer(int period)
{
    // The latest request wins: a start queued from the processing thread that arrives
    // after the product has already ended (in the owner thread) starts nothing.
    _wantedPeriod.store(period);
    if (QThread::currentThread() == thread())
        applyTimer();
    else
        _mailbox.post([this] { applyTimer(); });
}

void TarnProductClassifier::applyTimer()
{
    // Timers belong to the owner thread; products start and end in the processing thread.
    if (_timerId >= 0) {
        killTimer(_timerId);
        _timerId = -1;
    }
    // Period 0 gets no timer, as process() then emits after every observation by itself; a Qt
    // timer of 0 would fire whenever the event loop is idle.
    const int period = _wantedPeriod.load();
    if (period > 0)
        _timerId = startTimer(period);
}
