/*
 * Keeps a process-wide note of which object each (archive, number) pair names. The two maps mirror
 * each other: objects answers a lookup by number, and keys lets a dying object find its own
 * entries. addObject() fills both, refIfAlive() and cloneIfAlive() consult objects before touching
 * the object, and remove() clears both.
 */
#include "core/classification/tarnarchivereadregistry.h"

#include "core/classification/tarnclassificationtest.h"
#include "platform/core/jivsharedd.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <utility>
#include <mutex>

namespace {

using Key = std::pair<const JivGenericInputArchive*, qint32>;

struct Registry
{
    std::mutex mutex;
    std::map<Key, const void*> objects;
    std::multimap<const void*, Key> keys;

    // Call with the mutex held. Only addresses are compared, so the object may already be gone.
    bool names(const JivGenericInputArchive* archive, qint32 id, const void* object) const
    {
        const auto found = objects.find(Key(archive, id));
        return found != objects.end() && found->second == object;
    }
};

Registry& registry()
{
    // Never destroyed: objects read from archives may outlive static destruction.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

void TarnArchiveReadRegistry::add(const JivGenericInputArchive* archive, qint32 id, TarnClassificationTest* test)
{
    test->_readFromArchive = true;
    addObject(archive, id, test);
}

void TarnArchiveReadRegistry::addObject(const JivGenericInputArchive* archive, qint32 id, const void* object)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    const Key key(archive, id);
    // A note left by a dead archive at the same address gives way.
    const auto previous = r.objects.find(key);
    // Example: (A, 3) named X and now names Y. The pair from X to (A, 3) leaves keys first, or
    // destroying X later would still look at Y's entry.
    if (previous != r.objects.end()) {
        auto [first, last] = r.keys.equal_range(previous->second);
        for (auto i = first; i != last; ++i) {
            if (i->second == key) {
                r.keys.erase(i);
                break;
            }
        }
        previous->second = object;
    } else {
        r.objects.emplace(key, object);
    }
    r.keys.emplace(object, key);
}

bool TarnArchiveReadRegistry::refIfAlive(const JivGenericInputArchive* archive, qint32 id, const JivSharedD* record)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    if (!r.names(archive, id, record))
        return false;
    // Taken under the lock, so remove() cannot drop the note between the lookup and the new
    // reference.
    record->ref();
    return true;
}

TarnClassificationTest* TarnArchiveReadRegistry::cloneIfAlive(const JivGenericInputArchive* archive, qint32 id,
                                                              const TarnClassificationTest* test)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    // clone() runs with the lock held, so it must not call into the registry: the mutex is not
    // recursive.
    return r.names(archive, id, test) ? test->clone() : nullptr;
}

void TarnArchiveReadRegistry::remove(const void* object)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    const auto [first, last] = r.keys.equal_range(object);
    for (auto i = first; i != last; ++i) {
        const auto found = r.objects.find(i->second);
        if (found != r.objects.end() && found->second == object)
            r.objects.erase(found);
    }
    r.keys.erase(first, last);
}
