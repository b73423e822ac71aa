/*
 * TarnRuleClassifier: tags an observation (any data map) with its classes by rules.
 *
 * Concept: an ordered list of rules (TarnClassificationRule: a test and a class index) and
 * a list of class descriptions (TarnClassInfo) whose positions are the class indices.
 * classify() evaluates every rule; each matching rule contributes its class index, so an
 * observation can belong to several classes. tag() then writes, for the named classes:
 *
 *   Tarn::ClassificationRole  int matrix, one column: the class ids in ascending order of
 *                             class index (always written, also with no rows)
 *   Tarn::StorageLevelRole    int: the largest storage level of the classes, 0 when one
 *                             of them forces discarding; untouched when no class is tagged
 *   Tarn::OutputChannelRole   int matrix, one column: the union of the classes' output
 *                             channels, ascending; removed when a class forbids outputs
 *                             (a channel -1); untouched when no class has channels
 *   other roles               the classes' own data-map entries, merged from the highest
 *                             class index down (the lowest index wins)
 *
 * A matching rule with class index Tarn::iRejectedClassIndex (-2) rejects the observation:
 * only storage level 0 is written (after the data maps of the classes above it were
 * merged). Other negative indices and indices past the class list name nothing and are
 * ignored. The outcome depends only on the set of matching class indices.
 *
 * Sharing: the classifier is a handle on a shared record (both lists); copies share it and
 * every modifying operation, classify() included, detaches first. The rules and class
 * descriptions inside the lists are themselves copy-on-write values.
 *
 * Archive form (class version 0): the record as a tracked pointer: int32 number (-1 none;
 * a number already given shares that record), then for a new record an empty C-string
 * class name, uint8 record version 0, uint8 rule list version 0, the rule list, uint8
 * class list version 0 and the class list. Inside a QVariant (JivQVariantWrapper) the
 * classifier stands as a tracked object: int32 number, uint8 class version 0, the record.
 *
 * Thread safety: copies may be used in different threads (the count is atomic and every
 * change detaches); one classifier object must not be used from two threads at once. The
 * engine's classifying operations each classify with their own copy.
 */
#ifndef TARNRULECLASSIFIER_H
#define TARNRULECLASSIFIER_H

#include "core/tarncore_global.h"
#include "core/classification/tarnclassificationrule.h"
#include "core/classification/tarnclassinfo.h"
#include "platform/core/jivmatrix.h"
#include "platform/core/jivsharedd.h"

#include <QList>
#include <QMetaType>

class JivGenericInputArchive;
class JivGenericOutputArchive;
class TarnClassificationTest;
class TarnDataMap;

class TARNCORE_EXPORT TarnRuleClassifier
{
public:
    class TARNCORE_EXPORT Data : public JivSharedD
    {
    public:
        Data() = default;
        Data(const Data& other);
        ~Data() override;

        QList<TarnClassificationRule> rules;
        QList<TarnClassInfo> classInfos;
        // Set while an input archive's table may name this record (not copied).
        bool readFromArchive = false;
    };

    TarnRuleClassifier();
    TarnRuleClassifier(const QList<TarnClassificationRule>& rules, const QList<TarnClassInfo>& classInfos);
    TarnRuleClassifier(const TarnRuleClassifier& other) noexcept;
    TarnRuleClassifier& operator=(const TarnRuleClassifier& other) noexcept;
    ~TarnRuleClassifier();

    int ruleCount() const noexcept { return int(d->rules.size()); }
    // A (shared) copy of the rule at the index; a default rule, with a warning, outside.
    TarnClassificationRule ruleAt(int index) const;
    QList<TarnClassificationRule> rules() const { return d->rules; }
    // Builds a rule that owns the test (null is accepted) and appends it.
    void addRule(TarnClassificationTest* test, int classIndex);
    void addRule(const TarnClassificationRule& rule);
    void clearRules();
    void setRules(const QList<TarnClassificationRule>& rules);

    int classCount() const noexcept { return int(d->classInfos.size()); }
    // A (shared) copy of the class description at the index; a default one outside.
    TarnClassInfo classInfo(int index) const;
    QList<TarnClassInfo> classInfos() const { return d->classInfos; }
    // Grows the list to index + 1 entries as needed and stores the description there; a
    // negative index is ignored (with a warning).
    void setClassInfo(int index, const TarnClassInfo& info);
    // Appends default descriptions until the list holds at least count; never shrinks.
    void resizeClassInfoList(int count);
    void clearClassInfos();
    void setClassInfos(const QList<TarnClassInfo>& classInfos);

    // Evaluates every rule and tags the map with the matching classes. A null map is
    // ignored.
    void classify(TarnDataMap* map);
    // Writes the classes of the given class indices (one column; classify() passes them
    // ascending and without repeats) in the map, as described above. A null map is ignored.
    void tag(TarnDataMap* map, const JivMatrix<int>& classIndices) const;

    // Appends the channels of source (column 0 of each row) to target; stops and returns
    // false at a channel -1 (the channels before it stay appended). True for an empty source.
    static bool append(JivMatrix<int>& target, const JivMatrix<int>& source);
    // Sorts column 0 ascending and removes repeated values.
    static void sortAndRemoveDuplicates(JivMatrix<int>& matrix);

    bool sharesRecordWith(const TarnRuleClassifier& other) const noexcept { return d == other.d; }
    // Same record, or equal rules and class descriptions (for change detection of properties).
    bool operator==(const TarnRuleClassifier& other) const;
    bool operator!=(const TarnRuleClassifier& other) const { return !(*this == other); }

    // The record pointer form (see above). load() releases the current record first; the
    // classifier always keeps a record, also when reading fails part-way.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

private:
    void detach();

    Data* d;
};

Q_DECLARE_METATYPE(TarnRuleClassifier)

#endif // TARNRULECLASSIFIER_H
