/*
 * TarnArchiveReadRegistry: which objects read from an input archive are still alive.
 *
 * An input archive's tracking table remembers the address of every object it read, so
 * that a later number can name it again: a rule or classifier record to be shared, a test
 * to be cloned. The table does not keep those objects alive, and whoever took a value out
 * of the archive (a property setter handed a QVariant) may have dropped it before the next
 * value is read. Following such a number blindly would touch freed memory, so every object
 * this library registers in a table is also noted here under (archive, number), and removes
 * its notes when it is destroyed. A number is followed only while its note names the very
 * object the table holds; otherwise the read fails with code 1 instead.
 *
 * Objects carry a flag that they were noted, so that objects never read from an archive do
 * not touch the registry when they die.
 *
 * Thread safety: one mutex guards the registry. An object read in one thread is expected to
 * stay in that thread until the archive is done.
 */
#ifndef TARNARCHIVEREADREGISTRY_H
#define TARNARCHIVEREADREGISTRY_H

#include <QtGlobal>

class JivGenericInputArchive;
class JivSharedD;
class TarnClassificationTest;

class TarnArchiveReadRegistry
{
public:
    // Notes that number id of the archive names the test, or the record (a rule's or a
    // classifier's record, which has the flag readFromArchive).
    static void add(const JivGenericInputArchive* archive, qint32 id, TarnClassificationTest* test);
    template<class Record>
    static void add(const JivGenericInputArchive* archive, qint32 id, Record* record)
    {
        record->readFromArchive = true;
        addObject(archive, id, record);
    }
    // Takes a reference on the record when number id of the archive still names it.
    static bool refIfAlive(const JivGenericInputArchive* archive, qint32 id, const JivSharedD* record);
    // A clone of the test when number id of the archive still names it, else null.
    static TarnClassificationTest* cloneIfAlive(const JivGenericInputArchive* archive, qint32 id,
                                                const TarnClassificationTest* test);
    // Drops every note of the object; called by noted objects when they are destroyed.
    static void remove(const void* object);

private:
    static void addObject(const JivGenericInputArchive* archive, qint32 id, const void* object);
};

#endif // TARNARCHIVEREADREGISTRY_H
