#include "base/tarndefectclassifier.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "base/tarnobservationkinds.h"

#include <QMutexLocker>

TarnDefectClassifier::TarnDefectClassifier()
{
    addSocket(new JivInputSocket(QStringLiteral("observation")));
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
}

TarnDefectClassifier::~TarnDefectClassifier() = default;

JIV_DEFINE_META_OBJECT(TarnDefectClassifier, "TarnDefectClassifier", 0)

TarnRuleClassifier TarnDefectClassifier::ruleClassifier() const
{
    QMutexLocker lock(&_classifierMutex);
    return _classifier;
}

void TarnDefectClassifier::setRuleClassifier(const TarnRuleClassifier& classifier)
{
    QMutexLocker lock(&_classifierMutex);
    _classifier = classifier;
}

void TarnDefectClassifier::process()
{
    const JivVariant object = inputAt(0)->firstObject();
    if (!Tarn::isObservationType(object.type()))
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());

    JivVariant level;
    const JivVariant classified = TarnObservationKinds::modify(object, [this, &level](TarnObservation& observation) {
        // Classifying with the member itself (not a copy) keeps its record unshared after
        // the first defect, so later defects do not copy the rules again.
        QMutexLocker lock(&_classifierMutex);
        _classifier.classify(&observation);
        level = observation.data(Tarn::StorageLevelRole);
    });
    if (!classified.isValid())
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());

    // Only an int 0 drops: a level of another type is no decision of a rule.
    const int storageLevel = level.type() == JivVariant::Int ? level.value<int>() : int(Tarn::NumericalDataAndImageStored);
    if (storageLevel != Tarn::Discarded)
        emitObject(classified, 0);
}
