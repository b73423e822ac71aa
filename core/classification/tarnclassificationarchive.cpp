#include "core/classification/tarnclassificationarchive.h"

#include "core/classification/tarnarchivereadregistry.h"
#include "core/classification/tarnclassificationtest.h"
#include "core/tarndatamap.h"
#include "core/serialization/tarndatamaparchive.h"

#include <algorithm>
#include <vector>

namespace TarnClassificationArchive {

namespace {

namespace L = JivSerializationLocation;

// The logical tests whose children this thread is reading, innermost last.
thread_local std::vector<const TarnClassificationTest*> testsBeingRead;

bool isBeingRead(const TarnClassificationTest* test)
{
    return std::find(testsBeingRead.begin(), testsBeingRead.end(), test) != testsBeingRead.end();
}

// The tracked-pointer reader remembers the variable it filled so that it could re-aim it
// later; ours is a local that is gone after the call, so its entries (those made since
// logStart) are pointed at a sink that outlives every archive of this thread.
void forgetVariable(JivGenericInputArchive& archive, size_t logStart, TarnClassificationTest** variable)
{
    thread_local TarnClassificationTest* sink = nullptr;
    auto& records = archive.trackedRecords();
    const auto& log = archive.pointerVariableLog();
    for (size_t i = logStart; i < log.size(); ++i) {
        auto& v = records[log[i].first].pointers[log[i].second];
        if (v.variable == variable)
            v.variable = &sink;
    }
}

} // namespace

ReadingScope::ReadingScope(const TarnClassificationTest* test)
    : _test(test)
{
    testsBeingRead.push_back(test);
}

ReadingScope::~ReadingScope()
{
    const auto found = std::find(testsBeingRead.rbegin(), testsBeingRead.rend(), _test);
    if (found != testsBeingRead.rend())
        testsBeingRead.erase(std::next(found).base());
}

void saveTest(JivGenericOutputArchive& archive, const TarnClassificationTest* test)
{
    JivOutputArchive<>::saveTrackedPointer(archive, test, testBaseName);
}

std::unique_ptr<TarnClassificationTest> loadTest(JivGenericInputArchive& archive)
{
    TarnClassificationTest* test = nullptr;
    const qint32 nextNumber = archive.trackedCount();
    const size_t logStart = archive.pointerVariableLog().size();
    bool created = false;
    try {
        created = JivInputArchive<>::loadTrackedPointer(archive, test);
    } catch (...) {
        forgetVariable(archive, logStart, &test);
        throw;
    }
    forgetVariable(archive, logStart, &test);
    if (created) {
        TarnArchiveReadRegistry::add(&archive, nextNumber, test);
        return std::unique_ptr<TarnClassificationTest>(test);
    }
    if (!test)
        return {};
    // A test read earlier belongs to its parent or rule: taking it as well would give it two
    // owners, so it is cloned. A test still being read is an ancestor of this one (the tree
    // would be a cycle), and one that is gone cannot be cloned.
    const qint32 number = qint32(archive.pointerVariableLog().back().first);
    TarnClassificationTest* clone = isBeingRead(test) ? nullptr : TarnArchiveReadRegistry::cloneIfAlive(&archive, number, test);
    if (!clone)
        throw JivSerializationException(JivSerializationException::BadNumber, QString(), L::inputArchive, L::pointerId);
    return std::unique_ptr<TarnClassificationTest>(clone);
}

void saveDataMap(JivGenericOutputArchive& archive, const TarnDataMap& map)
{
    TarnDataMapArchive::save(archive, map);
}

void loadDataMap(JivGenericInputArchive& archive, TarnDataMap& map)
{
    TarnDataMapArchive::load(archive, map);
}

void readListVersion(JivGenericInputArchive& archive)
{
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString(), L::inputArchive, L::marker);
}

void readRecordVersion(JivGenericInputArchive& archive, const QByteArray& className)
{
    if (archive.readUInt8() != 0)
        throw JivSerializationException(JivSerializationException::BadVersion, QString::fromUtf8(className),
                                        L::inputArchive, L::classVersion);
}

} // namespace TarnClassificationArchive
