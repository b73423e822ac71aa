/*
 * TarnLogicalTest: the abstract base of the tests that combine child tests.
 *
 * Concept: the record holds the children, owned, in evaluation order. addTest() takes
 * ownership, clear() deletes the children, removeTest() gives one back to the caller, and
 * the record deletes the children it still holds with its last handle. Detaching a shared
 * logical test gives it a record with clones of every child (each clone sharing the
 * child's record until one of them changes). A null child is never held: addTest(nullptr)
 * does nothing and the archive reader drops null entries, so matches() can evaluate every
 * child it reaches.
 *
 * The child pointers that testAt() and tests() give belong to the record: a change made
 * through one of them is seen by every logical test that shares that record. clone()
 * therefore detaches at once: the clone's children are its own.
 *
 * Archive body (the class names "TarnAndTest" and "TarnOrTest", version 0): uint32 0
 * (read only at format versions above 0), uint8 0 (the child list's version), int32
 * count, then each child as a test pointer (tarnclassificationarchive.h), in list order.
 *
 * Life cycle and thread rules: those of TarnClassificationTest.
 */
#ifndef TARNLOGICALTEST_H
#define TARNLOGICALTEST_H

#include "core/classification/tarnclassificationtest.h"

#include <QList>

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnLogicalTest : public TarnClassificationTest
{
public:
    class TARNCORE_EXPORT Data : public TarnClassificationTest::Data
    {
    public:
        Data() = default;
        // Holds clones of the other record's children, in the same order.
        Data(const Data& other);
        // Deletes the children.
        ~Data() override;
        Data* clone() const override;

        QList<TarnClassificationTest*> tests;
    };

    ~TarnLogicalTest() override;

    // Detaches, then appends the test; the logical test owns it from now on. Null is ignored.
    void addTest(TarnClassificationTest* test);
    // Detaches, then removes the first child equal to the pointer, which belongs to the
    // caller again; returns false (and changes nothing) when the pointer is not a child
    // after detaching, which is always the case on a shared test.
    bool removeTest(TarnClassificationTest* test);
    // Detaches, deletes every child and empties the list.
    void clear();

    int testCount() const noexcept { return int(logicalData()->tests.size()); }
    // The child at the index, still owned by this test; null (with a warning) outside the list.
    TarnClassificationTest* testAt(int index) const;
    // The child pointers, still owned by this test.
    QList<TarnClassificationTest*> tests() const { return logicalData()->tests; }

    const JivMetaObject* jivMetaObject() const override;

    // The archive body (see above). load() detaches, deletes the children it held and
    // appends each child read; the children read before a failure stay.
    void save(JivGenericOutputArchive& archive) const;
    void load(JivGenericInputArchive& archive);

protected:
    explicit TarnLogicalTest(Data* data) noexcept;
    TarnLogicalTest(const TarnLogicalTest& other) noexcept;

    const Data* logicalData() const noexcept { return static_cast<const Data*>(constData()); }
    Data* writableLogicalData();
};

#endif // TARNLOGICALTEST_H
