/*
 * TarnClassificationRule: a classification test paired with the class an observation
 * belongs to when the test matches it.
 *
 * Concept: the rule is a handle on a shared record holding the test (owned) and the class
 * index, the position of the class in the rule classifier's class list. -1 names no class;
 * Tarn::iRejectedClassIndex (-2) makes a matching rule reject the observation. Copies
 * share the record, and with it one test; every modifying operation detaches first, and a
 * detached record holds a clone of the test, so a rule that was changed owns its test.
 *
 * Ownership: the constructor and setTest() take the test they are given; takeTest() hands
 * it back. A test given to a rule must belong to nobody else; in particular test() of a
 * shared rule belongs to the record its copies keep and is not to be passed to setTest()
 * of that rule.
 *
 * Archive form: the record as a tracked pointer: int32 number (-1 none; a number already
 * given shares that record), then for a new record an empty C-string class name, uint8
 * record version 0, the test as a test pointer and the int32 class index. In a rule list
 * each rule stands as a tracked object: int32 number, and at its first occurrence uint8
 * class version 0 and the record pointer. Rules that share a record are written once and
 * share one record again when read.
 *
 * Thread safety: the record count is atomic, so copies may be used in different threads.
 * A test reached through test() belongs to every copy: changing it changes them all. One
 * rule object is not guarded against concurrent changes.
 */
#ifndef TARNCLASSIFICATIONRULE_H
#define TARNCLASSIFICATIONRULE_H

#include "core/tarncore_global.h"
#include "platform/core/jivsharedd.h"

#include <QList>

class JivGenericInputArchive;
class JivGenericOutputArchive;
class TarnClassificationTest;
class TarnDataMap;

class TARNCORE_EXPORT TarnClassificationRule
{
public:
    class TARNCORE_EXPORT Data : public JivSharedD
    {
    public:
        Data() noexcept = default;
        Data(TarnClassificationTest* test, int classIndex) noexcept : test(test), classIndex(classIndex) {}
        // A copy holds a clone of the other record's test.
        Data(const Data& other);
        ~Data() override;

        TarnClassificationTest* test = nullptr;
        int classIndex = -1;
        // Set while an input archive's table may name this record (not copied).
        bool readFromArchive = false;
    };

    TarnClassificationRule();
    // Takes ownership of the test (which may be null).
    TarnClassificationRule(TarnClassificationTest* test, int classIndex);
    TarnClassificationRule(const TarnClassificationRule& other) noexcept;
    TarnClassificationRule& operator=(const TarnClassificationRule& other) noexcept;
    ~TarnClassificationRule();

    // The rule's test or null, without detaching; owned by the (possibly shared) record.
    TarnClassificationTest* test() const noexcept { return d->test; }
    int classIndex() const noexcept { return d->classIndex; }
    // A test and a class index other than -1 (a rejecting rule is valid).
    bool isValid() const noexcept { return d->test && d->classIndex != -1; }
    // False without a test.
    bool matches(const TarnDataMap& map) const;

    void setClassIndex(int classIndex);
    // Detaches; a test other than the current one replaces (and deletes) it.
    void setTest(TarnClassificationTest* test);
    // Detaches and hands the test to the caller; the rule is left without one.
    TarnClassificationTest* takeTest();

    // True when both rules hold the same record.
    bool sharesRecordWith(const TarnClassificationRule& other) const noexcept { return d == other.d; }
    // Same record, or equal class indices and tests of the same structure and values.
    bool operator==(const TarnClassificationRule& other) const;
    bool operator!=(const TarnClassificationRule& other) const { return !(*this == other); }

    // The record pointer form (see above). load() releases the current record first; a
    // rule always keeps a record, also when reading fails part-way.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

    // A rule list: int32 count, then each rule as a tracked object. Reading replaces the
    // list's content.
    static void saveList(JivGenericOutputArchive& archive, const QList<TarnClassificationRule>& rules);
    static void loadList(JivGenericInputArchive& archive, QList<TarnClassificationRule>& rules);

private:
    void detach();

    Data* d;
};

#endif // TARNCLASSIFICATIONRULE_H
