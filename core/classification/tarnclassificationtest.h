/*
 * TarnClassificationTest: a yes/no question about one data map, the node type of the
 * test trees that classification rules evaluate.
 *
 * Concept: leaf tests (TarnRangeTest, TarnExactMatchTest) read one data role and compare
 * it; logical tests (TarnAndTest, TarnOrTest) combine the child tests they own. Every
 * test is a handle on a shared record derived from TarnClassificationTest::Data: copies,
 * assignment and clone() of a leaf share the record, and every setter detaches first
 * (copy-on-write). clone() of a logical test gives it a record of its own at once, with
 * clones of the children, so that a child edited through testAt() of a clone never
 * changes the test it was cloned from.
 *
 * Life cycle: a test is owned by whoever holds it: a rule owns its test, a logical test
 * its children; clone() returns a test that the caller owns. The record lives until its
 * last handle is gone and deletes the children it still holds.
 *
 * Archives: a test travels as a tracked pointer to this base, with the class name of its
 * meta object ("TarnAndTest", "TarnOrTest", "TarnRangeTest", "TarnExactMatchTest") and
 * the body that the serializer registered under that name writes (see
 * tarnclassificationarchive.h for the pointer form).
 *
 * Thread safety: matches() only reads, so one test may be evaluated from several threads
 * at once; the record count is atomic. Setters and the list operations of logical tests
 * must not run concurrently with any other use of the same test object.
 */
#ifndef TARNCLASSIFICATIONTEST_H
#define TARNCLASSIFICATIONTEST_H

#include "core/tarncore_global.h"
#include "platform/core/jivsharedd.h"

struct JivMetaObject;
class TarnDataMap;

class TARNCORE_EXPORT TarnClassificationTest
{
public:
    // The shared record; each kind of test derives its own with the fields it adds.
    class TARNCORE_EXPORT Data : public JivSharedD
    {
    public:
        Data() = default;
        Data(const Data& other) = default;
        ~Data() override;
        // A new record of the same kind with count 1 and copies of every field.
        virtual Data* clone() const = 0;
    };

    virtual ~TarnClassificationTest();

    virtual bool matches(const TarnDataMap& map) const = 0;
    // 0 and, 1 or, 2 exact match, 3 range.
    virtual int type() const = 0;
    // A new test of the same kind, owned by the caller.
    virtual TarnClassificationTest* clone() const = 0;
    virtual const JivMetaObject* jivMetaObject() const = 0;

protected:
    // Adopts a freshly made record (count 1).
    explicit TarnClassificationTest(Data* data) noexcept;
    // Shares the other test's record.
    TarnClassificationTest(const TarnClassificationTest& other) noexcept;
    // Shares the other test's record and releases the old one (self-assignment safe).
    void assign(const TarnClassificationTest& other) noexcept;
    // Gives this test a record of its own when the record is shared.
    void detach();

    const Data* constData() const noexcept { return d; }

    Data* d;

private:
    friend class TarnArchiveReadRegistry;

    TarnClassificationTest& operator=(const TarnClassificationTest&) = delete;

    // Set while an input archive's table may name this object (tarnarchivereadregistry.h).
    bool _readFromArchive = false;
};

#endif // TARNCLASSIFICATIONTEST_H
