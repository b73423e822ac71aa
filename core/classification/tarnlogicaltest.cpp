/*
 * Holds the child list of a logical test and keeps its ownership straight through copying, editing
 * and archiving. The record owns the children through raw pointers, so each path that adds, drops
 * or replaces one must settle who deletes it. Edits first detach through writableLogicalData(),
 * which clones every child when the record is shared; child pointers taken before such a detach
 * then belong to the other record.
 */
#include "core/classification/tarnlogicaltest.h"

#include "core/classification/tarnclassificationarchive.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/serialization/jivserializationlocation.h"

#include <memory>

TarnLogicalTest::Data::Data(const Data& other)
    : TarnClassificationTest::Data(other)
{
    // Room for all children is reserved up front, so append() need not allocate between a clone
    // being made and the list holding it.
    tests.reserve(other.tests.size());
    try {
        for (const TarnClassificationTest* child : other.tests)
            tests.append(child->clone());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the clones made
        // so far are deleted here.
        qDeleteAll(tests);
        throw;
    }
}

TarnLogicalTest::Data::~Data()
{
    qDeleteAll(tests);
}

TarnLogicalTest::Data* TarnLogicalTest::Data::clone() const
{
    return new Data(*this);
}

TarnLogicalTest::TarnLogicalTest(Data* data) noexcept
    : TarnClassificationTest(data)
{
}

TarnLogicalTest::TarnLogicalTest(const TarnLogicalTest& other) noexcept
    : TarnClassificationTest(other)
{
}

TarnLogicalTest::~TarnLogicalTest() = default;

TarnLogicalTest::Data* TarnLogicalTest::writableLogicalData()
{
    detach();
    return static_cast<Data*>(d);
}

void TarnLogicalTest::addTest(TarnClassificationTest* test)
{
    if (!test)
        return;
    // Detaching or appending may throw; until release() the test is still owned here and is then
    // deleted, so the caller must not delete it after a failure.
    std::unique_ptr<TarnClassificationTest> owned(test);
    writableLogicalData()->tests.append(test);
    owned.release();
}

bool TarnLogicalTest::removeTest(TarnClassificationTest* test)
{
    QList<TarnClassificationTest*>& tests = writableLogicalData()->tests;
    // The search must follow the detach: on a shared test the list now holds clones at other
    // addresses, and the caller's pointer is not found.
    const qsizetype index = tests.indexOf(test);
    if (index < 0)
        return false;
    tests.removeAt(index);
    return true;
}

void TarnLogicalTest::clear()
{
    QList<TarnClassificationTest*>& tests = writableLogicalData()->tests;
    // The list is emptied before the deletions, so the record never holds pointers to deleted
    // children.
    const QList<TarnClassificationTest*> old = std::exchange(tests, {});
    qDeleteAll(old);
}

TarnClassificationTest* TarnLogicalTest::testAt(int index) const
{
    const QList<TarnClassificationTest*>& tests = logicalData()->tests;
    if (index < 0 || index >= tests.size()) {
        // For three children, index 3 is reported as outside 0 to 2; an empty list gives 0 to -1.
        jivLog("TarnCore", QtWarningMsg, "%s",
               qPrintable(QStringLiteral("TarnLogicalTest::testAt: index %1 outside 0 to %2.")
                              .arg(index).arg(tests.size() - 1)));
        return nullptr;
    }
    return tests.at(index);
}

// Abstract: never stands in an archive as itself.
JIV_DEFINE_META_OBJECT(TarnLogicalTest, "", 0)

void TarnLogicalTest::save(JivGenericOutputArchive& archive) const
{
    const QList<TarnClassificationTest*>& tests = logicalData()->tests;
    archive.writeUInt32(0);
    archive.writeUInt8(0);
    archive.writeInt32(qint32(tests.size()));
    for (const TarnClassificationTest* child : tests)
        TarnClassificationArchive::saveTest(archive, child);
}

void TarnLogicalTest::load(JivGenericInputArchive& archive)
{
    Data* data = writableLogicalData();
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString(),
                                        JivSerializationLocation::inputArchive,
                                        JivSerializationLocation::marker);
    // A negative count is checked as 0 and gives the loop no pass, so -1 reads as an empty list.
    const qint32 count = archive.readInt32();
    // The list is replaced; what it held is not kept (and not leaked).
    qDeleteAll(std::exchange(data->tests, {}));
    // Each child takes at least its int32 number.
    archive.checkCount(qMax<qint32>(count, 0), 4, JivSerializationLocation::inputArchive,
                       JivSerializationLocation::pointerId);
    const TarnClassificationArchive::ReadingScope reading(this);
    for (qint32 i = 0; i < count; ++i) {
        // The list owns each child as soon as it is read, so a failure later in the
        // archive deletes what was read so far with this test.
        std::unique_ptr<TarnClassificationTest> child = TarnClassificationArchive::loadTest(archive);
        // Null entries are skipped, so the list can end up shorter than count: 3 entries with one
        // null give 2 children.
        if (child) {
            // Append first, release second: if append() throws, the unique_ptr still deletes the
            // child.
            data->tests.append(child.get());
            child.release();
        }
    }
}
