/*
 * TarnProductClassifier: summarises each product (a roll of the web, or a sheet) in one
 * product observation.
 *
 * Inputs: "product id" (group 0) carries the id of the product that starts; "observation"
 * (group 1) the product's observations, framed by a StartInput and an EndInput: start
 * edge, side edges, defects, end edge. The framework delivers the id first, then the
 * frame, and the next id only after the frame's end.
 *
 * Outputs: "observation" passes every received observation on unchanged, framed per
 * product by startMany()/endMany(), with interim product observations in between and the
 * final product observation last; "product" carries the final product observation alone
 * (announced with startDelay() when the id arrives, delivered at the product's end).
 *
 * Product measures, accumulated per product: the length (the end edge's position, or the
 * furthest side edge), the running means of the left and right edge positions, the
 * smallest and largest width over side edges that found both edges, the largest image
 * width, the safety margins of the last side edge (NaN for a product that received
 * none: there is nothing to report), and the number of defects per class
 * (a defect counts once, under its first class id; an unclassified one under -1). From
 * them classify() builds the product observation: the product's code, end time and width
 * (the largest image width in millimetres), and the measures under the product roles,
 * with densities in defects per square metre; the product rule classifier then tags it.
 *
 * Product codes: at every product start productCode becomes Tarn::nextProductCode() of
 * itself, so the first product after a start takes the code after the stored one.
 *
 * Interim updates: with interval > 0 a timer of that period marks an update due, and the
 * next observation after a side edge of the product emits a product observation of the
 * running figures; interval 0 emits one after every observation, a negative interval
 * never. The interval is taken at the product's start.
 *
 * Life cycle: check(true) clears the per-product state; a stop while a product runs
 * finishes it (the end time is the end edge's, else the stop time).
 *
 * Thread safety: process(), syncEvent(), check() and operationStopped() come one at a
 * time from the framework. The timer lives in the owner thread (started and killed there
 * also when the product starts in a processing thread) and only raises an atomic flag.
 * The properties may be set from any thread; they are read under a small lock.
 */
#ifndef TARNPRODUCTCLASSIFIER_H
#define TARNPRODUCTCLASSIFIER_H

#include "platform/core/jivmailbox.h"
#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"
#include "core/observation/tarnproductobservation.h"
#include "core/classification/tarnruleclassifier.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <atomic>
#include <limits>
#include <mutex>

class TarnSideEdgeObservation;

class TarnProductClassifier : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(TarnRuleClassifier ruleClassifier READ ruleClassifier WRITE setRuleClassifier)
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(QString productCode READ productCode WRITE setProductCode)

public:
    TarnProductClassifier();
    ~TarnProductClassifier() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void operationStopped() override;
    void process() override;
    void syncEvent(JivFlowController::SyncEvent* event) override;

    TarnRuleClassifier ruleClassifier() const;
    void setRuleClassifier(const TarnRuleClassifier& classifier);
    int interval() const;
    void setInterval(int milliseconds);
    QString productCode() const;
    void setProductCode(const QString& code);

    // True between a product's start and its end.
    bool isRunning() const { return _running; }
    // The product observation of the current figures, classified.
    TarnProductObservation classify();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void startProduct();
    void finishProduct();
    void reset();
    void addToDefectCounts(const JivVariant& classification);
    void addSideEdge(const TarnSideEdgeObservation& edge);
    // Asks for the timer of the running product (period > 0) or for none; the owner
    // thread applies the latest request.
    void restartTimer(int period);
    void applyTimer();

    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    mutable std::mutex _settingsMutex;
    TarnRuleClassifier _classifier;
    int _interval = -1;
    QString _productCode;

    // Per product (reset()).
    Tarn::ProductId _productId = Tarn::invalidProductId;
    QDateTime _endTime;
    double _length = 0.0;
    int _leftCount = 0;
    int _rightCount = 0;
    double _leftMean = nan;
    double _rightMean = nan;
    double _smallestWidth = nan;
    double _largestWidth = nan;
    double _imageWidth = nan;
    double _mmImageWidth = nan;
    // Ordered by class id, so that the sub-maps (and every row made of them) come in one
    // order from run to run.
    QMap<int, int> _defectCounts;
    bool _running = false;
    bool _hasMargins = false;

    double _leftSafetyMargin = 0.0;
    double _rightSafetyMargin = 0.0;
    // The interval of the running product.
    int _productInterval = -1;
    std::atomic<bool> _updateDue{false};
    // The timer period last asked for (-1: no timer).
    std::atomic<int> _wantedPeriod{-1};
    // Touched only in the owner thread.
    int _timerId = -1;
    JivMailbox _mailbox{this};   // timer requests from the processing thread
};

#endif // TARNPRODUCTCLASSIFIER_H
