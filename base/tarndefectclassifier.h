/*
 * TarnDefectClassifier: applies the user's defect rules to every defect of the graph.
 *
 * Concept: each observation that arrives on "observation" (any observation kind) is
 * tagged by the rule classifier (class ids, output channels, storage level and the data
 * of the matched classes, see tarnruleclassifier.h) and passed on through "observation",
 * unless its storage level is then the int 0: such a defect is dropped and nothing
 * downstream counts, stores, shows or switches it. A storage level that is absent or of
 * another type counts as 2 (kept).
 *
 * The tags are written on the operation's own copy of the observation; the sender and
 * other receivers of the same object never see them.
 *
 * Life cycle: no state between calls besides the classifier; every defect is decided in
 * the pass that receives it. Frames pass through by the group tie.
 *
 * Thread safety: process() runs in the processing thread; the ruleClassifier property
 * may be set from any thread at any time, also while the graph runs. The classifier is
 * swapped and used under a small lock, so a pass classifies with either the old or the
 * new rules, never with a half-replaced value. classify() detaches the operation's copy
 * from the caller's once, so the caller's classifier is never changed.
 */
#ifndef TARNDEFECTCLASSIFIER_H
#define TARNDEFECTCLASSIFIER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/classification/tarnruleclassifier.h"

#include <QMutex>
#include <mutex>

class TarnDefectClassifier : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(TarnRuleClassifier ruleClassifier READ ruleClassifier WRITE setRuleClassifier)

public:
    TarnDefectClassifier();
    ~TarnDefectClassifier() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;

    TarnRuleClassifier ruleClassifier() const;
    void setRuleClassifier(const TarnRuleClassifier& classifier);

private:
    mutable std::mutex _classifierMutex;
    TarnRuleClassifier _classifier;
};

#endif // TARNDEFECTCLASSIFIER_H
